#pragma once
// The message of the UserDefaultsError an action raises, for checking it verbatim.
#include <gtest/gtest.h>

#include <string>

#include "ombrix/platform/user_defaults_error.hpp"

namespace ombrix::testing {

// Fails the test unless `action` raises a UserDefaultsError with `code`; "" when it raises none.
template <class Action>
std::string userDefaultsErrorOf(Action&& action, UserDefaultsErrc code) {
  try {
    action();
  } catch (const UserDefaultsError& error) {
    EXPECT_EQ(error.code(), code);
    return error.what();
  }
  ADD_FAILURE() << "expected a UserDefaultsError";
  return {};
}

}  // namespace ombrix::testing
