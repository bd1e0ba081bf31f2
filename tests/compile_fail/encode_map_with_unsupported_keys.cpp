// expect: ombrix: give this map text keys (std::string)
#include "ombrix/ombrix.hpp"

namespace Catalog {
struct Price {
  double amount = 0;
};
BOOST_DESCRIBE_STRUCT(Price, (), (amount))
struct Listing {
  std::map<Price, std::string> byPrice;
};
BOOST_DESCRIBE_STRUCT(Listing, (), (byPrice))
}  // namespace Catalog

auto text = ombrix::json::encode(Catalog::Listing{});
