#pragma once
// The contract of a record type that a host keeps in its local SQL database.
//
//   struct Order {
//     std::string id;
//     std::optional<ombrix::Date> updatedAt;
//     std::int64_t totalCents;
//     friend bool operator==(const Order&, const Order&) = default;
//     // Optional: the table's name; by default schemaLessTableName<Order>() ("orders").
//     static constexpr std::string_view tableName = "sales.orders";
//   };
//   BOOST_DESCRIBE_STRUCT(Order, (), (id, updatedAt, totalCents))
//   inline std::size_t hashValue(const Order& o) { return ombrix::DescribedHash{}(o); }
#include <concepts>
#include <string_view>
#include <type_traits>
#include <utility>

#include "ombrix/contracts/dto.hpp"
#include "ombrix/json/decodable.hpp"
#include "ombrix/json/encodable.hpp"
#include "ombrix/storage/hashable.hpp"

namespace ombrix {

// A record type that names its own table with a static member convertible to std::string_view.
template <class T>
concept HasOwnTableName = requires {
  { T::tableName } -> std::convertible_to<std::string_view>;
};

namespace detail {

template <class T>
concept HasHashableId = requires(const T& record) { record.id; } &&
                        Hashable<std::remove_cvref_t<decltype(std::declval<const T&>().id)>>;

// A member named tableName that is not a text would silently lose to the default name.
template <class T>
concept TableNameIsText = HasOwnTableName<T> || !requires { T::tableName; };

}  // namespace detail

template <class T>
concept DatabaseStorable = UpdatedAtProtocol<T> && json::DecodableRecord<T> &&
                           json::EncodableRecord<T> && std::equality_comparable<T> && Hashable<T> &&
                           detail::HasHashableId<T> && detail::TableNameIsText<T>;

}  // namespace ombrix
