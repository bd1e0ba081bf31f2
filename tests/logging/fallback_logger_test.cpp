/*
 * Checks that FallbackDTODataSourceLogger accepts log calls without throwing and without showing
 * them on its streams. The list and event streams complete as soon as they are subscribed to,
 * while the API response stream stays open and silent until another publisher is put in its place.
 * A local reader is stored and handed back but not called. The tests compare publishers with == to
 * tell a stable stream from one made anew on each read.
 */
#include "ombrix/logging/api_response_logging.hpp"
#include "ombrix/logging/empty_field_report.hpp"
#include "ombrix/logging/fallback_dto_data_source_logger.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "ombrix/streams/passthrough_subject.hpp"

namespace HostApp {
struct ShelfDTO {
  std::string id, widgetType, actionKey;
  std::optional<ombrix::Date> updatedAt;  // absent: the empty-field report has a line to log
  std::vector<std::string> items;
};
BOOST_DESCRIBE_STRUCT(ShelfDTO, (), (id, widgetType, actionKey, updatedAt, items))
}  // namespace HostApp

namespace {

// What a subscriber of a stream saw during and right after subscribing.
struct Observed {
  int values = 0;
  int completions = 0;
};

template <class T>
Observed observe(const ombrix::AnyPublisher<T>& publisher) {
  Observed seen;
  // Counts only what arrives while sink runs, as the function returns right after it. seen is
  // declared first so that it outlives the subscription, whose callbacks refer to it.
  auto subscription = publisher.sink([&](const T&) { ++seen.values; }, [&] { ++seen.completions; });
  return seen;
}

class FallbackLogger : public ::testing::Test {
 protected:
  std::shared_ptr<ombrix::FallbackDTODataSourceLogger> logger =
      std::make_shared<ombrix::FallbackDTODataSourceLogger>();

  // Leaves out the API response stream, which must not complete.
  void expectListAndEventStreamsCompleteAtOnce() const {
    for (const Observed seen :
         {observe(logger->loggedErrorsPublisher()), observe(logger->loggedInfosPublisher()),
          observe(logger->loggedWarningsPublisher()), observe(logger->newErrorEmittedPublisher()),
          observe(logger->newLogEmittedPublisher())}) {
      EXPECT_EQ(seen.values, 0);
      EXPECT_EQ(seen.completions, 1);
    }
  }
};

TEST_F(FallbackLogger, StreamsOfRecordsAndEventsCompleteAtOnceAndAreNewOnEveryRead) {
  expectListAndEventStreamsCompleteAtOnce();
  // Two reads in a row give unequal publishers, which shows that each read builds a new stream.
  EXPECT_FALSE(logger->loggedErrorsPublisher() == logger->loggedErrorsPublisher());
  EXPECT_FALSE(logger->newLogEmittedPublisher() == logger->newLogEmittedPublisher());
}

TEST_F(FallbackLogger, ApiResponseStreamNeverEmitsAndIsStableUntilReplaced) {
  const Observed seen = observe(logger->loggedAPIResponsesPublisher());
  EXPECT_EQ(seen.values, 0);
  EXPECT_EQ(seen.completions, 0);
  EXPECT_TRUE(logger->loggedAPIResponsesPublisher() == logger->loggedAPIResponsesPublisher());

  // A second logger has its own stream, so stability within one logger does not come from a stream
  // shared by all.
  const ombrix::FallbackDTODataSourceLogger other;
  EXPECT_FALSE(logger->loggedAPIResponsesPublisher() == other.loggedAPIResponsesPublisher());

  ombrix::PassthroughSubject<std::vector<ombrix::DTODataSourceLoggedAPIResponse>> subject;
  logger->setLoggedAPIResponsesPublisher(subject.eraseToAnyPublisher());
  EXPECT_TRUE(logger->loggedAPIResponsesPublisher() == subject.eraseToAnyPublisher());

  // Equality alone does not show delivery, so a value sent into the subject must also reach a
  // subscriber of the logger's stream.
  int received = 0;
  auto subscription = logger->loggedAPIResponsesPublisher().sink(
      [&](const std::vector<ombrix::DTODataSourceLoggedAPIResponse>&) { ++received; });
  subject.send({});
  EXPECT_EQ(received, 1);
}

TEST_F(FallbackLogger, StoresTheReaderItIsGivenAndNeverCallsIt) {
  EXPECT_FALSE(logger->readLocalDTO().has_value());

  int calls = 0;
  logger->setReadLocalDTO([&](std::string_view, std::string_view, std::string_view,
                              std::optional<ombrix::Date>, const ombrix::LocalDTOCompletion& done) {
    ++calls;
    done(std::optional<ombrix::AnyDTO>{});
  });
  auto reader = logger->readLocalDTO();
  ASSERT_TRUE(reader.has_value());
  // Neither storing the reader nor reading it back may run it. The single call counted below is
  // made by the test itself.
  EXPECT_EQ(calls, 0);
  (*reader)("a", "b", "c", std::nullopt, [](const ombrix::LocalDTOResult&) {});
  EXPECT_EQ(calls, 1);  // the reader read back is the one stored

  // The function gets the stored optional by reference, so resetting it clears the logger's
  // reader.
  logger->modifyReadLocalDTO([](std::optional<ombrix::LocalDTOReader>& r) { r.reset(); });
  EXPECT_FALSE(logger->readLocalDTO().has_value());
}

TEST_F(FallbackLogger, LoggingChangesNothingObservableAndNeverThrows) {
  const auto apiStream = logger->loggedAPIResponsesPublisher();
  // Counts values and completions alike, so a final 0 rules out both.
  int received = 0;
  auto subscription = apiStream.sink([&](const auto&) { ++received; }, [&] { ++received; });

  std::shared_ptr<ombrix::DTODataSourceLogging> asInterface = logger;
  // Uses arguments at the edges on purpose: a null exception pointer, empty texts, and lines of -1
  // and INT64_MIN.
  EXPECT_NO_THROW({
    asInterface->logError(nullptr);
    asInterface->logError(std::make_exception_ptr(std::runtime_error("x")), "", -1, "");
    asInterface->logInfo("", ombrix::InfoDetail::diff("", ""));
    asInterface->logWarning("", ombrix::WarningDetail::simple(""), "", INT64_MIN, "");
    asInterface->logAPIResponse("", "", "", "", "", std::nullopt);
    asInterface->logAPIResponse(HostApp::ShelfDTO{"s-1", "shelf", "open", std::nullopt, {}});
    asInterface->logEmptyFieldsInResponse(HostApp::ShelfDTO{}, "ShelfDTO");
  });

  EXPECT_EQ(received, 0);
  // The stream read before the calls must still be the current one, so logging has not replaced
  // it.
  EXPECT_TRUE(logger->loggedAPIResponsesPublisher() == apiStream);
  EXPECT_FALSE(logger->readLocalDTO().has_value());
  expectListAndEventStreamsCompleteAtOnce();
}

}  // namespace
