#pragma once
// Coding keys: a record's members as they appear in its encoded form.
//
// The usual way: keys made from the record's description in one line (described_keys.hpp):
//
//   struct UserProfile {
//     std::string id, displayName;
//     using CodingKeys = ombrix::DescribedKeys<UserProfile, ombrix::SnakeCase>;
//   };
//   BOOST_DESCRIBE_STRUCT(UserProfile, (), (id, displayName))
//
// Or a described enum named CodingKeys with one enumerator per coded member, named like the
// member (a member without an enumerator is not coded):
//
//   struct UserProfile {
//     std::string id, displayName;
//     enum class CodingKeys { id, displayName };
//     BOOST_DESCRIBE_NESTED_ENUM(CodingKeys, id, displayName)
//     // Optional: keys whose text is not the enumerator's name.
//     friend constexpr std::string_view stringValue(CodingKeys key) {
//       return key == CodingKeys::displayName ? "display_name" : ombrix::enumeratorName(key);
//     }
//   };
//
// stringValue(key) is the key's text: the key type's own stringValue, found by argument-
// dependent lookup, if it offers one; else the text its DescribedKeys options or its key
// policy give; else the enumerator's name. allCases<Key>() lists the keys in declaration
// order; keyName(key) is the name of the member (the enumerator) the key stands for.
//
// A key policy of an enum is one declaration, found by argument-dependent lookup like
// stringValue (a hidden friend of the record, or a function in the key type's namespace),
// that names a policy type; it is never defined or called:
//
//     friend ombrix::SnakeCaseKeys<UserProfile> codingKeyPolicy(CodingKeys);
//
// A policy type may give the keys' texts (a static `text(key)`) and the record they belong
// to (a member type `record`). The storage family offers SnakeCaseKeys and MemberNamedKeys
// (ombrix/storage/key_policies.hpp).
#include <array>
#include <cstddef>
#include <string_view>
#include <type_traits>
#include <utility>

#include <boost/describe/enum.hpp>
#include <boost/describe/enumerators.hpp>
#include <boost/mp11/algorithm.hpp>

#include "ombrix/reflect/described.hpp"
#include "ombrix/reflect/described_keys.hpp"

namespace ombrix {

// A described enum of keys.
template <class K>
concept EnumCodingKey = std::is_enum_v<K> && boost::describe::has_describe_enumerators<K>::value;

template <class K>
concept CodingKey = EnumCodingKey<K> || DescribedKeyType<K>;

template <class T>
concept HasCodingKeys = requires { typename T::CodingKeys; } && CodingKey<typename T::CodingKeys>;

template <CodingKey K>
[[nodiscard]] consteval std::size_t keyCount() {
  if constexpr (DescribedKeyType<K>) {
    return K::count();
  } else {
    return boost::mp11::mp_size<boost::describe::describe_enumerators<K>>::value;
  }
}

// Every key of K in declaration order.
template <CodingKey K>
[[nodiscard]] constexpr std::array<K, keyCount<K>()> allCases() noexcept {
  if constexpr (DescribedKeyType<K>) {
    return K::allCases();
  } else {
    std::array<K, keyCount<K>()> keys{};
    std::size_t i = 0;
    boost::mp11::mp_for_each<boost::describe::describe_enumerators<K>>(
        [&](auto descriptor) { keys[i++] = descriptor.value; });
    return keys;
  }
}

// The enumerator's own name; "" for a value that is not one of the described enumerators.
template <EnumCodingKey K>
[[nodiscard]] constexpr std::string_view enumeratorName(K key) noexcept {
  std::string_view name;
  boost::mp11::mp_for_each<boost::describe::describe_enumerators<K>>([&](auto descriptor) {
    if (name.empty() && descriptor.value == key) name = descriptor.name;
  });
  return name;
}

// The name of the member a key stands for: the enumerator's name, or the described member's.
template <CodingKey K>
[[nodiscard]] constexpr std::string_view keyName(K key) noexcept {
  if constexpr (DescribedKeyType<K>) {
    return key.memberName();
  } else {
    return enumeratorName(key);
  }
}

namespace detail {

void stringValue() = delete;  // keeps ordinary lookup from finding ombrix::stringValue
void codingKeyPolicy() = delete;

template <class K>
concept HasOwnStringValue = requires(K key) {
  { stringValue(key) } -> std::convertible_to<std::string_view>;
};

template <class K>
concept HasKeyPolicy = requires(K key) { codingKeyPolicy(key); };

}  // namespace detail

// The policy type that K's key policy names (see above).
template <class K>
  requires detail::HasKeyPolicy<K>
using KeyPolicyOf = decltype(codingKeyPolicy(std::declval<K>()));

namespace detail {

template <class K>
concept HasPolicyText = HasKeyPolicy<K> && requires(K key) {
  { KeyPolicyOf<K>::text(key) } -> std::convertible_to<std::string_view>;
};

struct StringValueFn {
  template <CodingKey K>
  constexpr std::string_view operator()(K key) const noexcept {
    if constexpr (HasOwnStringValue<K>) {
      return stringValue(key);
    } else if constexpr (DescribedKeyType<K>) {
      return key.text();
    } else if constexpr (HasPolicyText<K>) {
      return KeyPolicyOf<K>::text(key);
    } else {
      return enumeratorName(key);
    }
  }
};

template <class K>
struct KeyRecord {};
template <DescribedKeyType K>
struct KeyRecord<K> {
  using type = typename K::record;
};
template <EnumCodingKey K>
  requires HasKeyPolicy<K> && requires { typename KeyPolicyOf<K>::record; }
struct KeyRecord<K> {
  using type = typename KeyPolicyOf<K>::record;
};

}  // namespace detail

// A key type that names the described record whose members its keys stand for: keys made by
// DescribedKeys, or an enum whose key policy names a record.
template <class K>
concept HasKeyRecord = CodingKey<K> && requires { typename detail::KeyRecord<K>::type; } &&
                       DescribedRecord<typename detail::KeyRecord<K>::type>;

template <HasKeyRecord K>
using KeyRecordOf = typename detail::KeyRecord<K>::type;

// The text of a coding key.
inline constexpr detail::StringValueFn stringValue{};

// The text under which a record member is coded, or "" when the record's CodingKeys leave the
// member out. Records without CodingKeys code every member under its own name.
template <class Record>
[[nodiscard]] constexpr std::string_view codingKeyOfMember(std::string_view memberName) noexcept {
  if constexpr (HasCodingKeys<Record>) {
    for (const auto key : allCases<typename Record::CodingKeys>()) {
      if (keyName(key) == memberName) return stringValue(key);
    }
    return {};
  } else {
    return memberName;
  }
}

}  // namespace ombrix
