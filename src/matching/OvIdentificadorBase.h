#pragma once
#include "matching/ParametrosComparacao.h"

class OvTemplate;

// A matcher of minutiae templates. The rotation argument of the comparisons is
// not used: the maximum rotation acts through the tables preparaTemplate
// builds, and the probe must be the template last given to it.
class OvIdentificadorBase {
 public:
  virtual ~OvIdentificadorBase() = default;
  virtual int verificaImpressao(const OvTemplate& probe, const OvTemplate& reference,
                                int rotation) = 0;
  virtual int identificaImpressao(const OvTemplate& probe, const OvTemplate& reference,
                                  int rotation) = 0;
  virtual int identificaImpressaoUnica(const OvTemplate& probe, const OvTemplate& candidate,
                                       int rotation) = 0;
  virtual int identificaLatente(const OvTemplate& probe, const OvTemplate& reference,
                                int rotation) = 0;
  virtual void defineParametros(const ParametrosComparacao& params) = 0;
  virtual void obtemParametros(ParametrosComparacao* out) const = 0;
  virtual void preparaTemplate(const OvTemplate& probe, int maxRotation, bool verification) = 0;
  virtual int ajustaLimiares(int value) = 0;
  virtual void restauraParametros() = 0;
};
