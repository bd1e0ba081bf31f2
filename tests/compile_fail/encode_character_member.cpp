// expect: ombrix: hold this number in an integer type other than a character type
#include "ombrix/ombrix.hpp"

namespace Catalog {
struct Listing {
  char grade = 'A';
};
BOOST_DESCRIBE_STRUCT(Listing, (), (grade))
}  // namespace Catalog

auto text = ombrix::json::encode(Catalog::Listing{});
