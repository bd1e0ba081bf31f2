#pragma once
// An encodable value as a Boost.JSON value: what encoding it compactly and parsing the text back
// gives, built straight from its description without the text in between (the shape of
// Boost.JSON's value_from, as a sink of json::traverse).
//
//   boost::json::value row = ombrix::json::toValue(profile);
//
// Every key, value and kind is the one a correctly rounded parse of encode(value) yields
// (1.0 becomes the int64 1, every double comes back bit for bit), and so is every failure:
// EncoderError when the value cannot be encoded (a non-finite number, text that is not UTF-8,
// nesting deeper than maxEncodingDepth, a shared_ptr cycle among them, a type's own encoding
// that gives up). Values of types with their own encoding are encoded and parsed back.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>
#include <boost/uuid/uuid.hpp>

#include "ombrix/json/detail/dictionary_values.hpp"
#include "ombrix/json/detail/record_layout.hpp"
#include "ombrix/json/encoding_depth.hpp"
#include "ombrix/json/parse.hpp"
#include "ombrix/json/traverse.hpp"
#include "ombrix/json/value_sink.hpp"
#include "ombrix/values/data.hpp"
#include "ombrix/values/date.hpp"

namespace ombrix::json {

namespace detail {

// Builds each value in its final place: an element or member is made null first, then filled,
// so that nothing is built twice or moved.
class DictionaryBuilder {
 public:
  static constexpr MemberOrder memberOrder = MemberOrder::declared;

  explicit DictionaryBuilder(boost::json::value& root) : target_(&root) {}

  void null() { target_->emplace_null(); }
  void boolean(bool value) { target_->emplace_bool() = value; }
  void integer(std::int64_t value) { target_->emplace_int64() = value; }
  void integer(std::uint64_t value) { target_->emplace_uint64() = value; }
  void number(double value) { setNumber(*target_, value); }
  void number(float value) { setNumber(*target_, value); }
  void text(std::string_view value) { target_->emplace_string().assign(value); }
  void date(Date value) { setNumber(*target_, secondsSinceReferenceDate(value)); }
  void data(const Data& value) { setBase64(*target_, value.bytes()); }
  void uuid(const boost::uuids::uuid& value) { setUUID(*target_, value); }
  void json(std::string_view text) { *target_ = parse(text); }

  template <class Record>
  void beginRecord() {
    open(target_->emplace_object()).reserve(RecordLayout<Record>::codedCount);
  }
  template <class Member>
  void member(bool /*first*/) {
    target_ = &innermost().get_object().emplace(Member::key, nullptr).first->value();
  }
  template <class Record>
  void endRecord(bool /*empty*/) {
    --open_;
  }

  void beginArray(std::size_t size) {
    boost::json::array& array = open(target_->emplace_array());
    if (size != unknownSize) array.reserve(size);
  }
  void element(std::size_t /*index*/) { target_ = &innermost().get_array().emplace_back(nullptr); }
  void endArray(bool /*empty*/) { --open_; }

  void beginObject(std::size_t size) { open(target_->emplace_object()).reserve(size); }
  void key(std::string_view key, bool /*first*/) {
    target_ = &innermost().get_object().emplace(key, nullptr).first->value();
  }
  void endObject(bool /*empty*/) { --open_; }

 private:
  template <class Container>
  Container& open(Container& container) {
    containers_[open_++] = target_;
    return container;
  }
  boost::json::value& innermost() noexcept { return *containers_[open_ - 1]; }

  boost::json::value* target_;  // where the next value goes
  // The open arrays and objects, innermost last: no more than the walk's depth limit allows.
  std::array<boost::json::value*, maxEncodingDepth> containers_;
  std::size_t open_ = 0;
};

}  // namespace detail

template <Encodable T>
[[nodiscard]] boost::json::value toValue(const T& value) {
  boost::json::value built;
  detail::DictionaryBuilder builder(built);
  traverse(builder, value);
  return built;
}

}  // namespace ombrix::json
