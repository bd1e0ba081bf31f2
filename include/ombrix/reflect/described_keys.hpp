#pragma once
// Coding keys made from a record's description: one key per member its encoded form holds
// (every described data member, whatever its access, those of described bases first), in
// declaration order. The record names them in one line, under the name every other part looks
// for:
//
//   struct Repository {
//     std::int64_t id = 0;
//     std::string fullName;
//     bool isPublic = false;
//     using CodingKeys = ombrix::DescribedKeys<Repository, ombrix::SnakeCase,
//                                              ombrix::Rename<"isPublic", "public">>;
//   };
//   BOOST_DESCRIBE_STRUCT(Repository, (), (id, fullName, isPublic))
//   // keys: id "id", fullName "full_name", isPublic "public"
//
// The options, in any order:
//   - a naming policy, at most one: how a member's name becomes its key's text. MemberNames
//     (the default) keeps the name, so the JSON is the members' names; the storage family's
//     SnakeCase writes the snake case of the name at compile time (key_policies.hpp). A policy
//     is a type with
//       static constexpr std::size_t textSize(std::string_view memberName);
//       static constexpr void writeText(std::string_view memberName, char* out);
//     and, if it cannot name every member, static constexpr bool canWrite(std::string_view);
//   - Rename<"member", "text">: that member's key has the text given, whatever the policy
//     makes of it (a JSON key that is a C++ keyword, or has a dash in it);
//   - options that the other families read (types derived from KeyOption: a column's type,
//     the primary key; see ombrix/storage/key_policies.hpp), which this header only carries.
//
// A key is a small value (the member's place). CodingKeys::named("fullName") is the key of a
// member, checked at compile time; allCases, stringValue and keyName (coding_keys.hpp) take
// these keys as they take those of an enum.
#include <algorithm>
#include <array>
#include <compare>
#include <concepts>
#include <cstddef>
#include <string_view>
#include <type_traits>

#include <boost/mp11/algorithm.hpp>
#include <boost/mp11/list.hpp>

#include "ombrix/detail/fixed_string.hpp"
#include "ombrix/detail/literal_text.hpp"
#include "ombrix/reflect/described.hpp"

namespace ombrix {

// The base of every option of DescribedKeys that is not a naming policy.
struct KeyOption {};

template <class P>
concept KeyNamingPolicy = requires(std::string_view name, char* out) {
  { P::textSize(name) } -> std::same_as<std::size_t>;
  P::writeText(name, out);
};

// Key texts that are the members' names.
struct MemberNames {
  static constexpr std::size_t textSize(std::string_view name) noexcept { return name.size(); }
  static constexpr void writeText(std::string_view name, char* out) noexcept {
    std::ranges::copy(name, out);
  }
};

// The key of member `Member` has the text `Text`.
template <detail::LiteralText Member, detail::LiteralText Text>
struct Rename : KeyOption {
  static constexpr std::string_view member = Member.view();
  static constexpr std::string_view text = Text.view();
};

namespace detail {

template <class O>
concept RenameOption = std::derived_from<O, KeyOption> && requires {
  { O::member } -> std::convertible_to<std::string_view>;
  { O::text } -> std::convertible_to<std::string_view>;
};

template <class O>
using IsNamingPolicy = std::bool_constant<KeyNamingPolicy<O>>;

template <class O>
using IsKnownKeyOption = std::bool_constant<KeyNamingPolicy<O> || std::derived_from<O, KeyOption>>;

template <class Policies>
struct FirstPolicy {
  using type = MemberNames;
};
template <template <class...> class List, class First, class... Rest>
struct FirstPolicy<List<First, Rest...>> {
  using type = First;
};

template <class T>
constexpr bool policyCanWrite(std::string_view name) {
  if constexpr (requires(std::string_view text) { T::canWrite(text); }) {
    return T::canWrite(name);
  } else {
    return true;
  }
}

template <class T, bool = DescribedRecord<T>>
struct CodedMemberList {
  using type = boost::mp11::mp_list<>;  // the static_assert below names what is missing
};
template <class T>
struct CodedMemberList<T, true> {
  using type = CodedMembers<T>;
};

// The keys' member names and texts, worked out once per key type at compile time.
template <class Record, class... Options>
struct DescribedKeyTable {
  static_assert(DescribedRecord<Record>,
                "ombrix: add BOOST_DESCRIBE_STRUCT(Record, (Bases...), (members...)) after the "
                "record: DescribedKeys<Record> makes its coding keys from that description");
  static_assert((IsKnownKeyOption<Options>::value && ...),
                "ombrix: pass DescribedKeys only a naming policy (MemberNames, SnakeCase) and "
                "key options (Rename, ColumnTypeFor, PrimaryKey)");

  using OptionList = boost::mp11::mp_list<Options...>;
  using Policies = boost::mp11::mp_copy_if<OptionList, IsNamingPolicy>;
  static_assert(boost::mp11::mp_size<Policies>::value <= 1,
                "ombrix: give DescribedKeys one naming policy at most (MemberNames or SnakeCase)");
  using Policy = typename FirstPolicy<Policies>::type;

  using Members = typename CodedMemberList<Record>::type;
  static constexpr std::size_t count = boost::mp11::mp_size<Members>::value;

  static constexpr std::array<std::string_view, count> names = [] {
    std::array<std::string_view, count> result{};
    std::size_t i = 0;
    boost::mp11::mp_for_each<Members>([&](auto member) { result[i++] = member.name; });
    return result;
  }();

  static constexpr std::size_t indexOf(std::string_view name) {
    return static_cast<std::size_t>(std::ranges::find(names, name) - names.begin());
  }

  // The text a Rename gives the member, or none.
  struct Renamed {
    std::string_view text;
    bool found = false;
  };
  static constexpr Renamed renamedText(std::string_view name) {
    Renamed renamed;
    boost::mp11::mp_for_each<OptionList>([&](auto option) {
      using Option = decltype(option);
      if constexpr (RenameOption<Option>) {
        if (!renamed.found && Option::member == name) renamed = {Option::text, true};
      }
    });
    return renamed;
  }

  static constexpr bool renamesNameMembers = [] {
    bool all = true;
    boost::mp11::mp_for_each<OptionList>([&](auto option) {
      using Option = decltype(option);
      if constexpr (RenameOption<Option>) all = all && indexOf(Option::member) < count;
    });
    return all;
  }();
  static_assert(renamesNameMembers,
                "ombrix: name a described member in Rename<\"member\", \"text\">: one of the "
                "Rename options of these DescribedKeys names none");

  static constexpr bool policyNamesEveryMember =
      std::ranges::all_of(names, [](std::string_view name) {
        return renamedText(name).found || policyCanWrite<Policy>(name);
      });
  static_assert(policyNamesEveryMember,
                "ombrix: give a member whose name the naming policy cannot convert its own text "
                "with Rename<\"member\", \"text\"> (SnakeCase needs ASCII member names)");

  static constexpr std::size_t textSize(std::string_view name) {
    const Renamed renamed = renamedText(name);
    return renamed.found ? renamed.text.size() : Policy::textSize(name);
  }

  static constexpr std::size_t longest = [] {
    std::size_t size = 0;
    for (const std::string_view name : names) size = std::max(size, textSize(name));
    return size;
  }();

  static constexpr std::array<FixedString<longest>, count> texts = [] {
    std::array<FixedString<longest>, count> result{};
    for (std::size_t i = 0; i < count; ++i) {
      const Renamed renamed = renamedText(names[i]);
      if (renamed.found) {
        result[i].append(renamed.text);
      } else {
        Policy::writeText(names[i], result[i].chars);
        result[i].length = Policy::textSize(names[i]);
      }
    }
    return result;
  }();
};

// Not a constant expression: named() reached it because no member has the name it was given.
inline void describedKeysNamedNoSuchMember() {}

}  // namespace detail

template <class Record, class... Options>
class DescribedKeys {
  using Table = detail::DescribedKeyTable<Record, Options...>;

 public:
  using record = Record;
  using options = boost::mp11::mp_list<Options...>;

  // The key of the first member.
  constexpr DescribedKeys() noexcept = default;

  [[nodiscard]] static constexpr std::size_t count() noexcept { return Table::count; }

  // Every key, in the order of the members.
  [[nodiscard]] static constexpr auto allCases() noexcept {
    std::array<DescribedKeys, Table::count> keys{};
    for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = DescribedKeys(i);
    return keys;
  }

  // The key of the member named `memberName`; a name that is none of the members' does not
  // compile.
  [[nodiscard]] static consteval DescribedKeys named(std::string_view memberName) {
    const std::size_t index = Table::indexOf(memberName);
    if (index == Table::count) detail::describedKeysNamedNoSuchMember();
    return DescribedKeys(index);
  }

  // The member's place in the description, its name and the key's text ("" for both when the
  // key is none of the members').
  [[nodiscard]] constexpr std::size_t index() const noexcept { return index_; }
  [[nodiscard]] constexpr std::string_view memberName() const noexcept {
    return index_ < Table::count ? Table::names[index_] : std::string_view();
  }
  [[nodiscard]] constexpr std::string_view text() const noexcept {
    return index_ < Table::count ? Table::texts[index_].view() : std::string_view();
  }

  friend constexpr bool operator==(DescribedKeys, DescribedKeys) noexcept = default;
  friend constexpr auto operator<=>(DescribedKeys, DescribedKeys) noexcept = default;

 private:
  constexpr explicit DescribedKeys(std::size_t index) noexcept : index_(index) {}

  std::size_t index_ = 0;
};

namespace detail {

template <class K>
inline constexpr bool isDescribedKeys = false;
template <class Record, class... Options>
inline constexpr bool isDescribedKeys<DescribedKeys<Record, Options...>> = true;

}  // namespace detail

// Keys made by DescribedKeys.
template <class K>
concept DescribedKeyType = detail::isDescribedKeys<K>;

}  // namespace ombrix
