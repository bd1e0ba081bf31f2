#include "ombrix/json/detail/value_text_writer.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <boost/json/value.hpp>

#include "ombrix/json/detail/coding_steps.hpp"
#include "ombrix/json/detail/encoding_failure.hpp"
#include "ombrix/json/detail/value_writers.hpp"
#include "ombrix/json/detail/walk.hpp"
#include "ombrix/json/json_text.hpp"

namespace ombrix::json::detail {

namespace {

// The encoder's layout of a value held in a tree: the same brackets, separators, indentation
// and scalars as the text writer's, decided per value instead of at compile time.
class ValueTextWriter {
 public:
  ValueTextWriter(OutputBuffer& out, EncodingOptions options, std::size_t level,
                  std::size_t depth) noexcept
      : out_(out), options_(options), level_(level), depth_(depth) {}

  void write(const boost::json::value& value) {
    switch (value.kind()) {
      case boost::json::kind::object: return object(value.get_object());
      case boost::json::kind::array: return array(value.get_array());
      case boost::json::kind::string: return writeQuotedText(out_, value.get_string());
      case boost::json::kind::int64:
        return out_.setCursor(writeInteger(out_.ensure(numberRoom), value.get_int64()));
      case boost::json::kind::uint64:
        return out_.setCursor(writeInteger(out_.ensure(numberRoom), value.get_uint64()));
      case boost::json::kind::double_: {
        const double number = value.get_double();
        if (!std::isfinite(number)) raiseNonFiniteNumber(number);
        return out_.setCursor(writeNumber(out_.ensure(numberRoom), number));
      }
      case boost::json::kind::bool_: return out_.append(value.get_bool() ? "true" : "false");
      case boost::json::kind::null: return out_.append("null");
    }
  }

 private:
  void object(const boost::json::object& object) {
    enterLevel(depth_);
    std::vector<const boost::json::key_value_pair*> members;
    members.reserve(object.size());
    for (const auto& member : object) members.push_back(&member);
    if (options_.sortedKeys) {
      std::ranges::stable_sort(members, {}, [](const auto* member) { return member->key(); });
    }
    open('{');
    for (std::size_t i = 0; i < members.size(); ++i) {
      const std::string_view key = members[i]->key();
      atKey<EncodingFailure>(key, [&] {
        separator(i);
        writeQuotedText(out_, key);
        out_.append(options_.prettyPrinted ? std::string_view(" : ") : ":");
        write(members[i]->value());
      });
    }
    close('}', members.empty());
  }

  void array(const boost::json::array& array) {
    enterLevel(depth_);
    open('[');
    for (std::size_t i = 0; i < array.size(); ++i) {
      atIndex<EncodingFailure>(i, [&] {
        separator(i);
        write(array[i]);
      });
    }
    close(']', array.empty());
  }

  void open(char bracket) {
    out_.push(bracket);
    ++level_;
  }
  void close(char bracket, bool empty) {
    --level_;
    if (!empty) lineBreak();
    out_.push(bracket);
    --depth_;
  }
  void separator(std::size_t index) {
    if (index != 0) out_.push(',');
    lineBreak();
  }
  void lineBreak() {
    if (!options_.prettyPrinted) return;
    char* const cursor = out_.ensure(1 + 2 * level_);
    *cursor = '\n';
    std::memset(cursor + 1, ' ', 2 * level_);
    out_.setCursor(cursor + 1 + 2 * level_);
  }

  OutputBuffer& out_;
  EncodingOptions options_;
  std::size_t level_;  // the objects and arrays open, for the indentation
  std::size_t depth_;  // the same, towards maxEncodingDepth
};

// Runs `write` on a buffer that continues `out` in its memory; a failure leaves `out` as it
// was.
template <class Write>
void appendWritten(std::string& out, Write&& write) {
  const std::size_t before = out.size();
  OutputBuffer buffer(std::move(out));
  try {
    reportingEncoderErrors([&] { write(buffer); });
  } catch (...) {
    out = std::move(buffer).take();
    out.resize(before);
    throw;
  }
  out = std::move(buffer).take();
}

}  // namespace

void writeValueText(OutputBuffer& out, const boost::json::value& value, EncodingOptions options,
                    std::size_t level, std::size_t depth) {
  ValueTextWriter(out, options, level, depth).write(value);
}

}  // namespace ombrix::json::detail

namespace ombrix::json {

void appendValueText(std::string& out, const boost::json::value& value, EncodingOptions options) {
  detail::appendWritten(
      out, [&](detail::OutputBuffer& buffer) { detail::writeValueText(buffer, value, options); });
}

std::string valueText(const boost::json::value& value, EncodingOptions options) {
  std::string text;
  appendValueText(text, value, options);
  return text;
}

void appendQuotedText(std::string& out, std::string_view text, InvalidUTF8 invalid) {
  detail::appendWritten(out, [&](detail::OutputBuffer& buffer) {
    if (invalid == InvalidUTF8::keep) {
      detail::writeQuotedTextKeepingInvalid(buffer, text);
    } else {
      detail::writeQuotedText(buffer, text);
    }
  });
}

}  // namespace ombrix::json
