// expect: ombrix: describe this case with BOOST_DESCRIBE_STRUCT(Case, (), (members...))
#include "ombrix/ombrix.hpp"

namespace Feed {
struct Failed {
  static constexpr std::string_view caseName = "failed";
  std::optional<std::string> reason;
};
struct Loaded {
  static constexpr std::string_view caseName = "loaded";
};
}  // namespace Feed

void report(ombrix::DTODataSourceLogging& logger) {
  logger.logEmptyFieldsInResponse(std::variant<Feed::Loaded, Feed::Failed>{}, "State");
}
