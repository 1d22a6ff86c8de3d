// The channel router on channels built by hand: a horizontal channel along
// x from 0 to 2000, y 0 to 200 across, runs between two nodes whose exits
// (the shapes they leave by) lie above, below or level with them.  Nothing
// of the route index takes part: only the runs and their tracks.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "route/track/channel_router.h"
#include "route/track/troute_state.h"
#include "runtime/run_flags.h"
#include "support/capture.h"
#include "support/design_builder.h"

namespace {

// Where a run's end leaves the channel: up (above the pin), down, or
// along the channel.
enum class exit_to { level, up, down };

struct end_spec {
  int32_t x;
  exit_to exit;
};

struct run_spec {
  int net;  // runs of one number are one net
  end_spec a, b;
  int32_t y = 100;  // where the pins lie across the channel
  int layer = 1;
};

// Distinct nets are told apart by pointer only.
const net_typ* net_no(int k) { return reinterpret_cast<const net_typ*>(static_cast<uintptr_t>(k) * 64); }

class channel_case : public ::testing::Test {
 protected:
  void SetUp() override {
    fresh = std::make_unique<design_builder>(2);
    channel_bounds = channel_run_bounds();
    channel_bounds.obstacles = false;
    forget_troute_state();
    troute_reset_state(0, 0);
    troute_state.flags |= troute_flag::kConstraintGraph;
  }
  void TearDown() override {
    free_channels(arrays);
    forget_troute_state();
    channel_bounds = channel_run_bounds();
    channel_pins = channel_pin_services();
    trace_output_on = false;
  }

  channel_typ* channel(int32_t ylo, int32_t yhi) {
    auto* c = new channel_typ;
    c->direction = 1;
    channel_init(c, 2, 0, ylo, 2000, yhi);
    arrays.rows.push_back(c);
    return c;
  }

  cr_node* make_node(const end_spec& e, int32_t y, int layer, bool partition) {
    nodes.push_back(std::make_unique<cr_node>());
    cr_node* n = nodes.back().get();
    n->x = e.x, n->y = y, n->zlo = n->zhi = layer;
    n->wire_width = 10, n->clearance = 10;
    n->partition = partition;
    n->own = cr_end_object{e.x - 5, y - 5, e.x + 5, y + 5, layer, layer, nullptr, false};
    if (e.exit != exit_to::level) {
      const int32_t dy = e.exit == exit_to::up ? 60 : -60;
      exits.push_back(std::make_unique<cr_end_object>(
          cr_end_object{e.x - 5, y + dy - 5, e.x + 5, y + dy + 5, layer, layer, nullptr, false}));
      n->exit = exits.back().get();
    }
    return n;
  }

  void add(channel_typ* c, const run_spec& r, bool partition = false) {
    paths.push_back(std::make_unique<cr_path>());
    cr_path* p = paths.back().get();
    p->net = net_no(r.net);
    p->net_name = "";
    p->first = make_node(r.a, r.y, r.layer, partition);
    p->first->next = make_node(r.b, r.y, r.layer, partition);
    c->paths.push_back(p);
  }

  static std::vector<crnet*> runs(const channel_typ* c) {
    std::vector<crnet*> out;
    for (crnet* n = c->crnets; n; n = n->next) out.push_back(n);
    return out;
  }

  static crnet* run_of(const channel_typ* c, int net) {
    for (crnet* n = c->crnets; n; n = n->next)
      if (n->path->net == net_no(net)) return n;
    return nullptr;
  }

  // Two runs of different nets on one layer whose spans come within their
  // spacing must lie their widths and spacing apart.
  static void expect_no_overlap(const channel_typ* c) {
    const std::vector<crnet*> all = runs(c);
    for (size_t i = 0; i < all.size(); ++i)
      for (size_t j = i + 1; j < all.size(); ++j) {
        const crnet* a = all[i];
        const crnet* b = all[j];
        if (!a->track || !b->track || a->path->net == b->path->net || a->track->layer != b->track->layer) continue;
        const int32_t d = std::max(a->spacing, b->spacing);
        if (a->span_lo > b->span_hi + d || b->span_lo > a->span_hi + d) continue;
        EXPECT_GE(std::abs(a->position - b->position), a->half_width + b->half_width + d)
            << "runs at " << a->position << " and " << b->position;
      }
  }

  static int track_count(const channel_typ* c) {
    std::set<std::pair<int, int32_t>> tracks;
    for (const crnet* n = c->crnets; n; n = n->next)
      if (n->track) tracks.insert({n->track->layer, n->track->position});
    return static_cast<int>(tracks.size());
  }

  std::unique_ptr<design_builder> fresh;
  channel_arrays arrays;
  std::vector<std::unique_ptr<cr_node>> nodes;
  std::vector<std::unique_ptr<cr_end_object>> exits;
  std::vector<std::unique_ptr<cr_path>> paths;
};

// -- end orders and the graph ------------------------------------------------------------

TEST(end_order, OnlyExitsAcrossTheChannelOrderTwoRuns) {
  const struct {
    int a, b, expected;
  } rows[] = {
      {4, 3, 1}, {4, 1, 1}, {4, 5, 1}, {4, 4, 0},  // a leaves upward: a lies above unless b does too
      {3, 4, 2}, {3, 2, 2}, {3, 3, 0},             // a leaves downward: a lies below
      {1, 4, 2}, {2, 3, 1}, {5, 4, 2},             // a level, b across: b's answer turned round
      {1, 2, 0}, {2, 5, 0}, {5, 1, 0},             // neither across: no order
  };
  for (const auto& r : rows) EXPECT_EQ(end_order(r.a, r.b), r.expected) << r.a << " against " << r.b;
}

TEST(find_edge, FindsTheEdgeFromEitherSideAndStopsOnAListThatComesBack) {
  crnet a, b, c;
  cr_vertex* va = make_graph_vertex(&a);
  cr_vertex* vb = make_graph_vertex(&b);
  cr_vertex* vc = make_graph_vertex(&c);
  cr_edge* ab = make_graph_edge(va, vb, 1, 4);
  EXPECT_EQ(find_edge(va, vb), ab);
  EXPECT_EQ(find_edge(vb, va), ab);
  EXPECT_EQ(find_edge(va, vc), nullptr);
  EXPECT_EQ(net_relation(&a, &b), 1);
  EXPECT_EQ(net_relation(&b, &a), 2);
  EXPECT_EQ(net_relation(&a, &c), 0);
  // A damaged out list that runs back to its head: the walk ends, the
  // marks are cleared, the message is printed once.
  cr_edge* ac = make_graph_edge(va, vc, 1, 4);
  ac->next_out = ab;
  ab->next_out = ac;
  trace_output_on = true;
  std::string printed;
  {
    output_capture out;
    EXPECT_EQ(find_edge(va, vb), ab);
    EXPECT_EQ(find_edge(vb, vc), nullptr);
    cr_vertex lone;
    EXPECT_EQ(find_edge(va, &lone), nullptr);
    EXPECT_EQ(find_edge(va, &lone), nullptr);
    printed = out.out();
  }
  trace_output_on = false;
  EXPECT_EQ(printed, "## Simple cycle in out_edge list\n");
  EXPECT_FALSE(ab->visited);
  EXPECT_FALSE(ac->visited);
  free_constraint_graph();
}

TEST_F(channel_case, FacingExitsAddOneEdgeAndOpposedOnesReportACycleOnce) {
  channel_typ* c = channel(0, 200);
  // Net 1 leaves up at x 100 and net 2 down at x 105: 1 lies above 2.
  add(c, {1, {100, exit_to::up}, {900, exit_to::level}});
  add(c, {2, {105, exit_to::down}, {800, exit_to::level}});
  // Net 3 and 4 face each other at both ends with opposite answers.
  add(c, {3, {1100, exit_to::up}, {1500, exit_to::down}});
  add(c, {4, {1500, exit_to::level}, {1100, exit_to::level}});
  channel_rebuild(c, 1);
  trace_output_on = true;
  std::string printed;
  {
    output_capture out;
    build_constraint_graph(c);
    build_constraint_graph(c);
    printed = out.out();
  }
  trace_output_on = false;
  EXPECT_EQ(net_relation(run_of(c, 1), run_of(c, 2)), 1);
  EXPECT_EQ(net_relation(run_of(c, 2), run_of(c, 1)), 2);
  EXPECT_EQ(net_relation(run_of(c, 1), run_of(c, 3)), 0);
  EXPECT_NE(net_relation(run_of(c, 3), run_of(c, 4)), 0);
  EXPECT_EQ(printed, "## Simple cycle\n");
}

TEST_F(channel_case, OrderIsLongestFirstWithChainsAheadAndTiesInChannelOrder) {
  channel_typ* c = channel(0, 200);
  // 2 (shorter) must lie below 1, so it is packed first; 3 and 4 are as
  // long as each other and keep their channel order.
  add(c, {1, {100, exit_to::up}, {900, exit_to::level}});
  add(c, {2, {105, exit_to::down}, {400, exit_to::level}});
  add(c, {3, {1000, exit_to::level}, {1300, exit_to::level}});
  add(c, {4, {1400, exit_to::level}, {1700, exit_to::level}});
  channel_rebuild(c, 1);
  const std::vector<crnet*> before = runs(c);
  build_constraint_graph(c);
  order_channel_nets(c);
  std::vector<const net_typ*> order;
  for (const crnet* n : runs(c)) order.push_back(n->path->net);
  const net_typ* tie_first = nullptr;
  for (const crnet* n : before)
    if (n->path->net == net_no(3) || n->path->net == net_no(4)) {
      tie_first = n->path->net;
      break;
    }
  ASSERT_EQ(order.size(), 4u);
  EXPECT_EQ(order[0], net_no(2));
  EXPECT_EQ(order[1], net_no(1));
  EXPECT_EQ(order[2], tie_first);
}

// -- assigning whole channels ------------------------------------------------------------

struct channel_row {
  const char* what;
  int32_t width;  // across the channel
  std::vector<run_spec> runs;
  int tracks;      // expected, when all fit
  int unassigned;  // expected left
  std::vector<std::pair<int, int>> above;  // (upper, lower) nets
};

void PrintTo(const channel_row& r, std::ostream* os) { *os << r.what; }

class channel_table : public channel_case, public ::testing::WithParamInterface<channel_row> {};

TEST_P(channel_table, RunsShareTracksKeepApartAndHonourTheirExits) {
  const channel_row& r = GetParam();
  channel_typ* c = channel(0, r.width);
  for (const run_spec& s : r.runs) add(c, s);
  route_channels(arrays);
  int left = 0;
  for (const crnet* n : runs(c)) left += n->track == nullptr;
  EXPECT_EQ(left, r.unassigned);
  EXPECT_EQ(c->unassigned, r.unassigned);
  if (r.unassigned == 0) {
    EXPECT_EQ(track_count(c), r.tracks);
  }
  expect_no_overlap(c);
  for (const auto& [upper, lower] : r.above) {
    const crnet* u = run_of(c, upper);
    const crnet* l = run_of(c, lower);
    ASSERT_TRUE(u && l && u->track && l->track);
    EXPECT_GT(u->position, l->position) << "net " << upper << " must lie above net " << lower;
  }
  for (const crnet* n : runs(c))
    if (n->track) {
      EXPECT_GE(n->position, 0);
      EXPECT_LE(n->position, r.width);
    }
}

INSTANTIATE_TEST_SUITE_P(
    channels, channel_table,
    ::testing::Values(
        channel_row{"runs end to end share one track",
                    200,
                    {{1, {100, exit_to::level}, {400, exit_to::level}},
                     {2, {600, exit_to::level}, {900, exit_to::level}},
                     {3, {1100, exit_to::level}, {1900, exit_to::level}}},
                    1,
                    0,
                    {}},
        channel_row{"overlapping runs take a track each",
                    200,
                    {{1, {100, exit_to::level}, {900, exit_to::level}},
                     {2, {200, exit_to::level}, {800, exit_to::level}},
                     {3, {300, exit_to::level}, {1900, exit_to::level}},
                     {4, {1000, exit_to::level}, {1800, exit_to::level}}},
                    3,
                    0,
                    {}},
        channel_row{"a run leaving upward lies above the one leaving downward beside it",
                    200,
                    {{1, {100, exit_to::up}, {900, exit_to::level}},
                     {2, {105, exit_to::down}, {800, exit_to::level}}},
                    2,
                    0,
                    {{1, 2}}},
        channel_row{"a chain of three exits stacks three tracks in order",
                    200,
                    {{1, {100, exit_to::up}, {1500, exit_to::level}},
                     {2, {105, exit_to::down}, {700, exit_to::up}},
                     {3, {705, exit_to::down}, {1200, exit_to::level}}},
                    3,
                    0,
                    {{1, 2}, {2, 3}}},
        channel_row{"a narrow channel holds what fits and counts the rest",
                    30,
                    {{1, {100, exit_to::level}, {900, exit_to::level}},
                     {2, {200, exit_to::level}, {800, exit_to::level}},
                     {3, {300, exit_to::level}, {700, exit_to::level}}},
                    0,
                    1,
                    {}}),
    [](const ::testing::TestParamInfo<channel_row>& info) {
      std::string name;
      for (const char* p = info.param.what; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

// -- moving tracks and pins --------------------------------------------------------------

TEST_F(channel_case, ATrackMovesWithItsPinsOrNotAtAll) {
  channel_typ* c = channel(0, 200);
  add(c, {1, {100, exit_to::level}, {400, exit_to::level}, 50}, true);
  add(c, {2, {600, exit_to::level}, {900, exit_to::level}, 50}, true);
  channel_rebuild(c, 1);
  crnet* a = run_of(c, 1);
  crnet* b = run_of(c, 2);
  track_typ* t = place_net(c, a, 50, 1, false, true);
  ASSERT_TRUE(t);
  ASSERT_TRUE(track_accepts_net(t, b, 1));
  ASSERT_EQ(b->track, t);

  EXPECT_TRUE(move_track(t, 80));
  for (const crnet* n : {a, b}) {
    EXPECT_EQ(n->position, 80);
    for (const cr_node* p : run_pins(n)) EXPECT_EQ(p->y, 80);
  }
  // The second run's pins refuse to move: neither run's pins may stay on
  // the new line while the track stays on the old one.
  channel_pins.slide_pin = [](channel_typ*, cr_node* pin, int32_t across) {
    if (pin->x >= 600) return false;
    pin->y = across;
    return true;
  };
  EXPECT_FALSE(move_track(t, 120));
  EXPECT_EQ(t->position, 80);
  for (const crnet* n : {a, b})
    for (const cr_node* p : run_pins(n)) EXPECT_EQ(p->y, 80);
}

// The side pins of a run: the position the wires at its pins' ends fix
// pins it there with the pin of the chosen side; without one it is not
// pinned.  An edge pin left outside the channel first comes back two units
// inside it.
TEST_F(channel_case, ASideThatShowsAPositionPinsTheRunThere) {
  channel_typ* c = channel(0, 200);
  add(c, {1, {100, exit_to::level}, {400, exit_to::level}, 201}, true);
  channel_rebuild(c, 1);
  crnet* a = run_of(c, 1);
  ASSERT_NE(a, nullptr);
  channel_pins.slide_pin = [](channel_typ*, cr_node* pin, int32_t across) {
    pin->y = across;
    return true;
  };
  static int32_t answer = kNoPosition;
  channel_pins.side_position = [](crnet* n, cr_node** chosen, cr_node** other) {
    *chosen = answer == kNoPosition ? nullptr : n->path->first;
    *other = nullptr;
    return answer;
  };
  answer = 120;
  choose_side_pins(a);
  for (const cr_node* p : run_pins(a)) EXPECT_EQ(p->y, 198) << "back inside the channel";
  EXPECT_EQ(a->position, 120);
  EXPECT_TRUE(a->pinned());
  EXPECT_EQ(a->side_pin, a->path->first);
  answer = kNoPosition;
  choose_side_pins(a);
  EXPECT_FALSE(a->pinned());
  EXPECT_EQ(a->side_pin, nullptr);
}

TEST_F(channel_case, AWideRunCannotJoinATrackOfNarrowerRuns) {
  channel_typ* c = channel(0, 400);
  add(c, {1, {100, exit_to::level}, {400, exit_to::level}});
  add(c, {2, {600, exit_to::level}, {900, exit_to::level}});
  add(c, {3, {1100, exit_to::level}, {1400, exit_to::level}});
  channel_rebuild(c, 1);
  crnet* narrow = run_of(c, 1);
  crnet* wide = run_of(c, 2);
  crnet* same = run_of(c, 3);
  wide->half_width = 20;
  track_typ* t = place_net(c, narrow, 100, 1, false, true);
  ASSERT_TRUE(t);
  EXPECT_FALSE(track_accepts_net(t, wide, 1));
  EXPECT_EQ(wide->track, nullptr);
  EXPECT_TRUE(track_accepts_net(t, same, 1));
}

TEST_F(channel_case, PlacingNearAPositionOnTheBoundSearchesInward) {
  channel_typ* c = channel(0, 200);
  add(c, {1, {100, exit_to::level}, {900, exit_to::level}});
  add(c, {2, {200, exit_to::level}, {800, exit_to::level}});
  channel_rebuild(c, 1);
  crnet* first = run_of(c, 1);
  crnet* second = run_of(c, 2);
  ASSERT_TRUE(place_net(c, first, 200, 2, false, true));
  // The second wants the bound too: the first is there, so it goes down
  // the channel until it is clear of it.
  ASSERT_TRUE(place_net_near(second, 200, 2, 100));
  EXPECT_LE(second->position, 200 - 20);
  EXPECT_GE(second->position, 150);
  EXPECT_FALSE(second->state & 2) << "placed off its wanted position, it is not pinned";
}

TEST_F(channel_case, SqueezingPushesTracksAsideOnlyAsFarAsTheChannelHasRoom) {
  const struct {
    const char* what;
    int32_t width;
    std::vector<int32_t> placed;  // tracks of the runs already there
    int32_t pin;                  // where the last run's pins lie
    bool fits;
  } rows[] = {
      // No 20-wide gap anywhere, but the lower tracks can go down.
      {"room below the pin", 100, {15, 45, 83}, 50, true},
      // Three tracks 20 apart do not fit in 40 however they move.
      {"no room at all", 40, {10, 30}, 20, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    free_channels(arrays);
    forget_troute_state();
    troute_reset_state(0, 0);
    channel_typ* c = channel(0, r.width);
    int net = 1;
    for (size_t k = 0; k < r.placed.size(); ++k) add(c, {net++, {100, exit_to::level}, {900, exit_to::level}});
    add(c, {net, {100, exit_to::level}, {900, exit_to::level}, r.pin}, true);
    channel_rebuild(c, 1);
    for (size_t k = 0; k < r.placed.size(); ++k)
      ASSERT_TRUE(place_net(c, run_of(c, static_cast<int>(k) + 1), r.placed[k], 1, false, true));
    crnet* last = run_of(c, net);
    ASSERT_EQ(pack_channel(c, 1), 1) << "packing alone finds no room";
    troute_state.may_move_pins = 2;
    EXPECT_EQ(squeeze_channel(c, 4), r.fits);
    EXPECT_EQ(c->unassigned, r.fits ? 0 : 1);
    EXPECT_EQ(last->track != nullptr, r.fits);
    expect_no_overlap(c);
    if (last->track)
      for (const cr_node* p : run_pins(last)) EXPECT_EQ(p->y, last->position);
  }
}

}  // namespace

// Under pin optimisation a run that finds no track as a whole is split at
// its pins: each pin but the last becomes a run of its own, and each piece
// finds a track where only its own span is free.  Tracks of net 1 (along
// 50..450 at 10) and net 2 (550..950 at 30) leave no line free for the
// whole run of net 3 (400..600), but one above net 1's end and one below
// net 2's start.  Without pin optimisation the run stays whole and left.
TEST_F(channel_case, ARunWithoutATrackIsSplitAtItsPinsOnlyUnderPinOptimisation) {
  for (const bool pin_opt : {true, false}) {
    SCOPED_TRACE(pin_opt ? "pin optimisation" : "plain");
    free_channels(arrays);
    paths.clear();
    forget_troute_state();
    troute_reset_state(0, 0);
    troute_state.pin_optimisation = pin_opt;
    // Every pin a movable pad: under pin optimisation only runs that start
    // at one are packed.
    channel_pins.flagged_pad = [](const cr_node*) { return true; };
    channel_typ* c = channel(0, 40);
    add(c, {1, {50, exit_to::level}, {450, exit_to::level}, 10});
    add(c, {2, {550, exit_to::level}, {950, exit_to::level}, 30});
    add(c, {3, {400, exit_to::level}, {500, exit_to::level}, 20}, true);
    cr_path* three = paths.back().get();
    three->first->next->next = make_node({600, exit_to::level}, 20, 1, true);
    channel_rebuild(c, 1, pin_opt);
    ASSERT_TRUE(place_net(c, run_of(c, 1), 10, 1, true, true));
    ASSERT_TRUE(place_net(c, run_of(c, 2), 30, 1, true, true));
    const int left = pack_channel(c, 1);
    std::vector<const crnet*> pieces;
    for (const crnet* n : runs(c))
      if (n->path->net == net_no(3)) pieces.push_back(n);
    expect_no_overlap(c);
    if (!pin_opt) {
      EXPECT_EQ(left, 1);
      EXPECT_EQ(pieces.size(), 1u);
      continue;
    }
    EXPECT_EQ(left, 0);
    ASSERT_EQ(pieces.size(), 3u);
    for (const crnet* p : pieces) {
      ASSERT_NE(p->track, nullptr);
      ASSERT_EQ(run_pins(p).size(), 1u);
      const cr_node* pin = run_pins(p).front();
      EXPECT_EQ(pin->y, p->position) << "the pin at " << pin->x << " lies on its piece's track";
      // The run's own node follows its copy: it is the pin the channel
      // was made from.
      ASSERT_NE(pin->origin, nullptr);
      EXPECT_EQ(pin->origin->y, pin->y);
      if (pin->x == 400) EXPECT_GE(p->position, 30) << "above net 1's track";
      if (pin->x == 600) EXPECT_LE(p->position, 10) << "below net 2's track";
    }
  }
}

// A segment of paired nets keeps a channel of its own beside its row: it
// is routed with the rows and columns, but its runs are not ordered by
// their exits (the pair's members keep the order the pair gives them).
TEST_F(channel_case, APairedNetsChannelIsRoutedOnItsOwnWithoutTheExitOrder) {
  channel_typ* row = channel(0, 200);
  add(row, {1, {100, exit_to::up}, {900, exit_to::level}});
  add(row, {2, {105, exit_to::down}, {800, exit_to::level}});
  auto* own = new channel_typ;
  own->direction = 1;
  channel_init(own, 2, 0, 0, 2000, 200);
  own->paired_nets = true;
  arrays.own.push_back(own);
  add(own, {3, {100, exit_to::up}, {900, exit_to::level}});
  add(own, {4, {105, exit_to::down}, {800, exit_to::level}});
  route_channels(arrays);
  for (const channel_typ* c : {row, own}) {
    EXPECT_EQ(c->unassigned, 0);
    for (const crnet* n : runs(c)) EXPECT_NE(n->track, nullptr);
    expect_no_overlap(c);
  }
  EXPECT_NE(run_of(row, 1)->vertex, nullptr) << "the row's runs are ordered by their exits";
  EXPECT_EQ(run_of(own, 3)->vertex, nullptr);
  EXPECT_EQ(run_of(own, 4)->vertex, nullptr);
}

// A run joins an existing track end to end; under pin optimisation only
// where the track's line still touches every one of its pins (pads that
// stay on their tile side), however free the track is along the channel.
TEST_F(channel_case, UnderPinOptimisationARunJoinsOnlyATrackItsPinsTouch) {
  const struct {
    bool pin_opt;
    int32_t pins_at;  // across, the pin shapes 10 wide about it
    bool joins;
  } rows[] = {{false, 150, true}, {true, 150, false}, {true, 104, true}, {true, 96, true}, {true, 95, false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.pin_opt ? "pin optimisation" : "plain") + ", pins at " + std::to_string(r.pins_at));
    free_channels(arrays);
    forget_troute_state();
    troute_reset_state(0, 0);
    troute_state.pin_optimisation = r.pin_opt;
    channel_typ* c = channel(0, 200);
    add(c, {1, {50, exit_to::level}, {450, exit_to::level}, 100});
    add(c, {2, {600, exit_to::level}, {900, exit_to::level}, r.pins_at}, true);
    channel_rebuild(c, 1, r.pin_opt);
    track_typ* t = place_net(c, run_of(c, 1), 100, 1, false, true);
    ASSERT_TRUE(t);
    EXPECT_EQ(find_track_for_net(c, run_of(c, 2), true, 1) == t, r.joins);
  }
}
