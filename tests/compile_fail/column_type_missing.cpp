// expect: ombrix: add a column type for a member whose type gives none
// A member of an enum type: no column type follows from it.
#include "ombrix/ombrix.hpp"

namespace Shop {
enum class Status { open, closed };
struct Order {
  std::string id;
  Status status = Status::open;
  using CodingKeys = ombrix::DescribedKeys<Order>;
};
BOOST_DESCRIBE_STRUCT(Order, (), (id, status))
}  // namespace Shop

auto columns = ombrix::allExceptId<Shop::Order::CodingKeys>();
