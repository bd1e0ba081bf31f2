#pragma once
// How a RecordingDTODataSourceLogger bounds what it keeps and what it hides.
#include <cstddef>
#include <string>
#include <vector>

namespace ombrix::hostkit {

struct RecordingOptions {
  // At most this many entries are kept, of all kinds together; the oldest go first.
  std::size_t maxEntries = 10'000;
  // At most this many bytes of entry text are kept (see RecordingDTODataSourceLogger for what
  // counts); the oldest entries go first. An entry larger than this on its own is not kept.
  std::size_t maxTextBytes = std::size_t{64} << 20;
  // JSON member names whose values are replaced in every API response's JSON before it is kept
  // or sent (see Redaction).
  std::vector<std::string> redactedMembers{};
};

}  // namespace ombrix::hostkit
