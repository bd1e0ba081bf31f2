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
#include <utility>

#include <boost/uuid/uuid.hpp>

#include "ombrix/detail/fixed_string.hpp"
#include "ombrix/json/detail/coding_steps.hpp"
#include "ombrix/json/detail/encoding_buffers.hpp"
#include "ombrix/json/detail/encoding_failure.hpp"
#include "ombrix/json/detail/keys_in_json.hpp"
#include "ombrix/json/detail/output_buffer.hpp"
#include "ombrix/json/detail/value_text_writer.hpp"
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
template <class Member, bool Pretty, KeyStrategy Keys>
inline constexpr auto preparedKey = [] {
  constexpr const auto& quoted =
      KeysInJSON<typename Member::RecordType, Keys>::template quotedKey<Member::index>;
  ombrix::detail::FixedString<std::remove_cvref_t<decltype(quoted)>::capacity() + 3> text;
  text.append(quoted.view());
  text.append(Pretty ? " : " : ":");
  return text;
}();

template <bool Pretty, bool Sorted, KeyStrategy Keys>
class TextWriter {
 public:
  static constexpr bool validatesText = true;  // while escaping, in the same scan
  static constexpr MemberOrder memberOrder = Sorted ? MemberOrder::sorted : MemberOrder::declared;
  static constexpr KeyStrategy keyStrategy = Keys;
  // The cursor and indentation level are kept in the output buffer and the state between
  // writers; a writer holds its own copy while it writes (walk.hpp, framed sinks).
  static constexpr bool framed = true;

  explicit TextWriter(WriterState& state) noexcept : state_(state), out_(state.out) { resume(); }
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;
  ~TextWriter() { suspend(); }

  // A writer that continues from where this one has given its state back.
  [[nodiscard]] TextWriter frame() const noexcept { return TextWriter(state_); }
  // Runs `step` with this writer's state given back, and takes it again afterwards.
  template <class Step>
  void suspended(Step&& step) {
    suspend();
    const struct Resume {
      TextWriter& writer;
      ~Resume() { writer.resume(); }
    } resume{*this};
    std::forward<Step>(step)();
  }

  void null() { append("null"); }
  void boolean(bool value) { append(value ? std::string_view("true") : "false"); }
  void integer(std::int64_t value) { write(value); }
  void integer(std::uint64_t value) { write(value); }
  void number(double value) { write(value); }
  void number(float value) { write(value); }
  void text(std::string_view value) {
    if (value.size() > shortTextLength) {
      return withBuffer([&](OutputBuffer& out) { writeLongQuotedText(out, value); });
    }
    cursor_ = writeQuotedText(ensure(escapedTextRoom(value.size()) + 2), value);
  }
  void date(Date value) {
    if (datesAsNumbers_) [[likely]] {
      return write(value);
    }
    cursor_ = writeDate(ensure(dateRoom), value, state_.options.dates);
  }
  void data(const Data& value) {
    withBuffer([&](OutputBuffer& out) { writeBase64(out, value.bytes()); });
  }
  void uuid(const boost::uuids::uuid& value) { write(value); }
  void json(std::string_view text) { append(text); }
  // A Boost.JSON value, laid out as this writer lays out its own.
  void jsonValue(const boost::json::value& value, std::size_t depth) {
    withBuffer([&](OutputBuffer& out) {
      writeValueText(out, value, {.prettyPrinted = Pretty, .sortedKeys = Sorted}, level_, depth);
    });
  }
  // A type with its own encoding writes into this text through an Encoder.
  template <class T>
  void writeOwn(const T& value, std::size_t& depth) {
    suspended([&] {  // the own encoding's writers continue from here
      Encoder encoder(state_, depth);
      encodeJSON(encoder, value);
      if (encoder.valueExpected_) encoder.fail("the type's own encoding wrote no value");
    });
  }

  template <class Record>
  void beginRecord() {
    open('{');
  }
  template <class Member>
  void member(bool first) {
    cursor_ = writeKey<Member>(ensure(keyRoom<Member>()), first);
  }
  // A member and its scalar value (already checked by the walk) with one room check.
  template <class Member, BoundedScalar Value>
  void scalarMember(bool first, const Value& value) {
    if (!fusesWithSeparator(value)) {
      member<Member>(first);
      return scalar(value);
    }
    char* const cursor = ensure(keyRoom<Member>() + room(value));
    cursor_ = writeScalar(writeKey<Member>(cursor, first), value);
  }
  template <class Record>
  void endRecord(bool empty) {
    close('}', empty);
  }

  void beginArray(std::size_t /*size*/) { open('['); }
  void element(std::size_t index) { cursor_ = writeSeparator(ensure(separatorRoom()), index == 0); }
  // An element and its scalar value (already checked by the walk) with one room check.
  template <BoundedScalar Value>
  void scalarElement(std::size_t index, const Value& value) {
    if (!fusesWithSeparator(value)) {
      element(index);
      return scalar(value);
    }
    char* const cursor = ensure(separatorRoom() + room(value));
    cursor_ = writeScalar(writeSeparator(cursor, index == 0), value);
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
    withBuffer([&](OutputBuffer& out) { writeRuntimeKey<Sorted>(out, key, first); });
  }
  void endObject(bool empty) {
    if constexpr (Sorted) {
      RuntimeMembers& runtime = state_.runtime;
      const RuntimeObject object = runtime.objects.back();
      runtime.objects.pop_back();
      if (!empty) {
        withBuffer([&](OutputBuffer& out) {
          runtime.members.back().end = out.size();
          sortRuntimeMembers(out, runtime, object.firstMember, object.keysStart);
        });
      }
    }
    close('}', empty);
  }
  // The same for keys that come in byte order: nothing to sort.
  void beginObject(std::size_t /*size*/, KeysInByteOrder /*order*/) { open('{'); }
  void key(std::string_view key, bool first, KeysInByteOrder /*order*/) {
    if (key.size() > shortTextLength) {
      return withBuffer([&](OutputBuffer& out) { writeRuntimeKey<false>(out, key, first); });
    }
    constexpr std::string_view colon = Pretty ? " : " : ":";
    char* cursor = ensure(separatorRoom() + escapedTextRoom(key.size()) + 2 + colon.size());
    cursor = writeQuotedText(writeSeparator(cursor, first), key);
    std::memcpy(cursor, colon.data(), colon.size());
    cursor_ = cursor + colon.size();
  }
  void endObject(bool empty, KeysInByteOrder /*order*/) { close('}', empty); }

 private:
  // Whether a scalar is written in one room check with what stands before it: not long text,
  // nor a date that the options write otherwise.
  template <class Value>
  bool fusesWithSeparator(const Value& value) const noexcept {
    if constexpr (TextType<Value>) {
      return value.size() <= shortTextLength;
    } else if constexpr (std::same_as<Value, Date>) {
      return datesAsNumbers_;
    } else {
      return true;
    }
  }
  template <class Value>
  void scalar(const Value& value) {
    if constexpr (TextType<Value>) {
      text(value);
    } else if constexpr (std::same_as<Value, Date>) {
      date(value);
    } else {
      write(value);
    }
  }

  // A runtime key's member, written straight into the buffer (its place recorded for the sort
  // when `ForSort`).
  template <bool ForSort>
  void writeRuntimeKey(OutputBuffer& out, std::string_view key, bool first) {
    if (!first) out.push(',');  // before the member's bytes, which a sort moves
    if constexpr (ForSort) {
      RuntimeMembers& runtime = state_.runtime;
      // Members are separated by exactly one ',': the previous one ends before it.
      if (!first) runtime.members.back().end = out.size() - 1;
      runtime.members.push_back({runtime.keys.size(), key.size(), out.size(), 0});
      runtime.keys.append(key);
    }
    const std::size_t lineBreak = lineBreakLength();
    out.setCursor(writeLineBreak(out.ensure(lineBreak + lineBreakSlack), lineBreak));
    writeQuotedText(out, key);
    out.append(Pretty ? std::string_view(" : ") : ":");
  }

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
  static char* writeScalar(char* cursor, const Value& value) {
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
    cursor_ = writeScalar(ensure(room(value)), value);
  }

  // The comma (unless first), line break and key of a member.
  template <class Member>
  std::size_t keyRoom() const noexcept {
    return separatorRoom() + preparedKey<Member, Pretty, Keys>.size();
  }
  template <class Member>
  char* writeKey(char* cursor, bool first) const noexcept {
    constexpr const auto& key = preparedKey<Member, Pretty, Keys>;
    cursor = writeSeparator(cursor, first);
    std::memcpy(cursor, key.chars, key.size());
    return cursor + key.size();
  }
  // The comma (unless first) and line break before a member or element.
  std::size_t separatorRoom() const noexcept { return 1 + lineBreakLength() + lineBreakSlack; }
  char* writeSeparator(char* cursor, bool first) const noexcept {
    *cursor = ',';
    return writeLineBreak(cursor + (first ? 0 : 1), lineBreakLength());
  }

  void open(char bracket) {
    push(bracket);
    if constexpr (Pretty) ++level_;
  }
  void close(char bracket, bool empty) {
    if constexpr (Pretty) {
      --level_;
      const std::size_t lineBreak = empty ? 0 : lineBreakLength();
      char* cursor = writeLineBreak(ensure(lineBreak + lineBreakSlack + 1), lineBreak);
      *cursor++ = bracket;
      cursor_ = cursor;
    } else {
      push(bracket);
    }
  }

  // A line break and the indentation, `length` bytes in all (none when 0). The spaces are
  // stored sixteen at a time, so the room ensured must exceed `length` by lineBreakSlack.
  static constexpr std::size_t lineBreakSlack = 16;
  static char* writeLineBreak(char* cursor, std::size_t length) noexcept {
    if constexpr (Pretty) {
      static constexpr char spaces[lineBreakSlack + 1] = "                ";
      *cursor = '\n';
      // The first sixteen unconditionally: only nesting deeper than eight levels loops.
      std::memcpy(cursor + 1, spaces, lineBreakSlack);
      for (std::size_t done = 1 + lineBreakSlack; done < length; done += lineBreakSlack) {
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

  // Room for `bytes` more bytes at the cursor, which it returns. Growing takes not this
  // writer's address, so that, inlined, a frame's state never leaves its registers.
  char* ensure(std::size_t bytes) {
    if (static_cast<std::size_t>(end_ - cursor_) < bytes) [[unlikely]] {
      cursor_ = grown(out_, cursor_, bytes);
      end_ = out_.data() + out_.capacity();
    }
    return cursor_;
  }
  [[gnu::noinline]] static char* grown(OutputBuffer& out, char* cursor, std::size_t bytes) {
    out.setCursor(cursor);
    return out.ensure(bytes);
  }
  void push(char c) {
    *ensure(1) = c;
    ++cursor_;
  }
  void append(std::string_view bytes) {
    std::memcpy(ensure(bytes.size()), bytes.data(), bytes.size());
    cursor_ += bytes.size();
  }
  // Runs `use` on out_ itself, for the writers that write there (and may grow it).
  template <class Use>
  void withBuffer(Use&& use) {
    suspended([&]() { std::forward<Use>(use)(out_); });
  }
  void suspend() noexcept {
    out_.setCursor(cursor_);
    state_.level = level_;
  }
  void resume() noexcept {
    cursor_ = out_.data() + out_.size();
    end_ = out_.data() + out_.capacity();
    level_ = state_.level;
    datesAsNumbers_ = state_.options.dates == DateStrategy::secondsSinceReferenceDate;
  }

  // The state, kept in out_ and state_ while this writer is suspended.
  WriterState& state_;
  OutputBuffer& out_;
  char* cursor_ = nullptr;
  char* end_ = nullptr;
  std::size_t level_ = 0;  // the indentation level
  // The options' date strategy, tested per date: kept here so that it stays in a register.
  bool datesAsNumbers_ = true;
};

// Calls visit(writer) with the text writer of `state`'s options. The writing is flattened (the
// walk and the writer inlined into one function per type and layout), as json::encode's speed
// needs; the library's other walks (logging, the store's binder, the dictionary) leave inlining
// to the compiler, so that a host file compiles faster.
template <KeyStrategy Keys = KeyStrategy::useCodingKeys, class Visit>
void withTextWriter(WriterState& state, Visit&& visit) {
  const auto run = [&]<bool Pretty, bool Sorted>() __attribute__((flatten)) {
    TextWriter<Pretty, Sorted, Keys> writer(state);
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
  template <KeyStrategy Keys = KeyStrategy::useCodingKeys, class T>
  static void encodeInto(OutputBuffer& out, RuntimeMembers& runtime, const T& value,
                         EncodingOptions options) {
    WriterState state{out, runtime, options};
    std::size_t depth = 0;
    withTextWriter<Keys>(state, [&](auto& writer) { Walk(writer, depth).value(value); });
  }
  template <class T>
  static void encodeInto(EncodingBuffers& buffers, const T& value, EncodingOptions options) {
    encodeInto(buffers.output, buffers.runtime, value, options);
  }
  // The same in a layout known at compile time (the options' own layout is not read): the
  // writer of that layout is the only one made for T.
  template <bool Pretty, bool Sorted, KeyStrategy Keys = KeyStrategy::useCodingKeys, class T>
  static void encodeInLayout(OutputBuffer& out, RuntimeMembers& runtime, const T& value,
                             EncodingOptions options = {}) {
    options.prettyPrinted = Pretty;
    options.sortedKeys = Sorted;
    WriterState state{out, runtime, options};
    std::size_t depth = 0;
    TextWriter<Pretty, Sorted, Keys> writer(state);
    Walk(writer, depth).value(value);
  }
  template <bool Pretty, bool Sorted, class T>
  static void encodeInLayout(EncodingBuffers& buffers, const T& value) {
    encodeInLayout<Pretty, Sorted>(buffers.output, buffers.runtime, value);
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

inline void Encoder::encode(const boost::json::value& value) {
  claimValue();
  withWriter([&](auto& writer) { writer.jsonValue(value, depth_); });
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

inline void ArrayEncoder::encode(const boost::json::value& value) {
  detail::atIndex<detail::EncodingFailure>(count_, [&] {
    encoder_.withWriter([&](auto& writer) {
      writer.element(count_);
      writer.jsonValue(value, encoder_.depth_);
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

inline void ObjectEncoder::encode(std::string_view key, const boost::json::value& value) {
  detail::atKey<detail::EncodingFailure>(key, [&] {
    encoder_.withWriter([&](auto& writer) {
      writer.key(key, empty_);
      writer.jsonValue(value, encoder_.depth_);
    });
  });
  empty_ = false;
}

}  // namespace ombrix::json
