// expect: ombrix: describe this type with BOOST_DESCRIBE_STRUCT(Type, (Bases...), (members...))
#include "ombrix/ombrix.hpp"

namespace Feed {
struct Undescribed {
  std::optional<std::string> name;
};
struct Response {
  std::vector<Undescribed> items;
};
BOOST_DESCRIBE_STRUCT(Response, (), (items))
}  // namespace Feed

void report(ombrix::DTODataSourceLogging& logger) {
  logger.logEmptyFieldsInResponse(Feed::Response{}, "Response");
}
