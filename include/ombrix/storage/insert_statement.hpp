#pragma once
// The parameterised INSERT statement of a keyed record type:
//
//   auto [sql, keys] = ombrix::deriveSqlAndKeys<HostApp::UserProfile>();
//   // sql:  "INSERT INTO user_profiles (id, display_name, created_at) VALUES (?, ?, ?)"
//   // keys: CodingKeys::id, CodingKeys::displayName, CodingKeys::createdAt
//
// Columns are the keys' texts, in the order of allCases, without every key whose text is
// exactly "updated_at"; keys[i] belongs to the (i+1)-th placeholder. The table is
// tableName<T>(). A name stands as it is wherever SQLite reads it as that name; a key text or
// derived table name that it would not (an SQL keyword such as `order`, a character other
// than letters, digits, "_" and "$") is written as a quoted identifier ("order"), so that the
// statement still parses and reaches that column (detail/sql_name.hpp). A table name the type
// supplies itself is SQL text of the host's and stands as it is ("sales.orders", or quoted
// by the host where it needs).
//
// When the table name and every key's text are constant expressions (the usual case), both
// parts are per-type constants built at compile time (SqlAndKeys: views that live as long as
// the program). A derived table name that needs Unicode lower-casing is fixed by the type as
// well: its statement is built once per type on first use, also as views. Otherwise (a
// tableName or a key text that the host may change at run time) every call reads them anew
// and returns the statement it built (OwnedSqlAndKeys). Both results have the members `sql`
// and `keys`, so `auto [sql, keys] = deriveSqlAndKeys<T>()` reads either; sql.data() is
// NUL-terminated.
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "ombrix/detail/fixed_string.hpp"
#include "ombrix/reflect/coding_keys.hpp"
#include "ombrix/storage/detail/sql_name.hpp"
#include "ombrix/storage/keyed_database_storable.hpp"
#include "ombrix/storage/table_names.hpp"

namespace ombrix {

template <CodingKey K>
struct SqlAndKeys {
  std::string_view sql;
  std::span<const K> keys;
};

// The statement of a type whose table name or key texts can change at run time, built by
// the one call that returns it.
template <CodingKey K>
struct OwnedSqlAndKeys {
  std::string sql;
  std::vector<K> keys;
};

namespace detail {

inline constexpr std::string_view updatedAtColumnName = "updated_at";

template <CodingKey K>
[[nodiscard]] constexpr bool isInsertColumn(K key) {
  return ombrix::stringValue(key) != updatedAtColumnName;
}

template <CodingKey K>
[[nodiscard]] constexpr std::size_t insertColumnCount() {
  std::size_t count = 0;
  for (const K key : allCases<K>()) count += isInsertColumn(key) ? 1 : 0;
  return count;
}

// Written once for every output: the compile-time text, the run-time text and the size count.
template <class T, class Out, class Keys>
constexpr void writeInsertSql(Out& out, const Keys& keys) {
  out.append("INSERT INTO ");
  if constexpr (HasOwnTableName<T>) {
    out.append(tableName<T>());
  } else {
    appendSqlName(out, tableName<T>());
  }
  out.append(" (");
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (i != 0) out.append(", ");
    appendSqlName(out, ombrix::stringValue(keys[i]));
  }
  out.append(") VALUES (");
  for (std::size_t i = 0; i < keys.size(); ++i) out.append(i == 0 ? "?" : ", ?");
  out.append(")");
}

struct SizeCounter {
  std::size_t size = 0;
  constexpr void append(std::string_view text) { size += text.size(); }
};

template <class T>
struct CompileTimeInsert {
  using Keys = typename T::CodingKeys;

  static constexpr std::array<Keys, insertColumnCount<Keys>()> keys = [] {
    std::array<Keys, insertColumnCount<Keys>()> kept{};
    std::size_t i = 0;
    for (const Keys key : allCases<Keys>()) {
      if (isInsertColumn(key)) kept[i++] = key;
    }
    return kept;
  }();

  static constexpr std::size_t sqlSize = [] {
    SizeCounter counter;
    writeInsertSql<T>(counter, keys);
    return counter.size;
  }();

  static constexpr FixedString<sqlSize> sql = [] {
    FixedString<sqlSize> text;
    writeInsertSql<T>(text, keys);
    return text;
  }();
};

// Whether the table name and every key's text can be read at compile time.
template <class T>
concept InsertKnownAtCompileTime = requires {
  typename std::integral_constant<std::size_t, tableName<T>().size()>;
  // Reads every key's text.
  typename std::integral_constant<std::size_t, insertColumnCount<typename T::CodingKeys>()>;
};

// Whether the table name and the key texts are fixed by the type, though not all known at
// compile time: only a derived name that needs Unicode lower-casing is.
template <class T>
concept InsertFixedByType = !HasOwnTableName<T> && requires {
  typename std::integral_constant<std::size_t, insertColumnCount<typename T::CodingKeys>()>;
};

template <class T>
OwnedSqlAndKeys<typename T::CodingKeys> buildInsert() {
  OwnedSqlAndKeys<typename T::CodingKeys> built;
  for (const auto key : allCases<typename T::CodingKeys>()) {
    if (isInsertColumn(key)) built.keys.push_back(key);
  }
  writeInsertSql<T>(built.sql, built.keys);
  return built;
}

template <class T>
const OwnedSqlAndKeys<typename T::CodingKeys>& insertBuiltOnce() {
  static const OwnedSqlAndKeys<typename T::CodingKeys> statement = buildInsert<T>();
  return statement;
}

}  // namespace detail

template <KeyedDatabaseStorable T>
[[nodiscard]] constexpr auto deriveSqlAndKeys() {
  if constexpr (detail::InsertKnownAtCompileTime<T>) {
    using Statement = detail::CompileTimeInsert<T>;
    return SqlAndKeys<typename T::CodingKeys>{Statement::sql.view(), Statement::keys};
  } else if constexpr (detail::InsertFixedByType<T>) {
    const auto& statement = detail::insertBuiltOnce<T>();
    return SqlAndKeys<typename T::CodingKeys>{statement.sql, statement.keys};
  } else {
    return detail::buildInsert<T>();
  }
}

}  // namespace ombrix
