// Ripping up a routed connection: the string of wires through junctions
// that carry nothing else becomes one unrouted wire, and a string put back
// is the wiring it was.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cleanup_fixture.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "output/wires_writer.h"
#include "database/routing/net_merge.h"
#include "database/routing/router_state.h"
#include "reader/global_wiring.h"
#include "route/cleanup/rip_up.h"
#include "route/fanout/existing_escapes.h"
#include "route/control/routing_params.h"
#include "route/global/gpath_ops.h"
#include "route/global/groute_model.h"
#include "runtime/controls.h"
#include "support/capture.h"

namespace {

struct rip_up : cleanup_test {
  // A connection from a pin at x = 0 to a pin at x = 300 through two vias.
  net_typ* n = nullptr;
  term_typ *a = nullptr, *v1 = nullptr, *v2 = nullptr, *z = nullptr;
  wire_typ *w1 = nullptr, *w2 = nullptr, *w3 = nullptr;

  void build(const char* name) {
    n = b.net(name);
    a = pin_at(n, 0, 0);
    v1 = via_at(n, 100, 0);
    v2 = via_at(n, 200, 0);
    z = pin_at(n, 300, 0);
    w1 = zoned_wire(n, a, v1, {{0, 0}, {100, 0}}, 1);
    w2 = zoned_wire(n, v1, v2, {{100, 0}, {150, 50}, {200, 0}}, 2);
    w3 = zoned_wire(n, v2, z, {{200, 0}, {300, 0}}, 1);
    for (wire_typ* w : {w1, w2, w3}) w->setType(WIRE_FRESH);
  }
  // Every live wire of the net as "from>to layer width state shapes".
  std::vector<std::string> records() const {
    std::vector<std::string> out;
    for (const wire_typ* w = n->first_wire; w; w = w->next_in_net) {
      if (w->state() == WIRE_DELETED) continue;
      out.push_back(std::to_string(w->from->x) + ">" + std::to_string(w->to->x) + " L" + std::to_string(w->layer) +
                    " W" + std::to_string(w->width) + " " + text(w->shape));
    }
    return out;
  }
  std::vector<wire_typ*> chain() const {
    std::vector<wire_typ*> out;
    for (wire_typ* w = delete_chain_head(); w; w = w->run_link) out.push_back(w);
    return out;
  }
};

TEST_F(rip_up, AStringThroughTwoViasBecomesOneUnroutedWire) {
  build("string");
  reroute_record record{w2, nullptr};
  int conflicts = -1, sum = -1, second = -1;
  EXPECT_EQ(prepare_connection_reroute(&record, 1, &conflicts, &sum, &second, 1), 0);
  wire_typ* w = record.replacement;
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->shape, nullptr);
  EXPECT_EQ(w->state(), WIRE_FRESH);
  EXPECT_TRUE((w->from == a && w->to == z) || (w->from == z && w->to == a)) << "the string's two pins";
  EXPECT_EQ(chain(), (std::vector<wire_typ*>{w1, w2, w3})) << "the chain runs from the from-end";
  for (wire_typ* q : {w1, w2, w3}) EXPECT_EQ(q->state(), WIRE_HIDDEN);
  EXPECT_TRUE(term_marked_for_deletion(v1));
  EXPECT_TRUE(term_marked_for_deletion(v2));
  EXPECT_EQ(w->to->subnet, 1);
  EXPECT_EQ(w->from->subnet, 2);
  EXPECT_LE(connection_box().xlo, 0);
  EXPECT_GE(connection_box().xhi, 300);

  delete_wire_list(delete_chain_head(), nullptr);
  link_wire_to_net(w, n);
  for (wire_typ* q : {w1, w2, w3}) EXPECT_FALSE(is_live(n, q));
  EXPECT_FALSE(has_term(n, v1));
  EXPECT_FALSE(has_term(n, v2));
  EXPECT_TRUE(has_term(n, a));
  EXPECT_TRUE(has_term(n, z));
  EXPECT_EQ(live_wires(n), 1);
}

TEST_F(rip_up, WhereTheStringEnds) {
  struct row {
    const char* name;
    int mode;
    bool third_wire_at_v1;
    std::vector<int> chain;  // indexes into w1, w2, w3
  };
  const row rows[] = {
      {"mode 2 takes only the connection", 2, false, {2}},
      {"a via with three wires ends the string", 1, true, {2, 3}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    build(r.name);
    if (r.third_wire_at_v1) zoned_wire(n, v1, pin_at(n, 100, 200), {{100, 0}, {100, 200}}, 1);
    reroute_record record{w2, nullptr};
    prepare_connection_reroute(&record, r.mode, nullptr, nullptr, nullptr, 1);
    std::vector<wire_typ*> expected;
    for (int i : r.chain) expected.push_back(i == 1 ? w1 : i == 2 ? w2 : w3);
    EXPECT_EQ(chain(), expected);
    EXPECT_FALSE(term_marked_for_deletion(v1) && r.third_wire_at_v1) << "the three-wire via stays";
    restore_ripped_string(&record);
  }
}

// The wiring as the wires file holds it.
std::string wires_file() {
  return stream_text([](FILE* f) { write_wiring(f, 0); });
}

TEST_F(rip_up, ARestoredStringIsTheWiringItWas) {
  build("restore");
  const std::vector<std::string> before = records();
  const std::string file_before = wires_file();
  ASSERT_NE(file_before.find("restore"), std::string::npos) << file_before;
  reroute_record record{w1, nullptr};
  prepare_connection_reroute(&record, 1, nullptr, nullptr, nullptr, 1);
  link_wire_to_net(record.replacement, n);
  restore_ripped_string(&record);
  std::vector<std::string> after = records();
  EXPECT_EQ(after, before);
  EXPECT_EQ(wires_file(), file_before);
  for (wire_typ* w : {w1, w2, w3}) {
    EXPECT_EQ(w->state(), WIRE_ATTEMPTED);
    for (shape_typ* s = w->shape; s; s = s->next) {
      EXPECT_FALSE(s->fixed());
      EXPECT_EQ(times_zoned(s), 1);
    }
  }
  EXPECT_FALSE(term_marked_for_deletion(v1));
  EXPECT_FALSE(term_marked_for_deletion(v2));
  // The vias the string went through are ordinary objects again too: a
  // shape left fixed would be passed over by the conflict checker.
  for (term_typ* v : {v1, v2})
    for (shape_typ* s = v->shape; s; s = s->next) EXPECT_FALSE(s->fixed()) << v->x;
  EXPECT_EQ(delete_chain_head(), nullptr);
}

// A string given up for this attempt: its wires are set aside, each
// remembers one more rip-up, and its junctions are ordinary again.
TEST_F(rip_up, AnAttemptedChainRemembersTheRipUp) {
  build("attempted");
  w1->attempt_history = 0xB5;  // an older history and low flag bits
  w3->attempt_history = 0;
  reroute_record record{w2, nullptr};
  prepare_connection_reroute(&record, 1, nullptr, nullptr, nullptr, 1);
  link_wire_to_net(record.replacement, n);
  ASSERT_EQ(chain(), (std::vector<wire_typ*>{w1, w2, w3}));
  mark_chain_attempted(delete_chain_head());
  EXPECT_EQ(w1->attempt_history, 0x75) << "history moved up one, flags kept";
  EXPECT_EQ(w3->attempt_history, 0x10);
  for (wire_typ* w : {w1, w2, w3}) {
    EXPECT_EQ(w->state(), WIRE_ATTEMPTED);
    for (shape_typ* s = w->shape; s; s = s->next) EXPECT_FALSE(s->fixed());
  }
  EXPECT_EQ(w1->from, v1) << "turned round";
  EXPECT_FALSE(term_marked_for_deletion(v1));
  EXPECT_FALSE(term_marked_for_deletion(v2));
  for (wire_typ* w = delete_chain_head(); w;) {
    wire_typ* next = w->run_link;
    w->run_link = nullptr;
    w = next;
  }
  delete_chain_start(nullptr);
}

TEST_F(rip_up, AnUnroutedConnectionReportsNoWiring) {
  build("open");
  wire_typ* open = b.wire(n, a, z, 0, 0, {});
  reroute_record record{open, nullptr};
  EXPECT_EQ(prepare_connection_reroute(&record, 1, nullptr, nullptr, nullptr, 0), 1);
  restore_ripped_string(&record);
}

// A pin's escape ends at a fanout via on the upper two layers; the
// connection from that via on is still open.  Ripping the connection up
// hands the escape back only to a connection that has failed three times
// running, and only while the via stands in another net's way.
TEST_F(rip_up, AFanoutViaHoldsItsEscapeUntilTheConnectionKeepsFailing) {
  struct row {
    const char* name;
    uint8_t history;
    bool via_in_conflict;
    bool escape_taken;
  };
  const row rows[] = {
      {"a first failure keeps the escape", 0x10, true, false},
      {"three failures and a via in the way take it", 0x70, true, true},
      {"three failures with the via clear keep it", 0x70, false, false},
  };
  padstack_typ* upper = b.padstack("fanout_via_upper", 5, {{1, 2}});
  int32_t y = 1000;
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // Each case on a row of its own, clear of the others' copper.
    y += 1000;
    net_typ* net = b.net(r.name);
    term_typ* pin = pin_at(net, 0, y);
    term_typ* via = b.via(net, 100, y, upper);
    set_fanout_via(via, true);
    term_typ* far = pin_at(net, 400, y);
    wire_typ* escape = zoned_wire(net, pin, via, {{0, y}, {100, y}}, 1);
    escape->setType(WIRE_FRESH);
    wire_typ* open = b.wire(net, via, far, 0, 0, {});
    open->setType(WIRE_FRESH);
    open->attempt_history = r.history;
    if (r.via_in_conflict) {
      net_typ* other = b.net((std::string(r.name) + " crossing").c_str());
      zoned_wire(other, point_at(other, 100, y - 100), point_at(other, 100, y + 100), {{100, y - 100}, {100, y + 100}}, 1);
    }
    net->rebuildTermLinks();
    reroute_record record{open, nullptr};
    EXPECT_EQ(prepare_connection_reroute(&record, 1, nullptr, nullptr, nullptr, 0), 1);
    ASSERT_NE(record.replacement, nullptr);
    const wire_typ* w = record.replacement;
    const bool from_pin = w->from == pin || w->to == pin;
    EXPECT_EQ(from_pin, r.escape_taken) << "the replacement starts at the pin only when the escape went";
    EXPECT_EQ(escape->state() == WIRE_HIDDEN, r.escape_taken);
    restore_ripped_string(&record);
  }
}

TEST_F(rip_up, DanglingEndJunctions) {
  build("dangling");
  term_typ* lone = point_at(n, 100, 300);
  wire_typ* stub = zoned_wire(n, v1, lone, {{100, 0}, {100, 300}}, 1);
  n->rebuildTermLinks();
  EXPECT_EQ(mark_dangling_end_junction(stub), 1);
  EXPECT_TRUE(term_marked_for_deletion(lone));
  EXPECT_FALSE(term_marked_for_deletion(v1)) << "the via has three wires";
  EXPECT_EQ(mark_dangling_end_junction(w1), 0) << "a pin and a busy via";
}

}  // namespace

namespace {

TEST_F(rip_up, VictimsAreWiresOfOtherNetsInConflict) {
  build("victims");
  net_typ* other = b.net("crossing");
  wire_typ* crossing = zoned_wire(other, pin_at(other, 50, -100), pin_at(other, 50, 100), {{50, -100}, {50, 100}});
  net_typ* fixed_net = b.net("fixed crossing");
  wire_typ* held =
      zoned_wire(fixed_net, pin_at(fixed_net, 60, -100), pin_at(fixed_net, 60, 100), {{60, -100}, {60, 100}});
  held->attributes |= wire_attr::kFix;
  clear_victims();
  EXPECT_TRUE(collect_conflict_victims(w1->shape, w1, 1, n));
  EXPECT_EQ(victim_wire_count(), 1) << "the fixed wire is no victim";
  crossing->shape->check_marks = 0x20;
  clear_victims();
  EXPECT_FALSE(collect_conflict_victims(w1->shape, w1, 1, n)) << "conflicts beyond the limit";
  EXPECT_TRUE(collect_conflict_victims(w1->shape, w1, 2, n));
  w1->routing_byte |= 0x40;
  clear_victims();
  EXPECT_FALSE(collect_conflict_victims(w1->shape, w1, 2, n)) << "an attempted caller takes no victims";
  clear_victims();
}

}  // namespace

namespace {

// The global corridor of a connection ripped up for its conflicts: its
// replacement follows the connection's gpaths, opened to more layers where
// the old wiring met other nets, or no gpaths at all when it met them
// where no gpath runs.
struct corridor_rip_up : rip_up {
  wire_typ* crossing = nullptr;
  const int saved_phase = route_attempt.phase;
  const int32_t saved_stage = route_params.pass_stage;

  void SetUp() override {
    rip_up::SetUp();
    build("corridor");
    net_typ* other = b.net("crossing");
    crossing = zoned_wire(other, pin_at(other, 50, -100), pin_at(other, 50, 100), {{50, -100}, {50, 100}});
    w1->shape->check_marks = 0x10;  // met one conflict
    route_attempt.phase = kPhaseClean;
    route_params.pass_stage = 2;
  }
  void TearDown() override {
    route_attempt.phase = saved_phase;
    route_params.pass_stage = saved_stage;
    w1->gpaths = nullptr;
    purge_orphan_gpaths(nullptr);
    set_design_has_gpaths(false);
    rip_up::TearDown();
  }
  gpath_typ* rect(box_typ box, int zlo, int zhi) {
    gpath_typ* g = new_net_gpath(w1, nullptr);
    g->setShapeKind(RECTANGLE);
    g->set(box.xlo, box.ylo, box.xhi, box.yhi);
    g->setLayers(zlo, zhi);
    g->setDir(DIR_E);
    return g;
  }
  // "xlo..xhi Lzlo-zhi" per gpath of the chain.
  static std::vector<std::string> pieces(const gpath_typ* head) {
    std::vector<std::string> out;
    for (const gpath_typ* g = head; g; g = g->nextGPath())
      out.push_back(std::to_string(g->xlo) + ".." + std::to_string(g->xhi) + " L" + std::to_string(g->zlo) + "-" +
                    std::to_string(g->zhi));
    return out;
  }
  // Rips w1 up alone and answers the replacement's gpaths.
  std::vector<std::string> rip_up_w1() {
    reroute_record record{w1, nullptr};
    prepare_connection_reroute(&record, 2, nullptr, nullptr, nullptr, 1);
    EXPECT_NE(record.replacement, nullptr);
    std::vector<std::string> got;
    if (record.replacement) {
      if (record.replacement->gpaths) {
        EXPECT_EQ(record.replacement->gpaths, w1->gpaths) << "the connection's corridor";
      }
      got = pieces(record.replacement->gpaths);
    }
    restore_ripped_string(&record);
    return got;
  }
};

TEST_F(corridor_rip_up, TheReplacementFollowsTheCorridorOpenedWhereTheConflictWas) {
  struct row {
    const char* name;
    box_typ box;
    int zlo, zhi;
    std::vector<std::string> after;
  };
  // The conflict lies at x 45..55 on layer 1 (the crossing of w1 by the
  // other net's wire).
  const row rows[] = {
      {"a short gpath on the layer opens whole by one layer", {-50, -50, 150, 50}, 1, 1, {"-50..150 L1-2"}},
      {"a long one opens only around the conflict",
       {-100, -20, 400, 20},
       1,
       1,
       {"-100..50 L1-1", "10..90 L1-2", "50..400 L1-1"}},
      {"a gpath off the layer takes it and one more each way", {-50, -50, 150, 50}, 2, 3, {"-50..150 L1-4"}},
      {"a conflict outside every gpath leaves the path", {-50, 1000, 150, 1100}, 1, 1, {}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    w1->gpaths = rect(r.box, r.zlo, r.zhi);
    w1->shape->check_marks = 0x10;
    EXPECT_EQ(rip_up_w1(), r.after);
  }
}

// Once a conflict lies where the corridor already spans several layers,
// more layers are not what it lacks: every corridor is widened further
// sideways from then on, however few layers were left to open.
TEST_F(corridor_rip_up, AConflictInAMultiLayerGpathWidensTheCorridorsSideways) {
  struct row {
    const char* name;
    int zlo, zhi;
    int doublings;
  };
  const row rows[] = {
      {"a single-layer gpath only opens", 1, 1, 0},
      {"a multi-layer gpath opens and doubles the maze space", 1, 2, 1},
      {"one on every layer still doubles it", 1, 4, 1},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    groute.corridor_space_doublings = 0;
    w1->gpaths = rect({-50, -50, 150, 50}, r.zlo, r.zhi);
    w1->shape->check_marks = 0x10;
    rip_up_w1();
    EXPECT_EQ(groute.corridor_space_doublings, r.doublings);
  }
  groute.corridor_space_doublings = 0;
}

// A conflict outside every gpath sends the replacement off its path, unless
// the run follows track routes: the path is then kept, the count still kept.
TEST_F(corridor_rip_up, AConflictOutsideTheCorridorLeavesItUnlessTrackRoutesAreFollowed) {
  struct row {
    const char* name;
    int follow_troute;
    std::vector<std::string> after;
  };
  const row rows[] = {
      {"the path is left", -1, {}},
      {"following track routes keeps it", 1, {"-50..150 L1-1"}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    if (r.follow_troute > 0) set_ctrl_value("follow_troute", r.follow_troute);
    w1->gpaths = rect({-50, 1000, 150, 1100}, 1, 1);
    w1->shape->check_marks = 0x10;
    const long long left_before = corridor_widening_counts().left;
    EXPECT_EQ(rip_up_w1(), r.after);
    EXPECT_EQ(corridor_widening_counts().left - left_before, 1);
    remove_ctrl("follow_troute");
  }
}

TEST_F(corridor_rip_up, NothingOpensEarlyInTheScheduleOrWithoutConflicts) {
  w1->gpaths = rect({-50, -50, 150, 50}, 1, 1);
  route_params.pass_stage = 1;
  EXPECT_EQ(rip_up_w1(), (std::vector<std::string>{"-50..150 L1-1"})) << "first stage";
  route_params.pass_stage = 2;
  w1->shape->check_marks = 0;
  EXPECT_EQ(rip_up_w1(), (std::vector<std::string>{"-50..150 L1-1"})) << "no conflict counted";
}

TEST_F(corridor_rip_up, AWideningStepOpensEverySingleLayerGpathAtEachRipUp) {
  set_ctrl_value("gzinc", 3);
  gpath_typ* first = rect({-50, -50, 150, 50}, 1, 1);
  gpath_typ* second = rect({100, -50, 300, 50}, 2, 3);
  gpath_typ* third = rect({250, -50, 350, 50}, 2, 2);
  first->setNext(second);
  second->setNext(third);
  w1->gpaths = first;
  w1->shape->check_marks = 0;  // the step does not wait for conflicts
  const long long widened_before = corridor_widening_counts().widened;
  // From layer 1 three layers down leave the board: that end stays; from
  // layer 2 both ends would leave the four layers: it stays as it is.
  const std::vector<std::string> opened{"-50..150 L1-4", "100..300 L2-3", "250..350 L2-2"};
  EXPECT_EQ(rip_up_w1(), opened);
  EXPECT_EQ(corridor_widening_counts().widened - widened_before, 1);
  EXPECT_EQ(rip_up_w1(), opened) << "nothing single-layer is left";
  remove_ctrl("gzinc");
}

// The clean phase sets a connection's path aside for its rip-up: whatever
// the conflict, nothing of the path opens, and the replacement routes free
// of it; the connection keeps the path as it was.
TEST_F(corridor_rip_up, APathSetAsideForTheRipUpIsNeitherWidenedNorFollowed) {
  struct row {
    const char* name;
    int zlo, zhi;
  };
  const row rows[] = {
      {"a single-layer gpath where the conflict lies", 1, 1},
      {"a multi-layer one", 1, 2},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    groute.corridor_space_doublings = 0;
    gpath_typ* g = rect({-50, -50, 150, 50}, r.zlo, r.zhi);
    w1->gpaths = g;
    w1->shape->check_marks = 0x10;
    reroute_record record{w1, nullptr, true};
    prepare_connection_reroute(&record, 2, nullptr, nullptr, nullptr, 1);
    ASSERT_NE(record.replacement, nullptr);
    EXPECT_EQ(record.replacement->gpaths, nullptr);
    restore_ripped_string(&record);
    EXPECT_EQ(w1->gpaths, g);
    EXPECT_EQ(pieces(w1->gpaths), (std::vector<std::string>{"-50..150 L" + std::to_string(r.zlo) + "-" +
                                                            std::to_string(r.zhi)}));
    EXPECT_EQ(groute.corridor_space_doublings, 0);
  }
}

// A connection the route passes find still unrouted leaves its corridor from
// the fifth pass on; a routed one, an early pass and a run that follows
// track routes keep it.
TEST_F(corridor_rip_up, AConnectionStillUnroutedLeavesItsCorridorFromTheFifthPass) {
  wire_typ* open = b.connection(n, pin_at(n, 0, 400), pin_at(n, 300, 400));
  const int32_t saved_pass = route_params.current_pass;
  struct row {
    const char* name;
    int pass;
    bool routed;
    int follow_troute;
    bool leaves;
  };
  const row rows[] = {
      {"pass 4", 4, false, -1, false},
      {"pass 5", 5, false, -1, true},
      {"pass 9", 9, false, -1, true},
      {"a routed connection", 5, true, -1, false},
      {"following track routes", 5, false, 1, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    wire_typ* c = r.routed ? w1 : open;
    gpath_typ* g = new_net_gpath(c, nullptr);
    g->set(-50, 350, 350, 450);
    c->gpaths = g;
    route_params.current_pass = r.pass;
    if (r.follow_troute > 0) set_ctrl_value("follow_troute", r.follow_troute);
    const long long before = corridor_widening_counts().connections_off_path;
    EXPECT_EQ(leave_global_path_when_unrouted(c), r.leaves);
    EXPECT_EQ(c->gpaths == nullptr, r.leaves);
    EXPECT_EQ(corridor_widening_counts().connections_off_path - before, r.leaves ? 1 : 0);
    remove_ctrl("follow_troute");
    c->gpaths = nullptr;
    purge_orphan_gpaths(nullptr);
  }
  route_params.current_pass = saved_pass;
}

}  // namespace
