// Regions of a recognition layer formed into devices by the terminal
// figures that touch them and the nets of those figures.
#include "verify/device_forming.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check_oracle.h"

namespace {

using check_oracle::rect;

// The terminals hold one list of names for each terminal layer, in the order the layers are passed
// to form_devices; the length of a list is the count that layer must supply, and an empty list
// accepts any count.
verify::device_model model(const std::string& name, std::vector<std::vector<std::string>> terminals,
                           bool physical = false, bool no_model = false) {
  verify::device_model m;
  m.name = name;
  m.terminals = std::move(terminals);
  m.physical = physical;
  m.no_model = no_model;
  return m;
}

// A gate region 20..40 x 0..10 crossed by a gate figure, with the
// source and drain figures beside it on the nets given.
struct transistor {
  verify::layer gate{{rect(20, 0, 40, 10)}};
  verify::layer poly{{rect(25, -10, 35, 20)}};
  verify::layer diffusion;
  // Runs parallel to the figures of diffusion: entry i is the net of figure i, so both must be set
  // together.
  std::vector<int> diffusion_nets;
  std::vector<verify::formed_device> formed(const std::vector<verify::device_model>& models) const {
    // The gate figure is on net 7 and its layer comes first, so a formed device's terminals begin
    // with {1, 7}; diffusion terminals carry layer number 2.
    return verify::form_devices(gate, {{&poly, {7}}, {&diffusion, diffusion_nets}}, models);
  }
};

TEST(DeviceForming, TheFirstModelWhoseTerminalCountsFitFormsTheRegion) {
  const std::vector<std::vector<std::string>> mos = {{"G"}, {"S", "D"}};
  struct row {
    std::string what;
    std::vector<sla_ring> diffusion;
    std::vector<int> nets;
    std::vector<verify::device_model> models;
    // Index into models of the one chosen, or -1 when none fits; the region is still returned
    // then, with no terminals.
    int model;
    // Pairs of layer number, counted from 1, and net.
    std::vector<std::pair<int, int>> terminals;
  };
  // With both diffusion figures on net 1, the plain model counts one net against the two names S
  // and D and fails, while the physical one counts two figures and lists {2, 1} twice. In the
  // corner row, the first figure meets the region only at (20, 10), which leaves net 2 alone for
  // two names.
  const row rows[] = {
      {"source and drain butting the region on two nets", {rect(0, 0, 20, 10), rect(40, 0, 60, 10)}, {1, 2},
       {model("nmos", mos)}, 0, {{1, 7}, {2, 1}, {2, 2}}},
      {"both on one net count once", {rect(0, 0, 20, 10), rect(40, 0, 60, 10)}, {1, 1}, {model("nmos", mos)}, -1, {}},
      {"a physical model counts every figure", {rect(0, 0, 20, 10), rect(40, 0, 60, 10)}, {1, 1},
       {model("nmos", mos, true)}, 0, {{1, 7}, {2, 1}, {2, 1}}},
      {"a figure touching along several stretches counts once",
       {{{10, -5}, {60, -5}, {60, 0}, {20, 0}, {20, 10}, {10, 10}}}, {1}, {model("one", {{"G"}, {"A"}}, true)}, 0,
       {{1, 7}, {2, 1}}},
      {"a corner alone does not touch", {rect(0, 10, 20, 20), rect(40, 0, 60, 10)}, {1, 2}, {model("nmos", mos)}, -1,
       {}},
      {"an overlapping figure touches", {rect(15, 0, 25, 10), rect(35, 0, 60, 10)}, {1, 2}, {model("nmos", mos)}, 0,
       {{1, 7}, {2, 1}, {2, 2}}},
      {"the second model fits", {rect(0, 0, 20, 10)}, {1}, {model("nmos", mos), model("half", {{"G"}, {"S"}})}, 1,
       {{1, 7}, {2, 1}}},
      {"a layer of no names takes any", {rect(0, 0, 20, 10)}, {1}, {model("any", {{"G"}, {}})}, 0, {{1, 7}, {2, 1}}},
      {"a model of nil is formed too", {rect(0, 0, 20, 10), rect(40, 0, 60, 10)}, {1, 2},
       {model("", mos, false, true)}, 0, {{1, 7}, {2, 1}, {2, 2}}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    transistor t;
    t.diffusion = verify::layer(r.diffusion);
    t.diffusion_nets = r.nets;
    const std::vector<verify::formed_device> formed = t.formed(r.models);
    ASSERT_EQ(formed.size(), 1u);
    EXPECT_EQ(formed[0].model, r.model);
    EXPECT_EQ(formed[0].terminals, r.terminals);
    EXPECT_EQ(formed[0].at.x, 20);
    EXPECT_EQ(formed[0].at.y, 0);
    EXPECT_FALSE(formed[0].over_limit);
  }
}

// The sweep runs along x: the right edges are 100, 30 and 30, and each region is told apart by its
// left edge.
TEST(DeviceForming, RegionsComeInTheOrderASweepFinishesThem) {
  // The wide region starts first but ends last; of two ending together the
  // lower comes first.
  const verify::layer regions{{rect(0, 0, 100, 10), rect(20, 40, 30, 50), rect(10, 20, 30, 30)}};
  // An empty terminal layer gives a count of zero, which the model's empty name list also accepts,
  // so every region here gets model 0.
  const verify::layer none;
  const std::vector<verify::formed_device> formed =
      verify::form_devices(regions, {{&none, {}}}, {model("any", {{}})});
  ASSERT_EQ(formed.size(), 3u);
  EXPECT_EQ(formed[0].at.x, 10);
  EXPECT_EQ(formed[1].at.x, 20);
  EXPECT_EQ(formed[2].at.x, 0);
  for (const verify::formed_device& d : formed) EXPECT_EQ(d.model, 0);
}

TEST(DeviceForming, ADeviceTakesAtMostTwoHundredTerminals) {
  const verify::layer region{{rect(0, 0, 1000, 10)}};
  verify::layer pins;
  std::vector<int> nets;
  // The last pin spans 800 to 802, still inside the region, and each pin has its own net, so no
  // two merge in the count.
  for (int i = 0; i < 201; ++i) {
    pins.figures.push_back(rect(i * 4, 5, i * 4 + 2, 20));
    nets.push_back(i);
  }
  const std::vector<verify::formed_device> formed =
      verify::form_devices(region, {{&pins, nets}}, {model("many", {{}})});
  ASSERT_EQ(formed.size(), 1u);
  // The device is still returned, flagged, with its list cut from 201 terminals to 200.
  EXPECT_TRUE(formed[0].over_limit);
  EXPECT_EQ(formed[0].terminals.size(), 200u);
}

}  // namespace
