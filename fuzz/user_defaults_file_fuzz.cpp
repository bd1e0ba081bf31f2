// The defaults file loader on arbitrary bytes: it either raises UserDefaultsError or gives
// values that are storable and survive writing and reading back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ombrix/platform/user_defaults_error.hpp"
#include "ombrix/platform/user_defaults_protocol.hpp"
#include "platform/defaults_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ombrix::detail;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  DefaultsValues values;
  try {
    values = decodeDefaultsFile(text, "input");
  } catch (const ombrix::UserDefaultsError&) {
    return 0;
  }
  for (const auto& [key, value] : values) requireStorable(key, value);  // throws: a bug
  const std::string written = encodeDefaultsFile(values);
  // Text rather than values: a NaN equals nothing, but writes the same every time.
  if (encodeDefaultsFile(decodeDefaultsFile(written, "written")) != written) std::abort();
  return 0;
}
