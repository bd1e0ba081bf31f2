// The sync example's response reader on arbitrary bytes: a clear InputError or responses, never
// a crash or another exception; reading one response at a time and reading the whole document
// agree. Responses read are written back and read again, to the same responses in number and
// type.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "sync/responses.hpp"

namespace {

template <class Read>
std::optional<std::vector<Sync::Response>> readOrNothing(Read read, std::string_view text) {
  try {
    return read(text, "fuzz.json");
  } catch (const Sync::InputError& error) {
    if (std::string_view(error.what()).empty()) std::abort();
    return std::nullopt;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto read = readOrNothing(Sync::readResponses, text);
  if (read != readOrNothing(Sync::readResponsesAsOneDocument, text)) std::abort();
  if (!read) return 0;
  // What was read can be written and read again (an InputError here escapes: a finding).
  const auto again = Sync::readResponses(Sync::writeResponses(*read), "written.json");
  if (again.size() != read->size()) std::abort();
  for (std::size_t i = 0; i < again.size(); ++i) {
    if (again[i].index() != (*read)[i].index()) std::abort();
  }
  return 0;
}
