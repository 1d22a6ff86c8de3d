// The oracle on small boards whose answers are worked out by hand. Units are
// micrometres at (resolution um 10), so the rounding allowance is 0.1 um.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "oracle.h"

namespace {

using kv_oracle::findings;
using kv_oracle::judge_texts;

// A two-layer board: the structure's rule, the library (a round through
// pad "round", a square top pad "sq" and whatever the case adds), the
// placement, the network and the wiring are the case's own.
std::string board(const std::string& rule, const std::string& library, const std::string& placement,
                  const std::string& network, const std::string& wiring = "", const std::string& structure = "") {
  return "(pcb test\n"
         " (parser (string_quote \")(space_in_quoted_tokens on))\n"
         " (resolution um 10) (unit um)\n"
         " (structure (layer Top (type signal)) (layer Bottom (type signal))\n"
         "  (boundary (rect pcb -20000 -20000 20000 20000))\n"
         "  (via via600) (rule " + rule + ")" + structure + ")\n"
         " (placement " + placement + ")\n"
         " (library\n"
         "  (image one (pin round 1 0 0))\n"
         "  (image smd (pin sq 1 0 0))\n" + library +
         "  (padstack round (shape (circle Top 1000)) (shape (circle Bottom 1000)))\n"
         "  (padstack sq (shape (rect Top -300 -300 300 300)))\n"
         "  (padstack via600 (shape (circle signal 600))))\n"
         " (network " + network + ")\n"
         " (wiring " + wiring + "))\n";
}

std::string wire(const std::string& layer, const std::string& net, const std::string& points, int width = 200) {
  return "(wire (path " + layer + " " + std::to_string(width) + " " + points + ")(net " + net + "))\n";
}

findings judged(const std::string& design, const std::string& session = "") {
  findings f = judge_texts(design, session);
  EXPECT_TRUE(f.ok) << f.error;
  return f;
}

TEST(OracleConnections, IslandsOfEachNetCountedFromTheCopper) {
  const std::string parts = "(component one (place A 0 0 front 0) (place B 5000 0 front 0) (place C 2500 4000 front 0))";
  const std::string net = "(net N (pins A-1 B-1 C-1))";
  struct row {
    const char* what;
    std::string wiring;
    long unrouted;
  } rows[] = {
      {"no wiring: three islands", "", 2},
      {"A to B only", wire("Top", "N", "0 0 5000 0"), 1},
      {"a wire that stops 0.5 um short of B's pad", wire("Top", "N", "0 0 4399.5 0"), 2},
      {"a wire whose round end just reaches B's pad", wire("Top", "N", "0 0 4400 0"), 1},
      {"a T: C's wire ends on the middle of A-B",
       wire("Top", "N", "0 0 5000 0") + wire("Top", "N", "2500 4000 2500 0"), 0},
      {"a stem on the other layer crosses the wire without joining it",
       wire("Top", "N", "0 0 5000 0") + wire("Bottom", "N", "2500 4000 2500 0"), 1},
      {"C joined to B on Bottom through B's through pad",
       wire("Top", "N", "0 0 5000 0") + wire("Bottom", "N", "2500 4000 5000 0"), 0},
      {"the stem of the T stops 1 um above the wire's edge",
       wire("Top", "N", "0 0 5000 0") + wire("Top", "N", "2500 4000 2500 201"), 1},
      {"a wire of another net proves nothing", wire("Top", "M", "0 0 5000 0"), 2},
      {"a piece of N's wire that reaches no pin is an island too",
       wire("Top", "N", "0 0 5000 0") + wire("Top", "N", "1000 2000 2000 2000"), 2},
      {"so is a via of N standing alone",
       wire("Top", "N", "0 0 5000 0") + wire("Top", "N", "2500 4000 2500 0") + "(via via600 -3000 3000 (net N))\n", 1},
  };
  for (const row& r : rows) {
    const findings f = judged(board("(width 200) (clearance 100)", "", parts, net, r.wiring));
    EXPECT_EQ(f.unrouted, r.unrouted) << r.what;
  }
  const findings f = judged(board("(width 200) (clearance 100)", "", parts, net, wire("Top", "N", "0 0 5000 0")));
  ASSERT_EQ(f.split.size(), 1u);
  EXPECT_EQ(f.split[0].name, "N");
  EXPECT_EQ(f.split[0].pins, 3);
  EXPECT_EQ(f.split[0].island_pins, (std::vector<std::string>{"A-1 B-1", "C-1"}));
}

// A chip design draws paths with square ends, so an oval pad is the box it
// spans and a level or upright wire runs a half width past its last point;
// a slanting piece's square end, short of the corner, reaches it no more
// than a round one.  A (pcb) board keeps both round.
TEST(OracleConnections, OnAChipDesignLevelPathsEndSquare) {
  const std::string oval = "  (image long (pin oval 1 0 0))\n  (padstack oval (shape (path Top 1000 -1000 0 1000 0)))\n";
  const std::string net = "(net N (pins A-1 B-1))";
  struct row {
    const char* what;
    int turn;  // A's rotation
    std::string wiring;
    long unrouted_pcb, unrouted_ic;
  } rows[] = {
      {"a level wire ending beside the oval's corner", 0, wire("Top", "N", "5000 0 5000 600 1550 600"), 1, 0},
      {"the same wire 60 um further off", 0, wire("Top", "N", "5000 0 5000 600 1610 600"), 1, 1},
      {"an upright oval, the wire ending by its top corner", 90, wire("Top", "N", "5000 0 5000 1600 600 1600"), 1, 0},
      {"a slanting wire ending off the corner", 0, wire("Top", "N", "5000 0 1600 600"), 1, 1},
  };
  for (const row& r : rows) {
    const std::string parts = "(component long (place A 0 0 front " + std::to_string(r.turn) +
                              ")) (component one (place B 5000 0 front 0))";
    std::string pcb = board("(width 200) (clearance 100)", oval, parts, net, r.wiring);
    std::string ic = pcb;
    ic.replace(1, 3, "ic");
    EXPECT_EQ(judged(pcb).unrouted, r.unrouted_pcb) << r.what;
    EXPECT_EQ(judged(ic).unrouted, r.unrouted_ic) << r.what;
  }
}

// A design that lists a pin in two nets: the pin is the first net's.
TEST(OracleConnections, APinListedInTwoNetsIsTheFirstNets) {
  const std::string parts = "(component one (place A 0 0 front 0) (place B 5000 0 front 0) (place C 2500 4000 front 0))";
  const findings f = judged(board("(width 200) (clearance 100)", "", parts, "(net N (pins A-1 B-1)) (net M (pins C-1 B-1))",
                                  wire("Top", "N", "0 0 5000 0")));
  EXPECT_EQ(f.unrouted, 0);
  EXPECT_EQ(f.conflicts, 0);
}

TEST(OracleConnections, PadsOfOnePartAtOneSpotOnTwoLayersNeedAVia) {
  // An edge connector's pads: one on Top, one on Bottom, at the same place.
  const std::string library =
      "  (image edge (pin sq 1 0 0) (pin sqb 2 0 0))\n"
      "  (padstack sqb (shape (rect Bottom -300 -300 300 300)))\n";
  const std::string parts = "(component edge (place E 0 0 front 0))";
  const std::string net = "(net GND (pins E-1 E-2))";
  EXPECT_EQ(judged(board("(width 200)", library, parts, net)).unrouted, 1);
  EXPECT_EQ(judged(board("(width 200)", library, parts, net, "(via via600 0 0 (net GND))")).unrouted, 0);
}

TEST(OracleConnections, AnArrayViaHasTheCopperOfItsRowsAndColumns) {
  // A template's cuts are 100 um apart and 100 um square, its pads reach
  // 50 um past them: one cut gives a 200 um pad, three by three a 600 um one.
  const std::string library =
      "  (via_array_template VA (cut (cut_name V1) (cut_size 100) (clear 100) (overhang Top 50) (overhang Bottom 50)))\n";
  const std::string parts = "(component smd (place A 0 0 front 0) (place B 6000 0 back 0))";
  const std::string nets = "(net N (pins A-1 B-1)) (net M)";
  const std::string joined = wire("Top", "N", "0 0 3000 0") + wire("Bottom", "N", "3000 0 6000 0");
  // M's wire on Top 450 um from the via's point: its edge 350 um off.
  const std::string beside = wire("Top", "M", "2500 550 3500 550");
  struct row {
    const char* what;
    std::string via;
    long unrouted, conflicts;
  } rows[] = {
      {"no via: the layers stay apart", "", 1, 0},
      {"no configuration: one cut", "(via VA 3000 0 (net N))", 0, 0},
      {"one by one", "(via VA (va_config 1 1) 3000 0 (net N))", 0, 0},
      {"three by three reaches within 150 um of M", "(via VA (va_config 3 3) 3000 0 (net N))", 0, 1},
      {"one row of three stays 350 um off", "(via VA (va_config 1 3) 3000 0 (net N))", 0, 0},
      {"one cut of 500 um reaches within 150 um", "(via VA (va_config 1 1 (cut_size 500 500)) 3000 0 (net N))", 0, 1},
  };
  for (const row& r : rows) {
    const findings f = judged(board("(width 200) (clearance 200)", library, parts, nets, joined + beside + r.via));
    EXPECT_EQ(f.unrouted, r.unrouted) << r.what;
    EXPECT_EQ(f.conflicts, r.conflicts) << r.what;
  }
}

TEST(OracleConnections, ViaJoinsTheLayersAndAPlaneJoinsWhatLiesInIt) {
  // GND: an SMD pad on Top at (0,0), one on the bottom side far away, and a
  // plane on Bottom that covers the second pad and the via's place.
  const std::string parts =
      "(component smd (place A 0 0 front 0) (place B 10000 0 back 0))";
  const std::string net = "(net GND (pins A-1 B-1))";
  auto design = [&](const std::string& plane, const std::string& wiring) {
    std::string d = board("(width 200) (clearance 100)", "", parts, net, wiring);
    d.replace(d.find("(via via600)"), 0, plane);
    return d;
  };
  const std::string plane = "(plane GND (polygon Bottom 0 4000 -3000 16000 -3000 16000 3000 4000 3000))";
  const std::string to_via = wire("Top", "GND", "0 0 5000 0") + "(via via600 5000 0 (net GND))\n";
  EXPECT_EQ(judged(design(plane, to_via)).unrouted, 0) << "via inside the plane";
  // The same wiring written to a wires file (in tenths of a micrometre) and
  // judged beside the design: the design's plane still holds the via on Bottom.
  const std::string wires_file = "(wiring (resolution um 10)\n" + wire("Top", "GND", "0 0 50000 0", 2000) +
                                 "(via via600 50000 0 (net GND)))\n";
  const findings from_file = judged(design(plane, ""), wires_file);
  EXPECT_EQ(from_file.unrouted, 0) << "via inside the plane, wiring from a wires file";
  EXPECT_EQ(from_file.junk.total(), 0) << "the plane joins the via: it is no one-layer via";
  EXPECT_EQ(judged(design("", to_via)).unrouted, 1) << "no plane: the via stands alone on Bottom";
  const std::string outside = wire("Top", "GND", "0 0 3000 0") + "(via via600 3000 0 (net GND))\n";
  EXPECT_EQ(judged(design(plane, outside)).unrouted, 1) << "via 700 um left of the plane";
  // The plane's net is the one that counts: a plane of another net joins nothing.
  std::string other = plane;
  other.replace(other.find("GND"), 3, "VCC");
  EXPECT_EQ(judged(design(other, to_via)).unrouted, 1);
}

TEST(OracleConnections, AViaStandingInAWiringAreaJoinsIt) {
  // GND: SMD pads on Top at (0,0) and (10000,0), each wired to a via; an
  // area the wiring draws on Bottom holds the vias or not.
  const std::string parts = "(component smd (place A 0 0 front 0) (place B 10000 0 front 0))";
  const std::string net = "(net GND (pins A-1 B-1))";
  const std::string vias = wire("Top", "GND", "0 0 3000 0") + "(via via600 3000 0 (net GND))\n" +
                           wire("Top", "GND", "10000 0 7000 0") + "(via via600 7000 0 (net GND))\n";
  auto area = [](const char* x0, const char* x1) {
    return "(wire (polygon Bottom 0 " + std::string(x0) + " -1000 " + x1 + " -1000 " + x1 + " 1000 " + x0 +
           " 1000) (net GND) (type route))\n";
  };
  struct row {
    const char* what;
    std::string wiring;
    long unrouted;
  } rows[] = {
      {"both vias inside the area", vias + area("2000", "8000"), 0},
      {"one via outside it", vias + area("2000", "6000"), 1},
      {"no area", vias, 1},
  };
  for (const row& r : rows) EXPECT_EQ(judged(board("(width 200) (clearance 100)", "", parts, net, r.wiring)).unrouted, r.unrouted) << r.what;
}

TEST(OracleConnections, APourIsRefilledAroundOtherNetsAndJoinsOnlyWithinOnePiece) {
  // GND: two through pins 10 mm apart, a pour on Bottom over both; the other
  // net's copper keeps 100 from the pour.  The pour spans y -3000..3000.
  const std::string parts = "(component one (place A -5000 0 front 0) (place B 5000 0 front 0))";
  const std::string net = "(net GND (pins A-1 B-1))";
  const std::string pour = "(plane GND (polygon Bottom 0 -8000 -3000 8000 -3000 8000 3000 -8000 3000)";
  auto design = [&](const std::string& extra, const std::string& wiring) {
    std::string d = board("(width 200) (clearance 100)", "", parts, net, wiring);
    d.replace(d.find("(via via600)"), 0, extra);
    return d;
  };
  struct row {
    const char* what;
    std::string structure, wiring;
    long unrouted;
  } rows[] = {
      {"nothing in the pour", pour + ")", "", 0},
      {"another net's wire across it splits it", pour + ")", wire("Bottom", "S", "0 -4000 0 4000"), 1},
      {"the same wire on the other layer leaves it whole", pour + ")", wire("Top", "S", "0 -4000 0 4000"), 0},
      {"a wire stopping 50 short of its gap from the edge leaves a neck", pour + ")",
       wire("Bottom", "S", "0 -4000 0 2750"), 0},
      {"a wire ending within its gap of the edge closes the neck", pour + ")",
       wire("Bottom", "S", "0 -4000 0 2850"), 1},
      {"another net's vias in a row close it", pour + ")",
       "(via via600 0 -2900 (net S)) (via via600 0 -2100 (net S)) (via via600 0 -1300 (net S))"
       "(via via600 0 -500 (net S)) (via via600 0 300 (net S)) (via via600 0 1100 (net S))"
       "(via via600 0 1900 (net S)) (via via600 0 2700 (net S))", 1},
      {"the same vias 20 further apart leave gaps", pour + ")",
       "(via via600 0 -2900 (net S)) (via via600 0 -2080 (net S)) (via via600 0 -1260 (net S))"
       "(via via600 0 -440 (net S)) (via via600 0 380 (net S)) (via via600 0 1200 (net S))"
       "(via via600 0 2020 (net S)) (via via600 0 2840 (net S))", 0},
      {"a wire of its own net is no obstacle", pour + ")", wire("Bottom", "GND", "0 -4000 0 4000"), 0},
      {"a window across it splits it", pour + " (window (rect Bottom -200 -4000 200 4000)))", "", 1},
      {"a smaller pour of another net lies over it and is cut out of it",
       pour + ") (plane VCC (rect Bottom -300 -4000 300 4000))", "", 1},
  };
  for (const row& r : rows) {
    const findings f = judged(design(r.structure, r.wiring));
    // Only GND's islands: the other net's vias stand apart by design.
    long gnd_unrouted = 0;
    for (const kv_oracle::split_net& s : f.split)
      if (s.name == "GND") gnd_unrouted = s.islands - 1;
    EXPECT_EQ(gnd_unrouted, r.unrouted) << r.what;
    EXPECT_EQ(f.conflicts, 0) << r.what;
  }
}

TEST(OracleConnections, BackSidePartIsMirroredThenTurnedAndItsLayersSwap) {
  // The image's pad sits at (1000, 0) on Top. Placed on the back at 90
  // degrees, x is mirrored first (-1000, 0), then turned: (0, -1000), on
  // Bottom.
  const std::string library = "  (image off (pin sq 1 1000 0))\n";
  const std::string parts = "(component off (place U 0 0 back 90)) (component smd (place T 5000 -1000 back 0))";
  const std::string net = "(net S (pins U-1 T-1))";
  struct row {
    const char* what;
    std::string wiring;
    long unrouted;
  } rows[] = {
      {"on Bottom at (0, -1000)", wire("Bottom", "S", "0 -1000 5000 -1000"), 0},
      {"on Top at (0, -1000), where it reaches neither pad: a third island", wire("Top", "S", "0 -1000 5000 -1000"), 2},
      {"on Bottom at (0, 1000), where turning before mirroring would put it",
       wire("Bottom", "S", "0 1000 5000 -1000"), 1},
  };
  for (const row& r : rows) EXPECT_EQ(judged(board("(width 200)", library, parts, net, r.wiring)).unrouted, r.unrouted) << r.what;
}

TEST(OracleDebris, PiecesNoSoundRoutingLeavesAreCountedByKind) {
  // A and B are round through pads 1000 across, 5000 apart on y = 0.
  const std::string parts = "(component one (place A 0 0 front 0) (place B 5000 0 front 0))";
  const std::string net = "(net N (pins A-1 B-1))";
  const std::string via = "(via via600 2500 0 (net N))\n";
  struct row {
    const char* what;
    std::string wiring;
    kv_oracle::debris expected;
  } rows[] = {
      {"one straight wire", wire("Top", "N", "0 0 5000 0"), {}},
      {"a wire of no length on it", wire("Top", "N", "0 0 5000 0") + wire("Top", "N", "2500 0 2500 0"), {1, 0, 0, 0, 0, 0, {}}},
      {"a path through one point twice", wire("Top", "N", "0 0 2500 0 2500 0 5000 0"), {0, 1, 0, 0, 0, 0, {}}},
      {"a stub off the wire that ends in nothing", wire("Top", "N", "0 0 5000 0") + wire("Top", "N", "2500 0 2500 3000"),
       {0, 0, 1, 0, 0, 0, {}}},
      {"a stub whose end just reaches B's pad", wire("Top", "N", "0 0 5000 0") + wire("Top", "N", "2500 0 4400 0"), {}},
      {"a via from Top to Bottom", wire("Top", "N", "0 0 2500 0") + via + wire("Bottom", "N", "2500 0 5000 0"), {}},
      {"a via whose two wires both run on Top", wire("Top", "N", "0 0 2500 0") + via + wire("Top", "N", "2500 0 5000 0"),
       {0, 0, 0, 0, 1, 0, {}}},
      {"a via drawn 250 um beside where its wires meet on Top",
       wire("Top", "N", "0 0 2500 250") + via + wire("Top", "N", "2500 250 5000 0"), {0, 0, 0, 1, 0, 0, {}}},
      {"a via beside its wires that it joins on both layers",
       wire("Top", "N", "0 0 2500 250") + via + wire("Bottom", "N", "2500 250 5000 0"), {}},
      {"a path that ends with a step of 0.1 um onto B", wire("Top", "N", "0 0 5000 0 5000 0.1"), {0, 0, 0, 0, 0, 1, {}}},
      {"a path that starts with a diagonal step of one resolution step",
       wire("Top", "N", "0 0 0.1 -0.1 5000 -0.1"), {0, 0, 0, 0, 0, 1, {}}},
      {"a jog of 0.1 um between two runs", wire("Top", "N", "0 0 2500 0 2500 0.1 5000 0.1"), {0, 0, 0, 0, 0, 1, {}}},
      {"a jog of two resolution steps is a wire's own", wire("Top", "N", "0 0 2500 0 2500 0.2 5000 0.2"), {}},
  };
  for (const row& r : rows) {
    const findings f = judged(board("(width 200)", "", parts, net, r.wiring));
    EXPECT_EQ(kv_oracle::debris_summary(f.junk), kv_oracle::debris_summary(r.expected)) << r.what;
    EXPECT_EQ(f.junk.list.size(), static_cast<size_t>(r.expected.total())) << r.what;
  }
  // The same wiring as a wires file beside the design, in its own units.
  const std::string wires = "(wiring (resolution um 10)\n" + wire("Top", "N", "0 0 25000 0", 2000) +
                            "(via via600 25000 0 (net N))\n" + wire("Top", "N", "25000 0 50000 0", 2000) + ")\n";
  const findings f = judged(board("(width 200)", "", parts, net), wires);
  EXPECT_EQ(f.junk.one_layer_vias, 1);
  EXPECT_EQ(f.unrouted, 0);
}

TEST(OracleDebris, APourJoinsAViaOnlyWhereItsPieceReachesMoreOfTheNet) {
  // N pours on Bottom over A, B and the via at (7200, 0), which B's wire
  // on Top reaches; S's wire on Bottom at x = 6500 cuts the via's corner of
  // the pour off from the rest.
  const std::string parts = "(component one (place A 0 0 front 0) (place B 5000 0 front 0))";
  const std::string net = "(net N (pins A-1 B-1))";
  const std::string pour = "(plane N (polygon Bottom 0 -1000 -3000 8000 -3000 8000 3000 -1000 3000))";
  const std::string via = wire("Top", "N", "5000 0 7200 0") + "(via via600 7200 0 (net N))\n";
  struct row {
    const char* what;
    std::string wiring;
    long one_layer_vias;
  } rows[] = {
      {"the piece under the via reaches A and B", via, 0},
      {"the piece under the via reaches nothing else of N", via + wire("Bottom", "S", "6500 -4000 6500 4000"), 1},
  };
  for (const row& r : rows) {
    std::string d = board("(width 200) (clearance 100)", "", parts, net, r.wiring);
    d.replace(d.find("(via via600)"), 0, pour);
    const findings f = judged(d);
    EXPECT_EQ(f.junk.one_layer_vias, r.one_layer_vias) << r.what;
    EXPECT_EQ(f.junk.vias_off_ends, 0) << r.what;
  }
}


TEST(OracleConflicts, TurnedOvalPadAgainstAWireAtTheClearance) {
  // An oval pad 1000 long and 400 wide: along y once turned by 90 degrees,
  // so its edge is 200 from the axis. A wire of width 200 (edge 100 from its
  // centre line) runs along y at x = X: the gap is X - 300 and wire_smd asks
  // for 250, so X = 549.8 conflicts and X = 550 does not; unturned, the pad
  // reaches x = 500 and both conflict. The turn is given once by the part
  // and once by the pin.
  const std::string library =
      "  (image oval (pin oval 1 0 0))\n  (image oval_pin (pin oval (rotate 90) 1 0 0))\n"
      "  (padstack oval (shape (path Top 400 -300 0 300 0)))\n";
  const std::string net = "(net A (pins U-1)) (net B (pins))";
  const std::string rule = "(width 200) (clearance 100) (clearance 250 (type wire_smd))";
  struct row {
    const char* part;
    const char* x;
    long conflicts;
  } rows[] = {
      {"(component oval (place U 0 0 front 90))", "549.8", 1},
      {"(component oval (place U 0 0 front 90))", "550", 0},
      {"(component oval_pin (place U 0 0 front 0))", "549.8", 1},
      {"(component oval_pin (place U 0 0 front 0))", "550", 0},
      {"(component oval (place U 0 0 front 0))", "550", 1},
      {"(component oval (place U 0 0 front 270))", "550", 0},
  };
  for (const row& r : rows) {
    const std::string x = r.x;
    const findings f = judged(board(rule, library, r.part, net, wire("Top", "B", x + " -3000 " + x + " 3000")));
    EXPECT_EQ(f.conflicts, r.conflicts) << r.part << " wire at x=" << x;
    if (f.conflicts == 1) {
      ASSERT_EQ(f.conflict_list.size(), 1u);
      EXPECT_DOUBLE_EQ(f.conflict_list[0].clearance_um, 250);
      EXPECT_EQ((std::set<std::string>{f.conflict_list[0].first_net, f.conflict_list[0].second_net}),
                (std::set<std::string>{"A", "B"}));
    }
  }
}

TEST(OracleConflicts, ATurnedViaIsMeasuredWithItsPadTurned) {
  // A via pad 1200 wide and 400 tall at the origin; a wire of B (edge 100
  // off its centre line) runs upright at x = 800: 100 from the pad's end
  // as the pad is given, 500 from its side once the via is turned a
  // quarter.  A level wire at y = 550 is the other way about.
  const std::string library = "  (padstack wide (shape (rect signal -600 -200 600 200)))\n";
  const std::string net = "(net A (pins)) (net B (pins))";
  const std::string upright = wire("Top", "B", "800 -3000 800 3000");
  const std::string level = wire("Top", "B", "-3000 550 3000 550");
  struct row {
    const char* what;
    std::string via, wiring;
    long conflicts;
  } rows[] = {
      {"as given, its end near the upright wire", "(via wide 0 0 (net A))", upright, 1},
      {"turned a quarter", "(via wide 0 0 (rotate 90) (net A))", upright, 0},
      {"turned back the other way", "(via wide 0 0 (rotate 270) (net A))", upright, 0},
      {"turned half way round", "(via wide 0 0 (rotate 180) (net A))", upright, 1},
      {"as given, its side clear of the level wire", "(via wide 0 0 (net A))", level, 0},
      {"turned, its end near the level wire", "(via wide 0 0 (rotate 90) (net A))", level, 1},
  };
  for (const row& r : rows) {
    const findings f = judged(board("(width 200) (clearance 200)", library, "", net, r.via + "\n" + r.wiring));
    EXPECT_EQ(f.conflicts, r.conflicts) << r.what;
  }
}

TEST(OracleConflicts, ClassAndClassPairClearancesAndNetRules) {
  // Two parallel wires 150 um apart, edge to edge; the PCB asks for 100.
  const std::string wires = wire("Top", "P", "0 0 5000 0") + wire("Top", "Q", "0 350 5000 350");
  struct row {
    const char* what;
    std::string network;
    long conflicts;
  } rows[] = {
      {"PCB rule only", "(net P (pins)) (net Q (pins))", 0},
      {"one side's class asks for 200: the larger side wins",
       "(net P (pins)) (net Q (pins)) (class C1 P (rule (clearance 200)))", 1},
      {"a typed class clearance for other kinds leaves wires at the PCB's",
       "(net P (pins)) (net Q (pins)) (class C1 P (rule (clearance 200 (type via_via pin_wire))))", 0},
      {"a class pair decides for both nets, below the class's own",
       "(net P (pins)) (net Q (pins)) (class C1 P (rule (clearance 200))) (class C2 Q)"
       " (class_class (classes C1 C2) (rule (clearance 120)))",
       0},
      {"a class pair above the gap",
       "(net P (pins)) (net Q (pins)) (class C1 P) (class C2 Q)"
       " (class_class (classes C1 C2) (rule (clearance 160 (type wire_wire))))",
       1},
      {"a net rule over its class's",
       "(net P (pins) (rule (clearance 90))) (net Q (pins)) (class C1 P (rule (clearance 200)))", 0},
  };
  for (const row& r : rows)
    EXPECT_EQ(judged(board("(width 200) (clearance 100)", "", "", r.network, wires)).conflicts, r.conflicts) << r.what;
}

TEST(OracleConflicts, TheMembersOfAPairKeepThePairsGapInsteadOfTheClearance) {
  // The two wires 150 um apart, edge to edge, as above; the PCB asks for 100.
  const std::string wires = wire("Top", "D0P", "0 0 5000 0") + wire("Top", "D0N", "0 350 5000 350");
  const std::string nets = "(net D0P (pins)) (net D0N (pins)) ";
  struct row {
    const char* what;
    std::string network;
    long conflicts;
  } rows[] = {
      {"no pair: the clearance", nets + "(class C D0P D0N (rule (edge_primary_gap 200)))", 0},
      {"a pair's gap from its class, above the gap", nets + "(pair (nets D0P D0N)) (class C D0P D0N (rule (edge_primary_gap 200)))", 1},
      {"a pair's gap below the clearance lets the members closer", nets + "(pair (nets D0P D0N (gap 120))) (class C D0P D0N (rule (clearance 200)))", 0},
      {"the gap of the pair's declaration, named with wildcards", nets + "(pair (nets D?P D?N (gap 200)))", 1},
      {"a gap on the other layer only", nets + "(pair (nets D0P D0N (gap 200 (layer Bottom))))", 0},
      {"the gap less what it may shrink by", nets + "(pair (nets D0P D0N (gap 200))) (class C D0P D0N (rule (edge_coupled_tolerance_minus 60)))", 0},
      {"but not below the least spacing", nets + "(pair (nets D0P D0N (gap 200))) (class C D0P D0N (rule (edge_coupled_tolerance_minus 60) (min_line_spacing 160)))", 1},
  };
  for (const row& r : rows)
    EXPECT_EQ(judged(board("(width 200) (clearance 100)", "", "", r.network, wires)).conflicts, r.conflicts) << r.what;
}

TEST(OracleConflicts, ARegionsClearanceHoldsForTheCopperInsideIt) {
  // Pad U1 (the square top pad, 600 across) at the origin; P's wire, 200
  // wide, runs level and passes 200 um from the pad's edge, where the PCB
  // asks for 100.  The region's box is the pad's neighbourhood.
  const std::string placement = "(component smd (place U1 0 0 front 0))";
  const std::string network = "(net Q (pins U1-1)) (net P (pins)) (net S (pins)) (class C1 P)";
  const std::string near = wire("Top", "P", "-3000 600 3000 600");
  // The same wire lifted to run outside the region, 600 from the pad.
  const std::string outside = wire("Top", "P", "-3000 1000 3000 1000");
  const std::string box = "(rect Top -2000 -800 2000 800)";
  struct row {
    const char* what;
    std::string region, wires;
    long conflicts;
    std::string part = "";  // the smd pad's placement unless given
  } rows[] = {
      {"no region", "", near, 0},
      {"a region asking 300 over the wire's middle", "(region R " + box + " (rule (clearance 300)))", near, 1},
      {"a region asking 150: the gap is enough", "(region R " + box + " (rule (clearance 150)))", near, 0},
      {"a pad inside keeps the region's gap from a wire outside",
       "(region R " + box + " (rule (clearance 700)))", outside, 1},
      {"... which the gap meets", "(region R " + box + " (rule (clearance 500)))", outside, 0},
      {"a region on the other layer", "(region R (rect Bottom -2000 -800 2000 800) (rule (clearance 300)))", near, 0},
      {"a region for a third net", "(region R " + box + " (region_net S) (rule (clearance 300)))", near, 0},
      {"a region for the pad's net", "(region R " + box + " (region_net Q) (rule (clearance 300)))", near, 1},
      {"a region for the wire's class", "(region R " + box + " (region_class C1) (rule (clearance 300)))", near, 1},
      {"a typed region clearance for vias only", "(region R " + box + " (rule (clearance 300 (type via_smd))))",
       near, 0},
      // The pad reaches from -300 to 300; the region's edge at y = 100 cuts
      // it.  The pad keeps the rule of its side facing the wire, not the
      // one over its centre.
      {"a pad straddling the region's edge, its side toward the wire inside",
       "(region R (rect Top -2000 100 2000 400) (rule (clearance 300)))", near, 1},
      {"a pad straddling the region's edge, its centre inside, the side toward the wire out",
       "(region R (rect Top -2000 -800 2000 100) (rule (clearance 300)))", near, 0},
      // The round pad, 1000 across, 200 from a wire at y = 800; the region
      // holds the corner of its box toward the wire and none of its disc.
      {"a round pad takes the region at its box's side facing the wire",
       "(region R (rect Top -600 450 -480 600) (rule (clearance 300)))", wire("Top", "P", "-3000 800 3000 800"), 1,
       "(component one (place U1 0 0 front 0))"},
  };
  for (const row& r : rows)
    EXPECT_EQ(judged(board("(width 200) (clearance 100)", "", r.part.empty() ? placement : r.part, network, "",
                           r.region),
                     "(wiring " + r.wires + ")")
                  .conflicts,
              r.conflicts)
        << r.what;
}

TEST(OracleConflicts, WiringThatCameWithTheDesignIsCountedApartBesideAPad) {
  // The editor measures its copper whatever the router may move, but the
  // design check measures no pair of two objects the router may not move:
  // wiring the design brought as routed, fixed or protected beside a pad is
  // the board's own, counted apart. A round pad of radius 500 at the origin
  // and a wire of width 200 along y at x = X: the gap is X - 600 where 200
  // is asked; a via of radius 300 at (0, 900) and a copper area from x = 600
  // stand 100 from it.
  auto wire_at = [](const char* x, const char* type) {
    return "(wire (path Top 200 " + std::string(x) + " -3000 " + x + " 3000)(net B)" + type + ")\n";
  };
  struct row {
    std::string what;
    std::string wiring;
    long conflicts, fixed;
  } rows[] = {
      {"a plain wire", wire_at("799.8", ""), 1, 0},
      {"a wire typed route", wire_at("799.8", "(type route)"), 0, 1},
      {"a wire typed fix", wire_at("799.8", "(type fix)"), 0, 1},
      {"a wire typed protect", wire_at("799.8", "(type protect)"), 0, 1},
      {"a wire typed soft", wire_at("799.8", "(type soft)"), 0, 1},
      {"a wire typed route at the clearance", wire_at("800", "(type route)"), 0, 0},
      {"normal takes the route type back", wire_at("799.8", "(type route)(type normal)"), 1, 0},
      {"but not the protect type", wire_at("799.8", "(type protect)(type normal)"), 0, 1},
      {"a via", "(via via600 0 900 (net B))\n", 1, 0},
      {"a via typed route", "(via via600 0 900 (net B)(type route))\n", 0, 1},
      {"a copper area", "(wire (rect Top 600 -300 1000 300)(net B))\n", 0, 1},
      {"a copper area typed normal", "(wire (rect Top 600 -300 1000 300)(net B)(type normal))\n", 0, 1},
  };
  for (const row& r : rows) {
    const findings f = judged(board("(width 200) (clearance 200)", "", "(component one (place U 0 0 front 0))",
                                    "(net A (pins U-1)) (net B (pins))", r.wiring));
    EXPECT_EQ(f.conflicts, r.conflicts) << r.what;
    EXPECT_EQ(f.fixed_conflicts, r.fixed) << r.what;
    EXPECT_EQ(f.fixed_conflict_list.size(), static_cast<size_t>(r.fixed)) << r.what;
  }
}

TEST(OracleConflicts, CopperFarInsideAPolygonAreaConflictsWithIt) {
  // A copper area of net B drawn as a five-sided polygon 6000 across holds a
  // square pad of net A at its centre and a wire of net C 1000 inside its
  // lower edge: the area's copper is its whole inside, so both meet it,
  // the wire as a conflict and the pad, both the board's own, apart.
  const std::string area = "(wire (polygon Top 0 -3000 -3000 3000 -3000 3000 2000 0 3000 -3000 2000)(net B))\n";
  struct row {
    std::string what;
    std::string wiring;
    long conflicts, fixed;
  } rows[] = {
      {"the area alone", area, 0, 1},
      {"a wire inside it", area + wire("Top", "C", "-2000 -2000 -1000 -2000"), 1, 1},
      {"a wire outside it", area + wire("Top", "C", "-2000 -4000 -1000 -4000"), 0, 1},
  };
  for (const row& r : rows) {
    const findings f = judged(board("(width 200) (clearance 200)", "", "(component smd (place U 0 0 front 0))",
                                    "(net A (pins U-1)) (net B (pins)) (net C (pins))", r.wiring));
    EXPECT_EQ(f.conflicts, r.conflicts) << r.what;
    EXPECT_EQ(f.fixed_conflicts, r.fixed) << r.what;
  }
}

TEST(OracleConflicts, AWireCrossingAnotherNetsFixedWireConflictsWithIt) {
  // Two nets' wires cross on Top.  Only a pair of two wires the router may
  // not move is counted apart: one fixed wire and one it may move conflict
  // as any two wires do.
  auto crossing = [](const char* type_a, const char* type_b) {
    return "(wire (path Top 200 -3000 0 3000 0)(net A)" + std::string(type_a) + ")\n" +
           "(wire (path Top 200 0 -3000 0 3000)(net B)" + type_b + ")\n";
  };
  struct row {
    const char* what;
    std::string wiring;
    long conflicts, fixed;
  } rows[] = {
      {"two plain wires", crossing("", ""), 1, 0},
      {"the first fixed", crossing("(type fix)", ""), 1, 0},
      {"the second fixed", crossing("", "(type fix)"), 1, 0},
      {"the first routed by the designer", crossing("(type route)", ""), 1, 0},
      {"both fixed", crossing("(type fix)", "(type fix)"), 0, 1},
  };
  for (const row& r : rows) {
    const findings f = judged(board("(width 200) (clearance 100)", "", "", "(net A (pins)) (net B (pins))", r.wiring));
    EXPECT_EQ(f.conflicts, r.conflicts) << r.what;
    EXPECT_EQ(f.fixed_conflicts, r.fixed) << r.what;
  }
}

TEST(OracleConflicts, AGapAStepShortIsShortOnTheGridAndForgivenOffIt) {
  // A wire of B runs along y at x = X beside A's via (radius 300) or A's
  // round pad, both at (1000, 0); 100 is asked.  Drawn on the grid, the
  // copper is held as written, so a gap of 99.9 is a step short; a pad of
  // 1000.14 (radius 500.07) falls between the steps and is rounded where it
  // is held, so a gap of 99.93 is forgiven, one of 99.83 is not.  A pad of
  // 1000.1, an odd number of steps across, is held as written and measured
  // to its radius of 500.05: a gap of 99.95 is short.
  const std::string library =
      "  (image fine (pin fine 1 0 0))\n  (padstack fine (shape (circle Top 1000.14)) (shape (circle Bottom 1000.14)))\n"
      "  (image odd (pin odd 1 0 0))\n  (padstack odd (shape (circle Top 1000.1)) (shape (circle Bottom 1000.1)))\n";
  const std::string via = "(via via600 1000 0 (net A))\n";
  struct row {
    const char* what;
    std::string part, copper;
    const char* x;
    long conflicts;
  } rows[] = {
      {"a via on the grid, a step short", "", via, "1499.9", 1},
      {"a via on the grid, at the clearance", "", via, "1500", 0},
      {"a pad on the grid, a step short", "(component one (place U 1000 0 front 0))", "", "1699.9", 1},
      {"a pad between the steps, within a step", "(component fine (place U 1000 0 front 0))", "", "1700", 0},
      {"a pad between the steps, two steps short", "(component fine (place U 1000 0 front 0))", "", "1699.9", 1},
      {"a pad an odd number of steps across, half a step short", "(component odd (place U 1000 0 front 0))", "",
       "1700", 1},
      {"a pad an odd number of steps across, half a step clear", "(component odd (place U 1000 0 front 0))", "",
       "1700.1", 0},
  };
  for (const row& r : rows) {
    const std::string x = r.x;
    const findings f = judged(board("(width 200) (clearance 100)", library, r.part, "(net A (pins U-1)) (net B (pins))",
                                    r.copper + wire("Top", "B", x + " -3000 " + x + " 3000")));
    EXPECT_EQ(f.conflicts, r.conflicts) << r.what;
  }
}

TEST(OracleConflicts, APadOfAPartTurnedOffTheAxesIsMeasuredFromTheNumbersItsReaderHolds) {
  // A pad 299.72 by 1498.6 at (-2748.28, 4249.42) in its image, the part
  // turned 135 degrees: numbers finer than the grid.  Its lowest corner
  // stands at y = -5583.923 as written; from the numbers a reader holds
  // (-2748.3, 4249.4, 149.9, 749.3) at -5583.952.  A wire of B (edge 100
  // from its centre line) runs along x at y = Y; 200 is asked.  At Y =
  // -5883.9 the written gap of 199.977 is within a step of it, but the held
  // one of 199.948 is short.
  const std::string library =
      "  (image turned (pin long 1 -2748.28 4249.42))\n"
      "  (padstack long (shape (rect Top -149.86 -749.3 149.86 749.3)))\n";
  struct row {
    const char* y;
    long conflicts;
  } rows[] = {{"-5884", 0}, {"-5883.9", 1}, {"-5883.8", 1}};
  for (const row& r : rows) {
    const std::string y = r.y;
    const findings f = judged(board("(width 200) (clearance 200)", library, "(component turned (place U 0 0 front 135))",
                                    "(net A (pins U-1)) (net B (pins))", wire("Top", "B", "-4000 " + y + " 0 " + y)));
    EXPECT_EQ(f.conflicts, r.conflicts) << "wire at y=" << y;
  }
}

TEST(OracleConflicts, ABoxPadOfATurnedPartIsMeasuredWhereItsCornersAre) {
  // A lead 300 by 1300.4 on a part turned 45 degrees: its lowest and
  // highest corners stand 565.827 from its centre, between the steps, and
  // the user's editor measures the copper there.  A wire of B (edge 100
  // from its centre line) runs along x at y = Y; 200 is asked.  At Y =
  // -865.8 the gap is 199.973: less than half a step short, and short all
  // the same.
  const std::string library =
      "  (image lead (pin long 1 0 0))\n"
      "  (padstack long (shape (rect Top -150 -650.2 150 650.2)))\n";
  struct row {
    const char* y;
    long conflicts;
  } rows[] = {{"-865.9", 0}, {"-865.8", 1}, {"865.8", 1}, {"865.9", 0}};
  for (const row& r : rows) {
    const std::string y = r.y;
    const findings f = judged(board("(width 200) (clearance 200)", library, "(component lead (place U 0 0 front 45))",
                                    "(net A (pins U-1)) (net B (pins))", wire("Top", "B", "-1500 " + y + " 1500 " + y)));
    EXPECT_EQ(f.conflicts, r.conflicts) << "wire at y=" << y;
  }
  // A keepout box the part carries in the lead's place is measured so too;
  // the same keepout given as a polygon the program draws with its corners
  // on the nearest unit, and is measured as drawn: at -865.8 it is clear,
  // at -865.7 (199.873) it is not.  A wire ending below its lowest corner
  // (353.695, -565.827), drawn at (353.7, -565.8), stands 200.038 from it;
  // from the corner cut toward the origin, (353.6, -565.8), it stood
  // 199.983.  The wire one step nearer the opposite corner stands 199.954.
  struct keepout_row {
    const char* shape;
    const char* y;
    long conflicts;
  } keepout_rows[] = {
      {"(rect Top -150 -650.2 150 650.2)", "-865.9", 0},
      {"(rect Top -150 -650.2 150 650.2)", "-865.8", 1},
      {"(rect Top -150 -650.2 150 650.2)", "865.8", 1},
      {"(polygon Top 0 -150 -650.2 150 -650.2 150 650.2 -150 650.2 -150 -650.2)", "-865.8", 0},
      {"(polygon Top 0 -150 -650.2 150 -650.2 150 650.2 -150 650.2 -150 -650.2)", "-865.7", 1},
  };
  for (const keepout_row& r : keepout_rows) {
    const std::string y = r.y;
    const findings f = judged(board("(width 200) (clearance 200)", std::string("  (image lead (keepout \"\" ") + r.shape + "))\n",
                                    "(component lead (place U 0 0 front 45))", "(net B (pins))",
                                    wire("Top", "B", "-1500 " + y + " 1500 " + y)));
    EXPECT_EQ(f.conflicts, r.conflicts) << "keepout " << r.shape << ", wire at y=" << y;
  }
  const struct {
    const char* points;
    long conflicts;
  } corner_rows[] = {{"190.7 -817.7 -309.3 -817.7", 0}, {"-190.7 817.6 309.3 817.6", 1}};
  for (const auto& r : corner_rows) {
    const findings f = judged(board("(width 200) (clearance 200)",
                                    "  (image lead (keepout \"\" (polygon Top 0 -150 -650.2 150 -650.2 150 650.2 "
                                    "-150 650.2 -150 -650.2)))\n",
                                    "(component lead (place U 0 0 front 45))", "(net B (pins))", wire("Top", "B", r.points)));
    EXPECT_EQ(f.conflicts, r.conflicts) << "polygon keepout, wire " << r.points;
  }
}

TEST(OracleConflicts, RoundAndOblongPadsOfATurnedPartAreMeasuredWhereTheirCopperIs) {
  // Each pad of a part turned 45 degrees has its centre, or the upper end
  // of its axis, at (212.132, 212.132), between the steps, and is 400 wide.
  // A wire of B (edge 100 from its centre line) runs along x at y = Y; 200
  // is asked.  At Y = 712.1 the gap is 199.968, less than half a step short
  // and short all the same; at 712.2 it is 200.068.  Below, the oblong
  // pad's lower end stands as far off the axes.
  struct row {
    const char* shape;
    const char* pin;
    const char* y;
    long conflicts;
  } rows[] = {
      {"(circle Top 400)", "0 300", "712.2", 0},     {"(circle Top 400)", "0 300", "712.1", 1},
      {"(circle Top 400)", "0 300", "-287.9", 0},    {"(circle Top 400)", "0 300", "-287.8", 1},
      {"(path Top 400 -300 0 300 0)", "0 0", "712.2", 0},  {"(path Top 400 -300 0 300 0)", "0 0", "712.1", 1},
      {"(path Top 400 -300 0 300 0)", "0 0", "-712.2", 0}, {"(path Top 400 -300 0 300 0)", "0 0", "-712.1", 1},
  };
  for (const row& r : rows) {
    const std::string y = r.y;
    const std::string library = std::string("  (image lead (pin pad 1 ") + r.pin + "))\n  (padstack pad (shape " + r.shape + "))\n";
    const findings f = judged(board("(width 200) (clearance 200)", library, "(component lead (place U 0 0 front 45))",
                                    "(net A (pins U-1)) (net B (pins))", wire("Top", "B", "-1500 " + y + " 1500 " + y)));
    EXPECT_EQ(f.conflicts, r.conflicts) << r.shape << " wire at y=" << y;
  }
  // A keepout circle the part carries in the round pad's place is measured
  // so too (the program draws its centre on the nearest step, y = 212.1,
  // and keeps the router a step farther from it).
  const struct {
    const char* y;
    long conflicts;
  } keepout_rows[] = {{"712.2", 0}, {"712.1", 1}, {"-287.9", 0}, {"-287.8", 1}};
  for (const auto& r : keepout_rows) {
    const std::string y = r.y;
    const findings f = judged(board("(width 200) (clearance 200)", "  (image lead (keepout \"\" (circle Top 400 0 300)))\n",
                                    "(component lead (place U 0 0 front 45))", "(net B (pins))",
                                    wire("Top", "B", "-1500 " + y + " 1500 " + y)));
    EXPECT_EQ(f.conflicts, r.conflicts) << "keepout, wire at y=" << y;
  }
}

TEST(OracleConflicts, AWireAnOddNumberOfStepsWideIsMeasuredToItsTrueHalf) {
  // A wire of B 250.1 wide (half 125.05) runs along y at x = X beside A's via
  // (radius 300) at (1000, 0); 200 is asked.  The width is on the grid and
  // held as written, so the wire's edge is half a step off it and a gap of
  // 199.95 is short, not forgiven as rounding.
  const std::string via = "(via via600 1000 0 (net A))\n";
  struct row {
    const char* what;
    const char* x;
    long conflicts;
  } rows[] = {
      {"half a step short", "1625", 1},
      {"half a step clear", "1625.1", 0},
  };
  for (const row& r : rows) {
    const std::string x = r.x;
    const std::string odd = "(wire (path Top 250.1 " + x + " -3000 " + x + " 3000)(net B))\n";
    const findings f = judged(board("(width 200) (clearance 200)", "", "", "(net A (pins)) (net B (pins))", via + odd));
    EXPECT_EQ(f.conflicts, r.conflicts) << r.what;
  }
}

TEST(OracleConflicts, AWireDrawnWithASquareApertureHasSquareEnds) {
  // A's via (radius 300) at (0, 0); 200 is asked.  B's wire ends below it
  // with "(aperture_type square)", on a board that is no chip design: its
  // end reaches half its width past its last point, half a step off the
  // grid for an odd width and not forgiven as rounding, and a slanting
  // end's corner reaches past where a round end would.
  const std::string via = "(via via600 0 0 (net A))\n";
  struct row {
    const char* what;
    const char* wire;
    long conflicts;
  } rows[] = {
      // Level end: half of 250.1 past y = -625, 199.95 short of the via.
      {"an odd width's square end half a step short", "(path Top 250.1 0 -3000 0 -625 (aperture_type square))", 1},
      {"the same end half a step clear", "(path Top 250.1 0 -3000 0 -625.1 (aperture_type square))", 0},
      // 45 degrees, 200 wide, ending at (0, -620): its corner (0, -478.6)
      // is 178.6 from the via's rim, its round end 220.
      {"a slanting square end's corner short", "(path Top 200 -1000 -1620 0 -620 (aperture_type square))", 1},
      {"a slanting round end clear", "(path Top 200 -1000 -1620 0 -620)", 0},
      {"a slanting square end's corner clear", "(path Top 200 -1000 -1680 0 -680 (aperture_type square))", 0},
  };
  for (const row& r : rows) {
    const std::string wire = std::string("(wire ") + r.wire + "(net B))\n";
    const findings f = judged(board("(width 200) (clearance 200)", "", "", "(net A (pins)) (net B (pins))", via + wire));
    EXPECT_EQ(f.conflicts, r.conflicts) << r.what;
  }
}

// A board with B's arc, 200 asked, and one row's copper beside it: A's
// round pad (radius 500) placed where the row says, or A's wiring.
struct arc_row {
  const char* what;
  std::string part, copper;
  long conflicts;
};

std::string arc_pad_at(const char* at) { return std::string("(component one (place U ") + at + " front 0))"; }

void expect_arc_rows(const std::string& arc, std::initializer_list<arc_row> rows) {
  for (const arc_row& r : rows) {
    const findings f = judged(board("(width 200) (clearance 200)", "", r.part,
                                    "(net A (pins U-1)) (net B (pins)) (net C (pins))", arc + r.copper));
    EXPECT_EQ(f.conflicts, r.conflicts) << r.what;
  }
}

TEST(OracleConflicts, AnArcIsMeasuredByItsCurve) {
  // B's quarter arc, 250.1 wide (half 125.05), about (0, 0) from (1000, 0)
  // to (0, 1000); 200 is asked.  Its chord runs up to 293 inside the curve:
  // measured by the chord, a pad off the middle of the curve is clear and
  // one inside the curve near its end is too close.  A's round pad has a
  // radius of 500.
  expect_arc_rows("(wire (qarc Top 250.1 1000 0 0 1000 0 0)(net B))\n", {
      // 1825 from the centre, three fifths across and four up.
      {"a pad outside the curve, half a step short", arc_pad_at("1095 1460"), "", 1},
      {"a pad outside the curve, clear", arc_pad_at("1095.3 1460.4"), "", 0},
      // On the curve's radius at its end, 175 from the centre.
      {"a pad inside the curve, half a step short", arc_pad_at("0 175"), "", 1},
      {"a pad inside the curve, half a step clear", arc_pad_at("0 174.9"), "", 0},
      // A's arc about the same centre, 200 wide, of radius 1425: its inner
      // edge 1325 from the centre.
      {"a wider arc around it, half a step short", "", "(wire (qarc Top 200 1425 0 0 1425 0 0)(net A))\n", 1},
      {"a wider arc around it, half a step clear", "", "(wire (qarc Top 200 1425.1 0 0 1425.1 0 0)(net A))\n", 0},
      // A copper area whose corner stands 1325 from the centre.
      {"an area's corner off the curve, half a step short", "",
       "(wire (polygon Top 0 795 1060 3795 1060 3795 4060 795 4060)(net A))\n", 1},
      {"an area's corner off the curve, clear", "",
       "(wire (polygon Top 0 795.3 1060.4 3795 1060.4 3795 4060 795.3 4060)(net A))\n", 0},
  });
}

TEST(OracleConflicts, AnArcDescriptorIsTwoQuartersAboutTheCornerTheyShare) {
  // B's arc names no centre: from (1000, 0) through (0, 1000) to (-1000, 0),
  // two quarters about (0, 0), the first 250.1 wide (half 125.05), the second
  // 200 (its last number).  200 is asked; A's round pad has a radius of 500.
  // Measured by its chords, the first, fourth and sixth rows come out wrong;
  // with the first width for both quarters, the third.
  expect_arc_rows("(wire (arc Top 250.1 1000 0 0 1000 -1000 0 200)(net B))\n", {
      // 1825 from the centre, off the middle of the first quarter.
      {"a pad outside the first quarter, half a step short", arc_pad_at("1095 1460"), "", 1},
      {"a pad outside the first quarter, clear", arc_pad_at("1095.3 1460.4"), "", 0},
      // The same distance off the second quarter, whose half is 100: 225 clear.
      {"a pad outside the second quarter, clear by its own width", arc_pad_at("-1095 1460"), "", 0},
      // 1700 from the centre: 100 off the second quarter.
      {"a pad outside the second quarter, too close", arc_pad_at("-1020 1360"), "", 1},
      // 175 from the centre below the joint: 199.95 off the first quarter.
      {"a pad inside the curve near the chords' joint, half a step short", arc_pad_at("0 175"), "", 1},
      // 150 from the centre: 224.95 inside the first quarter, 1 from the
      // second chord.
      {"a pad well inside the curve, near the chords", arc_pad_at("-150 0"), "", 0},
      // Three points on a line name no circle: two straight pieces.
      {"an arc of three points on a line is its straight pieces", arc_pad_at("3000 -1500"),
       "(wire (arc Top 200 1500 -3000 2000 -2500 2500 -2000 200)(net C))\n", 1},
  });
}

TEST(OracleConflicts, OnAChipDesignASlantingPathEndsSquareToo) {
  // A's via (radius 300) at (0, 0); 200 is asked.  B's 45-degree wire, 200
  // wide, ends below it with no aperture named: on a chip design its end is
  // square, as the program draws every path there, and the end's corner
  // reaches 178.6 from the via's rim where a round end stays 220 off.
  const std::string via = "(via via600 0 0 (net A))\n";
  struct row {
    const char* what;
    const char* wire;
    long conflicts_pcb, conflicts_ic;
  } rows[] = {
      {"the corner short", "(path Top 200 -1000 -1620 0 -620)", 0, 1},
      {"the corner clear", "(path Top 200 -1000 -1680 0 -680)", 0, 0},
  };
  for (const row& r : rows) {
    const std::string wire = std::string("(wire ") + r.wire + "(net B))\n";
    const std::string pcb = board("(width 200) (clearance 200)", "", "", "(net A (pins)) (net B (pins))", via + wire);
    std::string ic = pcb;
    ic.replace(1, 3, "ic");
    EXPECT_EQ(judged(pcb).conflicts, r.conflicts_pcb) << r.what;
    EXPECT_EQ(judged(ic).conflicts, r.conflicts_ic) << r.what << " on a chip design";
  }
}

// A chip design holds a round pad a hundred master units wide or wider as
// the program does: a stack of centred rectangles covering the circle, each
// corner reaching past it. U's round pad, 1000 across, with width 200 and
// clearance 200, is three rectangles at steps of 400; the last is 693.8 wide
// and 1000 high, its corner (346.9, 500) 108.6 outside the circle. B's via
// (radius 300) at (603, 870) stands 150 from that corner and 258.6 from the
// circle; at (700, 1000) it is clear of both; at (0, 950) it is 150 from
// the circle's top, which the stack keeps, too near either way.
TEST(OracleConflicts, OnAChipDesignARoundPadIsTheRectanglesThatCoverIt) {
  struct row {
    const char* what;
    const char* via;
    long conflicts_pcb, conflicts_ic;
  } rows[] = {
      {"beside the stack's corner, clear of the circle", "603 870", 0, 1},
      {"clear of both", "700 1000", 0, 0},
      {"above the pad, too near", "0 950", 1, 1},
  };
  for (const row& r : rows) {
    const std::string via = std::string("(via via600 ") + r.via + " (net B))\n";
    const std::string pcb =
        board("(width 200) (clearance 200)", "", "(component one (place U 0 0 front 0))", "(net A (pins U-1)) (net B (pins))", via);
    std::string ic = pcb;
    ic.replace(1, 3, "ic");
    EXPECT_EQ(judged(pcb).conflicts, r.conflicts_pcb) << r.what;
    EXPECT_EQ(judged(ic).conflicts, r.conflicts_ic) << r.what << " on a chip design";
  }
}

TEST(OracleConflicts, SameNetAndOnePartsOwnPadsAreNoConflict) {
  // Two pads 100 apart in one footprint, each on its own net, and a via of
  // net X touching a wire of net X.
  const std::string library = "  (image two (pin sq 1 0 0) (pin sq 2 700 0))\n";
  const std::string network = "(net X (pins U-1)) (net Y (pins U-2))";
  const std::string wiring = wire("Top", "X", "0 0 0 3000") + "(via via600 0 3000 (net X))\n";
  const findings f = judged(board("(width 200) (clearance 200)", library, "(component two (place U 0 0 front 0))", network, wiring));
  EXPECT_EQ(f.conflicts, 0);
  EXPECT_EQ(f.unrouted, 0);
  // The same pads in two parts conflict, pad edges 100 apart where 200 is
  // asked: two pads, both where the placement put them, counted apart.
  const std::string apart = "(component smd (place U 0 0 front 0) (place V 700 0 front 0))";
  const findings g = judged(board("(width 200) (clearance 200)", "", apart, "(net X (pins U-1)) (net Y (pins V-1))"));
  EXPECT_EQ(g.conflicts, 0);
  EXPECT_EQ(g.fixed_conflicts, 1);
}

// A via keeps its clearance from its own net's pads and vias though the two
// are joined: the check measures such a pair unless the via_at_smd rule
// lets the via stand in the pad. A pad 300 by 1500 turned 135 degrees with
// the part, its short axis along (-1, 1): a via of radius 300 at (-t, t)
// leaves a gap of t * sqrt 2 - 450 where 200 is asked, 199.83 at t = 459.5
// and 200.11 at t = 459.7. The round through pad is 500 in radius. A via
// no wire reaches is measured as any other; a protected one and the pad are
// two objects the router may not move, a pair counted apart. On a chip
// design every pin is a surface pad that a via of its net meets freely,
// and two vias of a net that do not touch stand freely side by side: only
// boxes lying corner to corner keep their gap there. The square pad is 300
// in half width: a via at (650, 650) leaves 350 sqrt 2 - 300 = 194.97 from
// its corner, one at (795, 0) 195 from its side.
TEST(OracleConflicts, AViaKeepsItsClearanceFromItsOwnNetsPadsAndVias) {
  const std::string library =
      "  (image long (pin long 1 0 0))\n  (padstack long (shape (rect Top -150 -750 150 750)))\n";
  const std::string turned = "(component long (place U 0 0 front 135))";
  const std::string round = "(component one (place U 0 0 front 0))";
  const std::string square = "(component smd (place U 0 0 front 0))";
  const std::string net = "(net N (pins U-1))";
  auto via_at = [](const char* x, const char* y) {
    return "(via via600 " + std::string(x) + " " + y + " (net N))\n" + wire("Top", "N", std::string("0 0 ") + x + " " + y);
  };
  struct row {
    const char* what;
    std::string rule, part, wiring, structure;
    long conflicts;
    long conflicts_ic;  // the same board as a chip design
    long fixed = 0;     // pairs of a protected via and a pad, counted apart
    long fixed_ic = 0;
  } rows[] = {
      {"0.17 inside the clearance of its turned pad", "", turned, via_at("-459.5", "459.5"), "", 1, 0},
      {"0.11 outside it", "", turned, via_at("-459.7", "459.7"), "", 0, 0},
      {"a same-net gap the rule gives for vias at SMD pads", " (clearance 100 (type smd_via_same_net))", turned,
       via_at("-459.5", "459.5"), "", 0, 0},
      {"in the pad's centre where vias may not stand in SMD pads", "", turned, via_at("0", "0"), "", 1, 0},
      {"in the pad's centre where they may", "", turned, via_at("0", "0"), " (control (via_at_smd on))", 0, 0},
      {"in the pad's centre with no wire reaching it", "", turned, "(via via600 0 0 (net N))\n", "", 1, 0},
      {"the same via protected", "", turned, "(via via600 0 0 (net N) (type protect))\n", "", 0, 0, 1, 0},
      {"a through via on the pad off its centre", "", turned, via_at("-200", "-200"), " (control (via_at_smd on))", 1, 0},
      {"the same where through vias may stand there", "", turned, via_at("-200", "-200"),
       " (control (via_at_smd on (thru on)))", 0, 0},
      {"the same given by the PCB rule", " (via_at_smd on (thru on))", turned, via_at("-200", "-200"), "", 0, 0},
      {"a via 100 from its own net's through pad", "", round, via_at("900", "0"), "", 1, 0},
      {"a via 195 from the corner of its own net's square pad", "", square, via_at("650", "650"), "", 1, 1},
      {"a via 195 from the side of that pad", "", square, via_at("795", "0"), "", 1, 0},
      {"two vias of the net 100 apart, each clear of the pad", "", round,
       via_at("0", "3000") + via_at("700", "3000"), "", 1, 0},
      {"the same with a same-net gap for vias of 50", " (clearance 50 (type via_via_same_net))", round,
       via_at("0", "3000") + via_at("700", "3000"), "", 0, 0},
  };
  for (const row& r : rows) {
    const std::string pcb = board("(width 200) (clearance 200)" + r.rule, library, r.part, net, r.wiring, r.structure);
    std::string ic = pcb;
    ic.replace(1, 3, "ic");
    for (const auto& [design, conflicts, fixed, where] :
         {std::tuple{pcb, r.conflicts, r.fixed, ""}, std::tuple{ic, r.conflicts_ic, r.fixed_ic, " on a chip design"}}) {
      const findings f = judged(design);
      EXPECT_EQ(f.conflicts, conflicts) << r.what << where;
      EXPECT_EQ(f.fixed_conflicts, fixed) << r.what << where;
      EXPECT_EQ(f.unrouted, 0) << r.what << where;
      if (f.conflicts == 1 && f.conflict_list.size() == 1) {
        EXPECT_EQ(f.conflict_list[0].first_net, "N") << r.what << where;
        EXPECT_EQ(f.conflict_list[0].second_net, "N") << r.what << where;
      }
    }
  }
}

// Keepouts bar wiring as copper of no net does: a wire or a via inside one,
// or nearer than the clearance between an area and it, is one conflict with
// the keepout. A keepout K is the square 1000..3000 on Top; wires are 200
// wide (edge 100 from the centre line) and the area clearance is 100.
TEST(OracleConflicts, WiringInsideOrNearAKeepoutConflictsWithIt) {
  const std::string square = " (rect Top 1000 1000 3000 3000)";
  const std::string via_at_centre = "(via via600 2000 2000 (net N))\n";
  struct row {
    const char* what;
    std::string keepouts, wiring;
    std::string rule;  // empty: the board's width 200 and clearance 100
    long conflicts;
    long fixed = 0;  // of two objects the router may not move
  } rows[] = {
      {"a wire through the keepout", "(keepout K" + square + ")", wire("Top", "N", "0 2000 4000 2000"), {}, 1},
      {"the same wire on the other layer", "(keepout K" + square + ")", wire("Bottom", "N", "0 2000 4000 2000"), {}, 0},
      {"a wire ending inside", "(keepout K" + square + ")", wire("Top", "N", "0 2000 1500 2000"), {}, 1},
      {"beside it, 50 from its edge", "(keepout K" + square + ")", wire("Top", "N", "0 3150 4000 3150"), {}, 1},
      {"beside it, 99 from its edge", "(keepout K" + square + ")", wire("Top", "N", "0 3199 4000 3199"), {}, 1},
      {"beside it, at the clearance", "(keepout K" + square + ")", wire("Top", "N", "0 3200 4000 3200"), {}, 0},
      {"beside it, beyond the clearance", "(keepout K" + square + ")", wire("Top", "N", "0 3300 4000 3300"), {}, 0},
      {"a keepout on every layer bars the Bottom wire too", "(keepout K (rect signal 1000 1000 3000 3000))",
       wire("Bottom", "N", "0 2000 4000 2000"), {}, 1},
      {"a via in the keepout", "(keepout K" + square + ")", via_at_centre, {}, 1},
      {"a via in a via keepout", "(via_keepout V" + square + ")", via_at_centre, {}, 1},
      {"a wire in a via keepout is allowed", "(via_keepout V" + square + ")", wire("Top", "N", "0 2000 4000 2000"),
       {}, 0},
      {"a wire in a wire keepout", "(wire_keepout W" + square + ")", wire("Top", "N", "0 2000 4000 2000"), {}, 1},
      {"a via in a wire keepout is allowed", "(wire_keepout W" + square + ")", via_at_centre, {}, 0},
      {"a wire of no length in a wire keepout is allowed", "(wire_keepout W" + square + ")",
       wire("Top", "N", "2000 2000 2000 2000"), {}, 0},
      {"the keepout's own rule widens its clearance", "(keepout K" + square + " (rule (clearance 300)))",
       wire("Top", "N", "0 3300 4000 3300"), {}, 1},
      {"a typed area_wire clearance of the board", "(keepout K" + square + ")", wire("Top", "N", "0 3300 4000 3300"),
       "(width 200) (clearance 100) (clearance 250 (type area_wire))", 1},
      {"which leaves a via at the area_via clearance", "(keepout K" + square + ")",
       "(via via600 2000 3450 (net N))\n", "(width 200) (clearance 100) (clearance 250 (type area_wire))", 0},
      {"a wire through the keepout's window", "(keepout K" + square + " (window (rect Top 1500 1500 2500 2500)))",
       wire("Top", "N", "2000 1800 2000 2200"), {}, 0},
      {"a wire across the window's rim", "(keepout K" + square + " (window (rect Top 1500 1500 2500 2500)))",
       wire("Top", "N", "2000 1800 2000 2800"), {}, 1},
      {"a wire the design brought as routed is counted apart", "(keepout K" + square + ")",
       "(wire (path Top 200 0 2000 4000 2000)(net N)(type route))\n", {}, 0, 1},
      {"and so is a via it brought", "(keepout K" + square + ")", "(via via600 2000 2000 (net N)(type route))\n", {},
       0, 1},
      {"one wire through two keepouts", "(keepout K" + square + ")(keepout L (rect Top 5000 1000 6000 3000))",
       wire("Top", "N", "0 2000 7000 2000"), {}, 2},
  };
  for (const row& r : rows) {
    const std::string rule = r.rule.empty() ? "(width 200) (clearance 100)" : r.rule;
    const findings f = judged(board(rule, "", "", "(net N (pins))", r.wiring, r.keepouts));
    EXPECT_EQ(f.conflicts, r.conflicts) << r.what;
    EXPECT_EQ(f.fixed_conflicts, r.fixed) << r.what;
    EXPECT_EQ(f.unrouted, 0) << r.what << ": a keepout joins no copper";
  }
  const findings f = judged(board("(width 200) (clearance 100)", "", "", "(net N (pins))",
                                  wire("Top", "N", "0 3150 4000 3150"), "(keepout K" + square + ")"));
  ASSERT_EQ(f.conflict_list.size(), 1u);
  const kv_oracle::conflict& c = f.conflict_list[0];
  EXPECT_EQ((std::set<std::string>{c.first.substr(0, 7), c.second.substr(0, 7)}),
            (std::set<std::string>{"keepout", "wire of"}));
  EXPECT_TRUE(c.first == "keepout K" || c.second == "keepout K") << c.first << " | " << c.second;
  EXPECT_EQ(c.layer, "Top");
  EXPECT_NEAR(c.distance_um, 50, 1e-6);
  EXPECT_DOUBLE_EQ(c.clearance_um, 100);
}

// A pad of net N, round with radius 500, at (2000, 2000): a keepout lying
// within it (a drilled slot) is no conflict for N's wiring over it; a
// keepout reaching out of the pad is.
TEST(OracleConflicts, AWireLeavingItsOwnPadOverAKeepoutInsideThePad) {
  struct row {
    const char* what;
    const char* keepout;
    std::string wiring;
    long conflicts;
  } rows[] = {
      {"a slot inside the pad", "(keepout S (rect Top 1800 1700 2200 2300))", wire("Top", "N", "2000 2000 2000 5000"), 0},
      {"a wire lying in its pad whole", "(keepout S (rect Top 1800 1700 2200 2300))",
       wire("Top", "N", "2000 2000 2000 2200"), 0},
      {"a keepout wider than the pad", "(keepout S (rect Top 1000 1000 3000 3000))",
       wire("Top", "N", "2000 2000 2000 5000"), 1},
      {"the slot on the layer the wire is not on", "(keepout S (rect Bottom 1000 1000 3000 3000))",
       wire("Top", "N", "2000 2000 2000 5000"), 0},
  };
  for (const row& r : rows) {
    const findings f = judged(board("(width 200) (clearance 100)", "", "(component one (place A 2000 2000 front 0))",
                                    "(net N (pins A-1))", r.wiring, r.keepout));
    EXPECT_EQ(f.conflicts, r.conflicts) << r.what;
  }
}

TEST(OracleConflicts, AnImageKeepoutGoesWithItsPlacedPart) {
  // The image's keepout is the square x 500..1500, y -500..500 on Top of a
  // part at (10000, 0). Turned by 90 degrees it lies at x 9500..10500,
  // y 500..1500; on the back it is mirrored to x 8500..9500 on Bottom.
  const std::string library = "  (image ko (pin round 1 0 0) (keepout (rect Top 500 -500 1500 500)))\n";
  struct row {
    const char* what;
    const char* place;
    std::string wiring;
    long conflicts;
  } rows[] = {
      {"unturned, a wire across it", "(place U 10000 0 front 0)", wire("Top", "N", "11000 -3000 11000 -200"), 1},
      {"unturned, a wire 400 clear of it", "(place U 10000 0 front 0)", wire("Top", "N", "10000 3000 10000 1000"), 0},
      {"turned, the first wire is clear", "(place U 10000 0 front 90)", wire("Top", "N", "11000 -3000 11000 -200"), 0},
      {"turned, the second wire crosses it", "(place U 10000 0 front 90)",
       wire("Top", "N", "10000 3000 10000 1000"), 1},
      {"on the back, a Bottom wire across its mirror", "(place U 10000 0 back 0)",
       wire("Bottom", "N", "9000 -3000 9000 -200"), 1},
      {"on the back, the Top is free", "(place U 10000 0 back 0)", wire("Top", "N", "9000 -3000 9000 -200"), 0},
      {"an unplaced part keeps out nothing", "(place U)", wire("Top", "N", "11000 -3000 11000 -200"), 0},
  };
  for (const row& r : rows) {
    const findings f = judged(board("(width 200) (clearance 100)", library, std::string("(component ko ") + r.place + ")",
                                    "(net N (pins)) (net P (pins U-1))", r.wiring));
    EXPECT_EQ(f.conflicts, r.conflicts) << r.what;
  }
}

// Each kind of keepout, drawn as each kind of shape about (2000, 2000) on
// Top, against a wire (200 wide, level) and a via (600 across) inside it,
// touching its top, one step nearer than the area clearance of 100, and at
// that clearance. A keepout bars both, a via keepout vias only, a wire
// keepout wires only, a place keepout neither, nor do bend, horizontal and
// vertical keepouts: they steer the router's corners and directions, and the
// user's editor keeps no rule of theirs (the level wire runs along the
// horizontal keepout, across the vertical one). Where the area clearance is
// 0 only copper over the keepout's area conflicts: touching it is clear,
// one step over it is not.
TEST(OracleConflicts, EachKeepoutKindAndShapeAgainstWiresAndViasInsideTouchingAndBeside) {
  struct shape_row {
    const char* what;
    const char* text;
    int top;  // the highest y of the keepout's area
  } shapes[] = {
      {"rect", "(rect Top 1000 1000 3000 3000)", 3000},
      {"polygon", "(polygon Top 0 1000 1000 3000 1000 3000 3000 1500 3000 1000 2500 1000 1000)", 3000},
      {"circle", "(circle Top 2000 2000 2000)", 3000},
      {"path", "(path Top 400 1000 2000 3000 2000)", 2200},
  };
  struct kind_row {
    const char* word;
    bool wires, vias;
  } kinds[] = {{"keepout", true, true},          {"via_keepout", false, true},        {"wire_keepout", true, false},
               {"place_keepout", false, false},   {"bend_keepout", false, false},      {"horizontal_keepout", false, false},
               {"vertical_keepout", false, false}};
  struct place_row {
    const char* what;
    double gap;  // of the copper's edge from the keepout's top; negative inside
    const char* area_clearance;
    bool near;  // the copper is nearer than the clearance asks
  } places[] = {
      {"inside", -1000, "100", true},       {"touching", 0, "100", true},  {"a step short", 99.9, "100", true},
      {"at the clearance", 100, "100", false}, {"touching, no gap asked", 0, "0", false},
      {"a step over, no gap asked", -0.1, "0", true},
  };
  auto number = [](double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    return std::string(text);
  };
  for (const shape_row& sh : shapes)
    for (const kind_row& k : kinds)
      for (const place_row& p : places)
        for (bool via : {false, true}) {
          const double reach = via ? 300 : 100;  // from the copper's centre to its edge
          const double y = p.gap <= -1000 ? 2000 : sh.top + reach + p.gap;
          const std::string copper =
              via ? "(via via600 2000 " + number(y) + " (net N))\n" : wire("Top", "N", "0 " + number(y) + " 4000 " + number(y));
          const std::string rule = std::string("(width 200) (clearance 100) (clearance ") + p.area_clearance +
                                   " (type area_wire area_via))";
          const findings f =
              judged(board(rule, "", "", "(net N (pins))", copper, std::string("(") + k.word + " K " + sh.text + ")"));
          const long barred = (via ? k.vias : k.wires) && p.near ? 1 : 0;
          EXPECT_EQ(f.conflicts, barred) << k.word << " " << sh.what << ", " << (via ? "via " : "wire ") << p.what;
        }
}

// The image's keepout is the chamfered polygon x -550..550, y 230..840
// (the corner at (550, 230) cut), on Top, carried by a part at (10000, 0).
// A short wire stands where the part puts the image's point (400, 535),
// inside the keepout, or its point (400, -535), outside it: turned a
// quarter ccw (x, y) goes to (-y, x); on the back it is mirrored in x first
// and lies on Bottom. Nothing keeps out at the image's own numbers round
// the board's origin.
TEST(OracleConflicts, APolygonImageKeepoutIsTurnedAndMirroredWithItsPart) {
  const std::string library =
      "  (image module (keepout \"\" (polygon Top 0 550 240 550 840 -550 840 -550 230 540 230 550 240)))\n";
  struct row {
    const char* place;
    const char* layer;
    int x, y;
    long conflicts;
  } rows[] = {
      {"front 0", "Top", 10400, 535, 1},     {"front 0", "Top", 10400, -535, 0},
      {"front 0", "Bottom", 10400, 535, 0},  {"front 90", "Top", 9465, 400, 1},
      {"front 90", "Top", 10535, 400, 0},    {"front 180", "Top", 9600, -535, 1},
      {"front 180", "Top", 9600, 535, 0},    {"front 270", "Top", 10535, -400, 1},
      {"front 270", "Top", 9465, -400, 0},   {"back 0", "Bottom", 9600, 535, 1},
      {"back 0", "Top", 9600, 535, 0},       {"back 0", "Bottom", 9600, -535, 0},
      {"back 90", "Bottom", 9465, -400, 1},  {"back 90", "Bottom", 10535, -400, 0},
      {"front 270", "Top", 400, 535, 0},     {"back 90", "Bottom", 400, 535, 0},
  };
  for (const row& r : rows) {
    const std::string y = std::to_string(r.y);
    const std::string points = std::to_string(r.x - 50) + " " + y + " " + std::to_string(r.x + 50) + " " + y;
    const findings f = judged(board("(width 200) (clearance 100)", library,
                                    std::string("(component module (place U 10000 0 ") + r.place + "))",
                                    "(net N (pins))", wire(r.layer, "N", points)));
    EXPECT_EQ(f.conflicts, r.conflicts) << r.place << ", a wire on " << r.layer << " at (" << r.x << " " << r.y << ")";
  }
}

TEST(OracleSession, ArcsAreMeasuredAlongTheirCurves) {
  struct row {
    const char* what;
    std::string wiring;
    double length_um;
  } rows[] = {
      {"a quarter arc of radius 1000", "(wire (qarc Top 200 1000 0 0 1000 0 0)(net N))\n", 500 * M_PI},
      {"a half circle as an arc's two quarters", "(wire (arc Top 200 1000 0 0 1000 -1000 0 200)(net N))\n",
       1000 * M_PI},
      {"an arc that names no circle is its straight pieces", "(wire (arc Top 200 0 0 300 400 600 800 200)(net N))\n",
       1000},
      {"an arc beside a path", "(wire (qarc Top 200 1000 0 0 1000 0 0)(net N))\n" + wire("Top", "N", "1000 0 1000 -500"),
       500 * M_PI + 500},
  };
  for (const row& r : rows)
    EXPECT_NEAR(judged(board("(width 200) (clearance 100)", "", "", "(net N (pins))", r.wiring)).wire_length_um,
                r.length_um, 1e-6)
        << r.what;
}

TEST(OracleSession, SessionRoutesAndPlacementReplaceTheDesignsCopper) {
  const std::string design =
      board("(width 200) (clearance 100)", "", "(component one (place A 0 0 front 0) (place B 5000 0 front 0))",
            "(net \"N 1\" (pins A-1 B-1))", wire("Top", "\"N 1\"", "0 0 5000 0"));
  EXPECT_EQ(judged(design).unrouted, 0);
  EXPECT_NEAR(judged(design).wire_length_um, 5000.0, 1e-6);
  // The session moves B up by 3000 um (in thousandths of a mil) and routes to it
  // in its own resolution; both spellings of the net keyword are read.
  const std::string placement = "(placement (resolution mil 1000) (component one (place B 196850 118110 front 0)))";
  auto session = [&](const std::string& net_word, const std::string& points) {
    return "(session test.ses (base_design test.dsn)\n"
           " (history (ancestor a (created_time Dec 15 04 : 23 : 40 2026)) (self (created_time Dec 15 04:23:40 2026)))\n" +
           placement +
           "\n (was_is)\n (routes (resolution um 10) (parser (string_quote \") (host_cad \"a b\"))\n"
           "  (library_out (padstack via600 (shape (circle Top 600)) (shape (circle Bottom 600))))\n"
           "  (network_out (" + net_word + " \"N 1\" (wire (path Top 2000 " + points + ")) (via via600 25000 15000))))\n)\n";
  };
  EXPECT_EQ(judged(design, session("Net", "0 0 50000 30000")).unrouted, 0);
  // Measured in the session's own resolution, along the slant, and without
  // the design's wire that the routes replace.
  EXPECT_NEAR(judged(design, session("Net", "0 0 50000 30000")).wire_length_um, std::hypot(5000.0, 3000.0), 1e-6);
  // B moved away from the design's wire, which is not copper; the session's
  // wire reaches A only and its via nothing: three islands.
  EXPECT_EQ(judged(design, session("net", "0 0 50000 0")).unrouted, 2) << "the design's own wire is not copper";
}

TEST(OracleSession, ASessionsPinSwapsMoveTheNetsBetweenThePins) {
  // swap nets in the session: the wires that join A-2 to B and
  // A-1 to C are then routed, and without the swap each
  // net is split and each wire touches a pad of the other net.
  const std::string design =
      board("(width 200) (clearance 100)", "  (image two (pin sq 1 0 0) (pin sq 2 0 2000))\n",
            "(component two (place A 0 0 front 0)) (component smd (place B 5000 2000 front 0) (place C 5000 0 front 0))",
            "(net P (pins A-1 B-1)) (net Q (pins A-2 C-1))");
  auto session = [](const std::string& was_is) {
    return "(session test.ses (base_design test.dsn)\n (was_is " + was_is +
           ")\n (routes (resolution um 1)\n"
           "  (network_out (net P (wire (path Top 200 0 2000 5000 2000))) (net Q (wire (path Top 200 0 0 5000 0)))))\n)\n";
  };
  const findings swapped = judged(design, session("(pins A-1 A-2) (pins A-2 A-1)"));
  EXPECT_EQ(swapped.unrouted, 0);
  EXPECT_EQ(swapped.conflicts, 0);
  const findings unswapped = judged(design, session(""));
  EXPECT_EQ(unswapped.unrouted, 2);
  EXPECT_GT(unswapped.conflicts, 0);
}

TEST(OracleSession, FilesThatCannotBeJudgedSaySo) {
  EXPECT_FALSE(judge_texts("(pcb x (structure (layer Top (type signal)))").ok);
  EXPECT_FALSE(judge_texts("(pcb x (structure))").ok);
  const findings f = judge_texts(board("", "", "", ""), "(pcb not_a_session)");
  EXPECT_FALSE(f.ok);
  EXPECT_NE(f.error.find("session"), std::string::npos);
  EXPECT_FALSE(kv_oracle::judge_files("/nonexistent/board.dsn").ok);
}

}  // namespace
