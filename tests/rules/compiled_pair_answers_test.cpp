// The class-pair clearances the router reads per probe come from compiled
// answers; they must give what walking the compiled records gives, for every
// pair of object kinds, class memberships and layers, on real boards given
// class-pair rules of every sort (shared, directional, per layer, between
// nets of several classes), under a clearance scale, after the rules
// change and after a net's class list changes.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "../reader/reader_fixture.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "database/rule_holders.h"
#include "database/rules.h"
#include "rules/class_pair_rules.h"
#include "rules/compiled_rules.h"
#include "database/rule_record.h"
#include "database/guide.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "rules/layer_rules.h"
#include "rules/regions.h"
#include "route/maze/skyline.h"
#include "database/routing/router_state.h"

namespace {

std::string corpus_text(const char* relative) {
  std::ifstream in(std::string(KV_DESIGNS_DIR) + "/" + relative);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The text with the entries put at the end of its network section, which
// the wiring section follows on these boards (a quote character may stand
// alone in their parser section, so parentheses are not counted).
std::string with_network_entries(const std::string& text, const std::string& entries) {
  const size_t wiring = text.find("\n  (wiring");
  if (wiring == std::string::npos) return "";
  const size_t close = text.rfind(')', wiring);
  if (close == std::string::npos) return "";
  return text.substr(0, close) + entries + "\n" + text.substr(close);
}

// One net of each distinct class list: nets with the same classes in the
// same order get the same answers.
std::vector<const net_typ*> nets_of_distinct_classes() {
  std::vector<const net_typ*> out;
  std::vector<std::vector<const void*>> seen;
  for (const net_typ* n = net_typ::firstNet(); n; n = n->next) {
    std::vector<const void*> classes;
    for (const link_typ* l = n->classes; l; l = l->next) classes.push_back(l->item);
    bool known = false;
    for (const auto& s : seen) known = known || s == classes;
    if (known) continue;
    seen.push_back(classes);
    out.push_back(n);
  }
  return out;
}

// The maze's clearance to the shape (as an obstacle of its own net), read
// from the layers' compiled answers, against the plain lookup of the rules:
// a wire and a via of the routed net, every obstacle kind, as a pin and as
// an SMD pad, every layer. Counts the answers asked, those above zero and
// those that differ, the first few told in msg.
struct maze_comparison {
  int compared = 0, set = 0, bad = 0;
  std::string msg;
  void ask(shape_typ* s) {
    const net_typ* net = s->getNet();
    for (int from : {RULE_WIRE, RULE_VIA})
      for (int kind = 0; kind < 8; ++kind)
        for (bool smd : {false, true})
          for (int layer = 0; layer <= design_layer_count; ++layer) {
            ++compared;
            const int32_t compiled = maze_conductor_clearance(from, s, net, layer, kind, smd);
            const int32_t plain = maze_conductor_clearance_walked(from, s, net, layer, kind, smd);
            set += compiled > 0;
            if (compiled == plain) continue;
            if (++bad <= 5)
              msg += std::string(net ? net->name : "no net") + " from " + std::to_string(from) + " kind " +
                     std::to_string(kind) + (smd ? " smd" : "") + " layer " + std::to_string(layer) + ": " +
                     std::to_string(compiled) + " against " + std::to_string(plain) + "\n";
          }
  }
};

struct CompiledPairAnswers : ReaderTest {
  // Every pair of the nets, every cell, every layer from 0 to one past the
  // last: the number of answers that differ, the first few told in msg.
  int disagreements(std::string* msg, int* set_answers) {
    const std::vector<const net_typ*> nets = nets_of_distinct_classes();
    int bad = 0;
    for (const net_typ* a : nets)
      for (const net_typ* b : nets)
        for (int layer = 0; layer <= design_layer_count + 1; ++layer)
          for (int i = 0; i < 8; ++i)
            for (int j = 0; j < 8; ++j) {
              const int32_t compiled = class_pair_rule_value(a, b, i, j, layer, layer, nullptr, nullptr);
              const int32_t walked = class_pair_rule_value_walked(a, b, i, j, layer, layer, nullptr, nullptr);
              if (compiled >= 0) ++*set_answers;
              if (compiled == walked) continue;
              if (++bad <= 5)
                *msg += std::string(a->name) + " / " + b->name + " layer " + std::to_string(layer) + " cell " +
                        std::to_string(i) + "," + std::to_string(j) + ": " + std::to_string(compiled) + " against " +
                        std::to_string(walked) + "\n";
            }
    return bad;
  }
};

// Per board: two of its classes (P and Q), a third (R, or Q again), the
// name of its second layer, and a net of P and one of Q that also join a
// class of their own, so that nets of two classes are asked too.
struct corpus_board {
  const char* file;
  const char *p, *q, *r, *layer2, *net_p, *net_q;
  const char* name;  // of the test
};

const corpus_board boards[] = {
    {"kicad_demos/CM5_MINIMA_3.dsn", "kicad_default", "90ohm", "100ohm", "In1.Cu", "+1V8", "/CM5/PCIE_PI.CLK_N",
     "CM5_MINIMA_3"},
    {"pcbench/eeg_brainboardv1/unrouted.dsn", "kicad_default", "\"Critical Analog\"", "kicad_default", "Ground",
     "/A0", "REF", "eeg_brainboardv1"},
    // Two layers, the second the last: a layer rule on the bottom layer.
    {"pcbench/snappi-zero_snappi-zero/unrouted.dsn", "kicad_default", "Thin", "kicad_default", "B.Cu", "GND",
     "PI_RX", "snappi_zero"},
};

struct CompiledPairAnswersOnBoard : CompiledPairAnswers, ::testing::WithParamInterface<corpus_board> {};

TEST_P(CompiledPairAnswersOnBoard, AgreeWithTheWalkOfTheRules) {
  const corpus_board& bd = GetParam();
  const std::string board = std::string(KV_DESIGNS_DIR) + "/" + bd.file;
  if (!std::ifstream(board).good()) GTEST_SKIP() << "no board at " << board;
  {
    const std::string q = bd.q, p = bd.p, r = bd.r;
    const std::string entries =
        "(class BOTH " + std::string(bd.net_p) + " " + bd.net_q + ")\n"
        "(class_class (classes " + p + " " + q + ") (rule (clearance 25) (clearance 31 (type pin_via)))"
        " (layer_rule " + bd.layer2 + " (rule (clearance 7))))\n"
        "(class_class (classes " + q + " " + r + ") (rule (clearance 9)) (directional))\n"
        "(class_class (classes " + r + " " + q + ") (rule (clearance 14 (type wire_pin))) (directional))\n"
        "(class_class (classes BOTH " + p + ") (rule (clearance 40)) (layer_rule " + bd.layer2 +
        " (rule (clearance 3))) (layer_rule " + bd.layer2 + " (rule (clearance 5 (type wire_wire)))))\n";
    const std::string text = with_network_entries(corpus_text(bd.file), entries);
    ASSERT_FALSE(text.empty());
    std::string out;
    ASSERT_EQ(load(text, &out), -1) << out;
    {
      output_capture quiet;
      cache_rule_info();
    }
    ASSERT_TRUE(class_pair_rules_exist) << out;
    const struct {
      double scale;
      const char* why;
    } scales[] = {{0.0, "unscaled"}, {0.5, "halved: unset cells scale to 0"}, {1.5, "enlarged"}};
    for (const auto& s : scales) {
      SCOPED_TRACE(s.why);
      set_clearance_scale(s.scale);
      std::string msg;
      int set = 0;
      EXPECT_EQ(disagreements(&msg, &set), 0) << msg;
      EXPECT_GT(set, 0) << "the rules gave no clearance at all";
    }
    set_clearance_scale(0.0);

    // A rule changed and compiled again: the answers follow it.
    const net_class_typ* cp = nullptr;
    const net_class_typ* cq = nullptr;
    for (const net_class_typ* c = first_class(); c; c = c->next) {
      if (std::string("\"") + c->name + "\"" == p || c->name == p) cp = c;
      if (std::string("\"") + c->name + "\"" == q || c->name == q) cq = c;
    }
    ASSERT_TRUE(cp && cq);
    const net_typ* np = cp->nets ? static_cast<const net_typ*>(cp->nets->item) : nullptr;
    const net_typ* nq = cq->nets ? static_cast<const net_typ*>(cq->nets->item) : nullptr;
    ASSERT_TRUE(np && nq);
    const int32_t before = class_pair_rule_value(np, nq, RULE_WIRE, RULE_WIRE, 1, 1, nullptr, nullptr);
    EXPECT_GT(before, 0);
    // With a third class the pair's layer rule shows; with two, the pair's
    // other direction is given too and its larger clearance covers it.
    if (std::string(bd.r) != bd.p) {
      EXPECT_NE(class_pair_rule_value(np, nq, RULE_WIRE, RULE_WIRE, 2, 2, nullptr, nullptr), before)
          << "the layer's own rule";
    }
    rule_typ* read = read_pair_rule(cp->index, cq->index);
    ASSERT_NE(read, nullptr);
    // Every level of the pair's answer raised well above anything else.
    for (int i = 0; i < 8; ++i)
      for (int j = 0; j < 8; ++j) read->clearance[i][j] = 100000;
    invalidate_rule_cache();
    {
      output_capture quiet;
      cache_rule_info();
    }
    EXPECT_EQ(class_pair_rule_value(np, nq, RULE_WIRE, RULE_WIRE, 1, 1, nullptr, nullptr),
              class_pair_rule_value_walked(np, nq, RULE_WIRE, RULE_WIRE, 1, 1, nullptr, nullptr));
    EXPECT_NE(class_pair_rule_value(np, nq, RULE_WIRE, RULE_WIRE, 1, 1, nullptr, nullptr), before)
        << "the answer made before the change";
    std::string msg;
    int set = 0;
    EXPECT_EQ(disagreements(&msg, &set), 0) << msg;

    // A net joins a class and leaves another between two compilations: the
    // answers follow its class list at once, as the walk does.
    auto* joined = const_cast<net_class_typ*>(cq);
    net_typ* moved = nullptr;
    for (const link_typ* l = cp->nets; l && !moved; l = l->next)
      if (!net_in_class(static_cast<const net_typ*>(l->item), cq)) moved = static_cast<net_typ*>(l->item);
    ASSERT_NE(moved, nullptr);
    const int32_t apart = class_pair_rule_value(moved, nq, RULE_WIRE, RULE_WIRE, 1, 1, nullptr, nullptr);
    ASSERT_TRUE(add_net_to_class(joined, moved));
    EXPECT_EQ(class_pair_rule_value(moved, nq, RULE_WIRE, RULE_WIRE, 1, 1, nullptr, nullptr),
              class_pair_rule_value_walked(moved, nq, RULE_WIRE, RULE_WIRE, 1, 1, nullptr, nullptr));
    msg.clear();
    EXPECT_EQ(disagreements(&msg, &set), 0) << "after joining a class:\n" << msg;
    ASSERT_TRUE(remove_net_from_class(joined, moved));
    EXPECT_EQ(class_pair_rule_value(moved, nq, RULE_WIRE, RULE_WIRE, 1, 1, nullptr, nullptr), apart);
    ASSERT_TRUE(remove_net_from_class(const_cast<net_class_typ*>(cp), moved));
    EXPECT_EQ(class_pair_rule_value(moved, nq, RULE_WIRE, RULE_WIRE, 1, 1, nullptr, nullptr),
              class_pair_rule_value_walked(moved, nq, RULE_WIRE, RULE_WIRE, 1, 1, nullptr, nullptr));
    msg.clear();
    EXPECT_EQ(disagreements(&msg, &set), 0) << "after leaving a class:\n" << msg;
  }
}

// The clearance between a shape and the routed object, remembered for the
// shape asked last, against the full walk of the rules: every kind of
// shape of the board (by owner, owner's class list, own rule and terminal
// kind), every cell, every layer, with the rules of a connection of each
// class list of the board current in turn; and the maze's clearance to it.
TEST_P(CompiledPairAnswersOnBoard, RememberedClearancesAgreeWithTheWalk) {
  const corpus_board& bd = GetParam();
  const std::string board = std::string(KV_DESIGNS_DIR) + "/" + bd.file;
  if (!std::ifstream(board).good()) GTEST_SKIP() << "no board at " << board;
  const std::string p = bd.p, q = bd.q;
  const std::string entries =
      "(class BOTH " + std::string(bd.net_p) + " " + bd.net_q + ")\n"
      "(class_class (classes " + p + " " + q + ") (rule (clearance 25) (clearance 31 (type pin_via)))"
      " (layer_rule " + bd.layer2 + " (rule (clearance 7))))\n"
      "(class_class (classes BOTH " + p + ") (rule (clearance 40 (type wire_smd))))\n";
  const std::string text = with_network_entries(corpus_text(bd.file), entries);
  ASSERT_FALSE(text.empty());
  std::string out;
  ASSERT_EQ(load(text, &out), -1) << out;
  {
    output_capture quiet;
    cache_rule_info();
  }
  // One shape of each kind the answer can tell apart.
  std::vector<shape_typ*> shapes;
  {
    std::vector<std::tuple<int, const void*, const void*, int>> seen;
    auto consider = [&](shape_typ* s) {
      const rule_typ* rule = s->currentRules();
      const net_typ* owner = s->getNet();
      const int node = s->objKind() == OBJ_TERM && s->term() ? s->term()->node() : -1;
      const std::tuple<int, const void*, const void*, int> key{s->objKind(), owner ? owner->classes : nullptr,
                                                                rule, node};
      for (const auto& k : seen)
        if (k == key) return;
      seen.push_back(key);
      shapes.push_back(s);
    };
    for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
      for (term_typ* t = n->first_term; t; t = t->pterm)
        for (shape_typ* s = t->shape; s; s = s->next) consider(s);
      for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
        for (shape_typ* s = w->shape; s; s = s->next) consider(s);
    }
  }
  ASSERT_GE(shapes.size(), 4u);
  int wires = 0, compared = 0, bad = 0;
  std::string msg;
  maze_comparison maze;
  for (const net_typ* n : nets_of_distinct_classes()) {
    const wire_typ* current = nullptr;
    for (guide_typ* g = n->first_guides; g && !current; g = g->next)
      if (g->path && g->path->item) current = static_cast<const wire_typ*>(g->path->item);
    if (!current) continue;
    ++wires;
    {
      output_capture quiet;
      set_rules_for_wire(current);
    }
    // The maze's clearance to the shape, read from the layers' compiled
    // answers, against the plain lookup of the rules, the net routed.
    router_current_net = const_cast<net_typ*>(n);
    for (shape_typ* s : shapes) maze.ask(s);
    router_current_net = nullptr;
    for (shape_typ* s : shapes)
      for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) {
          // Asked twice on every layer: the second round reads what the
          // first remembered.
          std::vector<int32_t> asked;
          for (int round = 0; round < 2; ++round) {
            asked.clear();
            for (int layer = 0; layer <= design_layer_count; ++layer) asked.push_back(clearance_for_shapes(s, layer, i, j));
          }
          // The table of every layer, made from what the rounds remembered.
          const int32_t* table = clearances_by_layer_for_shape(s, i, j);
          for (int layer = 0; layer <= design_layer_count; ++layer) {
            ++compared;
            const int32_t walked = clearance_for_shapes_walked(s, layer, i, j);
            if (asked[static_cast<size_t>(layer)] == walked && table[layer] == walked) continue;
            if (++bad <= 5)
              msg += std::string(n->name) + " against a shape of kind " + std::to_string(s->objKind()) + " layer " +
                     std::to_string(layer) + " cell " + std::to_string(i) + "," + std::to_string(j) + ": " +
                     std::to_string(asked[static_cast<size_t>(layer)]) + " (table " + std::to_string(table[layer]) +
                     ") against " + std::to_string(walked) + "\n";
          }
        }
  }
  EXPECT_GE(wires, 2) << "the board gave connections of too few class lists";
  EXPECT_GT(compared, 0);
  EXPECT_EQ(bad, 0) << msg;
  EXPECT_GT(maze.set, 0);
  EXPECT_EQ(maze.bad, 0) << "the maze:\n" << maze.msg;
}

INSTANTIATE_TEST_SUITE_P(CorpusBoards, CompiledPairAnswersOnBoard, ::testing::ValuesIn(boards),
                         [](const ::testing::TestParamInfo<corpus_board>& info) {
                           return std::string(info.param.name);
                         });

// ---------------------------------------------------------------------------
// The clearance between a shape and the object being routed is remembered
// for the shape asked last; a remembered answer must be the walk's answer
// after anything it hangs on changed.

// Four layers with rules of their own; A in FAST, B in SLOW with a
// class-pair clearance between them (and a clearance of its own, which a
// rule region over B's pins puts first), C in no class.
const char* kRememberedBoard =
    "(pcb remembered\n (resolution mil 10) (unit mil)\n (structure\n"
    "  (layer L1 (type signal) (rule (width 6) (clearance 5)))\n"
    "  (layer L2 (type signal) (rule (width 7) (clearance 6)))\n"
    "  (layer L3 (type signal) (rule (width 8) (clearance 7)))\n"
    "  (layer L4 (type signal) (rule (width 9) (clearance 8)))\n"
    "  (boundary (rect pcb 0 0 4000 4000)) (via v) (rule (width 8) (clearance 8)))\n"
    " (placement (component D (place U1 100 100 front 0) (place U2 1100 100 front 0)"
    " (place U3 2100 100 front 0)))\n"
    " (library (padstack p (shape (circle signal 20)) (attach off))"
    " (padstack v (shape (circle signal 30)) (attach off))"
    " (image D (pin p 1 0 0) (pin p 2 500 0)))\n"
    " (network (net A (pins U1-1 U2-1)) (net B (pins U1-2 U2-2)) (net C (pins U3-1 U3-2))\n"
    "  (class FAST A (rule (width 12) (clearance 10)))\n"
    "  (class SLOW B (rule (width 9) (clearance 9)))\n"
    "  (class_class (classes FAST SLOW) (rule (clearance 21)) (layer_rule L3 (rule (clearance 33)))))\n"
    " (wiring))\n";

wire_typ* connection_of(const char* net_name) {
  net_typ* n = find_net(net_name);
  for (guide_typ* g = n ? n->first_guides : nullptr; g; g = g->next)
    if (g->path && g->path->item) return static_cast<wire_typ*>(g->path->item);
  return nullptr;
}

shape_typ* pin_shape_of(const char* net_name) {
  net_typ* n = find_net(net_name);
  for (term_typ* t = n ? n->first_term : nullptr; t; t = t->pterm)
    if (t->shape) return t->shape;
  return nullptr;
}

struct RememberedClearances : ReaderTest {
  // The board loaded afresh, A's rules current.
  void prepare() {
    set_clearance_scale(0.0);
    // The design of the case before goes first.
    { design_builder fresh{0}; }
    std::string out;
    ASSERT_EQ(load(kRememberedBoard, &out), -1) << out;
    output_capture quiet;
    cache_rule_info();
    wire_a = connection_of("A");
    wire_c = connection_of("C");
    pin_b = pin_shape_of("B");
    pin_c = pin_shape_of("C");
    ASSERT_TRUE(wire_a && wire_c && pin_b && pin_c);
    set_rules_for_wire(wire_a);
  }
  void TearDown() override {
    set_clearance_scale(0.0);
    ReaderTest::TearDown();
  }
  // The answers on every layer and one past the last, asked twice so that
  // the second comes from what the first remembered; then the table of
  // every layer, made from what they remembered and handed out again as it
  // stands, must hold the same answers.
  std::vector<int32_t> asked(shape_typ* s, int i, int j) {
    std::vector<int32_t> v;
    for (int round = 0; round < 2; ++round) {
      v.clear();
      for (int layer = 0; layer <= design_layer_count + 1; ++layer) v.push_back(clearance_for_shapes(s, layer, i, j));
    }
    for (int round = 0; round < 2; ++round) {
      const int32_t* table = clearances_by_layer_for_shape(s, i, j);
      for (int layer = 0; layer <= design_layer_count; ++layer)
        EXPECT_EQ(table[layer], v[static_cast<size_t>(layer)]) << "the table, round " << round << ", layer " << layer;
    }
    return v;
  }
  std::vector<int32_t> walked(shape_typ* s, int i, int j) {
    std::vector<int32_t> v;
    for (int layer = 0; layer <= design_layer_count + 1; ++layer)
      v.push_back(clearance_for_shapes_walked(s, layer, i, j));
    return v;
  }
  wire_typ* wire_a = nullptr;
  wire_typ* wire_c = nullptr;
  shape_typ* pin_b = nullptr;
  shape_typ* pin_c = nullptr;
};

// Each change is made after a pin was asked on every layer (B's, whose
// class pairs with A's, or C's, which has no class and so takes the current
// rule): what it asks next must be the walk's answer, and the change must
// move that answer (else the case would show nothing).
TEST_F(RememberedClearances, FollowEveryChangeTheWalkReads) {
  const struct {
    const char* what;
    bool ask_c;
    std::function<void(RememberedClearances&)> change;
  } cases[] = {
      {"another wire's rules made current", false,
       [](RememberedClearances& t) {
         output_capture quiet;
         set_rules_for_wire(t.wire_c);
       }},
      {"a layer's current rule written", true, [](RememberedClearances&) {
         layer_current_rule(2)->clearance[RULE_WIRE][RULE_PIN] = 77;
       }},
      {"the clearance scale", false, [](RememberedClearances&) { set_clearance_scale(2.0); }},
      // Within a region a pin answers by its own rule alone, not the larger
      // of it and the current rule.
      {"a rule region laid over the pin", false,
       [](RememberedClearances& t) {
         rule_region* r = new_region("over");
         shape_typ* s = new_shape(t.pin_b);
         s->next = nullptr;
         s->setOwner(r, OBJ_REGION);
         r->shapes = s;
       }},
      {"the current wire's net leaves its class", false,
       [](RememberedClearances&) { ASSERT_TRUE(remove_net_from_class(find_class("FAST"), find_net("A"))); }},
      {"the class-pair rule changed", false,
       [](RememberedClearances&) {
         const net_class_typ* fast = find_class("FAST");
         const net_class_typ* slow = find_class("SLOW");
         rule_typ* r = read_pair_rule(fast->index, slow->index);
         ASSERT_NE(r, nullptr);
         for (int i = 0; i < 8; ++i)
           for (int j = 0; j < 8; ++j) r->clearance[i][j] = 55;
         invalidate_rule_cache();
         output_capture quiet;
         cache_rule_info();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    prepare();
    if (HasFatalFailure()) return;
    shape_typ* pin = c.ask_c ? pin_c : pin_b;
    const std::vector<int32_t> before = asked(pin, RULE_WIRE, RULE_PIN);
    EXPECT_EQ(before, walked(pin, RULE_WIRE, RULE_PIN));
    c.change(*this);
    const std::vector<int32_t> after = walked(pin, RULE_WIRE, RULE_PIN);
    EXPECT_NE(after, before) << "the change moves no answer";
    EXPECT_EQ(asked(pin, RULE_WIRE, RULE_PIN), after);
  }
}

// Each write of a shape's owner, owner kind, rule cache, the cache's
// validity or the owner's net, made on a copy of a pin after it was asked on every layer (and
// after a first step the case needs): what it asks next must be the walk's
// answer. The remembered answers do not compare these fields, so a writer
// that forgets to drop them answers from before the write.
TEST_F(RememberedClearances, EveryWriteOfWhatTheAnswersHangOnDropsThem) {
  rule_typ wide = default_rule();
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j) wide.clearance[i][j] = 300;
  using step = std::function<void(RememberedClearances&, shape_typ*)>;
  const step none = [](RememberedClearances&, shape_typ*) {};
  // A copy starts with its rule cache invalid: computed first, so that the
  // wide rule stays in it as a valid one.
  const step keep_wide = [&wide](RememberedClearances&, shape_typ* s) {
    s->computeRules();
    s->keepRule(&wide);
  };
  const struct {
    const char* what;
    bool copy_c;  // else a copy of B's pin, whose class pairs with A's
    step first;
    step change;
  } cases[] = {
      {"setOwner", false, none, [](RememberedClearances& t, shape_typ* s) { s->setOwner(t.pin_c->p_object, OBJ_TERM); }},
      {"setObject", false, none, [](RememberedClearances& t, shape_typ* s) { s->setObject(t.pin_c->p_object); }},
      {"setTermObject", false, none, [](RememberedClearances& t, shape_typ* s) { s->setTermObject(t.pin_c->term()); }},
      {"setObjKind", false, none, [](RememberedClearances&, shape_typ* s) { s->setObjKind(OBJ_KEEPOUT); }},
      {"clearObject", false, none, [](RememberedClearances&, shape_typ* s) { s->clearObject(); }},
      {"the owner's setNet", false, none, [](RememberedClearances&, shape_typ* s) { s->term()->setNet(find_net("C")); }},
      {"keepRule", true, none, keep_wide},
      {"setRuleCache", true, keep_wide, [](RememberedClearances&, shape_typ* s) { s->setRuleCache(nullptr); }},
      {"clearFlag14", true, keep_wide, [](RememberedClearances&, shape_typ* s) { s->clearFlag14(); }},
      {"computeRules", true, keep_wide, [](RememberedClearances&, shape_typ* s) { s->computeRules(); }},
      {"copyStateFlags", true, keep_wide,
       [](RememberedClearances& t, shape_typ* s) {
         shape_typ* plain = new_shape(t.pin_c);
         plain->next = nullptr;
         plain->clearFlag14();
         s->copyStateFlags(*plain);
         plain->destroy();
       }},
      {"assignment", false, none,
       [](RememberedClearances& t, shape_typ* s) {
         shape_typ* other = new_shape(t.pin_c);
         other->next = nullptr;
         *s = *other;
         other->destroy();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    prepare();
    if (HasFatalFailure()) return;
    shape_typ* s = new_shape(c.copy_c ? pin_c : pin_b);
    s->next = nullptr;
    c.first(*this, s);
    const std::vector<int32_t> before = asked(s, RULE_WIRE, RULE_PIN);
    EXPECT_EQ(before, walked(s, RULE_WIRE, RULE_PIN));
    c.change(*this, s);
    // Asked before the walk, which computes a rule the write left invalid
    // and so would drop the answers itself.
    const std::vector<int32_t> now = asked(s, RULE_WIRE, RULE_PIN);
    const std::vector<int32_t> after = walked(s, RULE_WIRE, RULE_PIN);
    EXPECT_NE(after, before) << "the write moves no answer";
    EXPECT_EQ(now, after);
    s->destroy();
  }
}

// Every shape of the board, every cell, every layer, with A's rules and
// with C's current: shapes of nets in classes, of no class, wires and pins.
TEST_F(RememberedClearances, AgreeWithTheWalkForEveryShapeCellAndLayer) {
  prepare();
  ASSERT_FALSE(HasFatalFailure());
  for (wire_typ* current : {wire_a, wire_c}) {
    {
      output_capture quiet;
      set_rules_for_wire(current);
    }
    int shapes = 0;
    for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
      std::vector<shape_typ*> of_net;
      for (term_typ* t = n->first_term; t; t = t->pterm)
        for (shape_typ* s = t->shape; s; s = s->next) of_net.push_back(s);
      for (guide_typ* g = n->first_guides; g; g = g->next)
        if (g->path && g->path->item)
          for (shape_typ* s = static_cast<wire_typ*>(g->path->item)->shape; s; s = s->next) of_net.push_back(s);
      for (shape_typ* s : of_net) {
        ++shapes;
        for (int i = 0; i < 8; ++i)
          for (int j = 0; j < 8; ++j)
            EXPECT_EQ(asked(s, i, j), walked(s, i, j)) << n->name << " cell " << i << "," << j;
      }
    }
    EXPECT_GE(shapes, 6);
  }
}

// The maze reads the layer's cells compiled: after each change its answer
// for a pin of C (no class, so the layer's rules decide) on L2 must be what
// the changed rules give, for a pin and for an SMD pad (which answers to
// the pin and the SMD cells alike), and under the narrowed retry's scales.
TEST_F(RememberedClearances, TheMazeReadsTheLayersRulesAsTheyStand) {
  const struct {
    const char* what;
    std::function<void(RememberedClearances&)> change;
    int32_t pin, smd;
  } cases[] = {
      // In database units of a tenth of a mil: A's class asks 10 mil on
      // every layer, above L2's own 6.
      {"the routed net's rules", [](RememberedClearances&) {}, 100, 100},
      {"C's rules made current: L2's own clearance", [](RememberedClearances& t) {
         output_capture quiet;
         set_rules_for_wire(t.wire_c);
       }, 60, 60},
      {"the layer's current pin cell written", [](RememberedClearances&) {
         layer_current_rule(2)->clearance[RULE_WIRE][RULE_PIN] = 770;
       }, 770, 770},
      {"the layer's current SMD cell written", [](RememberedClearances&) {
         layer_current_rule(2)->clearance[RULE_WIRE][RULE_SMD] = 660;
       }, 100, 660},
      {"the narrowed retry's two scales", [](RememberedClearances&) {
         set_clearance_scale(0.5);
         rule_scale = 0.5;
       }, 50, 50},
      {"the rule scale alone", [](RememberedClearances&) { rule_scale = 0.5; }, 50, 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    prepare();
    if (HasFatalFailure()) return;
    net_typ* net_c = find_net("C");
    // Asked once before the change, so that stale cells would show.
    (void)maze_conductor_clearance(RULE_WIRE, pin_c, net_c, 2, RULE_PIN, false);
    c.change(*this);
    EXPECT_EQ(maze_conductor_clearance(RULE_WIRE, pin_c, net_c, 2, RULE_PIN, false), c.pin);
    EXPECT_EQ(maze_conductor_clearance(RULE_WIRE, pin_c, net_c, 2, RULE_PIN, true), c.smd);
    rule_scale = 0.0;
  }
}

// The maze's clearance to an obstacle, read from the layers' compiled
// answers, against the same question asked of the rules themselves: for
// every wire and pin shape of the board (nets in a class, so with a rule of
// their own, and C in none), a wire and a via of the routed net, every
// obstacle kind, as a pin and as an SMD pad, on every layer, under each of
// a table of rule set-ups.
TEST_F(RememberedClearances, TheMazesCompiledAnswersAgreeWithThePlainLookup) {
  const struct {
    const char* what;
    std::function<void(RememberedClearances&)> change;
  } setups[] = {
      {"A's rules current, A routed: the class pair with B applies",
       [](RememberedClearances&) { router_current_net = find_net("A"); }},
      {"C's rules current, C routed", [](RememberedClearances& t) {
         output_capture quiet;
         set_rules_for_wire(t.wire_c);
         router_current_net = find_net("C");
       }},
      {"a layer's current pin cell written", [](RememberedClearances&) {
         layer_current_rule(2)->clearance[RULE_WIRE][RULE_PIN] = 770;
       }},
      {"a layer's current SMD cell and via cell written", [](RememberedClearances&) {
         layer_current_rule(3)->clearance[RULE_WIRE][RULE_SMD] = 660;
         layer_current_rule(3)->clearance[RULE_VIA][RULE_PIN] = 1;
       }},
      {"a layer's working cell unset", [](RememberedClearances&) {
         rule_typ* working = layer_working_rule(4);
         working->clearance[RULE_WIRE][RULE_WIRE] = -1;
         ++rule_answer_epoch;
       }},
      {"the clearance scale alone", [](RememberedClearances&) { set_clearance_scale(1.5); }},
      {"the narrowed retry's two scales", [](RememberedClearances&) {
         set_clearance_scale(0.5);
         rule_scale = 0.5;
       }},
      {"the rule scale alone", [](RememberedClearances&) { rule_scale = 0.5; }},
  };
  for (const auto& c : setups) {
    SCOPED_TRACE(c.what);
    prepare();
    if (HasFatalFailure()) return;
    // Asked once before the change, so that stale answers would show.
    (void)maze_conductor_clearance(RULE_WIRE, pin_b, find_net("B"), 2, RULE_PIN, false);
    c.change(*this);
    std::vector<shape_typ*> shapes;
    for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
      for (term_typ* t = n->first_term; t; t = t->pterm)
        for (shape_typ* s = t->shape; s; s = s->next) shapes.push_back(s);
      for (guide_typ* g = n->first_guides; g; g = g->next)
        if (g->path && g->path->item)
          for (shape_typ* s = static_cast<wire_typ*>(g->path->item)->shape; s; s = s->next) shapes.push_back(s);
    }
    ASSERT_GE(shapes.size(), 6u);
    maze_comparison maze;
    for (shape_typ* s : shapes) maze.ask(s);
    EXPECT_EQ(maze.bad, 0) << maze.msg;
    EXPECT_GT(maze.set, 0);
    rule_scale = 0.0;
    router_current_net = nullptr;
  }
}

}  // namespace
