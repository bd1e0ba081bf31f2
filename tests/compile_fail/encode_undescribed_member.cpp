// expect: ombrix: describe this type with BOOST_DESCRIBE_STRUCT, or give it a friend encodeJSON
#include "ombrix/ombrix.hpp"

namespace Catalog {
struct Undescribed {
  int width = 0;
};
struct Listing {
  Undescribed size;
};
BOOST_DESCRIBE_STRUCT(Listing, (), (size))
}  // namespace Catalog

auto text = ombrix::json::encode(Catalog::Listing{});
