#pragma once
// The reflection view of a value: its display style and its ordered children, each with an
// optional label. The view is fixed per type at compile time:
//
//   value                                       style       children, in order
//   std::optional, shared_ptr, unique_ptr, T*   optional    the wrapped value when present
//   MayBeAbsent (absent by design)              other       the wrapped value when present,
//                                                           unlabelled (the empty-field walk
//                                                           walks it in the member's place)
//   vector, array, deque, list, span, T[N]...   collection  the elements, unlabelled
//   set, unordered_set...                       set         the elements, unlabelled
//   map, unordered_map...                       dictionary  the entries, unlabelled
//   an entry (std::pair)                        other       `key` and `value`
//   described struct or class                   other       the data members the type declares
//                                                           and describes itself, of any access
//                                                           (not those of its bases), labelled
//                                                           with their names
//   tagged variant (see named_cases.hpp)        other       what the active case carries,
//                                                           labelled with the case name
//   scalar (see scalar.hpp)                     other       none
//
// forEachChild(value, visit) calls visit(label, child) for each child, label being a
// std::optional<std::string_view>. Any other type fails to compile with a message that says
// how to describe it.
#include <memory>
#include <optional>
#include <ranges>
#include <string_view>
#include <type_traits>

#include <boost/mp11/algorithm.hpp>
#include <boost/mp11/list.hpp>

#include "ombrix/reflect/described.hpp"
#include "ombrix/reflect/detail/view_kind.hpp"
#include "ombrix/reflect/named_cases.hpp"
#include "ombrix/reflect/scalar.hpp"

namespace ombrix {

enum class DisplayStyle { optional, collection, dictionary, set, other };

using ChildLabel = std::optional<std::string_view>;

namespace detail {

template <class>
inline constexpr bool unknownToTheView = false;

template <class T, ViewKind Kind>
struct KindView;

template <class T>
struct KindView<T, ViewKind::unknown> {
  static_assert(unknownToTheView<T>,
                "ombrix: describe this type with BOOST_DESCRIBE_STRUCT(Type, (Bases...), "
                "(members...)) (BOOST_DESCRIBE_CLASS inside a class with non-public members), or "
                "mark it a scalar with template <> inline constexpr bool "
                "ombrix::reflectsAsScalar<Type> = true;: it has no reflection view");
  static constexpr DisplayStyle style = DisplayStyle::other;
  template <class Visitor>
  static constexpr void forEachChild(const T&, Visitor&&) noexcept {}
};

template <class T>
struct KindView<T, ViewKind::scalar> {
  static constexpr DisplayStyle style = DisplayStyle::other;
  template <class Visitor>
  static constexpr void forEachChild(const T&, Visitor&&) noexcept {}
};

template <class T>
struct KindView<T, ViewKind::nullable> {
  static constexpr DisplayStyle style = DisplayStyle::optional;
  using Wrapped = std::remove_cvref_t<decltype(*std::declval<const T&>())>;
  // A pointer may lead back into the value it belongs to; an optional owns what it wraps.
  static constexpr bool mayAlias = !IsOptional<T>::value;

  [[nodiscard]] static constexpr const Wrapped* wrapped(const T& value) noexcept {
    return value ? std::addressof(*value) : nullptr;
  }
  template <class Visitor>
  static constexpr void forEachChild(const T& value, Visitor&& visit) {
    if (const Wrapped* present = wrapped(value)) visit(ChildLabel{}, *present);
  }
};

// Not an optional for the views' readers: an absent one is not reported missing.
template <class T>
struct KindView<T, ViewKind::mayBeAbsent> {
  static constexpr DisplayStyle style = DisplayStyle::other;
  using Wrapped = typename T::value_type;

  [[nodiscard]] static constexpr const Wrapped* wrapped(const T& value) noexcept {
    return value ? std::addressof(*value) : nullptr;
  }
  template <class Visitor>
  static constexpr void forEachChild(const T& value, Visitor&& visit) {
    if (const Wrapped* present = wrapped(value)) visit(ChildLabel{}, *present);
  }
};

template <class Owner, class Field>
using FieldType = std::remove_cvref_t<decltype(std::declval<const Owner&>().*Field::pointer)>;

// Labelled children at fixed places: Fields is a list of descriptors with `name` and `pointer`,
// as Boost.Describe makes them.
template <class T, class FieldList>
struct FieldsView {
  static constexpr DisplayStyle style = DisplayStyle::other;
  using Fields = FieldList;

  template <class Visitor>
  static constexpr void forEachChild(const T& value, Visitor&& visit) {
    boost::mp11::mp_for_each<Fields>([&](auto field) {
      using Field = decltype(field);
      visit(ChildLabel(std::string_view(Field::name)), value.*Field::pointer);
    });
  }
};

template <class T>
struct KindView<T, ViewKind::record> : FieldsView<T, OwnMembers<T>> {};

template <class Pair>
struct EntryKey {
  static constexpr const char* name = "key";
  static constexpr auto pointer = &Pair::first;
};
template <class Pair>
struct EntryValue {
  static constexpr const char* name = "value";
  static constexpr auto pointer = &Pair::second;
};

template <class T>
struct KindView<T, ViewKind::entry>
    : FieldsView<T, boost::mp11::mp_list<EntryKey<T>, EntryValue<T>>> {};

template <class T>
struct KindView<T, ViewKind::taggedVariant> {
  static constexpr DisplayStyle style = DisplayStyle::other;

  template <class Visitor>
  static constexpr void forEachChild(const T& value, Visitor&& visit) {
    visitCasePayload(value, [&visit](std::string_view caseName, const auto& payload) {
      visit(ChildLabel(caseName), payload);
    });
  }
};

template <class T, DisplayStyle Style>
struct RangeView {
  static constexpr DisplayStyle style = Style;
  using Element = std::remove_cvref_t<std::ranges::range_reference_t<const T>>;

  template <class Visitor>
  static constexpr void forEachChild(const T& value, Visitor&& visit) {
    for (auto&& element : value) visit(ChildLabel{}, element);
  }
};

template <class T>
struct KindView<T, ViewKind::sequence> : RangeView<T, DisplayStyle::collection> {};
template <class T>
struct KindView<T, ViewKind::set> : RangeView<T, DisplayStyle::set> {};
template <class T>
struct KindView<T, ViewKind::dictionary> : RangeView<T, DisplayStyle::dictionary> {
  static_assert(IsPair<typename RangeView<T, DisplayStyle::dictionary>::Element>::value,
                "ombrix: give this dictionary std::pair entries (key and value): the view "
                "shows an entry's key and value");
};

}  // namespace detail

template <class T>
struct ReflectionView
    : detail::KindView<std::remove_cvref_t<T>, detail::viewKindOf<std::remove_cvref_t<T>>()> {};

template <class T>
concept Reflectable = detail::viewKindOf<std::remove_cvref_t<T>>() != detail::ViewKind::unknown;

template <class T>
inline constexpr DisplayStyle displayStyle = ReflectionView<T>::style;

template <class T, class Visitor>
constexpr void forEachChild(const T& value, Visitor&& visit) {
  ReflectionView<T>::forEachChild(value, visit);
}

}  // namespace ombrix
