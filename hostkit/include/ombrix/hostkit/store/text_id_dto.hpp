#pragma once
// A record whose id is an integer or a UUID, seen as a DTO: what the store's local reader hands
// back for it, since a DTO's id is text.
//
//   if (const auto* order = dto->get<ombrix::hostkit::TextIdDTO<Order>>()) use(order->record);
//
// Its id is the record's id as logAPIResponse logs it (decimal digits, or the encoder's
// upper-case UUID form); its type name, JSON and other members are the record's.
#include <optional>
#include <string>
#include <string_view>

#include "ombrix/contracts/dto.hpp"
#include "ombrix/json/encoder.hpp"
#include "ombrix/logging/api_response_logging.hpp"
#include "ombrix/reflect/type_name.hpp"
#include "ombrix/values/date.hpp"

namespace ombrix::hostkit {

template <class Record>
  requires(LoggableResponse<Record> && !DTO<Record>)
struct TextIdDTO {
  static constexpr std::string_view qualifiedTypeName = ombrix::qualifiedTypeName<Record>();

  explicit TextIdDTO(Record stored)
      : id(ombrix::detail::ResponseIdText(stored.id).view()),
        widgetType(stored.widgetType),
        actionKey(stored.actionKey),
        updatedAt(stored.updatedAt),
        record(std::move(stored)) {}

  std::string id;
  std::string widgetType;
  std::string actionKey;
  std::optional<Date> updatedAt;
  Record record;

  friend void encodeJSON(json::Encoder& encoder, const TextIdDTO& dto) {
    encoder.encode(dto.record);
  }
};

}  // namespace ombrix::hostkit
