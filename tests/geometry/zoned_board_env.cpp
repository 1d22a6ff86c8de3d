// Every test of the whole-design services works over the test design's
// board with its zone indexes built before the first test runs.
#include <gtest/gtest.h>

#include "test_design.h"

namespace {
struct zoned_board : ::testing::Environment {
  void SetUp() override { use_test_design(); }
};
const auto* registered = ::testing::AddGlobalTestEnvironment(new zoned_board);
}  // namespace
