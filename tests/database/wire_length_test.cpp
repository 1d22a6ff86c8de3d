// Wire lengths, via lengths, pair averages, length marks and the
// width-dependent clearances.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/design.h"
#include "database/guide.h"
#include "database/links.h"
#include "database/net.h"
#include "database/path_list.h"
#include "database/term.h"
#include "database/width_clear.h"
#include "database/wire.h"
#include "database/wire_length.h"
#include "geometry/shape.h"
#include "database/routing/pair_rules.h"
#include "database/rules.h"
#include "runtime/run_flags.h"
#include "support/capture.h"
#include "support/design_builder.h"

namespace {

using pts = std::vector<std::pair<int32_t, int32_t>>;

// Owns the rules that the tests hang on wires, nets and guides. The destructor body runs before
// the members are destroyed, so the rules go while the builder's design still exists; that is why
// each test sets own_rule back to null before it ends.
struct wire_lengths : ::testing::Test {
  design_builder b{2};
  padstack_typ* via_pad = b.through_pad("via", 5);
  std::vector<rule_typ*> rules;

  ~wire_lengths() override {
    // The flag is global, so it is reset here and not in the test that sets it: a failed ASSERT
    // leaves a test early, and the following tests would then measure in IC mode.
    ic_mode_flag = false;
    for (rule_typ* r : rules) destroy_rule(r);
  }
  // Hands out a borrowed rule: the fixture keeps it in rules and destroys it, so callers must not
  // free it.
  rule_typ* rule_with_factor(double f) {
    rule_typ* r = clone_rule(nullptr);
    r->length_factor = f;
    rules.push_back(r);
    return r;
  }
  static term_typ* point(net_typ* n, int kind, int32_t x, int32_t y) { return design_builder::point(n, kind, x, y); }
};

// The factor is applied to the length already truncated, and the product is truncated again. For
// (100, 100) the length 141.42 becomes 141, and 141 * 1.5 = 211.5 gives 211; scaling the unrounded
// length would give 212.
TEST_F(wire_lengths, SegmentLengthsTruncateDiagonalsAndScaleByTheWireFactor) {
  struct {
    int32_t x2, y2;
    int64_t plain;
  } cases[] = {{100, 100, 141}, {30, 40, 50}, {0, 70, 70}, {-70, 0, 70}, {1, 2, 2}};
  net_typ* n = b.net("N");
  term_typ* a = point(n, PIN, 0, 0);
  for (const auto& c : cases) {
    term_typ* z = point(n, PIN, c.x2, c.y2);
    wire_typ* w = b.wire(n, a, z, 1, 4, {{0, 0}, {c.x2, c.y2}});
    // With a null wire there is no rule to take a factor from, so this is the plain length even
    // while the wire carries one.
    EXPECT_EQ(shape_run_length(nullptr, w->shape), c.plain) << c.x2 << "," << c.y2;
    EXPECT_EQ(wire_length(w), c.plain);
    w->own_rule = rule_with_factor(1.5);
    EXPECT_EQ(shape_run_length(w, w->shape), static_cast<int64_t>(c.plain * 1.5));
    EXPECT_EQ(wire_weighted_length(w), static_cast<int64_t>(c.plain * 1.5));
    // The rule is freed before the wire is, so the pointer must not outlive this pass.
    w->own_rule = nullptr;
  }
}

// A half circle of radius 1000 drawn as two quarter arcs about (0, 0): each
// quarter is 1570 along its curve, where its chord is 1414.
TEST_F(wire_lengths, QuarterArcsAreMeasuredAlongTheirCurve) {
  net_typ* n = b.net("N");
  term_typ* a = point(n, PIN, 1000, 0);
  term_typ* z = point(n, PIN, -1000, 0);
  wire_typ* w = b.wire(n, a, z, 1, 4, {{1000, 0}, {0, 1000}, {-1000, 0}});
  for (shape_typ* s = w->shape; s; s = s->next) {
    // Turns the straight segment into an arc about (0, 0); it has to happen before any measuring,
    // since the shape was built from plain points.
    resolve_arc_quarter(s, 0, 0, 0);
    EXPECT_EQ(shape_run_length(nullptr, s), 1570);
  }
  // Each segment is truncated before the sum: 1570.8 counts as 1570, twice, so the wire has 3140
  // although the half circle is 3141.6 long.
  EXPECT_EQ(wire_length(w), 3140);
  // This length stays a double and is not truncated per segment, hence the comparison against pi
  // itself.
  EXPECT_NEAR(wire_shape_length(w), 1000 * 3.141592653589793, 1e-9);
  w->own_rule = rule_with_factor(1.5);
  // The factor works on the truncated sum: 3140 * 1.5 = 4710, where the exact curve would give
  // 4712.
  EXPECT_EQ(wire_weighted_length(w), 4710);
  w->own_rule = nullptr;
}

// A wire adds to the routed or the unrouted sum depending on whether it has copper. Either of the
// two attributes alone takes it out of both sums and out of the net's span.
TEST_F(wire_lengths, ExcludedWiresCountInNoTotal) {
  net_typ* n = b.net("N");
  term_typ* a = point(n, PIN, 0, 0);
  term_typ* c = point(n, PIN, 100, 0);
  term_typ* d = point(n, PIN, 100, 50);
  wire_typ* routed = b.wire(n, a, c, 1, 4, {{0, 0}, {100, 0}});
  wire_typ* open = b.connection(n, c, d);
  int64_t r = 0, u = 0;
  // The sums are added to and not overwritten: r still holds 100 after the second call. The caller
  // has to zero them first, as the loop below does.
  add_wire_length(routed, &r, &u);
  add_wire_length(open, &r, &u);
  EXPECT_EQ(r, 100);
  EXPECT_EQ(u, 50);
  // The span joins routed and unrouted wiring: 100 + 50.
  EXPECT_EQ(net_total_span(n), 150);

  for (uint16_t attr : {wire_attr::kFix, wire_attr::kConnectionLock}) {
    routed->attributes = attr;
    open->attributes = attr;
    r = u = 0;
    add_wire_length(routed, &r, &u);
    add_wire_length(open, &r, &u);
    EXPECT_EQ(r + u, 0);
    EXPECT_EQ(net_total_span(n), 0);
    EXPECT_TRUE(excluded_from_length(routed));
  }
  routed->attributes = open->attributes = 0;
  // A null wire is reported as excluded too.
  EXPECT_TRUE(excluded_from_length(nullptr));
}

// An open connection is measured as dx + dy, not along the diagonal: 30 + 40 = 70, where a routed
// segment over the same offset is 50 long. Its scaled value is rounded, while routed lengths are
// truncated.
TEST_F(wire_lengths, UnroutedSpanUsesTheGuideFactorThenTheNetFactor) {
  net_typ* n = b.net("N");
  term_typ* a = point(n, PIN, 0, 0);
  term_typ* c = point(n, PIN, 30, 40);
  wire_typ* open = b.connection(n, a, c);
  EXPECT_EQ(wire_or_guide_length(open), 70);
  EXPECT_EQ(weighted_length_or_span(open), 70);
  // The weighted length covers routed copper only, so an open connection yields 0 here.
  EXPECT_EQ(wire_weighted_length(open), 0);
  n->own_rule = rule_with_factor(1.25);
  EXPECT_EQ(weighted_length_or_span(open), 88);  // 87.5 rounds up
  guide_typ* g = add_guide(n, a, c);
  open->guide = g;
  g->own_rule = rule_with_factor(0.5);
  // The guide's factor replaces the net's and is not multiplied with it: 70 * 0.5 = 35, while the
  // net still holds 1.25.
  EXPECT_EQ(weighted_length_or_span(open), 35);
  g->own_rule = nullptr;
  open->guide = nullptr;
  n->own_rule = nullptr;
}

// The excess of a marked stretch is its length along the wire less the straight distance between
// its two ends. Without marks the result is 0, however much the wire winds.
TEST_F(wire_lengths, TuningExcessIsTheDetourOfEachMarkedStretch) {
  net_typ* n = b.net("N");
  term_typ* a = point(n, PIN, 0, 0);
  term_typ* c = point(n, PIN, 40, 0);
  wire_typ* w = b.wire(n, a, c, 1, 4, {{0, 0}, {10, 0}, {10, 20}, {20, 20}, {20, 0}, {30, 0}, {30, 5}, {40, 0}});
  EXPECT_EQ(tuning_excess_length(w), 0);
  int i = 0;
  // Marks the segments from (10, 0) up, across and down to (20, 0): 20 + 10 + 20 = 50 of wire over
  // a straight distance of 10.
  for (shape_typ* s = w->shape; s; s = s->next, ++i)
    if (i >= 1 && i <= 3) s->setPolygonBit(shape_polygon::kLengthen, true);
  EXPECT_EQ(tuning_excess_length(w), 50 - 10);
  // A marked stretch that ends the wire runs to the last segment's end.
  i = 0;
  // The earlier marks stay, so two stretches now add up. The new one is 5 + 11 long, the diagonal
  // of 11.18 being truncated, and spans 10 from (30, 0) to (40, 0), which adds 6 to the 40.
  for (shape_typ* s = w->shape; s; s = s->next, ++i)
    if (i >= 5) s->setPolygonBit(shape_polygon::kLengthen, true);
  EXPECT_EQ(tuning_excess_length(w), 40 + (5 + 11) - 10);
}

// An SMD pad of half size 10 at each end: in IC mode the parts of the wire
// inside the pads are not wire length.
TEST_F(wire_lengths, IcWireLengthLeavesOutThePartsInsideTheEndPads) {
  padstack_typ* smd = b.smd_pad("smd", 10);
  image_typ* img = b.image("ONE");
  b.image_pin(img, "1", 0, 0, smd);
  net_typ* n = b.net("N");
  term_typ* p1 = b.connect(n, b.component("U1", img, 0, 0), "1");
  term_typ* p2 = b.connect(n, b.component("U2", img, 100, 50), "1");
  // The expectations below rest on both ends being SMD terminals, so the test stops here if the
  // builder made something else.
  ASSERT_EQ(p1->node(), SMD);
  wire_typ* w = b.wire(n, p1, p2, 1, 4, {{0, 0}, {0, 5}, {100, 5}, {100, 50}});
  // Outside IC mode the pads are ignored and the whole 150 counts.
  EXPECT_EQ(wire_length(w), 5 + 100 + 45);
  ic_mode_flag = true;
  // From p1: the first segment lies inside, the second leaves at x = 10.
  EXPECT_EQ(pad_exit_length(w), 5 + 10);
  // At p2 the last segment enters at y = 40.
  EXPECT_EQ(wire_length(w), 150 - 15 - 10);
  // The wire is handed back the way it was.
  EXPECT_EQ(w->termFrom(), p1);
  // A wire left turned round after its far end was measured would start at (100, 50).
  EXPECT_EQ(w->shape->xpt, 0);
  EXPECT_EQ(w->shape->ypt, 0);
  EXPECT_EQ(segment_length_outside_pads(w, w->shape), 0);
  EXPECT_EQ(segment_length_outside_pads(w, w->lastShape()), 35);
  // Taken segment by segment, the middle one gives its full 100 although its first 10 lie in the
  // pad of p1. The three results add up to 135, so they must not be summed in place of
  // wire_length, which gives 125.
  EXPECT_EQ(segment_length_outside_pads(w, w->shape->next), 100);

  // A short wire between two overlapping pads lies inside both: no length,
  // never a negative one.
  term_typ* p3 = b.connect(n, b.component("U3", img, 300, 0), "1");
  term_typ* p4 = b.connect(n, b.component("U4", img, 310, 0), "1");
  // The wire is 10 long and each pad covers all of it. Taking off 10 at both ends would leave -10,
  // which is reported and then clamped to 0.
  wire_typ* inside = b.wire(n, p3, p4, 1, 4, {{300, 0}, {310, 0}});
  trace_output_on = true;
  output_capture cap;
  EXPECT_EQ(wire_length(inside), 0);
  // Another global: left on, it would add trace output to later tests.
  trace_output_on = false;
  EXPECT_NE(cap.out().find("## wire distance is < 0."), std::string::npos);
}

// A via is marked when it is counted, so several guides that share it can be summed without
// counting it twice. Passing true starts the count afresh; passing false keeps the marks of
// earlier calls.
TEST_F(wire_lengths, ViasOfAPathCountOnceWhileMarked) {
  net_typ* n = b.net("N");
  term_typ* a = point(n, PIN, 0, 0);
  term_typ* z = point(n, PIN, 300, 0);
  term_typ* v1 = b.via(n, 100, 0, via_pad);
  term_typ* v2 = b.via(n, 200, 0, via_pad);
  b.wire(n, a, v1, 1, 4, {{0, 0}, {100, 0}});
  b.wire(n, v1, v2, 2, 4, {{100, 0}, {200, 0}});
  b.wire(n, v2, z, 1, 4, {{200, 0}, {300, 0}});
  guide_typ* g = add_guide(n, a, z);
  // Reading the path list also finds the path. The via counts below go along it, so a path of
  // other than three wires ends the test.
  ASSERT_EQ(count_links(get_path_list(g)), 3);
  EXPECT_EQ(count_path_via_terms(g), 2);
  EXPECT_EQ(guide_via_length(g, true), 0);  // no via length given
  rule_typ* r = clone_rule(nullptr);
  rules.push_back(r);
  r->effective_via_length = 7;
  g->own_rule = r;
  // Two vias at 7 each.
  EXPECT_EQ(guide_via_length(g, true), 14);
  EXPECT_EQ(guide_via_length(g, false), 0);  // already counted
  EXPECT_EQ(guide_via_length(g, true), 14);
  EXPECT_EQ(guide_total_length(g, true), 300 + 14);
  EXPECT_EQ(guide_routed_length(g, 1), 300);
  EXPECT_EQ(count_path_via_terms(g), 2);
  // The calls above leave no counted mark behind on the via.
  EXPECT_FALSE(term_via_counted(v1));
  g->own_rule = nullptr;
}

// For a pair the result is the mean of its members, truncated: (101 + 100) / 2 = 100.5 gives 100.
// Before the pair is made, g1 reports its own 101.
TEST_F(wire_lengths, PairAveragesTruncate) {
  net_typ* n = b.net("N");
  term_typ* a = point(n, PIN, 0, 0);
  term_typ* c = point(n, PIN, 101, 0);
  term_typ* d = point(n, PIN, 0, 10);
  term_typ* e = point(n, PIN, 100, 10);
  b.wire(n, a, c, 1, 4, {{0, 0}, {101, 0}});
  b.wire(n, d, e, 1, 4, {{0, 10}, {100, 10}});
  guide_typ* g1 = add_guide(n, a, c);
  guide_typ* g2 = add_guide(n, d, e);
  EXPECT_EQ(pair_guide_routed_length(g1), 101);
  guide_typ* members[2] = {g1, g2};
  dp_make_pair(members, 2);
  // Only serves to give topology a non-null address. It is a local, so the pointer is set back to
  // null before the function ends.
  int topology_marker = 0;
  n->topology = &topology_marker;
  EXPECT_EQ(pair_guide_routed_length(g1), 100);
  EXPECT_EQ(pair_guide_total_length(g2, true), 100);
  n->topology = nullptr;
  dp_destroy_guide_pair(g1);
}

// The first two totals are the routed and unrouted length of the connection, the last two those of
// the net. The fixed wire is left out of the net's 100, yet count_member_wires still counts it,
// giving 3.
TEST_F(wire_lengths, ConnectionTotalsCoverTheConnectionAndTheNet) {
  net_typ* n = b.net("N");
  term_typ* a = point(n, PIN, 0, 0);
  term_typ* c = point(n, PIN, 100, 0);
  term_typ* d = point(n, PIN, 100, 60);
  term_typ* e = point(n, PIN, 0, 60);
  wire_typ* w = b.wire(n, a, c, 1, 4, {{0, 0}, {100, 0}});
  b.connection(n, c, d);
  b.wire(n, d, e, 1, 4, {{100, 60}, {0, 60}})->attributes = wire_attr::kFix;
  int64_t t[4];
  connection_length_totals(w, &t[0], &t[1], &t[2], &t[3]);
  EXPECT_EQ(t[0], 100);
  EXPECT_EQ(t[1], 0);
  EXPECT_EQ(t[2], 100);
  EXPECT_EQ(t[3], 60);
  EXPECT_EQ(count_member_wires(n), 3);
}

// Two separate marks are followed here: membership says that an item takes part in a length, the
// counted mark that it has been added already. Setting the member marks of a net also clears its
// counted marks.
TEST_F(wire_lengths, MemberMarksAndCountedMarks) {
  net_typ* n = b.net("N");
  term_typ* a = point(n, PIN, 0, 0);
  term_typ* c = point(n, XYZ, 100, 0);
  term_typ* z = point(n, PIN, 200, 0);
  wire_typ* w1 = b.wire(n, a, c, 1, 4, {{0, 0}, {100, 0}});
  wire_typ* w2 = b.wire(n, c, z, 1, 4, {{100, 0}, {200, 0}});
  guide_typ* g = add_guide(n, a, z);
  w1->guide = w2->guide = g;
  set_net_member_marks(n, true);
  EXPECT_TRUE(wire_length_member(w1) && !wire_length_counted(w1));
  EXPECT_TRUE(term_length_member(c) && !term_via_counted(c));
  EXPECT_EQ(count_uncounted_members(g), 2);
  // Two member wires on one layer meet at c: c is shared.
  EXPECT_FALSE(term_member_ok(c));
  EXPECT_TRUE(term_member_ok(a));
  // Links that name component-order guides are not read as wires.
  g->flags |= guide_flags::kComponentOrder;
  term_link_check_all(n, true);
  g->flags &= ~guide_flags::kComponentOrder;
  EXPECT_FALSE(term_member_ok(c));
  EXPECT_TRUE(term_member_ok(a));
  // Takes the member mark from c, which failed term_member_ok, and leaves it on a, which passed.
  clear_unshared_member_terms(g);
  EXPECT_FALSE(term_length_member(c));
  EXPECT_TRUE(term_length_member(a));

  // Marks the path as counted without touching membership.
  mark_guide_path_once(g);
  EXPECT_EQ(count_uncounted_members(g), 0);
  EXPECT_TRUE(wire_length_member(w1));

  // The detail counts each member once, then nothing.
  set_net_member_marks(n, true);
  int64_t r, u, fr, fu, v, s, tuning;
  EXPECT_EQ(guide_length_detail(g, false, &r, &u, &fr, &fu, &v, &s, &tuning), 200);
  EXPECT_EQ(s, 2 * 200);
  EXPECT_EQ(guide_length_detail(g, false, &r, &u, &fr, &fu, &v, &s, &tuning), 0);
  // The net's total does not depend on the counted marks that the two calls above left on the
  // wires.
  EXPECT_EQ(net_length_detail(n), 200);

  guide_group_typ group;
  push_link(&group.guides, g);
  // With false the member marks are taken off and the counted marks set, the reverse of the
  // starting state; the group's length still comes out as 200.
  group_set_member_marks(&group, false);
  EXPECT_EQ(count_member_wires(n), 0);
  EXPECT_TRUE(wire_length_counted(w2));
  EXPECT_EQ(group_guide_length(&group), 200);
  // The group is a local and its links were pushed by hand, so they are freed by hand.
  free_links(group.guides);
  w1->guide = w2->guide = nullptr;
}

// -- width-dependent clearances --------------------------------------------------------

struct width_clears : ::testing::Test {
  std::vector<width_clear_typ*> made;
  ~width_clears() override {
    for (width_clear_typ* e : made) free_width_clear(e);
  }
  // Appends to the end of the chain, so the first entry made stays the head that tests pass on. By
  // default an entry covers all kinds and has no long clearance, both length values being -1.
  width_clear_typ* entry(int32_t threshold, int32_t clearance, uint32_t flags = width_clear_flags::kAllKinds,
                         int32_t length = -1, int32_t long_clearance = -1) {
    width_clear_typ* e = new_width_clear();
    e->width_threshold = threshold, e->clearance = clearance, e->flags = flags;
    e->length_threshold = length, e->long_clearance = long_clearance;
    if (!made.empty()) made.back()->next = e;
    made.push_back(e);
    return e;
  }
};

// The key leaves out width threshold and clearance: e holds 0 for both and f holds -1, yet they
// match as soon as their flags agree.
TEST_F(width_clears, FreshEntriesAreUnset) {
  width_clear_typ* e = entry(0, 0);
  width_clear_typ* f = new_width_clear();
  EXPECT_EQ(f->width_threshold, -1);
  EXPECT_EQ(f->clearance, -1);
  EXPECT_EQ(f->length_threshold, -1);
  EXPECT_EQ(f->long_clearance, -1);
  EXPECT_FALSE(same_width_clear_key(e, f));
  f->flags = width_clear_flags::kAllKinds;
  EXPECT_TRUE(same_width_clear_key(e, f));
  // This entry was made outside the fixture's list, so it is freed here.
  free_width_clear(f);
}

// The entries stand with the widest threshold first. A width of 15 passes over 20 and takes the
// entry of 10; a width of exactly 20 already takes the first. Below the last threshold, or with no
// list, the result is -1.
TEST_F(width_clears, TheWidestEntryNotAboveTheLargerWidthDecides) {
  width_clear_typ* first = entry(20, 8);
  entry(10, 6);
  struct {
    int32_t w1, w2, want;
  } cases[] = {{25, 5, 8}, {5, 25, 8}, {20, 0, 8}, {15, 5, 6}, {10, 10, 6}, {9, 5, -1}};
  for (const auto& c : cases)
    EXPECT_EQ(width_clearance(first, nullptr, nullptr, 3, 3, c.w1, c.w2), c.want) << c.w1 << " " << c.w2;
  EXPECT_EQ(width_clearance(nullptr, nullptr, nullptr, 3, 3, 25, 5), -1);
}

// Kind 3 is a wire, 4 a via, and 1, 2 and 5 count as pins, in either order. So 3 with 5 matches
// the pin and wire flag, while 4 with 2 matches neither flag and gets -1.
TEST_F(width_clears, KindPairsSelectTheEntries) {
  width_clear_typ* first = entry(10, 8, width_clear_flags::kViaVia | width_clear_flags::kPinWire);
  struct {
    int k1, k2, want;
  } cases[] = {{4, 4, 8}, {3, 2, 8}, {1, 3, 8}, {3, 5, 8}, {3, 3, -1}, {3, 4, -1}, {4, 2, -1}, {7, 7, -1}, {2, 2, -1}};
  for (const auto& c : cases)
    EXPECT_EQ(width_clearance(first, nullptr, nullptr, c.k1, c.k2, 20, 20), c.want) << c.k1 << " " << c.k2;
}

// The length compared is the overlap of the two boxes along x or y, and reaching the threshold is
// enough. In the first case x overlaps from 50 to 150, exactly 100, so 12 applies instead of 6.
TEST_F(width_clears, ParallelLengthChoosesTheLongClearance) {
  width_clear_typ* first = entry(10, 6, width_clear_flags::kAllKinds, 100, 12);
  struct {
    box_typ b1, b2;
    int want;
  } cases[] = {
      {{0, 0, 150, 10}, {50, 20, 200, 30}, 12},   // 100 of x overlap
      {{0, 0, 150, 10}, {51, 20, 200, 30}, 6},    // 99
      {{0, 0, 10, 150}, {20, 40, 30, 140}, 12},   // 100 of y overlap
      {{0, 0, 10, 10}, {500, 500, 600, 510}, 6},  // apart
  };
  for (const auto& c : cases) EXPECT_EQ(width_clearance(first, &c.b1, &c.b2, 3, 3, 20, 20), c.want);
  // With a single box its own longer side is the length: 120 reaches the threshold of 100, the 50
  // below does not.
  box_typ one{0, 0, 120, 5};
  EXPECT_EQ(width_clearance(first, &one, nullptr, 3, 3, 20, 20), 12);
  box_typ short_one{0, 0, 50, 5};
  EXPECT_EQ(width_clearance(first, &short_one, nullptr, 3, 3, 20, 20), 6);
}

// With this flag length_threshold is compared with the smaller width. For 25 and 12 the entry of
// 20 applies and 12 reaches its 10, so the long clearance 9 wins over 5. For 40 and 35 both
// entries offer a long clearance, 9 and 7, and the smaller is taken.
TEST_F(width_clears, AdjacentWidthEntriesPreferTheLongClearanceThenTheSmallest) {
  width_clear_typ* first = entry(20, 5, width_clear_flags::kAllKinds | width_clear_flags::kAdjacentWidth, 10, 9);
  entry(30, 4, width_clear_flags::kAllKinds | width_clear_flags::kAdjacentWidth, 30, 7);
  struct {
    int32_t w1, w2, want;
  } cases[] = {{25, 12, 9}, {25, 5, 5}, {40, 5, 4}, {40, 35, 7}, {15, 15, -1}};
  for (const auto& c : cases)
    EXPECT_EQ(width_clearance(first, nullptr, nullptr, 3, 3, c.w1, c.w2), c.want) << c.w1 << " " << c.w2;
  // A plain entry behind them ends the walk.
  entry(0, 2);
  EXPECT_EQ(width_clearance(first, nullptr, nullptr, 3, 3, 15, 15), 2);
}

// The maximum takes the long clearance into account without knowing any parallel length: the first
// entry yields 11, not 8. Applying it to a rule only raises values, and writes both orders of a
// kind pair as well as the separate pin fields.
TEST_F(width_clears, WidthRaisesTheRuleClearances) {
  width_clear_typ* first = entry(20, 8, width_clear_flags::kWireWire | width_clear_flags::kPinWire, 100, 11);
  entry(10, 6, width_clear_flags::kViaPin | width_clear_flags::kViaVia);
  EXPECT_EQ(max_width_clearance(first, 25, 3, 3), 11);
  EXPECT_EQ(max_width_clearance(first, 15, 3, 3), -1);
  EXPECT_EQ(max_width_clearance(first, 15, 4, 2), 6);
  EXPECT_EQ(max_width_clearance(first, 0, 4, 2), -1);

  rule_typ rule;
  rule.width_based_clear = first;
  rule.clearance[3][3] = 12;  // already above: kept
  rule.clearance[4][5] = 7;
  apply_width_clearances(&rule, 25);
  EXPECT_EQ(rule.clearance[3][3], 12);
  EXPECT_EQ(rule.clearance[3][2], 11);
  EXPECT_EQ(rule.wire_pin_clearance, 11);
  EXPECT_EQ(rule.clearance[3][5], 11);
  EXPECT_EQ(rule.clearance[5][3], 11);
  EXPECT_EQ(rule.clearance[4][4], 6);
  EXPECT_EQ(rule.clearance[4][2], 6);
  EXPECT_EQ(rule.via_pin_clearance, 6);
  EXPECT_EQ(rule.clearance[4][5], 7);  // higher already
  // Neither entry covers a wire against a via, so the value stays unset.
  EXPECT_EQ(rule.clearance[3][4], -1);

  // The scaled current value counts.
  rule_typ scaled;
  scaled.width_based_clear = first;
  // Stored as 6, it counts as 12 under the scale of 2.0 and is already above 11, so it is kept.
  // The unset pair still receives the plain 11.
  scaled.clearance[3][3] = 6;
  set_clearance_scale(2.0);
  apply_width_clearances(&scaled, 25);
  // The scale is global and has to be put back for later tests.
  set_clearance_scale(0.0);
  EXPECT_EQ(scaled.clearance[3][3], 6);
  EXPECT_EQ(scaled.clearance[3][2], 11);
}

}  // namespace
