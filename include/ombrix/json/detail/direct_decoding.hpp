#pragma once
// Decoding a described record straight from the tokenizer's events, without the document tree
// (part of decode.hpp, which includes it after Decoding). It takes only the plain way: any
// value it would have to think about (a failure of any kind, a duplicate key, a number out of
// range, a type it does not handle) makes it give up, and the caller decodes the tree, which
// then gives the result or the error. Where it succeeds, the tree gives the same value: the
// scalars are read by Decoding from the values the tree would hold.
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <boost/json/basic_parser_impl.hpp>
#include <boost/mp11/algorithm.hpp>

#include "ombrix/json/detail/tokenizer.hpp"
#include "ombrix/json/value_sink.hpp"

namespace ombrix::json::detail {

template <class>
inline constexpr bool isStdVector = false;
template <class T>
inline constexpr bool isStdVector<std::vector<T>> = !std::same_as<T, bool>;  // no proxies

template <class>
inline constexpr bool isStdMap = false;
template <class T>
inline constexpr bool isStdMap<std::map<std::string, T>> = true;

// Coded member I of a record, in declaration order.
template <class Record, std::size_t I>
using CodedMemberAt = CodedMember<Record, RecordLayout<Record>::declarationOrder[I]>;

// Types the direct way decodes: bool, numbers, dates, std::string, and std::optional,
// std::vector, std::map with text keys and described records (at most 64 coded members) of
// them, nested at most `Depth` levels (a recursive type is left to the tree).
template <class T, int Depth = 8>
consteval bool directlyDecodable() {
  constexpr ValueKind kind = valueKind<T>;
  if constexpr (Depth == 0 || HasOwnDecoding<T>) {
    return false;
  } else if constexpr (kind == ValueKind::boolean || kind == ValueKind::integer ||
                       kind == ValueKind::floating || kind == ValueKind::date) {
    return true;
  } else if constexpr (std::same_as<T, std::string>) {
    return true;
  } else if constexpr (isOptional<T> || isStdVector<T>) {
    return directlyDecodable<typename T::value_type, Depth - 1>();
  } else if constexpr (isStdMap<T>) {
    return directlyDecodable<typename T::mapped_type, Depth - 1>();
  } else if constexpr (kind == ValueKind::record && std::default_initializable<T>) {
    return RecordLayout<T>::codedCount <= 64 && []<std::size_t... I>(std::index_sequence<I...>) {
      return (directlyDecodable<typename CodedMemberAt<T, I>::Value, Depth - 1>() && ...);
    }(std::make_index_sequence<RecordLayout<T>::codedCount>{});
  } else {
    return false;
  }
}

// One scalar token.
struct ScalarToken {
  enum class Kind { null, boolean, int64, uint64, real, text };
  explicit ScalarToken(std::nullptr_t) noexcept : kind(Kind::null) {}
  explicit ScalarToken(bool value) noexcept : kind(Kind::boolean), boolean(value) {}
  explicit ScalarToken(std::int64_t value) noexcept : kind(Kind::int64), int64(value) {}
  explicit ScalarToken(std::uint64_t value) noexcept : kind(Kind::uint64), uint64(value) {}
  explicit ScalarToken(double value) noexcept : kind(Kind::real), real(value) {}
  explicit ScalarToken(std::string_view value) noexcept : kind(Kind::text), text(value) {}

  Kind kind;
  bool boolean = false;
  std::int64_t int64 = 0;
  std::uint64_t uint64 = 0;
  double real = 0;
  std::string_view text;
};

struct DirectFrame;

// How a value of one type is taken: a scalar, or an object or array opening (`frame` is set
// up to fill it). False: give up.
struct DirectTypeOps {
  bool (*scalar)(void* target, const ScalarToken& token);
  bool (*open)(DirectFrame& frame, void* target, bool object);
};

// Where the next value goes.
struct DirectSlot {
  void* target = nullptr;
  const DirectTypeOps* ops = nullptr;
};

// An open object or array being filled.
struct DirectFrame {
  void* target = nullptr;
  bool object = false;
  std::uint64_t seen = 0;  // records: bit i, coded member i (declaration order) has its value
  // Objects: the slot of `key` (an unknown key leaves `skip` set); arrays: a new element's.
  bool (*key)(DirectFrame& frame, std::string_view key, DirectSlot& next, bool& skip) = nullptr;
  bool (*element)(DirectFrame& frame, DirectSlot& next) = nullptr;
  bool (*close)(DirectFrame& frame) = nullptr;
};

template <class T>
struct DirectType;

template <class T>
inline constexpr DirectTypeOps directOps = {&DirectType<T>::scalar, &DirectType<T>::open};

// Scalars: read by Decoding from the value the tree would hold.
template <class T>
struct DirectType {
  static bool scalar(void* target, const ScalarToken& token) {
    if constexpr (std::same_as<T, std::string>) {
      if (token.kind != ScalarToken::Kind::text) return false;
      static_cast<std::string*>(target)->assign(token.text);
      return true;
    } else {
      boost::json::value json;
      switch (token.kind) {
        case ScalarToken::Kind::boolean: json = token.boolean; break;
        case ScalarToken::Kind::int64: json = token.int64; break;
        case ScalarToken::Kind::uint64: json = token.uint64; break;
        case ScalarToken::Kind::real: json = token.real; break;
        case ScalarToken::Kind::null:
        case ScalarToken::Kind::text: return false;
      }
      try {
        *static_cast<T*>(target) = Decoding::read<T>(json);
      } catch (const DecodingFailure&) {
        return false;
      }
      return true;
    }
  }
  static bool open(DirectFrame&, void*, bool) { return false; }
};

template <class T>
struct DirectType<std::optional<T>> {
  static bool scalar(void* target, const ScalarToken& token) {
    auto& optional = *static_cast<std::optional<T>*>(target);
    if (token.kind == ScalarToken::Kind::null) {
      optional.reset();
      return true;
    }
    return DirectType<T>::scalar(&optional.emplace(), token);
  }
  static bool open(DirectFrame& frame, void* target, bool object) {
    return DirectType<T>::open(frame, &static_cast<std::optional<T>*>(target)->emplace(), object);
  }
};

template <class T>
struct DirectType<std::vector<T>> {
  static bool scalar(void*, const ScalarToken&) { return false; }
  static bool open(DirectFrame& frame, void* target, bool object) {
    if (object) return false;
    static_cast<std::vector<T>*>(target)->clear();
    frame = {.target = target, .element = &element, .close = &close};
    return true;
  }
  static bool element(DirectFrame& frame, DirectSlot& next) {
    next = {&static_cast<std::vector<T>*>(frame.target)->emplace_back(), &directOps<T>};
    return true;
  }
  static bool close(DirectFrame&) { return true; }
};

template <class T>
struct DirectType<std::map<std::string, T>> {
  static bool scalar(void*, const ScalarToken&) { return false; }
  static bool open(DirectFrame& frame, void* target, bool object) {
    if (!object) return false;
    static_cast<std::map<std::string, T>*>(target)->clear();
    frame = {.target = target, .object = true, .key = &key, .close = &close};
    return true;
  }
  static bool key(DirectFrame& frame, std::string_view key, DirectSlot& next, bool&) {
    const auto [at, inserted] =
        static_cast<std::map<std::string, T>*>(frame.target)->try_emplace(std::string(key));
    next = {&at->second, &directOps<T>};
    return inserted;
  }
  static bool close(DirectFrame&) { return true; }
};

template <class Record>
  requires(valueKind<Record> == ValueKind::record)
struct DirectType<Record> {
  using Layout = RecordLayout<Record>;
  template <std::size_t I>
  using Member = typename CodedMemberAt<Record, I>::Descriptor;
  template <std::size_t I>
  using MemberType = typename CodedMemberAt<Record, I>::Value;

  static bool scalar(void*, const ScalarToken&) { return false; }
  static bool open(DirectFrame& frame, void* target, bool object) {
    if (!object) return false;
    *static_cast<Record*>(target) = Record{};
    frame = {.target = target, .object = true, .key = &key, .close = &close};
    return true;
  }
  static bool key(DirectFrame& frame, std::string_view key, DirectSlot& next, bool& skip) {
    std::size_t found = 0;
    while (found < Layout::codedCount && key != Layout::keys[Layout::declarationOrder[found]]) {
      ++found;
    }
    skip = found == Layout::codedCount;
    if (skip) return true;
    const std::uint64_t bit = std::uint64_t{1} << found;
    if ((frame.seen & bit) != 0) return false;  // a duplicate key: the tree decides
    frame.seen |= bit;
    next = memberSlots[found](*static_cast<Record*>(frame.target));
    return true;
  }
  template <std::size_t I>
  static DirectSlot memberSlot(Record& record) {
    return {&(record.*Member<I>::pointer), &directOps<MemberType<I>>};
  }
  static constexpr auto memberSlots = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<DirectSlot (*)(Record&), sizeof...(I)>{&memberSlot<I>...};
  }(std::make_index_sequence<Layout::codedCount>{});

  // A missing optional is absent (also over a default the record gives it); any other member
  // missing is a failure.
  static bool close(DirectFrame& frame) {
    auto& record = *static_cast<Record*>(frame.target);
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
      return ([&] {
        if ((frame.seen >> I & 1U) != 0) return true;
        if constexpr (isOptional<MemberType<I>>) {
          (record.*Member<I>::pointer).reset();
          return true;
        } else {
          return false;
        }
      }() && ...);
    }(std::make_index_sequence<Layout::codedCount>{});
  }
};

// The handler of Boost.JSON's tokenizer that fills the root as the events come.
class DirectDecodingHandler : public TokenizerLimits {
 public:
  explicit DirectDecodingHandler(DirectSlot root) : root_(root) {}

  bool on_document_begin(boost::json::error_code&) { return true; }
  bool on_document_end(boost::json::error_code&) { return true; }

  bool on_object_begin(boost::json::error_code& ec) { return openValue(true, ec); }
  bool on_object_end(std::size_t, boost::json::error_code& ec) { return closeValue(ec); }
  bool on_array_begin(boost::json::error_code& ec) { return openValue(false, ec); }
  bool on_array_end(std::size_t, boost::json::error_code& ec) { return closeValue(ec); }

  bool on_key_part(boost::json::string_view s, std::size_t, boost::json::error_code&) {
    text_.append(s.data(), s.size());
    return true;
  }
  bool on_key(boost::json::string_view s, std::size_t, boost::json::error_code& ec) {
    const std::string_view key = completeText(s);
    bool accepted = true;
    if (skipDepth_ == 0) {
      DirectFrame& frame = frames_[frameCount_ - 1];
      accepted = frame.key(frame, key, pending_, skipNext_);
    }
    text_.clear();
    return accepted || giveUp(ec);
  }
  bool on_string_part(boost::json::string_view s, std::size_t, boost::json::error_code&) {
    text_.append(s.data(), s.size());
    return true;
  }
  bool on_string(boost::json::string_view s, std::size_t, boost::json::error_code& ec) {
    const bool accepted = scalarValue(ScalarToken(completeText(s)), ec);
    text_.clear();
    return accepted;
  }

  bool on_number_part(boost::json::string_view s, boost::json::error_code&) {
    number_.part(s);
    return true;
  }
  bool on_int64(std::int64_t i, boost::json::string_view s, boost::json::error_code& ec) {
    if (number_.endIntegerIsNegativeZero(i, s)) {
      return scalarValue(ScalarToken(-0.0), ec);
    }
    return scalarValue(ScalarToken(i), ec);
  }
  bool on_uint64(std::uint64_t u, boost::json::string_view, boost::json::error_code& ec) {
    number_.endInteger();
    return scalarValue(ScalarToken(u), ec);
  }
  bool on_double(double approximation, boost::json::string_view s, boost::json::error_code& ec) {
    double value = 0;
    if (number_.endDouble(approximation, s, value) != NumberTokens::Conversion::exact) {
      return giveUp(ec);
    }
    return scalarValue(ScalarToken(value), ec);
  }
  bool on_bool(bool b, boost::json::error_code& ec) { return scalarValue(ScalarToken(b), ec); }
  bool on_null(boost::json::error_code& ec) { return scalarValue(ScalarToken(nullptr), ec); }
  bool on_comment_part(boost::json::string_view, boost::json::error_code&) { return true; }
  bool on_comment(boost::json::string_view, boost::json::error_code&) { return true; }

 private:
  enum class Next { skip, slot, none };

  static bool giveUp(boost::json::error_code& ec) {
    ec = boost::json::error::exception;
    return false;
  }

  [[nodiscard]] std::string_view completeText(boost::json::string_view last) {
    if (text_.empty()) return {last.data(), last.size()};
    text_.append(last.data(), last.size());
    return text_;
  }

  // Where the value that begins now goes.
  Next nextValue(DirectSlot& slot) {
    if (skipDepth_ > 0) return Next::skip;
    if (frameCount_ == 0) {
      if (root_.ops == nullptr) return Next::none;
      slot = std::exchange(root_, {});
      return Next::slot;
    }
    DirectFrame& frame = frames_[frameCount_ - 1];
    if (!frame.object) return frame.element(frame, slot) ? Next::slot : Next::none;
    if (std::exchange(skipNext_, false)) return Next::skip;
    slot = std::exchange(pending_, {});
    return slot.ops != nullptr ? Next::slot : Next::none;
  }

  bool scalarValue(const ScalarToken& token, boost::json::error_code& ec) {
    DirectSlot slot;
    switch (nextValue(slot)) {
      case Next::skip: return true;
      case Next::slot: return slot.ops->scalar(slot.target, token) || giveUp(ec);
      case Next::none: break;
    }
    return giveUp(ec);
  }

  bool openValue(bool object, boost::json::error_code& ec) {
    DirectSlot slot;
    switch (nextValue(slot)) {
      case Next::skip: ++skipDepth_; return true;
      case Next::slot: {
        if (frameCount_ == frames_.size() ||
            !slot.ops->open(frames_[frameCount_], slot.target, object)) {
          break;
        }
        ++frameCount_;
        return true;
      }
      case Next::none: break;
    }
    return giveUp(ec);
  }

  bool closeValue(boost::json::error_code& ec) {
    if (skipDepth_ > 0) {
      --skipDepth_;
      return true;
    }
    DirectFrame& frame = frames_[--frameCount_];
    return frame.close(frame) || giveUp(ec);
  }

  DirectSlot root_;
  DirectSlot pending_;                    // the slot of the key just read
  bool skipNext_ = false;                 // the key just read is unknown: its value is skipped
  std::size_t skipDepth_ = 0;             // the open objects and arrays of a value being skipped
  std::array<DirectFrame, 16> frames_{};  // more than directlyDecodable's depth
  std::size_t frameCount_ = 0;
  std::string text_;  // the parts of a key or string split by the tokenizer
  NumberTokens number_;
};

// The record decoded straight from `text` when it takes the plain way (see above), nullopt
// when the tree must decide: decode<T>(text) gives the same value then, or the error.
template <class T>
[[nodiscard]] std::optional<T> decodeDirectly(std::string_view text) {
  if constexpr (valueKind<T> == ValueKind::record && directlyDecodable<T>()) {
    std::optional<T> value(std::in_place);
    boost::json::basic_parser<DirectDecodingHandler> parser(tokenizerOptions(),
                                                            DirectSlot{&*value, &directOps<T>});
    boost::json::error_code ec;
    const std::size_t consumed = parser.write_some(false, text.data(), text.size(), ec);
    if (ec || consumed < text.size() || !parser.done()) return std::nullopt;
    return value;
  } else {
    return std::nullopt;
  }
}

}  // namespace ombrix::json::detail
