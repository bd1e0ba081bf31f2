#pragma once
// The text writer: the sink of the walk that json::encode and logAPIResponse use. It writes
// straight into one buffer, with no document tree and no per-value allocation.
//
// Its layout options are template parameters, so compact and pretty text, sorted or not, are
// separate instantiations with no option tested per value. Each record member's key is
// prepared at compile time with its quotes and colon (and, compactly, the comma before it).
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#include <boost/uuid/uuid.hpp>

#include "ombrix/detail/fixed_string.hpp"
#include "ombrix/json/detail/coding_steps.hpp"
#include "ombrix/json/detail/encoding_buffers.hpp"
#include "ombrix/json/detail/encoding_failure.hpp"
#include "ombrix/json/detail/output_buffer.hpp"
#include "ombrix/json/detail/value_writers.hpp"
#include "ombrix/json/detail/walk.hpp"
#include "ombrix/json/encoder.hpp"
#include "ombrix/json/encoding_options.hpp"
#include "ombrix/json/value_sink.hpp"
#include "ombrix/values/data.hpp"
#include "ombrix/values/date.hpp"

namespace ombrix::json::detail {

// What every writer of one encoding shares.
struct WriterState {
  OutputBuffer& out;
  RuntimeMembers& runtime;
  EncodingOptions options;
  std::size_t level = 0;  // the objects and arrays open, for the indentation of pretty text
};

// The scalars the writer fuses with the key or separator before them into one room check.
template <class T>
concept BoundedScalar = valueKind<T> == ValueKind::boolean || valueKind<T> == ValueKind::integer ||
                        valueKind<T> == ValueKind::floating || valueKind<T> == ValueKind::text ||
                        valueKind<T> == ValueKind::date || valueKind<T> == ValueKind::uuid;

// A member's key as written: "key": compactly (after an optional comma), "key" : pretty.
template <class Member, bool Pretty>
inline constexpr auto preparedKey = [] {
  constexpr const auto& quoted = Member::Layout::template quotedKey<Member::index>;
  ombrix::detail::FixedString<std::remove_cvref_t<decltype(quoted)>::capacity() + 3> text;
  text.append(quoted.view());
  text.append(Pretty ? " : " : ":");
  return text;
}();

template <bool Pretty, bool Sorted>
class TextWriter {
 public:
  static constexpr bool validatesText = true;  // while escaping, in the same scan
  static constexpr MemberOrder memberOrder = Sorted ? MemberOrder::sorted : MemberOrder::declared;

  explicit TextWriter(WriterState& state) noexcept
      : state_(state), out_(state.out), level_(state.level) {}
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;
  ~TextWriter() { state_.level = level_; }

  void null() { out_.append("null"); }
  void boolean(bool value) { out_.append(value ? std::string_view("true") : "false"); }
  void integer(std::int64_t value) { write(value); }
  void integer(std::uint64_t value) { write(value); }
  void number(double value) { write(value); }
  void number(float value) { write(value); }
  [[gnu::always_inline]] void text(std::string_view value) { writeQuotedText(out_, value); }
  void date(Date value) { write(value); }
  void data(const Data& value) { writeBase64(out_, value.bytes()); }
  void uuid(const boost::uuids::uuid& value) { write(value); }
  void json(std::string_view text) { out_.append(text); }
  // A type with its own encoding writes into this text through an Encoder.
  template <class T>
  void writeOwn(const T& value, std::size_t& depth) {
    state_.level = level_;  // the own encoding's writers continue from here
    Encoder encoder(state_, depth);
    encodeJSON(encoder, value);
    if (encoder.valueExpected_) encoder.fail("the type's own encoding wrote no value");
    level_ = state_.level;
  }

  template <class Record>
  void beginRecord() {
    open('{');
  }
  template <class Member>
  [[gnu::always_inline]] void member(bool first) {
    out_.setCursor(writeKey<Member>(out_.ensure(keyRoom<Member>()), first));
  }
  // A member and its scalar value (already checked by the walk) with one room check.
  template <class Member, BoundedScalar Value>
  [[gnu::always_inline]] void scalarMember(bool first, const Value& value) {
    if constexpr (TextType<Value>) {
      if (value.size() > shortTextLength) {
        member<Member>(first);
        return text(value);
      }
    }
    char* const cursor = out_.ensure(keyRoom<Member>() + room(value));
    out_.setCursor(writeScalar(writeKey<Member>(cursor, first), value));
  }
  template <class Record>
  void endRecord(bool empty) {
    close('}', empty);
  }

  void beginArray(std::size_t /*size*/) { open('['); }
  void element(std::size_t index) {
    out_.setCursor(writeSeparator(out_.ensure(separatorRoom()), index == 0));
  }
  // An element and its scalar value (already checked by the walk) with one room check.
  template <BoundedScalar Value>
  [[gnu::always_inline]] void scalarElement(std::size_t index, const Value& value) {
    if constexpr (TextType<Value>) {
      if (value.size() > shortTextLength) {
        element(index);
        return text(value);
      }
    }
    char* const cursor = out_.ensure(separatorRoom() + room(value));
    out_.setCursor(writeScalar(writeSeparator(cursor, index == 0), value));
  }
  void endArray(bool empty) { close(']', empty); }

  // Objects with keys known only at run time, sorted when they close.
  void beginObject(std::size_t /*size*/) {
    open('{');
    if constexpr (Sorted) {
      state_.runtime.objects.push_back({state_.runtime.members.size(), state_.runtime.keys.size()});
    }
  }
  void key(std::string_view key, bool first) {
    if (!first) out_.push(',');  // before the member's bytes, which a sort moves
    if constexpr (Sorted) {
      RuntimeMembers& runtime = state_.runtime;
      // Members are separated by exactly one ',': the previous one ends before it.
      if (!first) runtime.members.back().end = out_.size() - 1;
      runtime.members.push_back({runtime.keys.size(), key.size(), out_.size(), 0});
      runtime.keys.append(key);
    }
    const std::size_t lineBreak = lineBreakLength();
    out_.setCursor(writeLineBreak(out_.ensure(lineBreak + lineBreakSlack), lineBreak));
    writeQuotedText(out_, key);
    out_.append(Pretty ? std::string_view(" : ") : ":");
  }
  void endObject(bool empty) {
    if constexpr (Sorted) {
      RuntimeMembers& runtime = state_.runtime;
      const RuntimeObject object = runtime.objects.back();
      runtime.objects.pop_back();
      if (!empty) {
        runtime.members.back().end = out_.size();
        sortRuntimeMembers(out_, runtime, object.firstMember, object.keysStart);
      }
    }
    close('}', empty);
  }

 private:
  // The room a scalar takes, and writing it there.
  template <class Value>
  static std::size_t room(const Value& value) noexcept {
    if constexpr (TextType<Value>) {
      return escapedTextRoom(value.size()) + 2;
    } else if constexpr (std::same_as<Value, boost::uuids::uuid>) {
      return uuidRoom;
    } else {
      return numberRoom;  // numbers, dates and the words true and false
    }
  }
  template <class Value>
  [[gnu::always_inline]] static char* writeScalar(char* cursor, const Value& value) {
    if constexpr (TextType<Value>) {
      return writeQuotedText(cursor, value);
    } else if constexpr (std::same_as<Value, boost::uuids::uuid>) {
      return writeUUID(cursor, value);
    } else if constexpr (std::same_as<Value, Date>) {
      return writeNumber(cursor, secondsSinceReferenceDate(value));
    } else if constexpr (std::same_as<Value, bool>) {
      std::memcpy(cursor, value ? "true" : "false", 5);
      return cursor + (value ? 4 : 5);
    } else if constexpr (std::floating_point<Value>) {
      return writeNumber(cursor, value);
    } else if constexpr (std::is_signed_v<Value>) {
      return writeInteger(cursor, static_cast<std::int64_t>(value));
    } else {
      return writeInteger(cursor, static_cast<std::uint64_t>(value));
    }
  }
  template <class Value>
  void write(const Value& value) {
    out_.setCursor(writeScalar(out_.ensure(room(value)), value));
  }

  // The comma (unless first), line break and key of a member.
  template <class Member>
  std::size_t keyRoom() const noexcept {
    return separatorRoom() + preparedKey<Member, Pretty>.size();
  }
  template <class Member>
  [[gnu::always_inline]] char* writeKey(char* cursor, bool first) const noexcept {
    constexpr const auto& key = preparedKey<Member, Pretty>;
    cursor = writeSeparator(cursor, first);
    std::memcpy(cursor, key.chars, key.size());
    return cursor + key.size();
  }
  // The comma (unless first) and line break before a member or element.
  std::size_t separatorRoom() const noexcept { return 1 + lineBreakLength() + lineBreakSlack; }
  [[gnu::always_inline]] char* writeSeparator(char* cursor, bool first) const noexcept {
    *cursor = ',';
    return writeLineBreak(cursor + (first ? 0 : 1), lineBreakLength());
  }

  void open(char bracket) {
    out_.push(bracket);
    if constexpr (Pretty) ++level_;
  }
  void close(char bracket, bool empty) {
    if constexpr (Pretty) {
      --level_;
      const std::size_t lineBreak = empty ? 0 : lineBreakLength();
      char* cursor = writeLineBreak(out_.ensure(lineBreak + lineBreakSlack + 1), lineBreak);
      *cursor++ = bracket;
      out_.setCursor(cursor);
    } else {
      out_.push(bracket);
    }
  }

  // A line break and the indentation, `length` bytes in all (none when 0). The spaces are
  // stored sixteen at a time, so the room ensured must exceed `length` by lineBreakSlack.
  static constexpr std::size_t lineBreakSlack = 16;
  [[gnu::always_inline]] static char* writeLineBreak(char* cursor, std::size_t length) noexcept {
    if constexpr (Pretty) {
      static constexpr char spaces[lineBreakSlack + 1] = "                ";
      *cursor = '\n';
      for (std::size_t done = 1; done < length; done += lineBreakSlack) {
        std::memcpy(cursor + done, spaces, lineBreakSlack);
      }
      return cursor + length;
    } else {
      return cursor;
    }
  }
  [[nodiscard]] std::size_t lineBreakLength() const noexcept {
    if constexpr (Pretty) {
      return 2 * level_ + 1;
    } else {
      return 0;
    }
  }

  WriterState& state_;
  OutputBuffer& out_;
  // The indentation level, kept here while this writer writes and in state_ otherwise (a copy
  // of its own: state_ would be read again after every byte stored).
  std::size_t level_;
};

// Calls visit(writer) with the text writer of `state`'s options.
template <class Visit>
void withTextWriter(WriterState& state, Visit&& visit) {
  const auto run = [&]<bool Pretty, bool Sorted>() {
    TextWriter<Pretty, Sorted> writer(state);
    visit(writer);
  };
  if (state.options.prettyPrinted) {
    if (state.options.sortedKeys) {
      run.template operator()<true, true>();
    } else {
      run.template operator()<true, false>();
    }
  } else if (state.options.sortedKeys) {
    run.template operator()<false, true>();
  } else {
    run.template operator()<false, false>();
  }
}

// The library's way in: encodes one value, appending its text to `out`.
struct EncoderAccess {
  template <class T>
  static void encodeInto(OutputBuffer& out, RuntimeMembers& runtime, const T& value,
                         EncodingOptions options) {
    WriterState state{out, runtime, options};
    std::size_t depth = 0;
    withTextWriter(state, [&](auto& writer) { Walk(writer, depth).value(value); });
  }
  template <class T>
  static void encodeInto(EncodingBuffers& buffers, const T& value, EncodingOptions options) {
    encodeInto(buffers.output, buffers.runtime, value, options);
  }
};

template <class T>
void encodeOwnCompact(EncodingBuffers& buffers, const T& value, std::size_t depth) {
  WriterState state{buffers.output, buffers.runtime, {}};
  TextWriter<false, false>(state).writeOwn(value, depth);
}

}  // namespace ombrix::json::detail

namespace ombrix::json {

inline const EncodingOptions& Encoder::options() const noexcept { return state_.options; }

template <class Visit>
void Encoder::withWriter(Visit&& visit) {
  detail::withTextWriter(state_, std::forward<Visit>(visit));
}

template <Encodable T>
void Encoder::encode(const T& value) {
  claimValue();
  withWriter([&](auto& writer) { detail::Walk(writer, depth_).value(value); });
}

template <std::invocable<ArrayEncoder&> WriteElements>
void Encoder::encodeArray(WriteElements&& writeElements) {
  claimValue();
  detail::enterLevel(depth_);
  withWriter([](auto& writer) { writer.beginArray(unknownSize); });
  ArrayEncoder array(*this);
  std::forward<WriteElements>(writeElements)(array);
  withWriter([&](auto& writer) { writer.endArray(array.count_ == 0); });
  --depth_;
}

template <std::invocable<ObjectEncoder&> WriteMembers>
void Encoder::encodeObject(WriteMembers&& writeMembers) {
  claimValue();
  detail::enterLevel(depth_);
  withWriter([](auto& writer) { writer.beginObject(unknownSize); });
  ObjectEncoder object(*this);
  std::forward<WriteMembers>(writeMembers)(object);
  withWriter([&](auto& writer) { writer.endObject(object.empty_); });
  --depth_;
}

template <Encodable T>
void ArrayEncoder::encode(const T& value) {
  detail::atIndex<detail::EncodingFailure>(count_, [&] {
    encoder_.withWriter([&](auto& writer) {
      writer.element(count_);
      detail::Walk(writer, encoder_.depth_).value(value);
    });
  });
  ++count_;
}

template <Encodable T>
void ObjectEncoder::encode(std::string_view key, const T& value) {
  if constexpr (detail::isNullable<T>) {
    if (!value) return;
  }
  detail::atKey<detail::EncodingFailure>(key, [&] {
    encoder_.withWriter([&](auto& writer) {
      writer.key(key, empty_);
      detail::Walk(writer, encoder_.depth_).value(value);
    });
  });
  empty_ = false;
}

}  // namespace ombrix::json
