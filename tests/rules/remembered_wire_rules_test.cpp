// Making the same wire's rules current again keeps what the last compile
// left on the layers while nothing it read has changed, and the layers'
// current rules are answered from a table that follows them.  What is kept must
// be what overlaying every level again gives: after each change the router,
// the passes and the rule commands make between two asks, and for every
// connection of boards with classes, class pairs, from-to, group, net and
// layer rules.
#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "../reader/reader_fixture.h"
#include "database/guide.h"
#include "database/layers.h"
#include "database/links.h"
#include "database/net.h"
#include "database/route_control.h"
#include "database/rule_holders.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "database/wire.h"
#include "rules/compiled_rules.h"
#include "rules/layer_rules.h"
#include "rules/layer_set_rules.h"

namespace remembered_wire_rules {

// Everything a wire's compile leaves for the search, the checks and the
// costs: per layer (0 the board) its current values and its current rule's,
// then the current-rule state and the limits.
struct compile_outputs {
  std::vector<int64_t> values;
  std::vector<std::string> names;

  void add(const std::string& name, int64_t v) {
    names.push_back(name);
    values.push_back(v);
  }
  bool operator==(const compile_outputs& o) const { return values == o.values; }
  // The first value that differs, as "name: mine against theirs".
  std::string first_difference(const compile_outputs& o) const {
    if (values.size() != o.values.size()) return "different layer counts";
    for (size_t i = 0; i < values.size(); ++i)
      if (values[i] != o.values[i])
        return names[i] + ": " + std::to_string(values[i]) + " against " + std::to_string(o.values[i]);
    return "";
  }
};

int64_t address(const void* p) { return static_cast<int64_t>(reinterpret_cast<intptr_t>(p)); }

compile_outputs current_outputs() {
  compile_outputs out;
  for (int i = 0; i <= design_layer_count; ++i) {
    const layer_typ& l = layer_rules_of(i);
    const rule_typ* r = layer_current_rule(&l);
    const std::string at = "layer " + std::to_string(i) + " ";
    out.add(at + "usable", l.usable);
    out.add(at + "way limit", l.current_way_limit);
    out.add(at + "width", l.current_width);
    out.add(at + "clearance", l.current_clearance);
    out.add(at + "pitch", l.current_pitch);
    out.add(at + "half width", l.current_half_width);
    out.add(at + "search width", l.route.wire_width);
    out.add(at + "search half width", l.route.half_width);
    out.add(at + "search clearance", l.route.clearance);
    out.add(at + "search pitch", l.route.pitch);
    out.add(at + "saved wire clearance", l.saved_wire_clearance);
    out.add(at + "rule width", r->width);
    for (int a = 0; a < 8; ++a)
      for (int b = 0; b < 8; ++b)
        out.add(at + "rule clearance " + std::to_string(a) + "," + std::to_string(b), r->clearance[a][b]);
    out.add(at + "rule flags", static_cast<int64_t>(r->rule_flags));
    out.add(at + "rule use_layer", address(r->use_layer));
    out.add(at + "rule use_layerset", address(r->use_layerset));
    // The table the router and the checker read a layer's rule from must
    // follow the layer through every change, asked again or not.
    if (i > 0 && current_rule_on_layer(i) != r) ADD_FAILURE() << at << "answers a rule other than its current one";
    if (i > 0 && current_layer_rule_table()[i] != r) ADD_FAILURE() << at << "holds a rule other than its current one";
  }
  const current_rule_state& c = current_rules;
  out.add("current wire", address(c.wire));
  out.add("current net", address(c.net));
  out.add("current layer set", address(c.layer_set));
  out.add("tjunction", c.tjunction);
  out.add("junction kind", c.junction_kind);
  out.add("impedance", c.impedance);
  for (const auto& [name, v] : {std::pair<const char*, int32_t>{"vias", c.vias}, {"bends", c.bends},
                                {"crossings", c.crossings}, {"inside", c.inside}, {"fence", c.fence},
                                {"gpath outside", c.gpath_outside}, {"way", c.way}})
    out.add(std::string("limit ") + name, v);
  out.add("previous had rules", c.previous_had_rules);
  out.add("shield", c.shield);
  const wire_route_limits& w = current_wire_limits;
  for (const auto& [name, v] : {std::pair<const char*, int32_t>{"outside", w.outside}, {"gpath outside", w.gpath_outside},
                                {"inside", w.inside}, {"way", w.limit_way}, {"bends", w.limit_bends},
                                {"crossing", w.limit_crossing}, {"vias", w.limit_vias}})
    out.add(std::string("search limit ") + name, v);
  return out;
}

// Every connection of the design, net by net.
std::vector<wire_typ*> connections() {
  std::vector<wire_typ*> out;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (guide_typ* g = n->first_guides; g; g = g->next)
      if (g->path && g->path->item) out.push_back(static_cast<wire_typ*>(g->path->item));
  return out;
}

wire_typ* connection_of(const char* net_name) {
  net_typ* n = find_net(net_name);
  for (guide_typ* g = n ? n->first_guides : nullptr; g; g = g->next)
    if (g->path && g->path->item) return static_cast<wire_typ*>(g->path->item);
  return nullptr;
}

// Four layers with rules of their own.  A in FAST; B in SLOW, its from-to
// with a rule and a layer rule; C with a net rule, a layer rule and a
// use_layer list; E in both classes (a compiled class rule) with its
// from-to in a group; F in no class, its own rule giving its width on each
// layer from a width-by-pin row.
const char* kBoard =
    "(pcb remembered\n (resolution mil 10) (unit mil)\n (structure\n"
    "  (layer L1 (type signal) (rule (width 6) (clearance 5)))\n"
    "  (layer L2 (type signal) (rule (width 7) (clearance 6)))\n"
    "  (layer L3 (type signal) (rule (width 8) (clearance 7)))\n"
    "  (layer L4 (type signal) (rule (width 9) (clearance 8)))\n"
    "  (boundary (rect pcb 0 0 6000 4000)) (via v) (rule (width 8) (clearance 8)))\n"
    " (placement (component D (place U1 100 100 front 0) (place U2 1100 100 front 0)"
    " (place U3 2100 100 front 0) (place U4 3100 100 front 0) (place U5 4100 100 front 0)))\n"
    " (library (padstack p (shape (circle signal 20)) (attach off))"
    " (padstack v (shape (circle signal 30)) (attach off))"
    " (image D (pin p 1 0 0) (pin p 2 500 0)))\n"
    " (network (net A (pins U1-1 U2-1))\n"
    "  (net B (pins U1-2 U2-2) (fromto U1-2 U2-2 (rule (width 14)) (layer_rule L2 (rule (width 4)))))\n"
    "  (net C (pins U3-1 U3-2) (rule (clearance 12)) (layer_rule L3 (rule (width 11)))"
    " (circuit (use_layer L1 L2)))\n"
    "  (net E (pins U4-1 U4-2))\n"
    "  (net F (pins U5-1 U5-2) (rule (width_by_pin on (layer_width_table (L1 15 L2 16 L3 17 L4 18)))))\n"
    "  (class FAST A E (rule (width 12) (clearance 10)))\n"
    "  (class SLOW B E (rule (width 9)))\n"
    "  (class_class (classes FAST SLOW) (rule (clearance 21)) (layer_rule L3 (rule (clearance 33))))\n"
    "  (group G (fromto U4-1 U4-2) (rule (width 17))))\n"
    " (wiring))\n";

struct RememberedWireRules : ReaderTest {
  void TearDown() override {
    set_clearance_scale(0.0);
    ReaderTest::TearDown();
  }
  // The board loaded afresh and its rules compiled.
  void prepare() {
    set_clearance_scale(0.0);
    { design_builder fresh{0}; }
    std::string out;
    ASSERT_EQ(load(kBoard, &out), -1) << out;
    output_capture quiet;
    cache_rule_info();
    for (const char* n : {"A", "B", "C", "E", "F"}) ASSERT_NE(connection_of(n), nullptr) << n;
  }
  // The rules of the wire made current as the router makes them, and then
  // by overlaying every level again: the outputs of each.
  static std::pair<compile_outputs, compile_outputs> asked_and_walked(const wire_typ* w) {
    output_capture quiet;
    set_rules_for_wire(w);
    compile_outputs asked = current_outputs();
    set_rules_for_wire_walked(w);
    return {asked, current_outputs()};
  }
};

// Each change is made after the wire's rules were made current; asking for
// them again must give what the full compile gives, and the change must
// show somewhere (on the layers before the ask, or in the answer), else
// the case would show nothing.
TEST_F(RememberedWireRules, FollowEveryChangeBetweenTwoAsks) {
  const struct {
    const char* what;
    const char* net;
    std::function<void(wire_typ*)> change;
  } cases[] = {
      {"another wire's rules made current", "A",
       [](wire_typ*) {
         output_capture quiet;
         set_rules_for_wire(connection_of("B"));
       }},
      {"the pass narrows the search limits", "A", [](wire_typ*) { current_wire_limits.inside = 0; }},
      {"the wire is given a rule of its own", "A",
       [](wire_typ* w) {
         rule_typ own;
         own.width = 30;
         w->own_rule = rule_intern(own);
       }},
      {"the wire's from-to joins a group", "A",
       [](wire_typ* w) {
         ASSERT_NE(w->guide, nullptr);
         group_typ* g = make_group("G2");
         rule_typ r;
         r.width = 19;
         g->rule = rule_intern(r);
         ASSERT_TRUE(add_fromto_to_group(g, w->guide));
         compile_fromto_group_rules();
       }},
      {"the wire's from-to is given a rule it passes on", "A",
       [](wire_typ* w) {
         ASSERT_NE(w->guide, nullptr);
         ASSERT_EQ(w->own_rule, nullptr);
         rule_typ r;
         r.width = 27;
         w->guide->own_rule = rule_intern(r);
         w->guide->flags |= guide_flags::kInheritRule;
       }},
      {"a layer's current rule written", "A",
       [](wire_typ*) { layer_current_rule(2)->clearance[RULE_WIRE][RULE_WIRE] = 77; }},
      {"a layer's current rule written on the layer-rule path", "B",
       [](wire_typ*) { layer_current_rule(2)->width = 3; }},
      {"the clearance scale", "A", [](wire_typ*) { set_clearance_scale(2.0); }},
      {"the net leaves its class", "A",
       [](wire_typ*) {
         ASSERT_TRUE(remove_net_from_class(find_class("FAST"), find_net("A")));
         invalidate_rule_cache();
       }},
      // E's group sets its width: the class rule shows in its clearance.
      {"a class rule changed", "E",
       [](wire_typ*) {
         find_class("SLOW")->rule->clearance[RULE_WIRE][RULE_WIRE] = 23;
         invalidate_rule_cache();
       }},
      {"another wire's use_layer list marks the usable layers", "A",
       [](wire_typ*) {
         link_typ* only = new_link_to(layer_record(3));
         mark_use_layers(only);
         free_links(only);
       }},
      {"the largest clearances restored from before the wire", "A",
       [](wire_typ*) {
         for (int i = 0; i <= design_layer_count; ++i) layer_rules_of(i).wire_saved_wire_clearance = 99;
         restore_layer_maxima_from_wire();
       }},
      {"the wire becomes a shield stub on layer 2", "A",
       [](wire_typ* w) {
         w->setShieldKind(StubWire);
         w->width = 40;
         w->layer = 2;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    prepare();
    if (HasFatalFailure()) return;
    wire_typ* w = connection_of(c.net);
    {
      output_capture quiet;
      set_rules_for_wire(w);
    }
    const compile_outputs before = current_outputs();
    c.change(w);
    if (HasFatalFailure()) return;
    const compile_outputs disturbed = current_outputs();
    const auto [asked, walked] = asked_and_walked(w);
    EXPECT_TRUE(asked == walked) << asked.first_difference(walked);
    EXPECT_FALSE(disturbed == before && walked == before) << "the change shows nowhere";
  }
}

// Every connection, asked in a shuffled order with repeats: the first ask
// after another wire compiles, the second is kept; both must be what the
// full compile gives.
void expect_every_connection_agrees(unsigned seed) {
  std::vector<wire_typ*> order = connections();
  ASSERT_FALSE(order.empty());
  const size_t n = order.size();
  for (size_t i = 0; i < n; ++i) order.push_back(order[i]);
  std::mt19937 random(seed);
  std::shuffle(order.begin(), order.end(), random);
  // Boards of thousands of connections: a few hundred asks tell as much.
  if (order.size() > 400) order.resize(400);
  int shown = 0;
  for (wire_typ* w : order) {
    output_capture quiet;
    set_rules_for_wire(w);
    const compile_outputs first = current_outputs();
    set_rules_for_wire(w);
    const compile_outputs again = current_outputs();
    set_rules_for_wire_walked(w);
    const compile_outputs walked = current_outputs();
    const std::string net = w->net() ? w->net()->name : "(no net)";
    if (!(first == walked) && ++shown <= 5) ADD_FAILURE() << net << ", first ask: " << first.first_difference(walked);
    if (!(again == walked) && ++shown <= 5) ADD_FAILURE() << net << ", asked again: " << again.first_difference(walked);
  }
}

TEST_F(RememberedWireRules, AgreeWithTheFullCompileForEveryConnection) {
  prepare();
  ASSERT_FALSE(HasFatalFailure());
  expect_every_connection_agrees(82);
}

struct RememberedWireRulesOnBoard : ReaderTest, ::testing::WithParamInterface<const char*> {};

TEST_P(RememberedWireRulesOnBoard, AgreeWithTheFullCompileForEveryConnection) {
  const std::string board = std::string(KV_DESIGNS_DIR) + "/" + GetParam();
  if (!std::ifstream(board).good()) GTEST_SKIP() << "no board at " << board;
  std::string out;
  ASSERT_EQ(load_file(board, &out), -1) << out;
  {
    output_capture quiet;
    cache_rule_info();
  }
  expect_every_connection_agrees(82);
}

const char* const kCorpusBoards[] = {"kicad_demos/CM5_MINIMA_3.dsn", "pcbench/eeg_brainboardv1/unrouted.dsn",
                                     "kicad_demos/StickHub.dsn"};

// The board's path below its collection's folder, without the extension,
// in the letters, digits and underscores a test name may hold.
std::string board_test_name(const ::testing::TestParamInfo<const char*>& info) {
  std::string path = info.param, name;
  const size_t slash = path.find('/');
  path = path.substr(slash == std::string::npos ? 0 : slash + 1);
  path = path.substr(0, path.rfind(".dsn"));
  for (char c : path) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(CorpusBoards, RememberedWireRulesOnBoard, ::testing::ValuesIn(kCorpusBoards), board_test_name);

}  // namespace remembered_wire_rules
