#pragma once
// A storable record whose coding keys are the columns of its table.
//
// Besides DatabaseStorable and CodingKeys that fulfil TableSchemaIterable, the record names
// its primary-key column and hands out the value that identifies its row there (for the
// host's own UPDATE, DELETE or upsert statements; the library reads neither):
//
//   static constexpr CodingKeys primaryKey = CodingKeys::id;
//   std::string primaryKeyValue() const { return id; }
#include <concepts>
#include <type_traits>

#include "ombrix/reflect/coding_keys.hpp"
#include "ombrix/storage/database_storable.hpp"
#include "ombrix/storage/table_schema_iterable.hpp"

namespace ombrix {

template <class T>
concept KeyedDatabaseStorable =
    DatabaseStorable<T> && HasCodingKeys<T> && TableSchemaIterable<typename T::CodingKeys> &&
    requires(const T& record) {
      { T::primaryKey } -> std::convertible_to<typename T::CodingKeys>;
      requires !std::is_void_v<decltype(record.primaryKeyValue())>;
    };

}  // namespace ombrix
