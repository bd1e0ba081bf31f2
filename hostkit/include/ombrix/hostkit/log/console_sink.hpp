#pragma once
// Prints one readable line per published entry to stderr, for development:
//
//   03:12:45.120 API      Article id=a-17 widget=card action=open (412 bytes)
//   03:12:45.121 WARNING  Incomplete Payload (Article): Missing fields: (+2 more)
//   03:12:45.130 ERROR    std::runtime_error: connection reset (Sync.cpp:88)
//   03:12:45.131 INFO     Sync started: 300 responses
//
// Each value of the logger's list streams must hold only new entries, as the
// RecordingDTODataSourceLogger sends them. Times are UTC. Control characters in texts are shown as
// '?', so one entry stays one line. Each line is written with one call, so lines of concurrent
// entries do not interleave.
#include <vector>

#include "ombrix/export.hpp"
#include "ombrix/logging/dto_data_source_logging.hpp"
#include "ombrix/streams/cancellable.hpp"

namespace ombrix::hostkit {

class OMBRIX_HOSTKIT_API ConsoleSink {
 public:
  explicit ConsoleSink(const DTODataSourceLogging& logger);

 private:
  std::vector<Cancellable> subscriptions_;
};

}  // namespace ombrix::hostkit
