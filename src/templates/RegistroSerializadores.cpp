/*
 * Holds the fixed list of record serialisers and chooses among them, by id for writing and by
 * asking each in turn whether it recognises the bytes for reading and inspection. Because the
 * first match is tried first, the list order is part of the behaviour. A serialiser that
 * recognises a buffer but then gives no usable answer does not end the search. Exceptions raised
 * while examining or reading a buffer are absorbed here and count as a refusal, whereas those of a
 * writer reach the caller.
 */
#include "templates/RegistroSerializadores.h"

#include "templates/OvTemplate.h"
#include "templates/SerializadorANSI.h"
#include "templates/SerializadorISO.h"
#include "templates/SerializadorTemplate001.h"
#include "templates/SerializadorTemplate002.h"
#include "templates/SerializadorTemplate003.h"
#include "templates/SerializadorTemplateB.h"
#include "templates/SerializadorTemplateClassico.h"

// The serialisers are function statics, so the returned pointers stay valid until the program ends
// and callers own nothing.
const SerializadorTemplate* const* registroSerializadores() {
  static const SerializadorTemplate001 format1;
  static const SerializadorTemplate002 format2;
  static const SerializadorTemplate003 format3;
  static const SerializadorISO iso;
  static const SerializadorANSI ansi;
  static const SerializadorTemplateClassico classic;
  static const SerializadorTemplateB raw;
  // Recognition order: ISO before ANSI, the classic header's weak test late.
  static const SerializadorTemplate* const walk[] = {&format1, &format2, &format3, &iso,
                                                     &ansi,    &classic, &raw,     nullptr};
  return walk;
}

const SerializadorTemplate* findSerializerById(int id) {
  for (const SerializadorTemplate* const* s = registroSerializadores(); *s != nullptr; ++s) {
    if ((*s)->formato() == id) return *s;
  }
  return nullptr;
}

uint8_t* writeTemplateById(const OvTemplate& tpl, uint8_t* buffer, int* size, int id) {
  const SerializadorTemplate* s = findSerializerById(id);
  return s != nullptr ? s->serializa(tpl, buffer, size) : nullptr;
}

// The template is untouched when nothing recognises the buffer, but after a reader has started and
// refused, it no longer holds its earlier content, even though the result is null.
const uint8_t* readTemplateWith(const SerializadorTemplate* const* serializers, OvTemplate& tpl,
                                const uint8_t* buffer, size_t length) {
  if (buffer == nullptr) return nullptr;
  // Without a known length, the first header that claims the buffer tells how
  // long it is: a later, weaker recogniser must not read past that record.
  size_t bound = length;
  for (const SerializadorTemplate* const* s = serializers; *s != nullptr; ++s) {
    try {
      if (!(*s)->reconhece(buffer, bound)) continue;
      // Only the first non-zero declared size is taken, because bound then no longer equals the
      // marker. A declared 0 leaves the question to the next serialiser that claims the buffer.
      if (bound == kLengthFromRecord) {
        const size_t declared = (*s)->tamanho(buffer, bound);
        if (declared != 0) bound = declared;
      }
      // Cleared inside the loop, since a reader that refused may have left a partly filled
      // template behind.
      tpl.clear();
      tpl.restoreConstructedFrame();
      const uint8_t* end = (*s)->deserializa(tpl, buffer, bound);
      if (end == nullptr) continue;
      if (tpl.edgeCount() == 0) {
        tpl.buildGraph();
        for (int e = 0; e < tpl.edgeCount(); ++e) {
          // Geometry comes before normalize(), which sorts the edges by length and folds their
          // angles.
          tpl.computeEdgeGeometry(e);
          tpl.markEdgeRead(e);
        }
        tpl.normalize();
      }
      tpl.settleReadEdges();
      return end;
    } catch (...) {
      // A reader that throws (out of memory included) has refused the record.
    }
  }
  return nullptr;
}

const SerializadorTemplate* findSerializerFor(const uint8_t* buffer, size_t length) {
  for (const SerializadorTemplate* const* s = registroSerializadores(); *s != nullptr; ++s) {
    try {
      if ((*s)->reconhece(buffer, length)) return *s;
    } catch (...) {
    }
  }
  return nullptr;
}

size_t storedTemplateSize(const uint8_t* buffer, size_t length) {
  for (const SerializadorTemplate* const* s = registroSerializadores(); *s != nullptr; ++s) {
    try {
      if (!(*s)->reconhece(buffer, length)) continue;
      const size_t size = (*s)->tamanho(buffer, length);
      // A size of 0 means this serialiser could not tell, so the walk goes on to the next one that
      // recognises the buffer.
      if (size != 0) return size;
    } catch (...) {
    }
  }
  return 0;
}

int storedPatternClass(const uint8_t* buffer, size_t length) {
  for (const SerializadorTemplate* const* s = registroSerializadores(); *s != nullptr; ++s) {
    try {
      if (!(*s)->reconhece(buffer, length)) continue;
      const int type = (*s)->tipo(buffer, length);
      if (type != kNotClassified) return type;
    } catch (...) {
    }
  }
  return kNotClassified;
}
