// expect: ombrix: describe the response with BOOST_DESCRIBE_STRUCT(Type, (Bases...), (members...))
#include "ombrix/ombrix.hpp"

struct Response {
  std::optional<std::string> name;
};

void report(ombrix::DTODataSourceLogging& logger) {
  logger.logEmptyFieldsInResponse(Response{}, "Response");
}
