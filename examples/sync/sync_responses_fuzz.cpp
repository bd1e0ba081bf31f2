// The sync example's response reader on arbitrary bytes: a clear InputError or responses, never
// a crash or another exception. Responses read are written back and read again, to the same
// number of responses of the same types.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "sync/responses.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const auto responses = Sync::readResponses(text, "fuzz.json");
    const auto again = Sync::readResponses(Sync::writeResponses(responses), "written.json");
    if (again.size() != responses.size()) std::abort();
    for (std::size_t i = 0; i < again.size(); ++i) {
      if (again[i].index() != responses[i].index()) std::abort();
    }
  } catch (const Sync::InputError& error) {
    if (std::string_view(error.what()).empty()) std::abort();
  }
  return 0;
}
