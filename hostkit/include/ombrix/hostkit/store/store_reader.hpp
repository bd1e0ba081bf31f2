#pragma once
// A logger's local reader backed by the store: it looks a stored record up by id.
//
//   logger->setReadLocalDTO(ombrix::hostkit::makeLocalDTOReader<FeedDTO, ProductDTO>(store));
//
// The reader's first text is the record's id, found in the column "id": through the primary
// key when that is the table's key column, else by that column's value. The other two texts
// and the date do not take part in finding it. The tables of the types are searched in
// the order given; the completion is called once, on the caller's thread before the reader returns,
// with the first record found, absent when no table holds the id, or the store's error (a table
// that is missing included).
#include <concepts>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ombrix/contracts/any_dto.hpp"
#include "ombrix/contracts/dto.hpp"
#include "ombrix/hostkit/store/sqlite_store.hpp"
#include "ombrix/logging/local_dto_reader.hpp"
#include "ombrix/reflect/coding_keys.hpp"
#include "ombrix/storage/keyed_database_storable.hpp"
#include "ombrix/storage/table_schema_iterable.hpp"

namespace ombrix::hostkit {

template <class... Records>
  requires(sizeof...(Records) > 0 && ((DTO<Records> && KeyedDatabaseStorable<Records>)&&...))
[[nodiscard]] LocalDTOReader makeLocalDTOReader(std::shared_ptr<SqliteStore> store) {
  return [store = std::move(store)](std::string_view id, std::string_view, std::string_view,
                                    std::optional<Date>, const LocalDTOCompletion& completion) {
    LocalDTOResult result;
    try {
      const std::string key(id);
      std::optional<AnyDTO> found;
      const auto lookUp = [&]<class Record>() {
        if (found) return;
        std::optional<Record> record;
        bool keyedById = false;
        if constexpr (std::constructible_from<PrimaryKeyOf<Record>, const std::string&>) {
          keyedById = tableDefinition<Record>().primaryKey == ombrix::detail::idColumnName;
          if (keyedById) record = store->find<Record>(PrimaryKeyOf<Record>(key));
        }
        using Keys = typename Record::CodingKeys;
        for (const Keys column : allCases<Keys>()) {
          if (keyedById || stringValue(column) != ombrix::detail::idColumnName) continue;
          std::vector<Record> rows = store->where<Record>(column, key, {.limit = 1});
          if (!rows.empty()) record = std::move(rows.front());
          break;
        }
        if (record) found.emplace(std::move(*record));
      };
      (lookUp.template operator()<Records>(), ...);
      result = std::move(found);
    } catch (...) {
      result = std::current_exception();
    }
    completion(std::move(result));
  };
}

}  // namespace ombrix::hostkit
