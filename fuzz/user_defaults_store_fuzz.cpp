// The defaults store through its public class on a real file: the input gives the file's
// contents and a run of operations. A file the store refuses must be left exactly as it was,
// with nothing written beside it; otherwise every set(), removeObject(), synchronize() and
// reopening must agree with a plain map of the same operations, and the file must always
// load back to the same values.
//
// Input: two bytes (little-endian) n, then n bytes of file (n = 0: no file), then operations,
// each an operation byte, a key (a length byte, then that many bytes) and what the operation
// needs (see Operations).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "ombrix/platform/user_defaults.hpp"
#include "platform/defaults_file.hpp"
#include "support/temporary_directory.hpp"

namespace {

namespace fs = std::filesystem;
using ombrix::Data;
using ombrix::Date;
using ombrix::PropertyListArray;
using ombrix::PropertyListDictionary;
using ombrix::PropertyListValue;
using ombrix::UserDefaults;
using ombrix::UserDefaultsError;
using ombrix::testing::readFile;
using ombrix::testing::writeFile;
using Model = std::map<std::string, PropertyListValue, std::less<>>;

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "user_defaults_store_fuzz: %s\n", what);
  std::abort();
}

class Input {
 public:
  explicit Input(std::string_view bytes) noexcept : rest_(bytes) {}
  [[nodiscard]] bool empty() const noexcept { return rest_.empty(); }
  std::uint8_t byte() noexcept {
    if (rest_.empty()) return 0;
    const auto value = static_cast<std::uint8_t>(rest_.front());
    rest_.remove_prefix(1);
    return value;
  }
  std::string_view take(std::size_t count) noexcept {
    const std::string_view taken = rest_.substr(0, count);
    rest_.remove_prefix(taken.size());
    return taken;
  }
  std::uint64_t word() noexcept {
    std::uint64_t value = 0;
    const std::string_view bytes = take(sizeof value);
    std::memcpy(&value, bytes.data(), bytes.size());
    return value;
  }

 private:
  std::string_view rest_;
};

// A value of any kind, texts possibly not UTF-8, nesting possibly beyond the store's limit.
PropertyListValue valueFrom(Input& input, int depth) {
  switch (input.byte() % 9) {
    case 0: return input.byte() % 2 == 1;
    case 1: return static_cast<std::int64_t>(input.word());
    case 2: {
      double real = 0;
      const std::uint64_t bits = input.word();
      std::memcpy(&real, &bits, sizeof real);
      return real;
    }
    case 3: return std::string(input.take(input.byte()));
    case 4: return Date{Date::duration{static_cast<std::int64_t>(input.word())}};
    case 5: {
      const std::string_view bytes = input.take(input.byte());
      return Data(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    }
    case 6: {
      PropertyListArray array;
      for (int count = input.byte() % 4; count > 0 && depth < 8; --count) {
        array.push_back(valueFrom(input, depth + 1));
      }
      return array;
    }
    case 7: {
      PropertyListDictionary dictionary;
      for (int count = input.byte() % 4; count > 0 && depth < 8; --count) {
        std::string key(input.take(input.byte() % 8));
        dictionary.insert_or_assign(std::move(key), valueFrom(input, depth + 1));
      }
      return dictionary;
    }
    default: {  // a chain of arrays around the limit of the store's nesting
      const int levels = 250 + input.byte() % 12;
      PropertyListValue value = true;
      for (int i = 0; i < levels; ++i) {
        PropertyListArray array;
        array.push_back(std::move(value));
        value = PropertyListValue(std::move(array));
      }
      return value;
    }
  }
}

// The file's text for `values`: equal texts mean equal values, NaN included.
std::string textOf(const Model& model) {
  ombrix::detail::DefaultsValues values;
  for (const auto& [key, value] : model) values.emplace(key, value);
  return ombrix::detail::encodeDefaultsFile(values);
}

// The values the store holds under the model's keys, and no others on disk after a write.
void requireAgreement(const UserDefaults& defaults, const Model& model) {
  Model read;
  for (const auto& [key, expected] : model) {
    auto value = defaults.object(key);
    if (!value) fail("a key the model holds is missing");
    read.emplace(key, std::move(*value));
    // Every typed read answers, whatever is stored.
    (void)defaults.bool_(key);
    (void)defaults.integer(key);
    (void)defaults.double_(key);
    (void)defaults.string(key);
    (void)defaults.data(key);
    (void)defaults.date(key);
  }
  if (textOf(read) != textOf(model)) fail("a value differs from the model");
}

// In memory where the system offers it: every input writes and rereads files.
const ombrix::testing::TemporaryDirectory& directory() {
  static const ombrix::testing::TemporaryDirectory made(
      fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path());
  return made;
}

void emptyDirectory() {
  for (const auto& entry : fs::directory_iterator(directory().path())) fs::remove_all(entry.path());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input input(std::string_view(reinterpret_cast<const char*>(data), size));
  emptyDirectory();
  const fs::path file = directory().path() / "defaults.json";
  const std::size_t fileSize = input.byte() | std::size_t{input.byte()} << 8;
  const std::string written(input.take(fileSize));
  if (fileSize > 0) writeFile(file, written);

  std::optional<UserDefaults> defaults;
  Model model;
  try {
    defaults.emplace(file);
  } catch (const UserDefaultsError&) {
    if (readFile(file) != written || directory().entries().size() != 1)
      fail("a refused file was changed");
    return 0;
  }
  if (fileSize > 0) {
    for (auto& [key, value] : ombrix::detail::decodeDefaultsFile(written, "input")) {
      model.emplace(key, std::move(value));
    }
  }
  requireAgreement(*defaults, model);

  while (!input.empty()) {
    const std::uint8_t operation = input.byte() % 8;
    const std::string key(input.take(input.byte() % 16));
    switch (operation) {
      case 0:
      case 1:
      case 2: {  // set
        PropertyListValue value = valueFrom(input, 0);
        try {
          defaults->set(value, key);
          model.insert_or_assign(key, std::move(value));
        } catch (const UserDefaultsError&) {  // not storable: the key keeps its value
        }
        break;
      }
      case 3:
        defaults->removeObject(key);
        model.erase(key);
        break;
      case 4:
        if (!defaults->synchronize()) fail("synchronize() failed");
        break;
      case 5: {  // reopen
        if (!defaults->synchronize()) fail("synchronize() failed");
        defaults.emplace(file);
        const std::string onDisk = readFile(file);
        if (ombrix::detail::encodeDefaultsFile(
                ombrix::detail::decodeDefaultsFile(onDisk, "written")) != textOf(model)) {
          fail("the file does not hold the model's values");
        }
        break;
      }
      case 6: {  // another store on the same file changes a key after this one synchronized
        if (!defaults->synchronize()) fail("synchronize() failed");
        UserDefaults other(file);
        PropertyListValue value = valueFrom(input, 0);
        try {
          other.set(value, key);
        } catch (const UserDefaultsError&) {
          break;
        }
        if (!other.synchronize()) fail("the other store's synchronize() failed");
        if (!defaults->synchronize()) fail("synchronize() failed");  // takes it in
        model.insert_or_assign(key, std::move(value));
        break;
      }
      default: break;  // only the reads below
    }
    requireAgreement(*defaults, model);
  }
  return 0;
}
