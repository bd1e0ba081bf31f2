#pragma once
// Page data: bytes compressed as gzip (what a browser's DecompressionStream("gzip") reads) and
// written as Base64, so that they can stand in an HTML page as plain text.
#include <string>
#include <string_view>

namespace ombrix::hostkit::detail {

// Appends the Base64 text of `bytes` gzip-compressed. Throws std::bad_alloc when zlib runs out
// of memory.
void appendGzipBase64(std::string& out, std::string_view bytes);

}  // namespace ombrix::hostkit::detail
