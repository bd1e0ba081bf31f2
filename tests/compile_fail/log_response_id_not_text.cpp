// expect: ombrix: give the response a member `id` of text (std::string), an integer or a UUID
#include "ombrix/ombrix.hpp"

namespace Feed {
struct Quote {
  double id = 0;
  std::string widgetType, actionKey;
  std::optional<ombrix::Date> updatedAt;
};
BOOST_DESCRIBE_STRUCT(Quote, (), (id, widgetType, actionKey, updatedAt))
}  // namespace Feed

void log(ombrix::DTODataSourceLogging& logger) { logger.logAPIResponse(Feed::Quote{}); }
