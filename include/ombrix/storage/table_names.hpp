#pragma once
// The database names of a storable record type, derived from its qualified name
// (qualifiedTypeName<T>(), e.g. "Ledger.Accounting.InvoiceLine"):
//
//   schema<T>()              snake case of the innermost enclosing name     "accounting"
//   schemaLessTableName<T>() snake case of the own name, plus "s"           "invoice_lines"
//   tableName<T>()           T::tableName if the type supplies one, else schemaLessTableName
//
// A name with fewer than two non-empty pieces gives "public" for both (no "s"); a piece
// without snake case (invalid UTF-8) gives "public" in its place.
//
// The names are per-type constants: computed at compile time when the pieces are ASCII
// (the usual case), otherwise once per type on first use. The views refer to storage that
// lives as long as the program.
#include <cstddef>
#include <string>
#include <string_view>

#include "ombrix/detail/ascii_snake_case.hpp"
#include "ombrix/detail/fixed_string.hpp"
#include "ombrix/export.hpp"
#include "ombrix/reflect/type_name.hpp"
#include "ombrix/storage/database_storable.hpp"
#include "ombrix/storage/detail/qualified_name_pieces.hpp"
#include "ombrix/storage/snake_case.hpp"

namespace ombrix {

namespace detail {

inline constexpr std::string_view pluralSuffix = "s";

// A name made of one piece of the qualified name, at compile time: "public" when the
// qualified name has fewer than two pieces, else the piece's snake case and the suffix.
struct AsciiStorageName {
  bool complete;
  std::string_view piece;
  std::string_view suffix;

  [[nodiscard]] consteval std::size_t size() const {
    return complete ? writeAsciiSnakeCase(piece, nullptr, 0).size + suffix.size() : public_.size();
  }

  template <std::size_t Size>
  [[nodiscard]] consteval FixedString<Size> text() const {
    FixedString<Size> name;
    if (!complete) {
      name.append(public_);
    } else {
      name.length = writeAsciiSnakeCase(piece, name.chars, Size).size;
      name.append(suffix);
    }
    return name;
  }
};

template <class T>
struct StorageNames {
  static constexpr QualifiedNamePieces pieces = qualifiedNamePieces(qualifiedTypeName<T>());
  static constexpr bool knownAtCompileTime = isAscii(pieces.enclosing) && isAscii(pieces.own);
  static constexpr AsciiStorageName schema{pieces.complete, pieces.enclosing, ""};
  static constexpr AsciiStorageName table{pieces.complete, pieces.own, pluralSuffix};
};

template <class T>
inline constexpr auto asciiSchema =
    StorageNames<T>::schema.template text<StorageNames<T>::schema.size()>();

template <class T>
inline constexpr auto asciiSchemaLessTableName =
    StorageNames<T>::table.template text<StorageNames<T>::table.size()>();

struct RuntimeStorageNames {
  std::string schema;
  std::string schemaLessTableName;
};

// The same rules for names that need Unicode lower-casing.
OMBRIX_API RuntimeStorageNames deriveStorageNames(QualifiedNamePieces pieces);

template <class T>
const RuntimeStorageNames& runtimeStorageNames() {
  static const RuntimeStorageNames names = deriveStorageNames(StorageNames<T>::pieces);
  return names;
}

}  // namespace detail

template <DatabaseStorable T>
[[nodiscard]] constexpr std::string_view schema() {
  if constexpr (detail::StorageNames<T>::knownAtCompileTime) {
    return detail::asciiSchema<T>.view();
  } else {
    return detail::runtimeStorageNames<T>().schema;
  }
}

template <DatabaseStorable T>
[[nodiscard]] constexpr std::string_view schemaLessTableName() {
  if constexpr (detail::StorageNames<T>::knownAtCompileTime) {
    return detail::asciiSchemaLessTableName<T>.view();
  } else {
    return detail::runtimeStorageNames<T>().schemaLessTableName;
  }
}

template <DatabaseStorable T>
[[nodiscard]] constexpr std::string_view tableName() {
  if constexpr (HasOwnTableName<T>) {
    return std::string_view(T::tableName);
  } else {
    return schemaLessTableName<T>();
  }
}

}  // namespace ombrix
