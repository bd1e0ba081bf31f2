/*
 * Compresses a block of bytes into a gzip stream with zlib and appends its Base64 text to a
 * string. The compressed bytes are complete in their own buffer before the encoder touches `out`,
 * so a failure on the way leaves `out` as it was.
 */
#include "log/gzip_base64.hpp"

#include <zlib.h>

#include <limits>
#include <new>
#include <stdexcept>

namespace ombrix::hostkit::detail {
namespace {

void appendBase64(std::string& out, std::string_view bytes) {
  constexpr std::string_view digits =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  // Each group of three bytes, a partial one included, becomes four digits: 4 bytes give (4 + 2) /
  // 3 * 4 = 8.
  out.reserve(out.size() + (bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // Unsigned, since a negative char would index outside the digits. "Man" (77, 97, 110) gives
    // the indexes 19, 22, 5, 46, which is "TWFu".
    const auto b0 = static_cast<unsigned char>(bytes[i]);
    const auto b1 = static_cast<unsigned char>(bytes[i + 1]);
    const auto b2 = static_cast<unsigned char>(bytes[i + 2]);
    out += digits[b0 >> 2];
    out += digits[((b0 & 0x3) << 4) | (b1 >> 4)];
    out += digits[((b1 & 0xf) << 2) | (b2 >> 6)];
    out += digits[b2 & 0x3f];
  }
  if (const std::size_t rest = bytes.size() - i; rest != 0) {
    const auto b0 = static_cast<unsigned char>(bytes[i]);
    // A missing second byte counts as zero bits: "M" ends as "TQ==", "Ma" as "TWE=".
    const auto b1 = rest == 2 ? static_cast<unsigned char>(bytes[i + 1]) : 0;
    out += digits[b0 >> 2];
    out += digits[((b0 & 0x3) << 4) | (b1 >> 4)];
    out += rest == 2 ? digits[(b1 & 0xf) << 2] : '=';
    out += '=';
  }
}

// Ends the stream on every path out of the compression.
struct Deflater {
  z_stream stream{};
  Deflater() {
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK) {
      throw std::bad_alloc();
    }
  }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;
  ~Deflater() { deflateEnd(&stream); }
};

}  // namespace

void appendGzipBase64(std::string& out, std::string_view bytes) {
  // Half of uInt's range leaves room for deflateBound's result, which can exceed the input size
  // and must fit avail_out.
  if (bytes.size() > std::numeric_limits<uInt>::max() / 2) {
    throw std::length_error("page data block too large to compress");
  }
  Deflater deflater;
  z_stream& stream = deflater.stream;
  std::string compressed;
  compressed.resize(deflateBound(&stream, static_cast<uLong>(bytes.size())));
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(compressed.data());
  stream.avail_out = static_cast<uInt>(compressed.size());
  // deflateBound's room holds the whole stream, so one call finishes it.
  if (deflate(&stream, Z_FINISH) != Z_STREAM_END) throw std::bad_alloc();
  compressed.resize(stream.total_out);
  appendBase64(out, compressed);
}

}  // namespace ombrix::hostkit::detail
