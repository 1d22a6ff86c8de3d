// The escape channel of a pair's fat pin, taken from a member's earlier
// path: which end of the path leaves the fat pin, the rectangle beside the
// pads on the layer the path changes to, the escape direction, the
// members' order across the channel and the polarity written for it, and
// the channel going again where it meets the other end.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "checks/pair_polarity.h"
#include "database/net.h"
#include "database/pair_access.h"
#include "database/routing/pair_rules.h"
#include "database/rules.h"
#include "database/shapes/shape_chains.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/units.h"
#include "database/session/switches.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "route/pairs/fat_escapes.h"
#include "support/design_builder.h"
#include "support/design_text.h"
#include "route/pairs/column_pair_board.h"

namespace {

// A segment of width 80 from (x1, y1) to (x2, y2) on one layer.
dp_path_segment channel_seg(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int layer) {
  dp_path_segment s;
  s.box = box_typ(std::min(x1, x2) - 40, std::min(y1, y2) - 40, std::max(x1, x2) + 40, std::max(y1, y2) + 40);
  s.zlo = s.zhi = layer;
  s.dir = x1 == x2 ? (y2 > y1 ? DIR_N : DIR_S) : (x2 > x1 ? DIR_E : DIR_W);
  return s;
}

class escape_channel_test : public column_pair_fixture {
 protected:
  // A terminal of the placeholder net with one rectangle.
  term_typ* other_end(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int layer) {
    term_typ* t = new_terminal_template(METAL, (xlo + xhi) / 2, (ylo + yhi) / 2, layer, layer, 0.0);
    placeholder.addTerm(t);
    shape_typ* s = create_rect_shape(t, OBJ_TERM, xlo, ylo, xhi, yhi, layer, layer);
    s->next = nullptr;
    t->shape = s;
    made.push_back(t);
    return t;
  }
};

TEST_F(escape_channel_test, ChannelStandsBesideThePadsWhereThePathChangesLayer) {
  struct row {
    const char* what;
    std::vector<dp_path_segment> path;
    bool made;
    box_typ channel;
    int layer, direction, orientation, escape;
    // The members' order across the channel, by net.
    const char* first;
  } rows[] = {
      // P1's path runs east out of its pad to a via at x 3600 and on along
      // BOTTOM: the channel is where the two segments cross, east of the
      // pads; looking east the members run from low y to high.
      {"leaving east",
       {channel_seg(3000, 10240, 3600, 10240, 1), channel_seg(3600, 10240, 20000, 10240, 2)},
       true, box_typ(3560, 10200, 3640, 10280), 2, DIR_E, 1, DIR_E, "N1"},
      // The same path run the other way: it ends at the pads, so its last
      // segments count and their directions turn round.
      {"arriving from the east",
       {channel_seg(20000, 10240, 3600, 10240, 2), channel_seg(3600, 10240, 3000, 10240, 1)},
       true, box_typ(3560, 10200, 3640, 10280), 2, DIR_E, 1, DIR_E, "N1"},
      // West out of the pads, then north on BOTTOM: looking west the
      // members run from high y to low, and the fat wire leaves north.
      {"leaving west, turning north",
       {channel_seg(3000, 10240, 2400, 10240, 1), channel_seg(2400, 10240, 2400, 15000, 2)},
       true, box_typ(2360, 10200, 2440, 10280), 2, DIR_W, 1, DIR_N, "P1"},
      // Out of N1's pad south, to BOTTOM: below the column P1 would have
      // to run over N1's pad to come out beside it.
      {"leaving south past the partner's pad",
       {channel_seg(3000, 9760, 3000, 9000, 1), channel_seg(3000, 9000, 8000, 9000, 2)},
       false, {}, 0, 0, 0, 0, nullptr},
      // No layer change after the segment that leaves the pads.
      {"same layer after the pads",
       {channel_seg(3000, 10240, 3600, 10240, 1), channel_seg(3600, 10240, 8000, 10240, 1)},
       false, {}, 0, 0, 0, 0, nullptr},
      // Both ends of the path lie on the pads by the same area: which end
      // leaves them is not told.
      {"both ends on the pads alike",
       {channel_seg(3000, 10240, 3600, 10240, 1), channel_seg(3600, 10240, 3600, 9760, 2),
        channel_seg(3600, 9760, 3000, 9760, 1)},
       false, {}, 0, 0, 0, 0, nullptr},
      // Neither end meets the pads.
      {"path away from the pads",
       {channel_seg(5000, 10240, 6000, 10240, 1), channel_seg(6000, 10240, 9000, 10240, 2)},
       false, {}, 0, 0, 0, 0, nullptr},
      {"one segment", {channel_seg(3000, 10240, 3600, 10240, 1)}, false, {}, 0, 0, 0, 0, nullptr},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    term_typ* fat = fat_pin();
    ASSERT_TRUE(fat);
    const shape_typ* pads = fat->shape;
    std::vector<term_typ*> members = {p1, n1};
    std::vector<wire_typ*> member_wires = wires;
    ASSERT_EQ(make_pair_escape_channel(fat, r.path, &members, &member_wires), r.made);
    if (!r.made) {
      // Nothing is left behind.
      EXPECT_EQ(fat->shape, pads);
      EXPECT_EQ(term_escape_direction(fat), 0);
      EXPECT_EQ(members[0], p1);
      continue;
    }
    const shape_typ* ch = fat->shape;
    ASSERT_NE(ch, pads);
    EXPECT_EQ(ch->next, pads);
    EXPECT_EQ(ch->shapeKind(), RECTANGLE);
    EXPECT_EQ(ch->xlo, r.channel.xlo);
    EXPECT_EQ(ch->ylo, r.channel.ylo);
    EXPECT_EQ(ch->xhi, r.channel.xhi);
    EXPECT_EQ(ch->yhi, r.channel.yhi);
    EXPECT_EQ(ch->zlo, r.layer);
    EXPECT_EQ(ch->zhi, r.layer);
    EXPECT_EQ(ch->dir(), r.direction);
    EXPECT_EQ(shape_escape_orientation(ch), r.orientation);
    EXPECT_EQ(term_escape_direction(fat), r.escape);
    ASSERT_EQ(members.size(), 2u);
    EXPECT_STREQ(members[0]->net()->name, r.first);
    // The wires follow their members.
    EXPECT_EQ(member_wires[0]->net(), members[0]->net());
    EXPECT_EQ(member_wires[1]->net(), members[1]->net());
    const int polar = dp_get_polar(term_polarity_table(fat, false), r.layer, r.direction);
    EXPECT_EQ(polar, polarity_of_order(members));
    EXPECT_NE(polar, dp_polarity_none());
  }
}

TEST_F(escape_channel_test, ChannelsWithMembersInReverseOrderRecordPartnerPolarities) {
  term_typ* east = fat_pin();
  term_typ* west = fat_pin();
  ASSERT_TRUE(east && west);
  std::vector<term_typ*> members = {p1, n1};
  std::vector<wire_typ*> member_wires = wires;
  ASSERT_TRUE(make_pair_escape_channel(
      east, {channel_seg(3000, 10240, 3600, 10240, 1), channel_seg(3600, 10240, 20000, 10240, 2)}, &members,
      &member_wires));
  members = {p1, n1};
  member_wires = wires;
  ASSERT_TRUE(make_pair_escape_channel(
      west, {channel_seg(3000, 10240, 2400, 10240, 1), channel_seg(2400, 10240, 2400, 15000, 2)}, &members,
      &member_wires));
  const int pe = dp_get_polar(term_polarity_table(east, false), 2, DIR_E);
  const int pw = dp_get_polar(term_polarity_table(west, false), 2, DIR_W);
  EXPECT_NE(pe, dp_polarity_none());
  EXPECT_EQ(pw, dp_polarity_partner(pe));
  // The tables live for the attempt only.
  forget_pair_bytes();
  EXPECT_EQ(term_polarity_table(east, false), nullptr);
  EXPECT_EQ(term_escape_direction(east), 0);
}

TEST_F(escape_channel_test, ChannelMeetingTheOtherEndGoesAgain) {
  const std::vector<dp_path_segment> path = {channel_seg(3000, 10240, 3600, 10240, 1),
                                             channel_seg(3600, 10240, 20000, 10240, 2)};
  struct row {
    const char* what;
    box_typ other;
    int layer;
    bool dropped;
  } rows[] = {
      {"other end's copper over the channel", box_typ(3500, 10000, 3700, 10400), 2, true},
      {"touching its edge", box_typ(3640, 10280, 3800, 10400), 2, true},
      {"on the other layer", box_typ(3500, 10000, 3700, 10400), 1, false},
      {"clear of it", box_typ(3700, 10000, 3900, 10400), 2, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    term_typ* fat = fat_pin();
    std::vector<term_typ*> members = {p1, n1};
    std::vector<wire_typ*> member_wires = wires;
    ASSERT_TRUE(make_pair_escape_channel(fat, path, &members, &member_wires));
    const shape_typ* pads = fat->shape->next;
    term_typ* other = other_end(r.other.xlo, r.other.ylo, r.other.xhi, r.other.yhi, r.layer);
    drop_overlapping_escape_shapes(fat, other);
    EXPECT_EQ(fat->shape == pads, r.dropped);
    EXPECT_EQ(term_escape_direction(fat), r.dropped ? 0 : DIR_E);
  }
}

TEST_F(escape_channel_test, StepsShorterThanTheWireIsWideStayInTheirSegment) {
  // P1's wire leaves its pad east on TOP to a via at x 3600 and runs on
  // along BOTTOM; the route's own steps across the top run count as the
  // run's copper when they are shorter than the wire is wide.
  struct run {
    int32_t x1, y1, x2, y2;
    int layer;
  };
  struct row {
    const char* what;
    std::vector<run> runs;
    size_t segments;
    bool made;
  } rows[] = {
      {"one-unit steps at both ends of the top run",
       {{3000, 10240, 3000, 10241, 1}, {3000, 10241, 3600, 10241, 1}, {3600, 10241, 3600, 10240, 1},
        {3600, 10240, 20000, 10240, 2}},
       2, true},
      {"a step as long as the wire is wide is a segment of the way",
       {{3000, 10240, 3000, 10320, 1}, {3000, 10320, 3600, 10320, 1}, {3600, 10320, 20000, 10320, 2}},
       3, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    term_typ* via = new_terminal_template(VIA, 3600, r.runs.back().y1, 1, 2, 0.0);
    made.push_back(via);
    wire_typ top, bottom;
    top.from = p1, top.to = via;
    bottom.from = via, bottom.to = wires[0]->to;
    shape_typ** tails[2] = {&top.shape, &bottom.shape};
    for (const run& q : r.runs) {
      wire_typ& w = q.layer == 1 ? top : bottom;
      const int dir = q.x1 == q.x2 ? (q.y2 > q.y1 ? DIR_N : DIR_S) : (q.x2 > q.x1 ? DIR_E : DIR_W);
      shape_typ* sh = create_path_shape(&w, OBJ_WIRE, q.x1, q.y1, q.x2, q.y2, 80, dir, q.layer);
      sh->next = nullptr;
      shape_typ**& tail = tails[q.layer - 1];
      *tail = sh;
      tail = &sh->next;
    }
    const std::vector<dp_path_segment> path = path_segments_from({&top, &bottom}, p1);
    EXPECT_EQ(path.size(), r.segments);
    term_typ* fat = fat_pin();
    std::vector<term_typ*> members = {p1, n1};
    std::vector<wire_typ*> member_wires = wires;
    EXPECT_EQ(make_pair_escape_channel(fat, path, &members, &member_wires), r.made);
    if (r.made) {
      const shape_typ* channel = fat->shape;
      EXPECT_EQ(channel->xlo, 3560);
      EXPECT_EQ(channel->xhi, 3640);
      EXPECT_EQ(term_escape_direction(fat), DIR_E);
    }
    delete_shape_chain(top.shape, false);
    delete_shape_chain(bottom.shape, false);
    top.shape = bottom.shape = nullptr;
    top.from = top.to = bottom.from = bottom.to = nullptr;
  }
}

TEST(escape_channel_sides, DominantSideNeedsAStrictMajority) {
  struct row {
    std::vector<int> bits;
    int side;
  } rows[] = {
      {{1, 1, 4}, DIR_N},   {{2, 2}, DIR_S},  {{4, 12, 4}, DIR_E}, {{8}, DIR_W},
      {{1, 2}, 0},          {{63, 63}, 0},    {{}, 0},             {{0, 0}, 0},
      {{3, 1, 16 | 32}, DIR_N},
  };
  for (const row& r : rows) EXPECT_EQ(dominant_side_of_votes(r.bits), r.side);
}

TEST(escape_channel_sides, SegmentLeavesByItsDirectionOrAwayFromThePad) {
  const box_typ pad(0, 0, 100, 100);
  const auto undirected = [](int32_t x, int32_t y) {
    dp_path_segment s;
    s.box = box_typ(x - 10, y - 10, x + 10, y + 10);
    return s;
  };
  dp_path_segment north = undirected(50, 300);
  north.dir = DIR_N;
  struct row {
    const char* what;
    dp_path_segment seg;
    bool reversed;
    int direction;
  } rows[] = {
      {"own direction", north, false, DIR_N},
      {"own direction reversed", north, true, DIR_S},
      // The pad lies east of the centre: leave west.
      {"pad to the east", undirected(-200, 50), false, DIR_W},
      {"pad to the west", undirected(300, 50), false, DIR_E},
      {"pad to the north", undirected(50, -200), false, DIR_S},
      {"pad to the south", undirected(50, 300), true, DIR_N},
      // Farther off in x than in y wins.
      {"off in both, x farther", undirected(-300, -100), false, DIR_W},
      {"centre on the pad", undirected(50, 50), false, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(segment_escape_direction(r.seg, pad, r.reversed), r.direction);
  }
}

}  // namespace
