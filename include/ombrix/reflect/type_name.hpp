#pragma once
// Type names derived from the compiler.
//
// qualifiedTypeName<T>() is the type's namespaces, enclosing classes and own name joined by
// "." (HostApp::Sales::Order -> "HostApp.Sales.Order"); template arguments are written the
// same way (HostApp.Box<HostApp.Item>). The outermost namespace plays the module. Anonymous
// namespaces are left out, so a type keeps the name of the namespace that contains them; a
// type at global scope has no module and its qualified name is its own name alone.
//
// shortTypeName<T>() is the type's own name without module or enclosing types, also when it is
// nested in a class template (HostApp::Holder<int>::Nested -> "Nested"). Its template
// arguments are written as code writes them: own names for the host's types, the standard
// library's with "std::" (HostApp::Box<HostApp::Item> -> "Box<Item>",
// HostApp::Envelope<std::string> -> "Envelope<std::string>").
//
// Both names spell what the compilers print the way a reader writes it, the same on g++ and
// clang: standard aliases (std::string, not std::__cxx11::basic_string<char>), short integer
// names (long, not long int) and nested closing brackets together (Box<Box<Item>>).
//
// A type overrides the qualified name with one constant, taken as it stands (only its dots
// separate pieces); the short name is then its last piece:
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

// A rewrite of the compiler's spelling into the one code uses.
struct Spelling {
  std::string_view compiler;
  std::string_view reader;
};

// Namespaces that only the standard library's implementation names, and anonymous namespaces
// (a type keeps the name of the namespace that contains them).
inline constexpr std::array<Spelling, 5> hiddenNamespaces{{
    {"{anonymous}::", ""},
    {"(anonymous namespace)::", ""},
    {"__cxx11::", ""},
    {"_V2::", ""},
    {"__1::", ""},
}};

// The standard aliases and the short forms of integer types, as a C++ reader writes them.
inline constexpr std::array<Spelling, 16> readerSpellings{{
    {"std::basic_string<char>", "std::string"},
    {"std::basic_string<wchar_t>", "std::wstring"},
    {"std::basic_string<char8_t>", "std::u8string"},
    {"std::basic_string<char16_t>", "std::u16string"},
    {"std::basic_string<char32_t>", "std::u32string"},
    {"std::basic_string_view<char>", "std::string_view"},
    {"std::basic_string_view<wchar_t>", "std::wstring_view"},
    {"std::basic_string_view<char8_t>", "std::u8string_view"},
    {"std::basic_string_view<char16_t>", "std::u16string_view"},
    {"std::basic_string_view<char32_t>", "std::u32string_view"},
    {"long long unsigned int", "unsigned long long"},
    {"long long int", "long long"},
    {"long unsigned int", "unsigned long"},
    {"short unsigned int", "unsigned short"},
    {"long int", "long"},
    {"short int", "short"},
}};

consteval bool isIdentifierChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Applies `spellings` where a whole one stands (not inside a longer identifier), and writes
// closing brackets of nested templates together (g++ puts a space between them). Every
// rewrite shortens the text, so the result fits the input's capacity.
template <std::size_t Capacity, std::size_t Count>
consteval FixedString<Capacity> respell(std::string_view raw,
                                        const std::array<Spelling, Count>& spellings) {
  FixedString<Capacity> out;
  for (std::size_t i = 0; i < raw.size();) {
    const bool atWordStart = i == 0 || !isIdentifierChar(raw[i - 1]);
    bool rewritten = false;
    for (const Spelling& spelling : spellings) {
      const std::size_t end = i + spelling.compiler.size();
      if (atWordStart && raw.substr(i, spelling.compiler.size()) == spelling.compiler &&
          (end == raw.size() || !isIdentifierChar(raw[end]) ||
           !isIdentifierChar(spelling.compiler.back()))) {
        out.append(spelling.reader);
        i = end;
        rewritten = true;
        break;
      }
    }
    if (rewritten) continue;
    if (raw[i] == ' ' && out.size() != 0 && out.view().back() == '>' && i + 1 < raw.size() &&
        raw[i + 1] == '>') {
      ++i;
      continue;
    }
    out.push_back(raw[i++]);
  }
  return out;
}

// The compiler's name of T as code writes it: std::string, unsigned long, Box<Box<Item>>.
template <std::size_t Capacity>
consteval FixedString<Capacity> readerName(std::string_view raw) {
  const FixedString<Capacity> visible = respell<Capacity>(raw, hiddenNamespaces);
  return respell<Capacity>(visible.view(), readerSpellings);
}

// "::" becomes ".".
template <std::size_t Capacity>
consteval FixedString<Capacity> qualifyWithDots(std::string_view name) {
  FixedString<Capacity> out;
  for (std::size_t i = 0; i < name.size();) {
    if (name.substr(i, 2) == "::") {
      out.push_back('.');
      i += 2;
    } else {
      out.push_back(name[i++]);
    }
  }
  return out;
}

consteval bool opensNesting(char c) { return c == '<' || c == '(' || c == '['; }
consteval bool closesNesting(char c) { return c == '>' || c == ')' || c == ']'; }
consteval bool separatesPieces(char c) { return c == ',' || c == ' ' || c == '*' || c == '&'; }

inline constexpr std::size_t maxNesting = 64;

// Drops every qualifier ("Qualifier" + separator) so that only own names remain, also of a
// type nested in a class template (Holder<int>::Nested gives Nested). Inside template
// arguments a name of the standard library keeps its "std::" qualification, as code writes it
// (Box<std::string>); the type's own name never does.
template <std::size_t Capacity>
consteval FixedString<Capacity> dropQualifiers(std::string_view name, std::string_view separator,
                                               bool keepStandardQualifiers) {
  FixedString<Capacity> out;
  std::size_t pieceStart[maxNesting + 1]{};  // where the current piece began, per nesting level
  bool standardPiece[maxNesting + 1]{};
  std::size_t depth = 0;
  for (std::size_t i = 0; i < name.size();) {
    const char c = name[i];
    if (name.substr(i, separator.size()) == separator) {
      const std::string_view qualifier = out.view().substr(pieceStart[depth]);
      if (keepStandardQualifiers && depth > 0 && (standardPiece[depth] || qualifier == "std")) {
        standardPiece[depth] = true;
        out.append(separator);
      } else {
        out.truncate(pieceStart[depth]);
      }
      i += separator.size();
      continue;
    }
    out.push_back(c);
    ++i;
    if (opensNesting(c) && depth < maxNesting) {
      ++depth;
      pieceStart[depth] = out.size();
      standardPiece[depth] = false;
    } else if (closesNesting(c) && depth > 0) {
      --depth;  // the piece continues: Holder<int> is the qualifier of what follows "::"
    } else if (separatesPieces(c)) {
      pieceStart[depth] = out.size();
      standardPiece[depth] = false;
    }
  }
  return out;
}

template <class T>
consteval auto compilerNameStorage() {
  constexpr std::string_view raw = compilerTypeName<T>();
  return readerName<raw.size()>(raw);
}

// The compiler's name in the reader's spelling, with "::".
template <class T>
inline constexpr auto compilerName = compilerNameStorage<T>();

// An override is taken as it stands: nothing in it is interpreted but its dots.
template <class T>
consteval auto qualifiedNameStorage() {
  if constexpr (HasQualifiedNameOverride<T>) {
    constexpr std::string_view name = T::qualifiedTypeName;
    FixedString<name.size()> out;
    out.append(name);
    return out;
  } else {
    constexpr std::string_view name = compilerName<T>.view();
    return qualifyWithDots<name.size()>(name);
  }
}

template <class T>
consteval auto shortNameStorage() {
  if constexpr (HasQualifiedNameOverride<T>) {
    constexpr std::string_view name = T::qualifiedTypeName;
    return dropQualifiers<name.size()>(name, ".", false);
  } else {
    constexpr std::string_view name = compilerName<T>.view();
    return dropQualifiers<name.size()>(name, "::", true);
  }
}

template <class T>
inline constexpr auto qualifiedName = qualifiedNameStorage<T>();

template <class T>
inline constexpr auto shortName = shortNameStorage<T>();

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
