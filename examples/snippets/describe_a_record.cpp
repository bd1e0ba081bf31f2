// The README's first example: a record described once, and the active logger.
#include <optional>
#include <string>

#include <ombrix/ombrix.hpp>

namespace HostApp {  // the outermost namespace plays the module
struct ProductDTO {
  std::string id, widgetType, actionKey, title;
  std::optional<ombrix::Date> updatedAt;
};
BOOST_DESCRIBE_STRUCT(ProductDTO, (), (id, widgetType, actionKey, title, updatedAt))
static_assert(ombrix::DTO<ProductDTO>);
}  // namespace HostApp

int main() {
  const HostApp::ProductDTO product{"p-1", "card", "open", "Kettle", std::nullopt};
  // [log]
  auto logger = ombrix::InjectedValues::dtoDataSourceLogger();  // a FallbackDTODataSourceLogger
  logger->logInfo("Feed loaded", ombrix::InfoDetail::simple("12 items"));  // location filled in
  logger->logAPIResponse(product);  // the product's JSON, indented and key-sorted
  // [log]
  const std::string expected =
      R"({"id":"p-1","widgetType":"card","actionKey":"open","title":"Kettle"})";
  return ombrix::json::encode(product) == expected ? 0 : 1;
}
