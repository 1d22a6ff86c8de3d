// The minimum mask edge length of an IC layer, checked over an area after
// an edit: the area's short edges are marked again once, the markers
// elsewhere and on the layers left out stay as they were.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "checks/check_types.h"
#include "checks/conflict_check.h"
#include "checks/conflict_markers.h"
#include "route/cleanup/mask_edges.h"
#include "runtime/layout_mode.h"
#include "support/design_builder.h"
#include "support/design_text.h"

namespace {

// Each net's wide wire ends where a narrower one turns off it, leaving a
// step 5 mil long beside the narrow wire, under the minimum of 20 on both
// layers: STEP1's step lies near 300 100 on M1, STEP2's over it on M2,
// FAR's near 900 100 on M1.  LONG runs on M1 from x 300 to 900 at y 500
// and its only short edge, its step, lies at its far end.  The pads sit
// under the wire ends, where their edges are inside the copper.
const char* const kMaskBoard = R"((ic mask.dsn
  (resolution mil 10)
  (unit mil)
  (structure
    (layer M1 (type signal) (rule (min_mask_edge_length 20)))
    (layer M2 (type signal) (rule (min_mask_edge_length 20)))
    (boundary (rect pcb 0 0 1200 1000))
    (rule (width 10) (clearance 8))
  )
  (placement
    (component TAP
      (place J1 100 100 front 0)
      (place J2 300 300 front 0)
    )
    (component TAP1
      (place J3 700 100 front 0)
      (place J4 900 300 front 0)
      (place J5 300 500 front 0)
      (place J6 900 700 front 0)
    )
  )
  (library
    (image TAP (pin pad 1 0 0) (pin pad2 2 0 0))
    (image TAP1 (pin pad 1 0 0))
    (padstack pad (shape (rect M1 -5 -5 5 5)) (attach off))
    (padstack pad2 (shape (rect M2 -5 -5 5 5)) (attach off))
  )
  (network
    (net STEP1 (pins J1-1 J2-1))
    (net STEP2 (pins J1-2 J2-2))
    (net FAR (pins J3-1 J4-1))
    (net LONG (pins J5-1 J6-1))
  )
  (wiring
    (wire (path M1 40 100 100 300 100) (net STEP1))
    (wire (path M1 30 300 100 300 300) (net STEP1))
    (wire (path M2 40 100 100 300 100) (net STEP2))
    (wire (path M2 30 300 100 300 300) (net STEP2))
    (wire (path M1 40 700 100 900 100) (net FAR))
    (wire (path M1 30 900 100 900 300) (net FAR))
    (wire (path M1 40 300 500 900 500) (net LONG))
    (wire (path M1 30 900 500 900 700) (net LONG))
  )
))";

class mask_edges : public ::testing::Test {
 protected:
  void SetUp() override {
    ic_mode_flag = true;
    fresh = std::make_unique<design_builder>(0);
    std::filesystem::remove_all(load_design_text(kMaskBoard, "kv_mask_edges_"));
    install_mask_edge_hook();
    set_check_option_bits(check_bit::kMinMaskEdgeLength, true);
    remove_all_conflict_markers();
  }
  void TearDown() override {
    remove_all_conflict_markers();
    set_check_option_bits(check_bit::kMinMaskEdgeLength, false);
    fresh.reset();
    ic_mode_flag = false;
  }
  std::unique_ptr<design_builder> fresh;
};

TEST_F(mask_edges, AnAreaCheckRemarksOnlyTheShortEdgesOfItsAreaAndLayers) {
  struct step {
    const char* name;
    int32_t xlo, ylo, xhi, yhi;
    int layer;  // -1: all layers
    int markers;  // on the design after the step
  };
  // Each step's markers are those of the steps before plus its own: a
  // check that marks an edge a second time, or one outside its reach,
  // shows in the total.
  const step steps[] = {
      {"STEP1 and STEP2 on all layers", 250, 50, 350, 150, -1, 2},
      {"the same area again", 250, 50, 350, 150, -1, 2},
      {"the same area on M2 alone", 250, 50, 350, 150, 2, 2},
      {"the middle of LONG, away from its step", 400, 450, 600, 550, -1, 2},
      {"FAR", 850, 50, 950, 150, -1, 3},
      {"LONG's step", 850, 450, 950, 550, -1, 4},
      {"the whole board", 0, 0, 1200, 1000, -1, 4},
  };
  for (const step& s : steps) {
    SCOPED_TRACE(s.name);
    check_area_conflicts(-1, s.xlo * 10, s.ylo * 10, s.xhi * 10, s.yhi * 10, s.layer);
    EXPECT_EQ(count_conflict_markers(), s.markers);
  }
}

TEST_F(mask_edges, TheWholeCheckCountsWhatAnAreaCheckOfTheBoardMarks) {
  // One step beside each of the four narrower wires, one of them on M2.
  // Each count's markers become the design's, as an area check hands them
  // over, and go before the next.
  EXPECT_EQ(check_min_mask_edge_length(0, 0, 12000, 10000, 1, 2), 4);
  prepend_running_markers();
  remove_all_conflict_markers();
  EXPECT_EQ(check_min_mask_edge_length(0, 0, 12000, 10000, 2, 2), 1);
  prepend_running_markers();
  remove_all_conflict_markers();
  check_area_conflicts(-1, 0, 0, 12000, 10000, -1);
  EXPECT_EQ(count_conflict_markers(), 4);
}

}  // namespace
