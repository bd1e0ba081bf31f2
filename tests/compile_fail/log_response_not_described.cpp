// expect: ombrix: describe the response with BOOST_DESCRIBE_STRUCT(Type, (), (members...))
#include "ombrix/ombrix.hpp"

struct Response {
  std::string id, widgetType, actionKey;
  std::optional<ombrix::Date> updatedAt;
};

void log(ombrix::DTODataSourceLogging& logger) { logger.logAPIResponse(Response{}); }
