/*
 * Checks that the host kit reports the core library's version.
 */
#include "ombrix/hostkit/version.hpp"

#include <gtest/gtest.h>

#include "ombrix/version.hpp"

TEST(HostKitVersion, IsTheCoresVersion) {
  EXPECT_EQ(ombrix::hostkit::hostKitVersion(), ombrix::libraryVersion());
}
