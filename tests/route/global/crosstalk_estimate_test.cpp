// The crosstalk estimate of global routes: the noise a coupling curve gives
// a run of cells, the cap on the aggressors of a connection, and the noise
// models the estimate leaves alone.
#include "route/global/crosstalk_estimate.h"

#include <gtest/gtest.h>

#include "database/check_settings.h"
#include "route/global/groute_model.h"

namespace {

TEST(CrosstalkEstimate, NoiseOfARunFromTheCurve) {
  // Tiles of 100; the run's length is its cells times the tile.
  const std::vector<curve_point> rising = {{0.5, 0, 10}, {1.0, 0, 20}};
  const std::vector<curve_point> segment_rule = {{0.0, 0, 30}};
  struct row {
    const char* what;
    int cells;
    int32_t spacing;
    std::vector<curve_point> curve;
    int mode;
    bool stairstep;
    double noise;
  };
  const row rows[] = {
      {"a run of no cell", 0, 15, rising, 2, false, -1.0},
      {"between two gaps, interpolated", 5, 15, rising, 2, false, 0.75 * 500 * 2},
      {"between two gaps, the next step", 5, 15, rising, 2, true, 1.0 * 500 * 2},
      {"on the first gap", 5, 10, rising, 2, false, 0.5 * 500 * 2},
      {"wider than every gap", 5, 25, rising, 2, false, 0.0},
      {"a gap as long as the run counts for nothing", 1, 15, {{1.0, 0, 100}}, 2, false, 0.0},
      {"a point longer than the run", 5, 15, {{1.0, 600, 20}}, 2, false, 0.0},
      {"a segment rule in the noise model", 5, 10, segment_rule, 2, false, 0.0},
      {"a segment rule otherwise: the coefficient", 5, 10, segment_rule, 0, false, 2.0},
  };
  for (const row& r : rows)
    EXPECT_DOUBLE_EQ(noise_from_curve(r.cells, r.spacing, 2.0, r.curve, r.mode, 100, r.stairstep), r.noise) << r.what;
}

TEST(CrosstalkEstimate, AggressorCapFollowsTheNetCount) {
  const int rows[][2] = {{0, 100}, {1000, 100}, {2019, 100}, {2040, 102}, {10000, 500}, {39999, 1999}, {100000, 2000}};
  for (const auto& r : rows) EXPECT_EQ(aggressor_cap(r[0]), r[1]) << r[0] << " global nets";
}

TEST(CrosstalkEstimate, OtherNoiseModelsAreLeftAlone) {
  const int saved = get_noise_mode();
  set_crosstalk_model(1);
  gwire_shape_typ shape{};
  gwire_typ wire{};
  wire.shapes = &shape;
  gnet_typ net{};
  net.gwires = &wire;
  link_typ* aggressors = nullptr;
  EXPECT_EQ(crosstalk_estimate(&wire, xtalk_state::kQuiet, &aggressors, nullptr, nullptr, false), xtalk_state::kQuiet);
  EXPECT_EQ(aggressors, nullptr);
  EXPECT_EQ(gnet_crosstalk_state(&net), xtalk_state::kNone) << "only noise model 2 has a coupling-ratio state";
  set_crosstalk_model(saved);
}

}  // namespace
