// expect: ombrix: add a member `std::optional<ombrix::Date> updatedAt` to the response
#include "ombrix/ombrix.hpp"

namespace Feed {
struct Banner {
  std::int64_t id = 0;
  std::string widgetType, actionKey;
};
BOOST_DESCRIBE_STRUCT(Banner, (), (id, widgetType, actionKey))
}  // namespace Feed

void log(ombrix::DTODataSourceLogging& logger) {
  logger.logAPIResponse(Feed::Banner{}, "file", 1, "function");
}
