#pragma once
// The reader through which a logger can fetch a locally stored DTO. The library only stores it.
//
// A reader is asynchronous: it takes three texts and an optional date and, later, calls its
// completion once with either an error or an optional DTO (absent when it has nothing to give).
#include <exception>
#include <functional>
#include <optional>
#include <string_view>
#include <variant>

#include "ombrix/contracts/any_dto.hpp"
#include "ombrix/values/date.hpp"

namespace ombrix {

using LocalDTOResult = std::variant<std::optional<AnyDTO>, std::exception_ptr>;
using LocalDTOCompletion = std::function<void(LocalDTOResult)>;
using LocalDTOReader = std::function<void(std::string_view, std::string_view, std::string_view,
                                          std::optional<Date>, LocalDTOCompletion)>;

}  // namespace ombrix
