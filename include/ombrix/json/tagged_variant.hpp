#pragma once
// A member whose shape depends on a tag member, as many APIs send a payload:
//
//   struct TextPost { static constexpr std::string_view caseName = "text"; std::string body; };
//   struct PhotoPost { static constexpr std::string_view caseName = "photo"; std::string url; };
//   BOOST_DESCRIBE_STRUCT(TextPost, (), (body))  // and PhotoPost
//   std::variant<TextPost, PhotoPost> payload;   // {"type":"photo","url":"..."}
//
// A std::variant of described records that name themselves (caseName, as for the reflection
// view's tagged variants) is the object of the alternative it holds, with one member more: the
// tag, whose text is the alternative's caseName. Decoding reads the tag first, wherever it
// stands in the object, and then the alternative it names; the encoder writes it first (in its
// sorted place when keys are sorted). The tag's key is "type" unless the host says otherwise:
//
//   template <> inline constexpr std::string_view ombrix::json::variantTagKey<Payload> = "kind";
#include <string_view>
#include <variant>

#include "ombrix/reflect/described.hpp"
#include "ombrix/reflect/named_cases.hpp"

namespace ombrix::json {

template <class Variant>
inline constexpr std::string_view variantTagKey = "type";

namespace detail {

template <class T>
inline constexpr bool isTaggedVariant = false;
template <class... Cases>
inline constexpr bool isTaggedVariant<std::variant<Cases...>> = sizeof...(Cases) > 0 &&
                                                                ((CaseNamed<Cases> &&
                                                                  DescribedRecord<Cases>)&&...);

}  // namespace detail

}  // namespace ombrix::json
