// Uses the host kit on top of the core.
#include <ombrix/hostkit/hostkit.hpp>
#include <ombrix/ombrix.hpp>

#include <iostream>

int main() {
  if (ombrix::hostkit::hostKitVersion() != ombrix::libraryVersion()) return 1;
  std::cout << "ombrix-hostkit " << ombrix::hostkit::hostKitVersion() << "\n";
  return 0;
}
