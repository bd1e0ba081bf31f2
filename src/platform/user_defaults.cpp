#include "ombrix/platform/user_defaults.hpp"

#include <cxxabi.h>

#include <algorithm>
#include <any>
#include <cctype>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <variant>

#include <boost/mp11/algorithm.hpp>
#include <boost/mp11/list.hpp>
#include <boost/mp11/utility.hpp>

#include "detail/reader_stripes.hpp"
#include "ombrix/detail/utf8.hpp"
#include "platform/defaults_file.hpp"
#include "platform/file_replacement.hpp"
#include "platform/message_text.hpp"
#include "platform/number_text.hpp"

namespace ombrix {

namespace {

// ---- Typed reads (the table in user_defaults.hpp) ----

std::string_view trimmed(std::string_view text) noexcept {
  constexpr std::string_view space = " \t\n\v\f\r";
  const auto first = text.find_first_not_of(space);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// A number too large or too small for a double reads as infinity or zero of its sign, as a
// stored double of that size would. A positive exponent tells the one from the other.
std::optional<double> outOfRangeNumber(std::string_view text) noexcept {
  double probe = 0;
  const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), probe);
  if (status != std::errc::result_out_of_range || end != text.data() + text.size()) {
    return std::nullopt;
  }
  const bool negative = text.front() == '-';
  const auto exponentAt = text.find_first_of("eE");
  const bool negativeExponent =
      exponentAt != std::string_view::npos && text.substr(exponentAt + 1).starts_with('-');
  if (negativeExponent) return negative ? -0.0 : 0.0;
  return negative ? -std::numeric_limits<double>::infinity()
                  : std::numeric_limits<double>::infinity();
}

// A trimmed text in std::from_chars' form, which has no leading "+".
template <class Number>
std::optional<Number> numberInText(std::string_view text) noexcept {
  text = trimmed(text);
  // "+5" is read as "5". "+-5" keeps its plus and so fails, instead of passing as -5.
  if (text.size() > 1 && text[0] == '+' && text[1] != '-') text.remove_prefix(1);
  if (const auto number = detail::wholeNumber<Number>(text)) return number;
  // Integers out of range give nothing here, so integerFromText() can try them as doubles.
  if constexpr (std::is_floating_point_v<Number>) {
    if (!text.empty()) return outOfRangeNumber(text);
  }
  return std::nullopt;
}

bool equalsIgnoringCase(std::string_view text, std::string_view lowerCase) noexcept {
  return std::equal(
      text.begin(), text.end(), lowerCase.begin(), lowerCase.end(),
      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

// NaN compares unequal to 0, so it needs its own test to read as false.
bool boolFromDouble(double value) noexcept { return value != 0 && !std::isnan(value); }

std::int64_t integerFromDouble(double value) noexcept {
  // Converting a double outside the integer's range is undefined, so the ends are clamped first.
  // The largest int64_t has no exact double, but 2^63 has, hence `>=` above and `<` below. Other
  // values are cut toward zero: -2.9 gives -2.
  constexpr double twoToThe63 = 9223372036854775808.0;
  if (std::isnan(value)) return 0;
  if (value >= twoToThe63) return std::numeric_limits<std::int64_t>::max();
  if (value < -twoToThe63) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(value);
}

// " Yes " and "0.5" are true; "no", "false" and "12abc" are not numbers and so are false, as is
// "nan".
bool boolFromText(std::string_view text) noexcept {
  const std::string_view word = trimmed(text);
  if (equalsIgnoringCase(word, "true") || equalsIgnoringCase(word, "yes")) return true;
  const auto number = numberInText<double>(word);
  return number && boolFromDouble(*number);
}

std::int64_t integerFromText(std::string_view text) noexcept {
  // Tried first because a double would round large integers: "9007199254740993" would come back as
  // 9007199254740992. "3.7" and "1e3" fail here and give 3 and 1000 through the double.
  if (const auto integer = numberInText<std::int64_t>(text)) return *integer;
  if (const auto number = numberInText<double>(text)) return integerFromDouble(*number);
  return 0;
}

// Calls `convert` with the stored alternative; `neutral` when nothing is stored.
template <class Result, class Convert>
Result convertStored(const PropertyListValue* stored, Result neutral, Convert convert) {
  if (!stored) return neutral;
  return std::visit(
      [&](const auto& held) -> Result {
        // Decided at compile time for each alternative: where no conversion accepts it, as with an
        // array read as a number, the result is `neutral`.
        if constexpr (std::is_invocable_r_v<Result, Convert&, decltype(held)>) {
          return convert(held);
        } else {
          return neutral;
        }
      },
      stored->variant());
}

template <class... Conversions>
struct Overloads : Conversions... {
  using Conversions::operator()...;
};
template <class... Conversions>
Overloads(Conversions...) -> Overloads<Conversions...>;

// Conversions take their argument as `const T&` of exactly one alternative, so that no other
// alternative reaches them through an implicit conversion.
template <class T>
struct Exactly {
  // U is deduced and must be T itself. Without this a stored std::int64_t could also reach a
  // conversion meant for bool or double.
  template <std::same_as<T> U>
  Exactly(const U& held) noexcept : value(held) {}  // NOLINT(google-explicit-constructor)
  // Refers into the table, so conversions must return a copy: the value can change once the read's
  // lock is released.
  const T& value;
};

// ---- Values of any type ----

using AnyScalars =
    boost::mp11::mp_list<PropertyListValue, PropertyListArray, PropertyListDictionary, bool,
                         std::int64_t, int, long, long long, short, signed char, unsigned char,
                         unsigned short, unsigned, unsigned long, unsigned long long, float, double,
                         std::string, std::string_view, const char*, char*, Date, Data>;

std::string demangled(const std::type_info& type) {
  int status = 0;
  // The name is allocated with malloc(), so std::free releases it. If demangling fails, the raw
  // name serves in the message.
  const std::unique_ptr<char, void (*)(void*)> name(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

}  // namespace

namespace detail {

void throwIntegerOutOfRange(std::uintmax_t value) {
  throw UserDefaultsError(UserDefaultsErrc::valueNotStorable,
                          "UserDefaults: cannot store the integer " + std::to_string(value) +
                              ": it does not fit in a signed 64-bit integer");
}

std::optional<PropertyListValue> propertyListValueFromAny(const std::any& value,
                                                          std::string_view key) {
  if (!value.has_value()) return std::nullopt;
  if (const auto* nested = std::any_cast<PropertyListValue>(&value)) requireStorable(key, *nested);
  if (const auto* array = std::any_cast<PropertyListArray>(&value)) requireStorable(key, *array);
  if (const auto* dictionary = std::any_cast<PropertyListDictionary>(&value)) {
    requireStorable(key, *dictionary);
  }
  std::optional<PropertyListValue> converted;
  using Candidates = boost::mp11::mp_transform<boost::mp11::mp_identity, AnyScalars>;
  boost::mp11::mp_for_each<Candidates>([&](auto candidate) {
    using Held = typename decltype(candidate)::type;
    if (const Held* held = std::any_cast<Held>(&value); held && !converted) {
      converted = toPropertyListValue(*held);
    }
  });
  if (!converted) {
    throw UserDefaultsError(UserDefaultsErrc::valueNotStorable,
                            "UserDefaults: cannot store a value of type " +
                                demangled(value.type()) + " under key " + quotedForMessage(key) +
                                ": not a property-list type");
  }
  return converted;
}

}  // namespace detail

namespace {

// The path a store keeps: absolute, so that a later change of the current directory does not
// move it. Throws UserDefaultsError (invalidPath).
std::filesystem::path usablePath(std::filesystem::path file) {
  const auto fail = [&](const std::string& reason) {
    throw UserDefaultsError(UserDefaultsErrc::invalidPath,
                            "UserDefaults: cannot use the path " +
                                detail::quotedForMessage(file.native()) + ": " + reason,
                            file);
  };
  if (file.empty()) fail("it is empty");
  if (file.native().find('\0') != std::string::npos) fail("it contains a NUL character");
  const std::filesystem::path name = file.filename();
  if (name.empty() || name == "." || name == "..") fail("it does not name a file");
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(file, error);
  if (error) fail("the current directory is unknown (" + error.message() + ")");
  return absolute;
}

}  // namespace

struct UserDefaults::State {
  // Keys changed by this store since its last successful synchronize(), each with the number
  // of its last change; the change itself is in `values` (a removed key is not there).
  using PendingChanges =
      boost::unordered_flat_map<std::string, std::uint64_t, detail::TextHash, std::equal_to<>>;

  std::optional<std::filesystem::path> file;
  detail::ReaderStripes stripes;
  detail::DefaultsValues values;  // read under one stripe, changed under all of them
  PendingChanges pending;         // guarded like `values`
  std::uint64_t changes = 0;      // counts changes; guarded like `values`

  std::mutex synchronizing;             // one synchronize() at a time; guards the members below
  std::optional<std::string> fileText;  // the file as this store last read or wrote it
  std::optional<UserDefaultsError> lastFailure;
  // Made in advance: making an error needs memory, which may be what ran out.
  UserDefaultsError outOfMemory{UserDefaultsErrc::writeFailed,
                                "UserDefaults: cannot synchronize: out of memory",
                                {},
                                std::make_error_code(std::errc::not_enough_memory)};

  template <class Read>
  auto read(std::string_view key, Read read) const {
    const auto lock = stripes.lockShared();
    const auto found = values.find(key);
    return read(found == values.end() ? nullptr : &found->second);
  }

  // Records a change of `key`; call under the exclusive lock, before changing `values`.
  void noteChange(std::string_view key) {
    const auto found = pending.find(key);
    if (found != pending.end()) {
      found->second = changes + 1;
    } else {
      pending.emplace(std::string(key), changes + 1);
    }
    ++changes;
  }

  // Makes `fromFile` (the file's values with this store's changes up to `snapshot` applied)
  // the store's values, keeping the changes made since, and forgets the pending changes up to
  // `snapshot`. The replaced values come back in `fromFile`, to be destroyed after the lock.
  void install(std::optional<detail::DefaultsValues>& fromFile, std::uint64_t snapshot) {
    const detail::ReaderStripes::ExclusiveLock lock(stripes);
    if (fromFile) {
      for (const auto& [key, change] : pending) {
        if (change <= snapshot) continue;
        if (const auto found = values.find(key); found != values.end()) {
          fromFile->insert_or_assign(key, std::move(found->second));
        } else {
          fromFile->erase(key);
        }
      }
      std::swap(values, *fromFile);
    }
    boost::unordered::erase_if(pending,
                               [&](const auto& entry) { return entry.second <= snapshot; });
  }

  // The file's values with this store's pending changes applied. Call under a reader lock.
  [[nodiscard]] detail::DefaultsValues withPendingChanges(detail::DefaultsValues fromFile) const {
    for (const auto& entry : pending) {
      if (const auto found = values.find(entry.first); found != values.end()) {
        fromFile.insert_or_assign(entry.first, found->second);
      } else {
        fromFile.erase(entry.first);
      }
    }
    return fromFile;
  }

  [[nodiscard]] detail::DefaultsValues decode(const std::string& text,
                                              const std::filesystem::path& from) const {
    return detail::decodeDefaultsFile(text, from.native());
  }

  // Takes in what the file holds now (when another process changed it) with no write.
  void adopt(std::string current, const std::filesystem::path& target, std::uint64_t snapshot) {
    if (current == fileText) return;
    std::optional<detail::DefaultsValues> fromFile = decode(current, target);
    install(fromFile, snapshot);
    fileText = std::move(current);
  }

  // synchronize() under `synchronizing`; throws UserDefaultsError or std::bad_alloc.
  void synchronizeFile() {
    const std::filesystem::path target = detail::finalTarget(*file);
    std::uint64_t snapshot = 0;
    bool unchanged = false;
    {
      const auto lock = stripes.lockShared();
      snapshot = changes;
      unchanged = pending.empty();
    }
    // Nothing to write: only take in what other processes wrote. Reading needs no lock, as
    // every write replaces the file whole.
    if (unchanged) {
      if (auto current = detail::readWholeFile(target, maxFileSize)) {
        adopt(std::move(*current), target, snapshot);
        return;
      }
    }
    const detail::DefaultsFileLock fileLock(target);
    std::optional<std::string> current = detail::readWholeFile(target, maxFileSize);
    std::optional<detail::DefaultsValues> merged;
    // A file that went missing is written again whole; one another process replaced is merged.
    if (current && current != fileText) merged = decode(*current, target);
    std::string contents;
    {
      const auto lock = stripes.lockShared();
      snapshot = changes;
      unchanged = pending.empty();
      if (unchanged && current) {
        merged.reset();
      } else if (merged) {
        merged = withPendingChanges(std::move(*merged));
        contents = detail::encodeDefaultsFile(*merged);
      } else {
        contents = detail::encodeDefaultsFile(values);
      }
    }
    if (unchanged && current) {
      adopt(std::move(*current), target, snapshot);
      return;
    }
    if (contents.size() > maxFileSize) {
      throw UserDefaultsError(UserDefaultsErrc::fileTooLarge,
                              "UserDefaults: cannot write " + detail::pathForMessage(target) +
                                  ": its values take " + std::to_string(contents.size()) +
                                  " bytes, more than the limit of " + std::to_string(maxFileSize),
                              target);
    }
    detail::replaceWholeFile(target, contents);
    fileText = std::move(contents);
    install(merged, snapshot);
  }
};

UserDefaults::UserDefaults() : state_(std::make_unique<State>()) {}

// Not delegating: a delegated-to constructor would make a throw below run the destructor.
UserDefaults::UserDefaults(std::filesystem::path file) : state_(std::make_unique<State>()) {
  std::filesystem::path absolute = usablePath(std::move(file));
  if (auto contents = detail::readWholeFile(absolute, maxFileSize)) {
    state_->values = state_->decode(*contents, absolute);
    state_->fileText = std::move(*contents);
  }
  try {
    detail::removeAbandonedTemporaryFiles(detail::finalTarget(absolute));
  } catch (
      const UserDefaultsError&) {  // NOLINT(bugprone-empty-catch): a link loop; nothing to clean
  }
  state_->file = std::move(absolute);
}

UserDefaults::~UserDefaults() {
  bool unsaved = false;
  {
    const auto lock = state_->stripes.lockShared();
    unsaved = !state_->pending.empty();
  }
  if (unsaved) synchronize();
}

std::optional<Date> UserDefaults::date(std::string_view key) const {
  return state_->read(key, [](const PropertyListValue* stored) {
    return convertStored(stored, std::optional<Date>(),
                         [](Exactly<Date> v) { return std::optional(v.value); });
  });
}

void UserDefaults::set(std::optional<PropertyListValue> value, std::string_view key) {
  if (!value) {
    removeObject(key);
    return;
  }
  detail::requireStorable(key, *value);
  State& state = *state_;
  const detail::ReaderStripes::ExclusiveLock lock(state.stripes);
  state.noteChange(key);
  if (const auto found = state.values.find(key); found != state.values.end()) {
    std::swap(found->second, *value);  // the replaced value is destroyed after the lock
  } else {
    state.values.emplace(std::string(key), std::move(*value));
  }
}

void UserDefaults::removeObject(std::string_view key) {
  if (detail::firstInvalidUTF8(key) != std::string_view::npos) return;  // never stored
  State& state = *state_;
  std::optional<PropertyListValue> removed;  // destroyed after the lock
  const detail::ReaderStripes::ExclusiveLock lock(state.stripes);
  // Recorded even when this store holds no such key: another process may have stored it.
  state.noteChange(key);
  if (const auto found = state.values.find(key); found != state.values.end()) {
    removed.emplace(std::move(found->second));
    state.values.erase(found);
  }
}

bool UserDefaults::synchronize() {
  State& state = *state_;
  if (!state.file) return true;
  const std::lock_guard synchronizing(state.synchronizing);
  try {
    state.synchronizeFile();
    state.lastFailure.reset();
    return true;
  } catch (const UserDefaultsError& error) {
    state.lastFailure = error;
  } catch (const std::bad_alloc&) {
    state.lastFailure = state.outOfMemory;
  }
  return false;
}

std::optional<UserDefaultsError> UserDefaults::lastFailure() const {
  const std::lock_guard synchronizing(state_->synchronizing);
  return state_->lastFailure;
}

std::optional<PropertyListValue> UserDefaults::object(std::string_view key) const {
  return state_->read(key, [](const PropertyListValue* stored) -> std::optional<PropertyListValue> {
    if (stored) return *stored;
    return std::nullopt;
  });
}

// A date, data, array or dictionary reads as false.
bool UserDefaults::bool_(std::string_view key) const {
  return state_->read(key, [](const PropertyListValue* stored) {
    return convertStored(stored, false,
                         Overloads{[](Exactly<bool> v) { return v.value; },
                                   [](Exactly<std::int64_t> v) { return v.value != 0; },
                                   [](Exactly<double> v) { return boolFromDouble(v.value); },
                                   [](Exactly<std::string> v) { return boolFromText(v.value); }});
  });
}

std::optional<std::string> UserDefaults::string(std::string_view key) const {
  using Text = std::optional<std::string>;
  return state_->read(key, [](const PropertyListValue* stored) {
    return convertStored(
        stored, Text(),
        Overloads{[](Exactly<bool> v) { return Text(v.value ? "1" : "0"); },
                  [](Exactly<std::int64_t> v) { return Text(std::to_string(v.value)); },
                  [](Exactly<double> v) { return Text(detail::shortestText(v.value)); },
                  [](Exactly<std::string> v) { return Text(v.value); }});
  });
}

std::int64_t UserDefaults::integer(std::string_view key) const {
  return state_->read(key, [](const PropertyListValue* stored) {
    return convertStored(
        stored, std::int64_t{0},
        Overloads{[](Exactly<bool> v) { return std::int64_t{v.value}; },
                  [](Exactly<std::int64_t> v) { return v.value; },
                  [](Exactly<double> v) { return integerFromDouble(v.value); },
                  [](Exactly<std::string> v) { return integerFromText(v.value); }});
  });
}

double UserDefaults::double_(std::string_view key) const {
  return state_->read(key, [](const PropertyListValue* stored) {
    return convertStored(
        stored, 0.0,
        Overloads{
            [](Exactly<bool> v) { return v.value ? 1.0 : 0.0; },
            [](Exactly<std::int64_t> v) { return static_cast<double>(v.value); },
            [](Exactly<double> v) { return v.value; },
            [](Exactly<std::string> v) { return numberInText<double>(v.value).value_or(0.0); }});
  });
}

// Text is not decoded as hex or copied as bytes: only stored Data is returned.
std::optional<Data> UserDefaults::data(std::string_view key) const {
  return state_->read(key, [](const PropertyListValue* stored) {
    return convertStored(stored, std::optional<Data>(),
                         [](Exactly<Data> v) { return std::optional(v.value); });
  });
}

}  // namespace ombrix
