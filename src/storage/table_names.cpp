/*
 * Turns the two pieces of a qualified type name into snake_case storage names, with public_
 * standing in for whatever cannot be converted.
 */
#include "ombrix/storage/table_names.hpp"

namespace ombrix::detail {

RuntimeStorageNames deriveStorageNames(QualifiedNamePieces pieces) {
  if (!pieces.complete) return {std::string(public_), std::string(public_)};
  RuntimeStorageNames names{
      camelCaseToSnakeCase(pieces.enclosing).value_or(std::string(public_)),
      camelCaseToSnakeCase(pieces.own).value_or(std::string(public_)),
  };
  names.schemaLessTableName += pluralSuffix;
  return names;
}

}  // namespace ombrix::detail
