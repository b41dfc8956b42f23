/*
 * Converts the two bitmap headers between their structs and packed little-endian bytes. One layout
 * function per header visits the fields in file order, and the same walk drives either the decoder
 * or the encoder through their shared field() interface. The public functions pick the byte count
 * and layout, and read_header or write_header moves that many bytes through a local buffer. Field
 * values are not judged here; a read fails only when the stream does.
 */
#include "acquisition/BitmapHeader.h"

#include <istream>
#include <ostream>

namespace {

// Field order and widths of both headers, walked by a decoder or an encoder.
template <class Io, class Header>
void file_header_layout(Io& io, Header& h) {
  io.field(h.magic);
  io.field(h.fileSize);
  io.field(h.reserved1);
  io.field(h.reserved2);
  io.field(h.pixelOffset);
}

template <class Io, class Header>
void info_header_layout(Io& io, Header& h) {
  // The order of these calls is the file format, and the struct types set the widths: seven 4-byte
  // fields before and after two 2-byte ones would not do, the sum must stay 9 x 4 + 2 x 2 = 40.
  io.field(h.size);
  io.field(h.width);
  io.field(h.height);
  io.field(h.planes);
  io.field(h.bitCount);
  io.field(h.compression);
  io.field(h.imageSize);
  io.field(h.xPelsPerMeter);
  io.field(h.yPelsPerMeter);
  io.field(h.colorsUsed);
  io.field(h.colorsImportant);
}

// Keeps no bounds: a layout must not ask for more bytes than the buffer holds.
class LittleEndianDecoder {
 public:
  explicit LittleEndianDecoder(const unsigned char* bytes) : bytes_(bytes) {}
  template <class T>
  void field(T& value) {
    uint64_t v = 0;
    // The bytes 42 4D give 0x42 | 0x4D << 8 = 0x4D42. The final cast keeps the low bits, so FF FF
    // FF FF becomes -1 in an int32_t field.
    for (std::size_t i = 0; i < sizeof(T); ++i) v |= uint64_t{bytes_[pos_ + i]} << (8 * i);
    pos_ += sizeof(T);
    value = static_cast<T>(v);
  }

 private:
  const unsigned char* bytes_;
  std::size_t pos_ = 0;
};

class LittleEndianEncoder {
 public:
  explicit LittleEndianEncoder(unsigned char* bytes) : bytes_(bytes) {}
  template <class T>
  void field(const T& value) {
    const auto v = static_cast<uint64_t>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i) bytes_[pos_ + i] = static_cast<unsigned char>(v >> (8 * i));
    pos_ += sizeof(T);
  }

 private:
  unsigned char* bytes_;
  std::size_t pos_ = 0;
};

template <std::size_t N, class Header, class Layout>
bool read_header(std::istream& in, Header& header, Layout layout) {
  unsigned char bytes[N];
  // On a short read the header keeps the values it had.
  if (!in.read(reinterpret_cast<char*>(bytes), N)) return false;
  LittleEndianDecoder decoder(bytes);
  layout(decoder, header);
  return true;
}

template <std::size_t N, class Header, class Layout>
bool write_header(std::ostream& out, const Header& header, Layout layout) {
  // Not initialised, so the layout has to fill all N bytes.
  unsigned char bytes[N];
  LittleEndianEncoder encoder(bytes);
  layout(encoder, header);
  return static_cast<bool>(out.write(reinterpret_cast<const char*>(bytes), N));
}

}  // namespace

bool read_file_header(std::istream& in, BitmapFileHeader& header) {
  // A function template cannot be passed as an argument by itself; the generic lambda lets the
  // compiler pick the instance.
  return read_header<kBitmapFileHeaderBytes>(
      in, header, [](auto& io, auto& h) { file_header_layout(io, h); });
}

bool read_info_header(std::istream& in, BitmapInfoHeader& header) {
  return read_header<kBitmapInfoHeaderBytes>(
      in, header, [](auto& io, auto& h) { info_header_layout(io, h); });
}

bool write_file_header(std::ostream& out, const BitmapFileHeader& header) {
  return write_header<kBitmapFileHeaderBytes>(
      out, header, [](auto& io, auto& h) { file_header_layout(io, h); });
}

bool write_info_header(std::ostream& out, const BitmapInfoHeader& header) {
  return write_header<kBitmapInfoHeaderBytes>(
      out, header, [](auto& io, auto& h) { info_header_layout(io, h); });
}
