#pragma once
// The backend responses both host files of compile_cost.sh decode, one per record.
#include <string_view>

namespace Host {

constexpr std::string_view articleJSON =
    R"({"id":"a-1","widget_type":"article","action_key":"open","title":"Spring","updated_at":725846400.5,)"
    R"("author":"Ada","section":"","reading_minutes":4})";
constexpr std::string_view productJSON =
    R"({"id":"p-1","widget_type":"product","action_key":"buy","title":"Chair","price":19.99,)"
    R"("currency":"EUR","stock":3})";
constexpr std::string_view promotionJSON =
    R"({"id":"pr-1","widget_type":"promotion","action_key":"apply","title":"","code":"SPRING24",)"
    R"("discount_percent":15,"ends_at":726000000})";

}  // namespace Host
