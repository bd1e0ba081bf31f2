/*
 * Checks the shorter logging calls, which leave out file, line and function and fill them in from
 * the caller's source location. Each is made through the interface and must reach the recorder
 * exactly once, with its other arguments unchanged. Locations that the caller does give must
 * arrive as they are, even odd ones.
 */
#include <gtest/gtest.h>

#include <source_location>
#include <stdexcept>
#include <string>

#include "logging/recording_logger.hpp"

namespace {

using namespace std::chrono_literals;
using ombrix::testing::RecordedLocation;
using ombrix::testing::RecordingLogger;

class ConvenienceForms : public ::testing::Test {
 protected:
  std::shared_ptr<RecordingLogger> recorder = std::make_shared<RecordingLogger>();
  // Calls go through the interface, as host code holding the active logger makes them.
  std::shared_ptr<ombrix::DTODataSourceLogging> logger = recorder;
};

// A default argument is evaluated where the function is called, so this yields the caller's line
// and function, not its own.
RecordedLocation here(const std::source_location& location = std::source_location::current()) {
  return {location.file_name(), location.line(), location.function_name()};
}

TEST_F(ConvenienceForms, FillInTheCallersSourceLocationAndCallTheRequirementOnce) {
  const auto error = std::make_exception_ptr(std::runtime_error("boom"));
  // Each call stands on the same line as the location it is compared with.
  // clang-format off
  logger->logError(error); const RecordedLocation errorAt = here();
  logger->logInfo("title", ombrix::InfoDetail::simple("i")); const RecordedLocation infoAt = here();
  logger->logWarning("warn", ombrix::WarningDetail::simple("w")); const RecordedLocation warningAt = here();
  // Line numbers are compared, so splitting this line would break the test; hence the formatter is
  // switched off around it.
  logger->logAPIResponse("id", "T", "{}", "w", "a", std::nullopt); const RecordedLocation apiAt = here();
  // clang-format on

  ASSERT_EQ(recorder->errors.size(), 1U);
  ASSERT_EQ(recorder->infos.size(), 1U);
  ASSERT_EQ(recorder->warnings.size(), 1U);
  ASSERT_EQ(recorder->apiResponses.size(), 1U);
  // Exception pointers are equal only when they refer to the same exception object, so a copy of
  // the error would not pass.
  EXPECT_EQ(recorder->errors[0].error, error);
  EXPECT_EQ(recorder->errors[0].location, errorAt);
  EXPECT_EQ(recorder->infos[0].title, "title");
  EXPECT_EQ(recorder->infos[0].location, infoAt);
  EXPECT_EQ(recorder->warnings[0].title, "warn");
  EXPECT_EQ(recorder->warnings[0].location, warningAt);
  EXPECT_EQ(recorder->apiResponses[0].location, apiAt);
  // The comparisons above would also hold if both sides named the same wrong function; this ties
  // the location to the test body.
  EXPECT_NE(errorAt.function.find("FillInTheCallersSourceLocation"), std::string::npos);
}

TEST_F(ConvenienceForms, PassEveryArgumentOnUnchanged) {
  const ombrix::Date updated = ombrix::Date{} + 1'234s;
  logger->logAPIResponse("dto-7", "ProductDTO", R"({"id":"dto-7"})", "carousel", "open", updated);
  // The second call covers the missing date, which must not be replaced by a default.
  logger->logAPIResponse("dto-8", "ProductDTO", "{}", "grid", "none", std::nullopt);
  ASSERT_EQ(recorder->apiResponses.size(), 2U);
  const auto& first = recorder->apiResponses[0];
  EXPECT_EQ(first.id, "dto-7");
  EXPECT_EQ(first.title, "ProductDTO");
  EXPECT_EQ(first.apiJSON, R"({"id":"dto-7"})");
  EXPECT_EQ(first.widgetType, "carousel");
  EXPECT_EQ(first.actionKey, "open");
  EXPECT_EQ(first.updatedAt, updated);
  EXPECT_FALSE(recorder->apiResponses[1].updatedAt.has_value());
}

TEST_F(ConvenienceForms, ExplicitLocationsReachTheImplementerVerbatim) {
  // Empty names and a negative line are not taken as "no location given", so the caller's own
  // location must not replace them.
  logger->logInfo("t", ombrix::InfoDetail::diff("old", "new"), "", -42, "");
  logger->logError(nullptr, "x.cpp", 0, "f");
  ASSERT_EQ(recorder->infos.size(), 1U);
  EXPECT_EQ(recorder->infos[0].location, (RecordedLocation{"", -42, ""}));
  ASSERT_EQ(recorder->errors.size(), 1U);
  // A null exception pointer is passed on too, neither dropped nor replaced.
  EXPECT_EQ(recorder->errors[0].error, nullptr);
  EXPECT_EQ(recorder->errors[0].location, (RecordedLocation{"x.cpp", 0, "f"}));
}

}  // namespace
