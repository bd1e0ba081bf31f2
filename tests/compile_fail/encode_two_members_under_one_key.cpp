// expect: ombrix: give two members of this record different key texts
#include "ombrix/ombrix.hpp"

namespace Catalog {
struct Listing {
  std::string title;
  std::string subtitle;
  using CodingKeys = ombrix::DescribedKeys<Listing, ombrix::Rename<"subtitle", "title">>;
};
BOOST_DESCRIBE_STRUCT(Listing, (), (title, subtitle))
}  // namespace Catalog

auto text = ombrix::json::encode(Catalog::Listing{});
