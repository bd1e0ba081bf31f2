#pragma once
// Names in the library's SQL text: as they stand when SQLite reads them as names, quoted
// otherwise.
//
// SQLite reads a word as a name when it starts with an ASCII letter, "_" or a byte >= 0x80,
// continues with those, digits or "$", and is not one of the keywords its grammar never takes
// for a name (reservedSqlWords, compared without regard to ASCII case; the other keywords,
// such as KEY or ACTION, fall back to names). Any other name is written as a quoted
// identifier: in double quotes, a double quote inside doubled. So ordinary names keep their
// text exactly, and a name such as `order` or `unit price` still reaches its own column
// instead of making the statement fail to parse.
#include <array>
#include <cstddef>
#include <string_view>

namespace ombrix::detail {

// The keywords of SQLite 3.40 that are never names where a table or column is named (the
// storage tests check the list against the linked SQLite's own keywords).
inline constexpr std::array<std::string_view, 58> reservedSqlWords{
    "ADD",     "ALL",        "ALTER",       "AND",     "AS",       "AUTOINCREMENT",
    "BETWEEN", "CASE",       "CHECK",       "COLLATE", "COMMIT",   "CONSTRAINT",
    "CREATE",  "DEFAULT",    "DEFERRABLE",  "DELETE",  "DISTINCT", "DROP",
    "ELSE",    "ESCAPE",     "EXCEPT",      "EXISTS",  "FOREIGN",  "FROM",
    "GROUP",   "HAVING",     "IN",          "INDEX",   "INSERT",   "INTERSECT",
    "INTO",    "IS",         "ISNULL",      "JOIN",    "LIMIT",    "NOT",
    "NOTHING", "NOTNULL",    "NULL",        "ON",      "OR",       "ORDER",
    "PRIMARY", "REFERENCES", "RETURNING",   "SELECT",  "SET",      "TABLE",
    "THEN",    "TO",         "TRANSACTION", "UNION",   "UNIQUE",   "UPDATE",
    "USING",   "VALUES",     "WHEN",        "WHERE",
};

[[nodiscard]] constexpr bool equalsIgnoringAsciiCase(std::string_view text,
                                                     std::string_view upper) noexcept {
  if (text.size() != upper.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c =
        text[i] >= 'a' && text[i] <= 'z' ? static_cast<char>(text[i] - 'a' + 'A') : text[i];
    if (c != upper[i]) return false;
  }
  return true;
}

[[nodiscard]] constexpr bool startsSqlName(char c) noexcept {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

[[nodiscard]] constexpr bool continuesSqlName(char c) noexcept {
  return startsSqlName(c) || (c >= '0' && c <= '9') || c == '$';
}

// Whether SQLite reads `name` as the name it is, without quotes.
[[nodiscard]] constexpr bool isPlainSqlName(std::string_view name) noexcept {
  if (name.empty() || !startsSqlName(name.front())) return false;
  for (const char c : name) {
    if (!continuesSqlName(c)) return false;
  }
  for (const std::string_view reserved : reservedSqlWords) {
    if (equalsIgnoringAsciiCase(name, reserved)) return false;
  }
  return true;
}

// Appends `name` to out (anything with append(std::string_view)) as SQLite reads it back.
template <class Out>
constexpr void appendSqlName(Out& out, std::string_view name) {
  if (isPlainSqlName(name)) {
    out.append(name);
    return;
  }
  out.append("\"");
  for (std::size_t start = 0; start <= name.size();) {
    const std::size_t quote = name.find('"', start);
    const std::size_t end = quote == std::string_view::npos ? name.size() : quote;
    out.append(name.substr(start, end - start));
    if (quote == std::string_view::npos) break;
    out.append("\"\"");
    start = quote + 1;
  }
  out.append("\"");
}

}  // namespace ombrix::detail
