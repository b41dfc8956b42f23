/*
 * Hands the serialiser a buffer of the given capacity, then shrinks it to the size reported back;
 * a refusal gives an empty vector.
 */
#include "TemplateFixtures.h"

#include "templates/RegistroSerializadores.h"

namespace fixtures {

std::vector<uint8_t> write(const OvTemplate& tpl, int id, int capacity) {
  std::vector<uint8_t> out(static_cast<size_t>(capacity));
  int size = capacity;
  if (writeTemplateById(tpl, out.data(), &size, id) == nullptr) return {};
  out.resize(static_cast<size_t>(size));
  return out;
}

}  // namespace fixtures
