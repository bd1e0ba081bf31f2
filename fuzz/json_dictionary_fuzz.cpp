// The dictionary form against the text form of one generated value: json::toValue and
// asDictionary must give exactly what parsing json::encode's text gives (the same keys, the
// same kinds of numbers, every double bit for bit), or fail exactly as the encoder fails (the
// same code, coding path and reason).
#include <bit>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <boost/json/value.hpp>

#include "json_fuzz_values.hpp"
#include "ombrix/json/json.hpp"
#include "ombrix/storage/as_dictionary.hpp"

namespace {

using FuzzRecords::check;

// Equal kinds and values, doubles by their bits (so -0.0 differs from 0.0), objects as sets of
// members.
bool sameValue(const boost::json::value& a, const boost::json::value& b) {
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case boost::json::kind::double_:
      return std::bit_cast<std::uint64_t>(a.get_double()) ==
             std::bit_cast<std::uint64_t>(b.get_double());
    case boost::json::kind::array: {
      const auto& x = a.get_array();
      const auto& y = b.get_array();
      if (x.size() != y.size()) return false;
      for (std::size_t i = 0; i < x.size(); ++i) {
        if (!sameValue(x[i], y[i])) return false;
      }
      return true;
    }
    case boost::json::kind::object: {
      const auto& x = a.get_object();
      const auto& y = b.get_object();
      if (x.size() != y.size()) return false;
      for (const auto& member : x) {
        const boost::json::value* other = y.if_contains(member.key());
        if (other == nullptr || !sameValue(member.value(), *other)) return false;
      }
      return true;
    }
    default: return a == b;
  }
}

struct Outcome {
  std::optional<boost::json::value> value;
  std::optional<ombrix::json::EncoderError> error;
};

template <class Make>
Outcome attempt(Make make) {
  try {
    return {make(), std::nullopt};
  } catch (const ombrix::json::EncoderError& error) {
    return {std::nullopt, error};
  }
}

void expectSame(const Outcome& viaText, const Outcome& direct, const char* what) {
  check(viaText.value.has_value() == direct.value.has_value(), what);
  if (viaText.value) {
    check(sameValue(*viaText.value, *direct.value), what);
    return;
  }
  check(viaText.error->code() == direct.error->code(), what);
  check(viaText.error->codingPath() == direct.error->codingPath(), what);
  check(viaText.error->reason() == direct.error->reason(), what);
}

template <class T>
void compareForms(const T& value) {
  const Outcome viaText = attempt([&] { return ombrix::json::parse(ombrix::json::encode(value)); });
  expectSame(viaText, attempt([&] { return ombrix::json::toValue(value); }),
             "toValue differs from parsing the encoded text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzRecords::FuzzInput in(data, size);
  const FuzzRecords::Node node = FuzzRecords::makeNode(in);
  compareForms(node);
  compareForms(node.children);
  compareForms(node.weights);
  compareForms(node.texts);
  const Outcome viaText = attempt([&] { return ombrix::json::parse(ombrix::json::encode(node)); });
  expectSame(viaText, attempt([&] { return boost::json::value(ombrix::asDictionary(node)); }),
             "asDictionary differs from parsing the encoded text");
  return 0;
}
