#pragma once
// A logger's local reader backed by the store: it looks a stored record up by id.
//
//   logger->setReadLocalDTO(ombrix::hostkit::makeLocalDTOReader<FeedDTO, ProductDTO>(store));
//
// The reader's first text is the record's id, found in the column "id": through the primary
// key when that is the table's key column, else by that column's value. A record whose `id` is
// an integer or a UUID (one logAPIResponse logs) is found by the id's text as it was logged:
// the whole text in decimal within the integer's range, without leading zeros, or a UUID in the
// 8-4-4-4-12 form (hex digits of either case); a text that is neither is held by no record of that
// type. Such a record comes back as a TextIdDTO<Record>, since a DTO's id is text; a DTO comes back
// as itself. The other two texts and the date do not take part in finding it. The tables of the
// types are searched in the order given; the completion is called once, on the caller's thread
// before the reader returns, with the first record found, absent when no table holds the id, or the
// store's error (a table that is missing included).
#include <charconv>
#include <concepts>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <boost/json/value.hpp>
#include <boost/uuid/uuid.hpp>

#include "ombrix/contracts/any_dto.hpp"
#include "ombrix/contracts/dto.hpp"
#include "ombrix/hostkit/store/sqlite_store.hpp"
#include "ombrix/hostkit/store/text_id_dto.hpp"
#include "ombrix/json/decode.hpp"
#include "ombrix/logging/local_dto_reader.hpp"
#include "ombrix/reflect/coding_keys.hpp"
#include "ombrix/storage/keyed_database_storable.hpp"
#include "ombrix/storage/table_schema_iterable.hpp"

namespace ombrix::hostkit {

namespace detail {

// The id of type Id whose text is `text`, or nullopt when no id of that type has it.
template <class Id>
[[nodiscard]] std::optional<Id> idOfText(std::string_view text) {
  if constexpr (std::same_as<Id, std::string>) {
    return Id(text);
  } else if constexpr (std::same_as<Id, boost::uuids::uuid>) {
    try {
      return json::decode<Id>(boost::json::value(boost::json::string_view(text)));
    } catch (const json::DecoderError&) {
      return std::nullopt;
    }
  } else {
    // Only the text the id is logged as: no sign but '-', no leading zeros, no "-0".
    Id id{};
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, id);
    if (error != std::errc{} || stop != end) return std::nullopt;
    if (ombrix::detail::ResponseIdText(id).view() != text) return std::nullopt;
    return id;
  }
}

template <class Record>
[[nodiscard]] AnyDTO asAnyDTO(Record record) {
  if constexpr (DTO<Record>) {
    return AnyDTO(std::move(record));
  } else {
    return AnyDTO(TextIdDTO<Record>(std::move(record)));
  }
}

}  // namespace detail

template <class... Records>
  requires(sizeof...(Records) > 0 &&
           ((LoggableResponse<Records> && KeyedDatabaseStorable<Records>)&&...))
[[nodiscard]] LocalDTOReader makeLocalDTOReader(std::shared_ptr<SqliteStore> store) {
  return [store = std::move(store)](std::string_view id, std::string_view, std::string_view,
                                    std::optional<Date>, const LocalDTOCompletion& completion) {
    LocalDTOResult result;
    try {
      std::optional<AnyDTO> found;
      const auto lookUp = [&]<class Record>() {
        if (found) return;
        using Id = ombrix::detail::IdMemberType<Record>;
        const std::optional<Id> key = detail::idOfText<Id>(id);
        if (!key) return;
        std::optional<Record> record;
        bool keyedById = false;
        if constexpr (std::constructible_from<PrimaryKeyOf<Record>, const Id&>) {
          keyedById = tableDefinition<Record>().primaryKey == ombrix::detail::idColumnName;
          if (keyedById) record = store->find<Record>(PrimaryKeyOf<Record>(*key));
        }
        using Keys = typename Record::CodingKeys;
        for (const Keys column : allCases<Keys>()) {
          if (keyedById || stringValue(column) != ombrix::detail::idColumnName) continue;
          std::vector<Record> rows = store->where<Record>(column, *key, {.limit = 1});
          if (!rows.empty()) record = std::move(rows.front());
          break;
        }
        if (record) found.emplace(detail::asAnyDTO(std::move(*record)));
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
