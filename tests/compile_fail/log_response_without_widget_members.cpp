// expect: ombrix: add the text members `widgetType` and `actionKey` to the response
#include "ombrix/ombrix.hpp"

namespace Feed {
struct Order {
  std::string id;
  std::optional<ombrix::Date> updatedAt;
};
BOOST_DESCRIBE_STRUCT(Order, (), (id, updatedAt))
}  // namespace Feed

void log(ombrix::DTODataSourceLogging& logger) { logger.logAPIResponse(Feed::Order{}); }
