#include "templates/TemplateConversion.h"

#include <vector>

#include "templates/OvTemplate.h"
#include "templates/RegistroSerializadores.h"

namespace {
// Larger than any record the library's writers produce.
constexpr int kProbeCapacity = 1 << 20;
}  // namespace

int convertTemplateBuffer(const unsigned char* source, unsigned char* destination, int* size,
                          int serializerId) {
  OvTemplate tpl;
  if (tpl.deserializa(source) == nullptr) return -208;
  const SerializadorTemplate* writer = findSerializerById(serializerId);
  if (writer == nullptr) return -208;
  if (writer->serializa(tpl, destination, size) != nullptr) return 0;
  // Nothing was written: tell a short buffer from a template the format
  // cannot hold by writing once more into room enough for any record.
  std::vector<unsigned char> probe(kProbeCapacity);
  int probeSize = kProbeCapacity;
  return writer->serializa(tpl, probe.data(), &probeSize) != nullptr ? -114 : -113;
}
