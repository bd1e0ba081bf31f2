// expect: ombrix: give a key whose enumerator name is not ASCII its own stringValue
#include "ombrix/ombrix.hpp"

namespace Shop {
struct Order {
  std::string prixTTCé;
  enum class CodingKeys { prixTTCé };
  BOOST_DESCRIBE_NESTED_ENUM(CodingKeys, prixTTCé)
  friend ombrix::SnakeCaseKeys<Order> codingKeyPolicy(CodingKeys);
};
BOOST_DESCRIBE_STRUCT(Order, (), (prixTTCé))
}  // namespace Shop

auto text = ombrix::stringValue(Shop::Order::CodingKeys::prixTTCé);
