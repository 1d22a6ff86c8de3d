// Devices saved as instances of their models' masters in the extracted
// view: the terminal list checked against the master, the nets connected,
// the instances named, and the warnings of a run held to their limit.
#include "verify/device_saving.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "runtime/kw.h"
#include "support/capture.h"

namespace {

using verify::device_output;
using verify::view_master;

// A run into a fresh extracted view: nets 0 to 3, each made in the view
// as "n<number>" (so the view's net of number k is net k), at 100
// internal units per user unit; the cell's markers are kept.
struct extraction {
  verify::output_view view;
  device_output out;
  std::vector<std::pair<verify::box, std::string>> cell_markers;
  extraction() {
    out.extracted = &view;
    out.highest_net = 3;
    for (int n = 0; n <= 3; ++n) out.net_handles.push_back(view.make_net("n" + std::to_string(n), -1));
    view.changed = false;
    out.scale = 100;
    out.mark_cell = [this](const verify::box& at, const std::string& text) { cell_markers.push_back({at, text}); };
  }
  // The save at (1, 2) in user units, with what it printed.
  int save(const std::vector<std::string>& names, const std::vector<int>& nets, const view_master* master,
           std::string& said, int kind = 5, const char* name = nullptr) {
    output_capture cap;
    const int made = verify::extSaveDevice(out, names, nets, 1, {100, 200}, "res", master, kind, name);
    kwFlushWarning();
    said = cap.out() + cap.err();
    return made;
  }
};

const view_master resistor{"resistor", {"PLUS", "MINUS"}};
const view_master three{"resistor3", {"PLUS", "MINUS", "GATE"}};

TEST(DeviceSaving, ADevicesTerminalsMustBeTheMastersOneToOne) {
  struct row {
    std::string what;
    std::vector<std::string> names;
    std::vector<int> nets;
    const view_master* master;
    bool saved, aborted;
    size_t instances;  // left in the view
    std::string said;  // a line printed, or "" for none
    std::vector<std::pair<std::string, int>> connections = {};
  };
  const row rows[] = {
      {"one to one", {"MINUS", "PLUS"}, {2, 1}, &resistor, true, false, 1, "", {{"PLUS", 1}, {"MINUS", 2}}},
      {"a name twice on one net is one terminal", {"PLUS", "PLUS", "MINUS"}, {1, 1, 0}, &resistor, true, false, 1,
       "", {{"PLUS", 1}, {"MINUS", 0}}},
      {"a name on two nets", {"PLUS", "PLUS", "MINUS"}, {1, 2, 0}, &resistor, false, true, 0,
       "Duplicate terminal name PLUS, res, 1 2\n"},
      {"a terminal of the master the device lacks", {"PLUS", "MINUS"}, {1, 2}, &three, false, true, 1,
       "In model res, terminal \"GATE\" is missing. Found at (1,2).\n"},
      {"a terminal the master lacks", {"PLUS", "MINUS", "BULK"}, {1, 2, 3}, &resistor, false, true, 1,
       "Terminal \"BULK\" in model res is not found in extraction at (1,2).\n"},
      {"no master", {"PLUS", "MINUS"}, {1, 2}, nullptr, false, true, 0, "System allocation error.\n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    extraction run;
    std::string said;
    const int made = run.save(r.names, r.nets, r.master, said);
    EXPECT_EQ(made >= 0, r.saved) << said;
    EXPECT_EQ(run.out.aborted, r.aborted);
    ASSERT_EQ(run.view.instances.size(), r.instances);
    if (r.said.empty()) {
      EXPECT_EQ(said, "");
    } else {
      EXPECT_NE(said.find(r.said), std::string::npos) << said;
    }
    EXPECT_TRUE(run.cell_markers.empty());
    if (!r.saved) continue;
    const verify::view_instance& i = run.view.instances[size_t(made)];
    EXPECT_EQ(i.master, r.master->name);
    EXPECT_EQ(i.at.x, 100);
    EXPECT_EQ(i.at.y, 200);
    EXPECT_EQ(i.kind, 5);
    EXPECT_EQ(i.connections, r.connections);
    EXPECT_TRUE(run.view.changed);
  }
}

// A terminal on no net, or on a number the run did not make, marks the
// device's origin and saves nothing; only the second is warned of.
TEST(DeviceSaving, AnUnconnectedTerminalMarksTheDevice) {
  const struct {
    int net;
    std::string said;
  } rows[] = {{verify::kUnconnectedNet, ""},
              {9, "Net number (9) out of range in saving device res terminal MINUS at (1,2).\n"},
              {-1, "Net number (-1) out of range in saving device res terminal MINUS at (1,2).\n"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.net);
    extraction run;
    std::string said;
    EXPECT_LT(run.save({"PLUS", "MINUS"}, {1, r.net}, &resistor, said), 0);
    if (r.said.empty()) {
      EXPECT_EQ(said, "");
    } else {
      EXPECT_NE(said.find(r.said), std::string::npos) << said;
    }
    EXPECT_FALSE(run.out.aborted);
    EXPECT_TRUE(run.view.instances.empty());
    ASSERT_EQ(run.cell_markers.size(), 1u);
    EXPECT_EQ(run.cell_markers[0].first, (verify::box{100, 0, 300, 200}));
    EXPECT_EQ(run.cell_markers[0].second, "Terminal MINUS is unconnected for res");
    EXPECT_EQ(run.view.shape_count(verify::engine_layer_name(verify::kMarkerLayer),
                                   verify::engine_purpose_name(verify::kMarkerPurpose)),
              1);
  }
}

TEST(DeviceSaving, InstancesTakeFreeNamesAndTheirKind) {
  extraction run;
  std::string said;
  auto name_of = [&](int made) { return made >= 0 ? run.view.instances[size_t(made)].name : std::string("?"); };
  const std::string first = name_of(run.save({"PLUS", "MINUS"}, {1, 2}, &resistor, said));
  ASSERT_EQ(first.rfind("+", 0), 0u) << first;
  const int n = std::stoi(first.substr(1));
  EXPECT_EQ(name_of(run.save({"PLUS", "MINUS"}, {1, 2}, &resistor, said)), "+" + std::to_string(n + 1));
  // A name given is kept; the next number, already given, is passed over.
  const std::string taken = "+" + std::to_string(n + 2);
  EXPECT_EQ(name_of(run.save({"PLUS", "MINUS"}, {1, 2}, &resistor, said, 5, taken.c_str())), taken);
  EXPECT_EQ(name_of(run.save({"PLUS", "MINUS"}, {1, 2}, &resistor, said)), "+" + std::to_string(n + 3));
  // A name given that the view holds gives way to the next number.
  EXPECT_EQ(name_of(run.save({"PLUS", "MINUS"}, {1, 2}, &resistor, said, 5, "R1")), "R1");
  EXPECT_EQ(name_of(run.save({"PLUS", "MINUS"}, {1, 2}, &resistor, said, 5, "R1")), "+" + std::to_string(n + 4));
  // Another kind is handed on with the instance.
  const int made = run.save({"PLUS", "MINUS"}, {1, 2}, &resistor, said, 7);
  ASSERT_GE(made, 0);
  EXPECT_EQ(run.view.instances[size_t(made)].kind, 7);
}

// Without an extracted view nothing is saved, marked or said.
TEST(DeviceSaving, NoExtractedViewSavesNothing) {
  extraction run;
  run.out.extracted = nullptr;
  std::string said;
  EXPECT_LT(run.save({"PLUS", "MINUS"}, {1, verify::kUnconnectedNet}, &resistor, said), 0);
  EXPECT_EQ(said, "");
  EXPECT_TRUE(run.cell_markers.empty());
  EXPECT_FALSE(run.out.aborted);
}

// The 150th warning of a run is printed, the 151st is not, and the save it
// would have warned of still stops the run.
TEST(DeviceSaving, WarningsBeyondTheLimitAreNotPrinted) {
  verify::engineMessageCount = verify::engineMessageLimit - 1;
  extraction first;
  std::string said;
  first.save({"PLUS", "MINUS"}, {1, 2}, nullptr, said);
  EXPECT_NE(said.find("System allocation error."), std::string::npos) << said;
  extraction second;
  second.save({"PLUS", "MINUS"}, {1, 2}, nullptr, said);
  EXPECT_EQ(said, "");
  EXPECT_TRUE(second.out.aborted);
  EXPECT_EQ(verify::engineMessageCount, verify::engineMessageLimit + 1);
  verify::engineMessageCount = 0;
}

}  // namespace
