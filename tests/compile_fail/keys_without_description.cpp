// expect: ombrix: add BOOST_DESCRIBE_STRUCT(Record, (Bases...), (members...)) after the record
#include "ombrix/ombrix.hpp"

namespace Shop {
struct Order {
  std::string id;
  using CodingKeys = ombrix::DescribedKeys<Order>;
};
}  // namespace Shop

auto keys = ombrix::allCases<Shop::Order::CodingKeys>();
