// Uses the installed package the way a host application does.
#include <ombrix/ombrix.hpp>

#include <iostream>

int main() {
  const auto logger = ombrix::InjectedValues::dtoDataSourceLogger();
  logger->logInfo("installed package", ombrix::InfoDetail::simple("works"));
  std::cout << "ombrix-core " << ombrix::libraryVersion() << " from the installed package\n";
  return logger ? 0 : 1;
}
