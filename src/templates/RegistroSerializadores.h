#pragma once
#include <cstddef>
#include <cstdint>

#include "templates/SerializadorTemplate.h"

class OvTemplate;

// Format ids of the serialisers.
enum FormatId : int {
  kFormat1 = 1,
  kFormat2 = 2,
  kFormat3 = 3,
  kFormatClassic = 99,
  kFormatRaw = 100,
  kFormatIso = 200,
  kFormatAnsi = 201,
};

// The registered serialisers in recognition order (1, 2, 3, ISO, ANSI,
// classic, raw), ended by a null entry. Built on first use, then only read.
const SerializadorTemplate* const* registroSerializadores();

// The first registered serialiser with the id, or null.
const SerializadorTemplate* findSerializerById(int id);

// Writes the template with the serialiser of the id; null when none has it
// or the writer refuses.
uint8_t* writeTemplateById(const OvTemplate& tpl, uint8_t* buffer, int* size, int id);

// Reads a record by recognition over the given serialisers (a null-ended
// list): each one that recognises the buffer gets a freshly cleared template;
// a refusal or an exception moves on to the next. A record read without
// edges gets a rebuilt graph. The read cursor, or null.
const uint8_t* readTemplateWith(const SerializadorTemplate* const* serializers, OvTemplate& tpl,
                                const uint8_t* buffer, size_t length);

// Inspection of a buffer through the registry: the first recognising
// serialiser, its declared record size (0 when none) and its stored pattern
// class (14 when none).
const SerializadorTemplate* findSerializerFor(const uint8_t* buffer, size_t length);
size_t storedTemplateSize(const uint8_t* buffer, size_t length);
int storedPatternClass(const uint8_t* buffer, size_t length);
