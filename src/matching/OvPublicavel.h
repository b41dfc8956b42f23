#pragma once

// Something that can write itself as text lines to a platform file handle.
class OvPublicavel {
 public:
  virtual ~OvPublicavel() = default;
  virtual void publica(int handle) = 0;
};
