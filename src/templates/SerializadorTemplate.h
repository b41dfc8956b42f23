#pragma once
#include <cstddef>
#include <cstdint>

class OvTemplate;

// Length passed by callers that know no buffer length: the record's own
// header and counts bound what is read.
constexpr size_t kLengthFromRecord = SIZE_MAX;

// Writer and reader of one stored template format. Serialisers hold no
// state; one object of each lives in the registry.
//
// Readers work on (pointer, length): they never read past `length` nor past
// the size the record's header declares, and they check every count against
// the format's caps before allocating.
class SerializadorTemplate {
 public:
  // The format id.
  virtual int formato() const = 0;
  virtual ~SerializadorTemplate() = default;
  // Whether the buffer starts with a record of this format.
  virtual bool reconhece(const uint8_t* buffer, size_t length) const = 0;
  // Byte length of the record as its header and counts declare it; 0 when
  // the header does not fit in `length` or declares more than the format's
  // caps allow.
  virtual size_t tamanho(const uint8_t* buffer, size_t length) const = 0;
  // Writes the template. *size holds the capacity on entry and the bytes
  // written on success; the result is the write cursor. Null, with nothing
  // written and *size unchanged, when the capacity is too small or the format
  // cannot hold the template faithfully.
  virtual uint8_t* serializa(const OvTemplate& tpl, uint8_t* buffer, int* size) const = 0;
  // Reads one record into the template; the read cursor or null at the first
  // failed check (the template may then be partly filled).
  virtual const uint8_t* deserializa(OvTemplate& tpl, const uint8_t* buffer,
                                     size_t length) const = 0;
  // Pattern class stored in the record, 14 when the format stores none.
  virtual int tipo(const uint8_t* buffer, size_t length) const = 0;
};
