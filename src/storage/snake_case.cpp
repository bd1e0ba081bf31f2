#include "ombrix/storage/snake_case.hpp"

#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/utypes.h>

#include "ombrix/detail/ascii_snake_case.hpp"
#include "ombrix/detail/utf8.hpp"

namespace ombrix {
namespace {

// Full lower-casing in the root locale (""; a null locale would mean the process's default
// locale, and with it Turkish or Lithuanian rules on some machines).
std::string lowerCaseUnicode(std::string_view text) {
  if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    throw std::length_error("ombrix::camelCaseToSnakeCase: non-ASCII text longer than 2 GiB");
  }
  std::string lowered;
  lowered.reserve(text.size());
  icu::StringByteSink<std::string> sink(&lowered);
  UErrorCode status = U_ZERO_ERROR;
  icu::CaseMap::utf8ToLower("", 0,
                            icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())),
                            sink, nullptr, status);
  if (U_FAILURE(status)) {
    // Only allocation failure is left once the input is known to be well-formed.
    throw std::runtime_error(std::string("ombrix::camelCaseToSnakeCase: lower-casing failed: ") +
                             u_errorName(status));
  }
  return lowered;
}

}  // namespace

std::optional<std::string> camelCaseToSnakeCase(std::string_view text) {
  // Identifiers are short: convert on the stack, then take the result over with a copy of
  // constant size where it fits std::string's own buffer (a few moves, where a copy of
  // run-time size is a library call). A result too long for the stack is measured by that
  // pass and written again into storage of its exact size.
  constexpr std::size_t shortString = 15;
  constexpr std::size_t stackCapacity = 192;
  char buffer[stackCapacity];
  std::memset(buffer, 0, shortString);
  const auto [size, hasNonAscii] = detail::writeAsciiSnakeCase(text, buffer, stackCapacity);
  std::optional<std::string> converted;
  if (size <= shortString) {
    std::string& out = converted.emplace(shortString, '\0');
    std::memcpy(out.data(), buffer, shortString);
    out.resize(size);
  } else if (size <= stackCapacity) {
    converted.emplace(buffer, size);
  } else {
    detail::writeAsciiSnakeCase(text, converted.emplace(size, '\0').data(), size);
  }
  if (hasNonAscii) {
    // ICU would pass ill-formed bytes through unchanged, so they are rejected first. Then
    // the whole text goes through in one call, since lower-casing can depend on neighbouring
    // characters (final sigma); the ASCII letters are lower already and stay as they are.
    if (detail::firstInvalidUTF8(text) == std::string_view::npos) {
      *converted = lowerCaseUnicode(*converted);
    } else {
      converted.reset();
    }
  }
  return converted;  // one returned object: the short ASCII result is never copied again
}

}  // namespace ombrix
