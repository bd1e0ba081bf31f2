#pragma once
// Tagged variants: values that hold one of several named cases, like InfoDetail.
//
// A case is a struct with `static constexpr std::string_view caseName`. A tagged variant is a
// std::variant of such cases, or a type whose cases() returns a reference to one. The
// reflection view shows the active case as one child labelled with the case name, holding what
// the case carries:
//   - no members (an empty struct, described or not): nothing, so there is no child;
//   - one described member: that member's value (`simple` with a text holds the text);
//   - several described members: the case struct itself, whose children are its members.
#include <cstddef>
#include <string_view>
#include <type_traits>
#include <variant>

#include <boost/mp11/algorithm.hpp>
#include <boost/mp11/list.hpp>

#include "ombrix/reflect/described.hpp"

namespace ombrix {

template <class C>
concept CaseNamed = requires {
  { C::caseName } -> std::convertible_to<std::string_view>;
};

namespace detail {

template <class V>
struct IsNamedCaseVariant : std::false_type {};
template <class... Cases>
struct IsNamedCaseVariant<std::variant<Cases...>>
    : std::bool_constant<(sizeof...(Cases) > 0) && (CaseNamed<Cases> && ...)> {};

// The cases() of a type that keeps its variant inside: a reference, so that the walk can hold
// on to the payload.
template <class T>
concept ExposesNamedCases = requires(const T& value) {
  { value.cases() };
  requires std::is_lvalue_reference_v<decltype(value.cases())>;
  requires IsNamedCaseVariant<std::remove_cvref_t<decltype(value.cases())>>::value;
};

}  // namespace detail

template <class T>
concept HasNamedCases = detail::IsNamedCaseVariant<T>::value || detail::ExposesNamedCases<T>;

// The std::variant of named cases that `value` holds.
template <HasNamedCases T>
[[nodiscard]] constexpr const auto& namedCases(const T& value) noexcept {
  if constexpr (detail::IsNamedCaseVariant<T>::value) {
    return value;
  } else {
    return value.cases();
  }
}

namespace detail {

template <class Case>
consteval std::size_t caseMemberCount() {
  if constexpr (DescribedRecord<Case>) {
    return boost::mp11::mp_size<OwnMembers<Case>>::value;
  } else {
    static_assert(std::is_empty_v<Case>,
                  "ombrix: describe this case with BOOST_DESCRIBE_STRUCT(Case, (), (members...)): "
                  "a case with members needs a description");
    return 0;
  }
}

template <class Case, std::size_t Members = caseMemberCount<Case>()>
struct CasePayload {  // several members: the case itself
  using Types = boost::mp11::mp_list<Case>;
  static constexpr const Case& of(const Case& activeCase) noexcept { return activeCase; }
};
template <class Case>
struct CasePayload<Case, 0> {
  using Types = boost::mp11::mp_list<>;
};
template <class Case>
struct CasePayload<Case, 1> {
  using Member = boost::mp11::mp_front<OwnMembers<Case>>;
  using Types = boost::mp11::mp_list<
      std::remove_cvref_t<decltype(std::declval<const Case&>().*Member::pointer)>>;
  static constexpr const auto& of(const Case& activeCase) noexcept {
    return activeCase.*Member::pointer;
  }
};

template <class Case>
using PayloadTypesOfCase = typename CasePayload<Case>::Types;

}  // namespace detail

// The types that the cases of T can carry, as a Boost.Mp11 list.
template <HasNamedCases T>
using CasePayloadTypes = boost::mp11::mp_apply<
    boost::mp11::mp_append,
    boost::mp11::mp_transform<
        detail::PayloadTypesOfCase,
        boost::mp11::mp_rename<std::remove_cvref_t<decltype(namedCases(std::declval<const T&>()))>,
                               boost::mp11::mp_list>>>;

// Calls visit(caseName, payload) for the active case of `value` when it carries anything.
template <HasNamedCases T, class Visitor>
constexpr void visitCasePayload(const T& value, Visitor&& visit) {
  const auto& cases = namedCases(value);
  if (cases.valueless_by_exception()) return;
  std::visit(
      [&visit](const auto& activeCase) {
        using Case = std::remove_cvref_t<decltype(activeCase)>;
        if constexpr (!std::is_same_v<detail::PayloadTypesOfCase<Case>, boost::mp11::mp_list<>>) {
          visit(std::string_view(Case::caseName), detail::CasePayload<Case>::of(activeCase));
        }
      },
      cases);
}

}  // namespace ombrix
