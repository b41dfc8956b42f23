#pragma once

// Receives the matcher's reports of refused input.
class OvRelatorErros {
 public:
  virtual ~OvRelatorErros() = default;
  virtual void relataErro(const char* className, const char* method, const char* message) = 0;
};
