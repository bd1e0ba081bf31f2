#pragma once
// Subscribing one handler to every entry a logger publishes, of all four kinds.
#include <vector>

#include "ombrix/logging/dto_data_source_logging.hpp"
#include "ombrix/streams/cancellable.hpp"

namespace ombrix::hostkit::detail {

// `handler` is called with each entry (a DTODataSourceLogged... record) and must be copyable.
template <class Handler>
[[nodiscard]] std::vector<Cancellable> subscribeToEntries(const DTODataSourceLogging& logger,
                                                          const Handler& handler) {
  std::vector<Cancellable> subscriptions;
  const auto subscribe = [&](const auto& publisher) {
    subscriptions.push_back(publisher.sink([handler](const auto& entries) {
      for (const auto& entry : entries) handler(entry);
    }));
  };
  subscribe(logger.loggedErrorsPublisher());
  subscribe(logger.loggedInfosPublisher());
  subscribe(logger.loggedWarningsPublisher());
  subscribe(logger.loggedAPIResponsesPublisher());
  return subscriptions;
}

}  // namespace ombrix::hostkit::detail
