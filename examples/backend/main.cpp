// The sync example's local backend as a program: serves a responses file as pages on 127.0.0.1
// at a free port until it is stopped (SIGINT or SIGTERM). Run with --help for its options.
#include <signal.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "backend/backend_server.hpp"

namespace {

constexpr std::string_view usage =
    "usage: ombrix_backend --data FILE [--port-file FILE] [options]\n"
    "\n"
    "Serves the responses of FILE as pages, GET /responses?page=K, on 127.0.0.1 at a free port;\n"
    "prints the first page's URL and writes the port to --port-file. Stops on SIGINT or SIGTERM.\n"
    "\n"
    "  --page-size N     responses per page (default 100)\n"
    "  --fault KIND      inject a fault: delay, 500, 429, truncate, reset, huge\n"
    "  --fault-count N   requests that get it, then the page is served (default 1; -1: all)\n"
    "  --fault-page K    the page that gets it (default 1)\n"
    "  --delay-ms MS     the delay of --fault delay (default 1500)\n"
    "  --retry-after S   the Retry-After of --fault 429 (default 1)\n"
    "  --huge-bytes N    the body size of --fault huge (default 1 GiB)\n";

template <class Number>
bool parse(const std::string& text, Number& number) {
  // The end test refuses trailing text: "12x" stops at the x and fails, although number already
  // holds 12. An empty text, a leading '+' or a value out of range fails in from_chars itself.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  return error == std::errc() && end == text.data() + text.size();
}

bool parseOptions(const std::vector<std::string>& arguments, Backend::BackendOptions& options,
                  std::filesystem::path& portFile) {
  // Arguments are taken in pairs. An odd one at the end is skipped here and fails the parity check
  // in the return; with no arguments at all, the empty data path fails it instead.
  for (std::size_t i = 0; i + 1 < arguments.size(); i += 2) {
    const std::string& option = arguments[i];
    const std::string& value = arguments[i + 1];
    long long delay = 0;
    bool ok = true;
    if (option == "--data") {
      options.data = value;
    } else if (option == "--port-file") {
      portFile = value;
    } else if (option == "--page-size") {
      ok = parse(value, options.pageSize);
    } else if (option == "--fault") {
      const auto fault = Backend::faultNamed(value);
      ok = fault.has_value();
      if (ok) options.fault = *fault;
    } else if (option == "--fault-count") {
      ok = parse(value, options.faultCount);
    } else if (option == "--fault-page") {
      ok = parse(value, options.faultPage);
    } else if (option == "--delay-ms") {
      // from_chars has no overload for a chrono duration, so the number goes through a plain
      // integer first.
      ok = parse(value, delay);
      options.delay = std::chrono::milliseconds(delay);
    } else if (option == "--retry-after") {
      ok = parse(value, options.retryAfterSeconds);
    } else if (option == "--huge-bytes") {
      ok = parse(value, options.hugeBytes);
    } else {
      ok = false;
    }
    if (!ok) {
      std::cerr << "ombrix_backend: bad option or value: " << option << " " << value << "\n";
      return false;
    }
  }
  return arguments.size() % 2 == 0 && !options.data.empty();
}

// Written whole under another name first, so that a reader never sees half a port.
bool writePortFile(const std::filesystem::path& path, unsigned short port) {
  // In the same directory as the target, so the rename stays within one filesystem and replaces an
  // older file in one step.
  const std::filesystem::path partial = path.string() + ".partial";
  {
    std::ofstream out(partial, std::ios::trunc);
    out << port << "\n";
    // Flushing brings out a failed open or a full disk before the rename; the end of the block
    // then closes the file.
    if (!out.flush()) return false;
  }
  std::error_code error;
  std::filesystem::rename(partial, path, error);
  return !error;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  Backend::BackendOptions options;
  std::filesystem::path portFile;
  if (!arguments.empty() && (arguments[0] == "--help" || arguments[0] == "-h")) {
    std::cout << usage;
    return 0;
  }
  if (!parseOptions(arguments, options, portFile)) {
    std::cerr << usage;
    // 2 marks a wrong command line, 1 a failure after it was accepted.
    return 2;
  }
  // The signals are taken by sigwait below, before any thread starts that could receive them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // New threads inherit this mask, so the server's threads do not take the signals either. One
  // that arrives during startup stays pending until sigwait picks it up.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  try {
    // Listens once constructed, so the URL and port published below already accept connections.
    Backend::BackendServer server(options);
    // std::endl flushes, so a program reading this through a pipe gets the URL before the wait
    // below.
    std::cout << "ombrix_backend: serving " << options.data.string() << " (" << server.pageCount()
              << " pages) at " << server.firstPageUrl() << std::endl;
    if (!portFile.empty() && !writePortFile(portFile, server.port())) {
      std::cerr << "ombrix_backend: cannot write " << portFile.string() << "\n";
      return 1;
    }
    int signal = 0;
    // Blocks the main thread while the server's threads work. Leaving the try block destroys the
    // server, which joins its threads before the program returns 0.
    sigwait(&stopSignals, &signal);
  } catch (const std::exception& error) {
    std::cerr << "ombrix_backend: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
