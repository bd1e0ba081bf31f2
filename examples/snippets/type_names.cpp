// Type names (docs/records.md): derived from the compiler, or overridden by one constant.
#include <string_view>

#include "ombrix/reflect/type_name.hpp"

namespace HostApp::Sales {
struct Order {};
}  // namespace HostApp::Sales

// [override]
struct InvoiceLine {
  static constexpr std::string_view qualifiedTypeName = "Ledger.Accounting.InvoiceLine";
};
// [override]

static_assert(ombrix::qualifiedTypeName<HostApp::Sales::Order>() == "HostApp.Sales.Order");
static_assert(ombrix::shortTypeName<HostApp::Sales::Order>() == "Order");
static_assert(ombrix::qualifiedTypeName<InvoiceLine>() == "Ledger.Accounting.InvoiceLine");
static_assert(ombrix::shortTypeName<InvoiceLine>() == "InvoiceLine");

int main() { return 0; }
