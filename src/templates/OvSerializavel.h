#pragma once
#include <cstddef>
#include <cstdint>

// An object that can be written to and read from a byte buffer.
class OvSerializavel {
 public:
  virtual ~OvSerializavel() = default;
  // Writes the object into at most `capacity` bytes; the write cursor (one past
  // the last byte written) or null when it does not fit.
  virtual uint8_t* serializa(uint8_t* buffer, int capacity) = 0;
  // Reads the object from a buffer whose record carries its own length; the
  // read cursor or null.
  virtual const uint8_t* deserializa(const uint8_t* buffer) = 0;
  // Bytes the object needs when written.
  virtual int tamanhoSerializado() = 0;
};
