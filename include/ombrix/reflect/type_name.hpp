#pragma once
// Type names derived from the compiler.
//
// qualifiedTypeName<T>() is the type's namespaces, enclosing classes and own name joined by
// "." (HostApp::Sales::Order -> "HostApp.Sales.Order"); template arguments are written the
// same way (HostApp.Box<HostApp.Item>). The outermost namespace plays the module. Anonymous
// namespaces are left out, so a type keeps the name of the namespace that contains them; a
// type at global scope has no module and its qualified name is its own name alone.
//
// shortTypeName<T>() is the type's own name without any qualifier, also inside template
// arguments (HostApp.Box<HostApp.Item> -> "Box<Item>").
//
// A type overrides both with one constant:
//   static constexpr std::string_view qualifiedTypeName = "Ledger.Accounting.InvoiceLine";
#include <array>
#include <cstddef>
#include <string_view>

#include "ombrix/detail/fixed_string.hpp"

namespace ombrix {

template <class T>
concept HasQualifiedNameOverride = requires {
  { T::qualifiedTypeName } -> std::convertible_to<std::string_view>;
};

namespace detail {

template <class T>
consteval std::string_view compilerTypeName() {
  constexpr std::string_view signature = __PRETTY_FUNCTION__;
#if defined(__clang__)
  constexpr std::string_view prefix = "[T = ";
#elif defined(__GNUC__)
  constexpr std::string_view prefix = "[with T = ";
#else
#error "type names need __PRETTY_FUNCTION__ (g++ or clang)"
#endif
  const std::size_t start = signature.find(prefix) + prefix.size();
  // g++ appends "; std::string_view = ..." after the argument; both end the list with ']'.
  std::size_t end = start;
  int depth = 0;
  for (; end < signature.size(); ++end) {
    const char c = signature[end];
    if (c == '<' || c == '(' || c == '[') ++depth;
    if (c == '>' || c == ')') --depth;
    if (c == ']') {
      if (depth == 0) break;
      --depth;
    }
    if (c == ';' && depth == 0) break;
  }
  return signature.substr(start, end - start);
}

inline constexpr std::array<std::string_view, 2> anonymousNamespaces{"{anonymous}::",
                                                                     "(anonymous namespace)::"};

// "::" becomes "." and anonymous namespaces disappear.
template <std::size_t Capacity>
consteval FixedString<Capacity> qualifyWithDots(std::string_view raw) {
  FixedString<Capacity> out;
  for (std::size_t i = 0; i < raw.size();) {
    bool skipped = false;
    for (std::string_view anonymous : anonymousNamespaces) {
      if (raw.substr(i, anonymous.size()) == anonymous) {
        i += anonymous.size();
        skipped = true;
      }
    }
    if (skipped) continue;
    if (raw.substr(i, 2) == "::") {
      out.push_back('.');
      i += 2;
    } else {
      out.push_back(raw[i++]);
    }
  }
  return out;
}

consteval bool endsQualifiedPiece(char c) {
  return c == '<' || c == '>' || c == ',' || c == ' ' || c == '(' || c == ')' || c == '*' ||
         c == '&' || c == '[' || c == ']';
}

// Drops every "Qualifier." so that only own names remain, inside template arguments too.
template <std::size_t Capacity>
consteval FixedString<Capacity> dropQualifiers(std::string_view qualified) {
  FixedString<Capacity> out;
  std::size_t pieceStart = 0;
  for (char c : qualified) {
    if (c == '.') {
      out.truncate(pieceStart);
      continue;
    }
    out.push_back(c);
    if (endsQualifiedPiece(c)) pieceStart = out.size();
  }
  return out;
}

template <class T>
consteval auto qualifiedNameStorage() {
  if constexpr (HasQualifiedNameOverride<T>) {
    constexpr std::string_view name = T::qualifiedTypeName;
    return qualifyWithDots<name.size()>(name);
  } else {
    constexpr std::string_view raw = compilerTypeName<T>();
    return qualifyWithDots<raw.size()>(raw);
  }
}

template <class T>
inline constexpr auto qualifiedName = qualifiedNameStorage<T>();

template <class T>
inline constexpr auto shortName =
    dropQualifiers<qualifiedName<T>.capacity()>(qualifiedName<T>.view());

}  // namespace detail

template <class T>
[[nodiscard]] constexpr std::string_view qualifiedTypeName() noexcept {
  return detail::qualifiedName<T>.view();
}

template <class T>
[[nodiscard]] constexpr std::string_view shortTypeName() noexcept {
  return detail::shortName<T>.view();
}

}  // namespace ombrix
