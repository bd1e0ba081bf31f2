// Uses the core the way a host application does, snake case (ICU) included.
#include <ombrix/ombrix.hpp>

#include <iostream>

static_assert(OMBRIX_VERSION_MAJOR >= 0 && OMBRIX_VERSION_MINOR >= 0 && OMBRIX_VERSION_PATCH >= 0);

int main() {
  const auto logger = ombrix::InjectedValues::dtoDataSourceLogger();
  logger->logInfo("package consumer", ombrix::InfoDetail::simple("works"));
  if (ombrix::camelCaseToSnakeCase("createdAt") != "created_at") return 1;
  if (ombrix::libraryVersion() != OMBRIX_VERSION) return 1;
  std::cout << "ombrix-core " << ombrix::libraryVersion() << "\n";
  return logger ? 0 : 1;
}
