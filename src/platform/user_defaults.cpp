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

#include "platform/defaults_file.hpp"
#include "file_replacement.hpp"
#include "number_text.hpp"
#include "detail/reader_stripes.hpp"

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
  const bool negativeExponent = exponentAt != std::string_view::npos &&
                                text.substr(exponentAt + 1).starts_with('-');
  if (negativeExponent) return negative ? -0.0 : 0.0;
  return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
}

// A trimmed text in std::from_chars' form, which has no leading "+".
template <class Number>
std::optional<Number> numberInText(std::string_view text) noexcept {
  text = trimmed(text);
  if (text.size() > 1 && text[0] == '+' && text[1] != '-') text.remove_prefix(1);
  if (const auto number = detail::wholeNumber<Number>(text)) return number;
  if constexpr (std::is_floating_point_v<Number>) {
    if (!text.empty()) return outOfRangeNumber(text);
  }
  return std::nullopt;
}

bool equalsIgnoringCase(std::string_view text, std::string_view lowerCase) noexcept {
  return std::equal(text.begin(), text.end(), lowerCase.begin(), lowerCase.end(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == b;
  });
}

bool boolFromDouble(double value) noexcept { return value != 0 && !std::isnan(value); }

std::int64_t integerFromDouble(double value) noexcept {
  constexpr double twoToThe63 = 9223372036854775808.0;
  if (std::isnan(value)) return 0;
  if (value >= twoToThe63) return std::numeric_limits<std::int64_t>::max();
  if (value < -twoToThe63) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(value);
}

bool boolFromText(std::string_view text) noexcept {
  const std::string_view word = trimmed(text);
  if (equalsIgnoringCase(word, "true") || equalsIgnoringCase(word, "yes")) return true;
  const auto number = numberInText<double>(word);
  return number && boolFromDouble(*number);
}

std::int64_t integerFromText(std::string_view text) noexcept {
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
  template <std::same_as<T> U>
  Exactly(const U& held) noexcept : value(held) {}  // NOLINT(google-explicit-constructor)
  const T& value;
};

// ---- Values of any type ----

using AnyScalars = boost::mp11::mp_list<
    PropertyListValue, PropertyListArray, PropertyListDictionary, bool, std::int64_t, int, long,
    long long, short, signed char, unsigned char, unsigned short, unsigned, unsigned long,
    unsigned long long, float, double, std::string, std::string_view, const char*, char*, Date,
    Data>;

std::string demangled(const std::type_info& type) {
  int status = 0;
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

std::optional<PropertyListValue> propertyListValueFromAny(const std::any& value, std::string_view key) {
  if (!value.has_value()) return std::nullopt;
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
                            "UserDefaults: cannot store a value of type " + demangled(value.type()) +
                                " under key \"" + std::string(key) + "\": not a property-list type");
  }
  return converted;
}

}  // namespace detail

struct UserDefaults::State {
  std::optional<std::filesystem::path> file;
  detail::ReaderStripes stripes;
  detail::DefaultsValues values;  // read under one stripe, changed under all of them
  std::uint64_t changes = 0;      // counts changes; guarded like `values`
  std::mutex synchronizing;       // one synchronize() at a time, so writes never go back in time
  std::uint64_t savedChanges = 0;  // `changes` at the last successful write; under `synchronizing`
  bool fileWritten = false;        // the file holds `savedChanges`; under `synchronizing`

  template <class Read>
  auto read(std::string_view key, Read read) const {
    const auto lock = stripes.lockShared();
    const auto found = values.find(key);
    return read(found == values.end() ? nullptr : &found->second);
  }
};

UserDefaults::UserDefaults() : state_(std::make_unique<State>()) {}

// Not delegating: a delegated-to constructor would make a throw below run the destructor.
UserDefaults::UserDefaults(std::filesystem::path file) : state_(std::make_unique<State>()) {
  std::string contents;
  if (const auto error = detail::readWholeFile(file, contents)) {
    if (error != std::errc::no_such_file_or_directory) {
      throw UserDefaultsError(UserDefaultsErrc::unreadableFile,
                              "UserDefaults: cannot read " + file.string() + ": " + error.message());
    }
  } else {
    state_->values = detail::decodeDefaultsFile(contents, file.string());
    state_->fileWritten = true;
  }
  detail::removeLeftoverTemporaryFiles(file);
  state_->file = std::move(file);
}

UserDefaults::~UserDefaults() {
  bool unsaved = false;
  {
    const std::lock_guard synchronizing(state_->synchronizing);
    const auto lock = state_->stripes.lockShared();
    unsaved = state_->changes != state_->savedChanges;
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
  {
    const detail::ReaderStripes::ExclusiveLock lock(state.stripes);
    if (const auto found = state.values.find(key); found != state.values.end()) {
      std::swap(found->second, *value);  // the replaced value is destroyed after the lock
    } else {
      state.values.emplace(std::string(key), std::move(*value));
    }
    ++state.changes;
  }
}

void UserDefaults::removeObject(std::string_view key) {
  State& state = *state_;
  std::optional<PropertyListValue> removed;  // destroyed after the lock
  const detail::ReaderStripes::ExclusiveLock lock(state.stripes);
  if (const auto found = state.values.find(key); found != state.values.end()) {
    removed.emplace(std::move(found->second));
    state.values.erase(found);
    ++state.changes;
  }
}

bool UserDefaults::synchronize() {
  State& state = *state_;
  if (!state.file) return true;
  try {
    const std::lock_guard synchronizing(state.synchronizing);
    std::string contents;
    std::uint64_t changes = 0;
    {
      const auto lock = state.stripes.lockShared();
      changes = state.changes;
      if (changes == state.savedChanges && state.fileWritten) return true;
      contents = detail::encodeDefaultsFile(state.values);
    }
    if (detail::replaceWholeFile(*state.file, contents)) return false;
    state.savedChanges = changes;
    state.fileWritten = true;
    return true;
  } catch (const std::exception&) {
    return false;  // out of memory: nothing was written
  }
}

std::optional<PropertyListValue> UserDefaults::object(std::string_view key) const {
  return state_->read(key, [](const PropertyListValue* stored) -> std::optional<PropertyListValue> {
    if (stored) return *stored;
    return std::nullopt;
  });
}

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
    return convertStored(stored, Text(),
                         Overloads{[](Exactly<bool> v) { return Text(v.value ? "1" : "0"); },
                                   [](Exactly<std::int64_t> v) { return Text(std::to_string(v.value)); },
                                   [](Exactly<double> v) { return Text(detail::shortestText(v.value)); },
                                   [](Exactly<std::string> v) { return Text(v.value); }});
  });
}

std::int64_t UserDefaults::integer(std::string_view key) const {
  return state_->read(key, [](const PropertyListValue* stored) {
    return convertStored(stored, std::int64_t{0},
                         Overloads{[](Exactly<bool> v) { return std::int64_t{v.value}; },
                                   [](Exactly<std::int64_t> v) { return v.value; },
                                   [](Exactly<double> v) { return integerFromDouble(v.value); },
                                   [](Exactly<std::string> v) { return integerFromText(v.value); }});
  });
}

double UserDefaults::double_(std::string_view key) const {
  return state_->read(key, [](const PropertyListValue* stored) {
    return convertStored(stored, 0.0,
                         Overloads{[](Exactly<bool> v) { return v.value ? 1.0 : 0.0; },
                                   [](Exactly<std::int64_t> v) { return static_cast<double>(v.value); },
                                   [](Exactly<double> v) { return v.value; },
                                   [](Exactly<std::string> v) {
                                     return numberInText<double>(v.value).value_or(0.0);
                                   }});
  });
}

std::optional<Data> UserDefaults::data(std::string_view key) const {
  return state_->read(key, [](const PropertyListValue* stored) {
    return convertStored(stored, std::optional<Data>(),
                         [](Exactly<Data> v) { return std::optional(v.value); });
  });
}

}  // namespace ombrix
