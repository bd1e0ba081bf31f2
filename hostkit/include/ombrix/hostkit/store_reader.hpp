#pragma once
// A logger's local reader backed by the store: it looks a stored record up by id.
//
//   logger->setReadLocalDTO(ombrix::hostkit::makeLocalDTOReader<FeedDTO, ProductDTO>(store));
//
// The reader's first text is the record's id (the decimal text of an integer key); the other
// two texts and the date do not take part in finding it. The tables of the types are searched in
// the order given; the completion is called once, on the caller's thread before the reader returns,
// with the first record found, absent when no table holds the id, or the store's error (a table
// that is missing included).
#include <charconv>
#include <concepts>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "ombrix/contracts/any_dto.hpp"
#include "ombrix/contracts/dto.hpp"
#include "ombrix/hostkit/sqlite_store.hpp"
#include "ombrix/logging/local_dto_reader.hpp"
#include "ombrix/storage/keyed_database_storable.hpp"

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
        if constexpr (std::integral<PrimaryKeyOf<Record>>) {
          PrimaryKeyOf<Record> number{};
          const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), number);
          if (error == std::errc() && end == key.data() + key.size()) {
            record = store->find<Record>(number);
          }
        } else {
          record = store->find<Record>(key);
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
