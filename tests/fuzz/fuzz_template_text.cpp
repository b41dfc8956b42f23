// Reads arbitrary bytes as the line-oriented text form of a template, through
// the platform object's file API, into a template that already holds
// minutiae and an edge. A refused file must leave the template as it was; an
// accepted one must hold counts within the caps and edges that name minutiae.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/OvMaquinaVirtualIT.h"
#include "templates/OvTemplate.h"
#include "templates/RecordCaps.h"

namespace {

std::unique_ptr<OvTemplate> held_template() {
  auto t = std::make_unique<OvTemplate>(nullptr);
  const TemplateMinutia minutiae[2] = {{10, 20, 1, 30}, {40, 50, 2, 60}};
  const TemplateEdge edge{0, 1, 45, 42, 63};
  t->setFromArrays(minutiae, &edge, 2, 1);
  return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  static const std::string path = "/tmp/fuzz_template_text_" + std::to_string(getpid());
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  static OvMaquinaVirtualIT platform(64 * 1024);
  const int h = platform.abreArquivoLeituraTexto(path.c_str());
  if (h <= 0) return 0;
  auto t = held_template();
  const bool read = t->readText(h, platform);
  platform.fechaArquivo(h);
  if (!read) {
    if (!t->templatesEqual(*held_template())) std::abort();
    return 0;
  }
  if (t->minutiaCount() > kMaxStoredMinutiae || t->edgeCount() > kMaxStoredEdgesWide) std::abort();
  for (int e = 0; e < t->edgeCount(); ++e) {
    if (t->edge(e).a >= t->minutiaCount() || t->edge(e).b >= t->minutiaCount()) std::abort();
  }
  return 0;
}
