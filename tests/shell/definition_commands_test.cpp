// The commands that define and forget (classes, layer sets, groups, the
// rules and orders of nets), supply assignment and the area highlight, as a
// user types them: each change is taken back whole by "undo" and made again
// by "redo", and a command stopped by a bad clause leaves the design as it
// found it.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "database/design.h"
#include "database/guide.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "database/pair_access.h"
#include "database/properties.h"
#include "database/ic/antenna_list.h"
#include "database/zones/zone.h"
#include "reader/network_rules.h"
#include "database/reader_state.h"
#include "reader/structure_section.h"
#include "checks/pair_groups.h"
#include "checks/pair_rule_table.h"
#include "database/routing/pair_rules.h"
#include "rules/class_pair_rules.h"
#include "rules/layer_rules.h"
#include "rules/noise_tables.h"
#include "rules/regions.h"
#include "database/rule_holders.h"
#include "database/rule_record.h"
#include "rules/select/highlight.h"
#include "selection/ports.h"
#include "selection/selection.h"
#include "shell/rule_edit.h"
#include "shell/supply_command.h"
#include "support/command_line.h"
#include "support/design_rules_keeper.h"
#include "support/pin_board.h"
#include "undo/undo_commands.h"

namespace {

std::string rule_text(const rule_typ* r) {
  if (!r) return "-";
  std::ostringstream s;
  s << "w" << r->width << "o" << int(r->reorder) << "d" << int(r->daisy_type);
  return s.str();
}

// Nets A and B with two pins each joined by a routed wire; A also has a
// via with a wire of its own, and a rule of its own; class K holds A.
struct DefinitionCommands : ::testing::Test {
  pin_board pb;
  net_typ* a = nullptr;
  net_typ* b = nullptr;
  term_typ* a1 = nullptr;
  term_typ* via = nullptr;

  void SetUp() override {
    clear_undo_history();
    reset_class_pair_rules();
    a = pb.b.net("A");
    b = pb.b.net("B");
    a1 = pb.pin_at(a, 0, 0);
    term_typ* a2 = pb.pin_at(a, 1000, 0);
    pb.routed(a, a1, a2);
    via = pb.via_at(a, 1000, 500);
    pb.routed(a, a2, via);
    // B's pins lie within a pair's reach of A's, so A and B can be paired.
    term_typ* b1 = pb.pin_at(b, 0, 1000);
    term_typ* b2 = pb.pin_at(b, 1000, 1000);
    pb.routed(b, b1, b2, 2);
    term_typ* b3 = pb.pin_at(b, 2000, 1000);
    // Pins are found by "component-pin" as the design reader lets them be.
    for (term_typ* pin : {a1, a2, b1, b2, b3}) register_component_pin(pin);
    add_net_to_class(make_class("K"), a);
    run("rule net A (width 7)");
    run("define (group G1 (fromto U1-1 U2-1))");
    clear_undo_history();
  }
  void TearDown() override { reset_design_state(); }
  design_rules_keeper rules;

  // The design-wide records the definitions make beyond the holders.
  static void reset_design_state() {
    clear_undo_history();
    reset_regions();
    dp_reset_groups();
    reset_structure_reader();
    reset_layer_coupling_table();
    reset_noise_model();
    reset_reader_state();  // the net definitions leave their net as the reader's current one
  }

  static int run(const std::string& line, std::string* out = nullptr) {
    int result = -9;
    const std::string printed = run_command_line(line.c_str(), &result);
    if (out) *out = printed;
    return result;
  }

  // What the commands define: holders with their members and rules, the
  // nets' own rules and orders, the PCB rule's order.
  std::string definitions() const {
    std::ostringstream s;
    for (const net_class_typ* c = first_class(); c; c = c->next) {
      if (c->flags & class_flag_bits::kForgotten) continue;
      s << "class " << c->name << " " << rule_text(c->rule) << ":";
      for (const link_typ* l = c->nets; l; l = l->next) s << " " << static_cast<net_typ*>(l->item)->name;
      s << "\n";
    }
    for (const layer_set_typ* ls = first_layer_set(); ls; ls = ls->next) {
      if (ls->flags & layer_set_flag_bits::kForgotten) continue;
      s << "layer_set " << ls->name << ":";
      for (const link_typ* l = ls->layers; l; l = l->next) s << " " << static_cast<layer_typ*>(l->item)->name;
      s << "\n";
    }
    for (const group_typ* g = first_group(); g; g = g->next)
      if (!(g->flags & group_flag_bits::kDeleted)) s << "group " << g->name << " " << g->member_count << "\n";
    for (const net_typ* n : {a, b}) {
      constexpr uint32_t kDefined =
          net_flags::kFixed | net_flags::kPowerSupply | net_flags::kGroundSupply | net_flags::kPowerNet;
      s << "net " << n->name << " " << rule_text(n->own_rule) << " flags " << (n->flags & kDefined) << " number "
        << n->net_number << " pins";
      for (const term_typ* t = n->first_term; t; t = t->pterm) s << " " << int(t->pin_type) << "/" << t->ttype;
      for (const char* property : {"speed", "Max Skew"}) {
        int kind = PROP_NET, value_kind = 0;
        property_value_text value;
        if (find_object_property(const_cast<net_typ*>(n), &kind, property, &value, &value_kind, true) == 0)
          s << " " << property << "=" << value.int_value << "/" << value.real_value << "/" << value.text;
      }
      const pair_rule* pr = dp_find_pair_rule(n->name);
      s << " pair rule " << (pr ? pr->get(pair_param::kGap) : -2) << " from-tos " << (n->flags & net_flags::kHasFromTos ? 1 : 0)
        << "\n";
      // The from-tos with their direction and pairing (component orders
      // come and go with each breakup).
      constexpr uint32_t kWanted = guide_flags::kFromTo | guide_flags::kOrderLink;
      for (const guide_typ* list : {n->first_guides, n->second_guides})
        for (const guide_typ* g = list; g; g = g->next)
          if (g->flags & kWanted)
            s << " guide " << g->from->x << "," << g->from->y << " to " << g->to->x << "," << g->to->y << " kind "
              << (g->flags & kWanted) << (list == n->second_guides ? " direct" : "")
              << (g->pair ? " paired gap " + std::to_string(g->pair->default_gap) : "") << "\n";
    }
    s << "pcb " << rule_text(&design_default_rule()) << "\n";
    for (const rule_region* r = rule_region_list; r; r = r->next) {
      int shapes = 0;
      for (const shape_typ* x = r->shapes; x; x = x->next) ++shapes;
      s << "region " << r->name << " #" << r->sequence << " shapes " << shapes << " " << rule_text(r->rule) << "\n";
    }
    for (const dp_group_typ* g = dp_first_group(); g; g = g->next) {
      s << "net group " << g->kind << " " << (g->name ? g->name : "-") << " gap " << g->default_gap << ":";
      for (int i = 0; i < g->member_count; ++i) s << " " << g->members[i]->name;
      s << "\n";
    }
    for (const padstack_typ* p = first_padstack(); p; p = p->next)
      s << "padstack " << p->name << " flags " << int(p->flags) << " sites " << p->sites.size() << "\n";
    for (const term_typ* v = first_via_definition(); v; v = v->next_in_list) s << "via " << v->pname << "\n";
    s << "planted " << planted_vias().size() << " noise " << layer_coupling(1, 2) << "\n";
    for (const net_typ* n = first_special_net(); n; n = n->next) s << "special net " << n->name << "\n";
    // Rise/fall time 1 and output resistance 5 in internal units.
    const noise_margins& m = default_noise_margins();
    s << "noise tables " << noise_table_count() << " value " << noise_for(1000, 0, 0, 5000, nullptr) << " margins "
      << m.high << "/" << m.low << "/" << m.output_high << "/" << m.output_low << "\n";
    return s.str();
  }

  // The state of every connection and wire of each net, in list order:
  // what the unrouted count and the length checks go by.
  std::string connection_states() const {
    std::ostringstream s;
    for (const net_typ* n : {a, b}) {
      s << n->name << ":";
      for (const wire_typ* w = n->first_wire; w; w = w->next_in_net) s << " " << w->state();
      s << "\n";
    }
    return s.str();
  }

  // The wiring: each net's routed wires and wiring terminals with their
  // supply marks, and its power mark.
  std::string wiring() const {
    std::ostringstream s;
    for (const net_typ* n : {a, b}) {
      s << n->name << (n->isPower() ? " power" : "") << ":";
      std::vector<std::string> terms;
      for (const wire_typ* w = n->first_wire; w; w = w->next_in_net)
        if (w->state() != WIRE_DELETED && !w->isUnrouted())
          terms.push_back("wire" + std::to_string(w->shape->xpt) + "," + std::to_string(w->shape->ypt));
      for (const term_typ* t = n->first_term; t; t = t->pterm)
        terms.push_back(std::string(t->isPinOrSmd() ? "pin" : t->isVia() ? "via" : "metal") +
                        (terminal_is_supply(t) ? "+" : ""));
      std::sort(terms.begin(), terms.end());
      for (const std::string& t : terms) s << " " << t;
      s << "\n";
    }
    return s.str();
  }
};

TEST_F(DefinitionCommands, DefineForgetAndOrderAreTakenBackByUndoAndMadeAgainByRedo) {
  const std::string l1 = layer_record(1)->name, l2 = layer_record(2)->name;
  const std::vector<std::string> lines = {
      "define (class fast A B (rule (width 15)))",
      "define (class K2 B)",
      "define (layer_set LS " + l1 + " " + l2 + ")",
      "define (group G2 (fromto U3-1 U4-1))",
      "forget class K",
      "forget group G1",
      "forget net A",
      "forget net A (order_only)",
      "order daisy net A B",
      "order starburst all_nets",
  };
  for (const std::string& line : lines) {
    const std::string before = definitions();
    std::string out;
    ASSERT_EQ(run(line, &out), 0) << line << ": " << out;
    const std::string after = definitions();
    if (line != "forget net A (order_only)") {
      EXPECT_NE(after, before) << line << " changed nothing";
    }
    run("undo", &out);
    EXPECT_NE(out.find("Undoing command"), std::string::npos) << line << ": " << out;
    EXPECT_EQ(definitions(), before) << line;
    run("redo");
    EXPECT_EQ(definitions(), after) << line;
    run("undo");
    EXPECT_EQ(definitions(), before) << line;
  }
}

TEST_F(DefinitionCommands, ADefinitionCommandThatFailsLeavesTheDesignAndTheHistory) {
  ASSERT_EQ(run("order daisy net B"), 0);
  const std::string before = definitions();
  struct row {
    const char* line;
    const char* seen;
  };
  // Each line changes something before it meets the bad part.
  const row rows[] = {
      {"define (class Z A B (rule (width 5) (sideways 1)))", "sideways"},
      {"define (class K B (rule (width", "Incomplete"},
      {"order starburst net A nosuch", "nosuch"},
      {"define (bogus 1 2)", "bogus"},
      {"forget net (order_only)", "Incomplete Command Specification"},
      // A net definition sets its nets' connections aside before it reads
      // the body; failing in the body or in the pins, the command is taken
      // back with them as they were.
      {"define (net A (rule (width 5)) (bogus 1))", "bogus"},
      {"define (net * (rule (width 5)) (bogus 1))", "bogus"},
      {"define (net A (pins U9-1))", "U9"},
  };
  const std::string states = connection_states();
  for (const row& r : rows) {
    std::string out;
    EXPECT_GT(run(r.line, &out), 0) << r.line;
    EXPECT_NE(out.find(r.seen), std::string::npos) << r.line << ": " << out;
    EXPECT_EQ(definitions(), before) << r.line;
    EXPECT_EQ(connection_states(), states) << r.line;
  }
  std::string out;
  run("undo", &out);
  EXPECT_NE(out.find("Undoing command order"), std::string::npos) << "the last command that did something: " << out;
}

TEST_F(DefinitionCommands, SupplyAssignmentMarksTheObjectsAndIsTakenBack) {
  struct row {
    const char* line;
    const char* after;  // the wiring line of net A afterwards
  };
  const row rows[] = {
      // The whole net: its via and its wires become supply copper.
      {"assign_supply A", "A power: metal+ metal+ pin pin via+"},
      {"assign_supply A (pin U1-1)", "A power: pin pin+ via wire0,0 wire1000,0"},
      {"assign_supply A (image_pin (image ONE) 1)", "A power: pin+ pin+ via wire0,0 wire1000,0"},
      // Only the wires of at least that width; the via whose wires are all
      // wide is supply too.
      {"assign_supply A (wide_wire (layer signal (min_width 0)))", "A power: metal+ metal+ pin pin via+"},
      {"assign_supply A (wide_wire (layer signal (min_width 100)))", "A power: pin pin via wire0,0 wire1000,0"},
  };
  for (const row& r : rows) {
    const std::string before = wiring();
    std::string out;
    ASSERT_EQ(run(r.line, &out), 0) << r.line << ": " << out;
    const std::string after = wiring();
    EXPECT_EQ(after.substr(0, after.find('\n')), r.after) << r.line;
    EXPECT_EQ(after.substr(after.find('\n')), before.substr(before.find('\n'))) << r.line << ": net B untouched";
    run("undo");
    EXPECT_EQ(wiring(), before) << r.line;
    run("redo");
    EXPECT_EQ(wiring(), after) << r.line;
    run("undo");
  }
  ASSERT_EQ(run("assign_supply A (pin U1-1)"), 0);
  std::string out;
  EXPECT_EQ(run("unassign_supply A (pin U1-1)", &out), 0) << out;
  EXPECT_EQ(wiring().substr(0, wiring().find('\n')), "A: pin pin via wire0,0 wire1000,0") << "no supply object left";
}

// A via that keeps a narrow wire stays out of the supply: the wide wire
// that became supply copper is joined to it by a stub wire, and undo takes
// the conversion and the join back.
TEST_F(DefinitionCommands, WideWiresBecomeSupplyCopperJoinedToTheViasLeftOut) {
  term_typ* far = pb.via_at(a, 2000, 500);
  pb.b.wire(a, via, far, 1, 4, {{1000, 500}, {2000, 500}});
  const std::string before = wiring();
  std::string out;
  ASSERT_EQ(run("assign_supply A (wide_wire (layer signal (min_width 0.000003)))", &out), 0) << out;
  const std::string after = wiring();
  // The net broken up anew makes the narrow wire and the join one run,
  // oriented head to tail: from the far via through the via to the copper.
  EXPECT_EQ(after.substr(0, after.find('\n')), "A power: metal+ metal+ pin pin via via wire1000,500 wire2000,500")
      << "the narrow wire, drawn from the far via, and the join from the via";
  run("undo");
  EXPECT_EQ(wiring(), before);
  run("redo");
  EXPECT_EQ(wiring(), after);
  run("undo");
  EXPECT_EQ(wiring(), before);
}

TEST_F(DefinitionCommands, SupplyAssignmentRefusesBadClausesAndChangesNothing) {
  const std::string before = wiring();
  struct row {
    const char* line;
    const char* seen;
  };
  const row rows[] = {
      {"assign_supply A (pin U3-1)", "No pin U3-1 in net A."},
      {"assign_supply A (pin U9-1)", "Pin U9-1 not found in net A"},
      {"assign_supply A (image_pin 7)", "Pin 7 not found in net A"},
      {"assign_supply ? (pin U1-1)", "Unrecognized token ? while parsing assign_supply pin"},
      {"unassign_supply * (wide_wire (layer signal (min_width 1)))", "while parsing unassign_supply wide_wire"},
      {"unassign_supply B", "No objects selected in net B."},
      {"assign_supply A (selected)", "No objects selected in net A."},
      {"assign_supply nosuch", "Unrecognized net nosuch"},
      {"assign_supply A (sideways)", "Unrecognized token sideways while parsing assign_supply"},
      {"assign_supply A (wide_wire (layer nosuch (min_width 1)))", "Layer nosuch not found"},
      {"assign_supply", "Unexpected end of file while parsing assign_supply"},
  };
  for (const row& r : rows) {
    std::string out;
    EXPECT_EQ(run(r.line, &out), 1) << r.line;
    EXPECT_NE(out.find(r.seen), std::string::npos) << r.line << ": " << out;
    EXPECT_EQ(wiring(), before) << r.line;
  }
}

TEST_F(DefinitionCommands, DeletedWiringComesBackWithUndo) {
  companion_link_answering = true;  // every question is answered yes
  const std::vector<std::string> lines = {"delete net A", "delete all wires (no_confirm)", "delete all_nets",
                                          "delete selected"};
  for (const std::string& line : lines) {
    run("select net A");
    const std::string before = wiring();
    std::string out;
    ASSERT_EQ(run(line, &out), 0) << line << ": " << out;
    const std::string after = wiring();
    EXPECT_EQ(after.find("A: pin pin\n"), 0u) << line << ": the wires and the via of A went: " << after;
    run("undo", &out);
    EXPECT_NE(out.find("Undoing command delete"), std::string::npos) << line << ": " << out;
    EXPECT_EQ(wiring(), before) << line;
    run("redo");
    EXPECT_EQ(wiring(), after) << line;
    run("undo");
    run("unselect net A");
  }
  companion_link_answering = false;
}

TEST_F(DefinitionCommands, PinAntennaDataIsAttachedTakenOffAndUndone) {
  // Antenna data belongs on a layer that collects charge; the second layer
  // has no function and collects none.
  layer_record(1)->function = LAYER_FN_METAL;
  const std::string layer = layer_record(1)->name;
  const std::string inert = layer_record(2)->name;
  term_typ* pin = pb.one_pin->pins;
  auto area = [&]() -> std::string {
    const antenna_list* list = term_antenna_list(pin);
    if (!list) return "none";
    const antenna_entry* e = find_antenna_entry(list, layer.c_str());
    return e ? std::to_string(static_cast<int>(e->area)) : "no entry";
  };
  struct row {
    std::string line;
    int result;
    std::string area;  // afterwards
    const char* seen;
  };
  const std::vector<row> rows = {
      {"pin_antenna (image ONE) 1 (antenna_area (" + layer + " 5))", 0, "5", ""},
      {"pin_antenna (image ONE) 1 (antenna_area (" + layer + " 7)) (antenna_area (nosuch 1))", 1, "5", "nosuch"},
      {"pin_antenna (image ONE) 1 (antenna_area (" + layer + " 7)) (antenna_area (" + inert + " 1))", 1, "5",
       "layer is not subject to antenna rule checking"},
      {"pin_antenna (image ONE) 1 (sideways (" + layer + " 1))", 1, "5", "Unrecognized sideways in pin_antenna"},
      {"pin_antenna (image ONE) 9 (antenna_area (" + layer + " 1))", 1, "5", "Pin 9 not found in image ONE."},
      {"pin_antenna (image ONE) 1", 1, "5", "pin_antenna"},
      {"pin_antenna (ONE) 1 (antenna_area (" + layer + " 9))", 1, "5", "Unrecognized ONE in pin_antenna"},
      {"forget pin_antenna (image ONE) 1", 0, "none", ""},
  };
  for (const row& r : rows) {
    const std::string before = area();
    std::string out;
    EXPECT_EQ(run(r.line, &out), r.result) << r.line << ": " << out;
    EXPECT_EQ(area(), r.area) << r.line;
    EXPECT_NE(out.find(r.seen), std::string::npos) << r.line << ": " << out;
    if (r.result != 0) continue;
    run("undo");
    EXPECT_EQ(area(), before) << r.line;
    run("redo");
    EXPECT_EQ(area(), r.area) << r.line;
  }
}

// Regions, pairs, bundles, padstack sites, planted vias, noise weights and
// the fields of nets: each definition, and each forgetting or deletion of
// what an earlier line made, is taken back whole by "undo".
TEST_F(DefinitionCommands, EveryKindOfDefinitionIsTakenBackByUndo) {
  companion_link_answering = true;  // "delete all region" asks
  const std::string l1 = layer_record(1)->name, l2 = layer_record(2)->name;
  const std::string region1 = "define (region R1 (rect " + l1 + " 0 0 0.0004 0.0004) (rule (width 9)))";
  const std::string region2 = "define (region R2 (rect " + l2 + " 0.0005 0 0.0008 0.0004))";
  const std::string noise_table =
      "define (noise_table (rise_fall_time 1) (gap 5) (output_resistance 5) ((victim_net_length 10) ";
  struct row {
    std::vector<std::string> setup;
    std::string line;
  };
  const std::vector<row> rows = {
      {{}, region1},
      {{region1}, "define (region R1 (rect " + l1 + " 0 0 0.0004 0.0004) (rule (width 11)))"},
      {{region1, region2}, "delete region R2 R1"},
      {{region1, region2}, "delete all region"},
      {{}, "define (bundle BN (nets A B) (gap 4))"},
      {{"define (bundle BN (nets A B))"}, "forget bundles B*"},
      {{}, "define (pair (nets A B (gap 6)))"},
      {{"define (pair (nets A B))"}, "forget pair (nets A)"},
      {{}, "define (padstack via (via_site 5 5) (attach off))"},
      {{"define (padstack via (via_site 5 5))"}, "define (padstack via (via_site off))"},
      {{}, "define (plant_via via 0 0 100 100)"},
      // The padstack and via records it makes go with the undo, and the
      // special net it makes takes the same name again.
      {{"define (plant_via via 0 0 100 100)", "undo"}, "define (plant_via newpad 0 0 100 100)"},
      {{}, "define (layer_noise_weight (layer_pair " + l1 + " " + l2 + " 0.5))"},
      {{}, noise_table + "(noise 2)))"},
      // The same rise/fall time and gap: the new table replaces the old.
      {{noise_table + "(noise 2)))"}, noise_table + "(noise 3)))"},
      {{}, "define (default_input_pin_noise_margin 1 2 3 4)"},
      {{}, "define (net A (type fix) (supply power) (net_number 7) (load U1-1))"},
      {{"define (net A (property (speed 5)))"}, "define (net A (property (speed 7) (\"Max Skew\" 3)))"},
      {{}, "define (net * (type fix))"},
  };
  for (const row& r : rows) {
    for (const std::string& line : r.setup) ASSERT_EQ(run(line), 0) << line;
    const std::string before = definitions() + wiring();
    std::string out;
    ASSERT_EQ(run(r.line, &out), 0) << r.line << ": " << out;
    const std::string after = definitions() + wiring();
    EXPECT_NE(after, before) << r.line << " changed nothing";
    run("undo", &out);
    EXPECT_NE(out.find("Undoing command"), std::string::npos) << r.line << ": " << out;
    EXPECT_EQ(definitions() + wiring(), before) << r.line;
    run("redo");
    EXPECT_EQ(definitions() + wiring(), after) << r.line;
    run("undo");
    EXPECT_EQ(definitions() + wiring(), before) << r.line;
    reset_design_state();
  }
  companion_link_answering = false;
}

// From-tos of nets and groups, soft from-tos and pairs of
// wires: each is taken back whole by "undo" and made again by "redo"; the
// lines that set a row up are undone after it, so each row starts afresh.
TEST_F(DefinitionCommands, FromTosAndWirePairsAreTakenBackByUndo) {
  struct row {
    std::vector<std::string> setup;
    std::string line;
  };
  const std::vector<row> rows = {
      {{}, "define (net B (fromto U5-1 U4-1))"},
      {{}, "define (net B (fromto U3-1 U5-1 (type soft)))"},
      {{}, "define (group G2 (fromto U5-1 U4-1))"},
      // Right after a definition of net B: the from-to of net A is still
      // read as one of A.
      {{"define (net B (fromto U3-1 U5-1 (type soft)))"},
       "define (pair (wires (fromto U1-1 U2-1) (fromto U5-1 U4-1) (gap 3)))"},
      {{"define (pair (wires (fromto U1-1 U2-1) (fromto U5-1 U4-1)))"},
       "forget pair (wires (fromto U1-1 U2-1) (fromto U5-1 U4-1))"},
  };
  const std::string start = definitions();
  for (const row& r : rows) {
    for (const std::string& line : r.setup) ASSERT_EQ(run(line), 0) << line;
    const std::string before = definitions();
    std::string out;
    ASSERT_EQ(run(r.line, &out), 0) << r.line << ": " << out;
    const std::string after = definitions();
    EXPECT_NE(after, before) << r.line << " changed nothing";
    run("undo");
    EXPECT_EQ(definitions(), before) << r.line;
    run("redo");
    EXPECT_EQ(definitions(), after) << r.line;
    run("undo");
    for (size_t i = 0; i < r.setup.size(); ++i) run("undo");
    EXPECT_EQ(definitions(), start) << r.line;
  }
}

// A from-to, a link of a pin order and a class topology's from-to are
// connections the user named.  Net B's U3-1 and U4-1 are joined by a routed
// wire and U5-1 lies next to U4-1: a named connection from U3-1 to U5-1 is
// the one B is left to route, through every later breakup of the net (each
// definition of B makes one), and one named over the routed wire adds no
// connection of its own, so U5-1 is joined where it lies nearest.
TEST_F(DefinitionCommands, NamedConnectionsLastThroughTheNetsBreakups) {
  auto pin_name = [](const term_typ* t) {
    char buffer[64];
    return std::string(term_full_name(t, buffer, sizeof buffer));
  };
  // The net's connections left to route, and whether two of its guides join
  // one pair of ends (the second would be read as a loop by a from-to
  // defined next).
  auto connections = [&](const net_typ* n) {
    std::vector<std::string> ends;
    for (const wire_typ* w = n->first_wire; w; w = w->next_in_net) {
      if (w->state() == WIRE_DELETED || w->state() == WIRE_HIDDEN || !w->isUnrouted()) continue;
      std::string x = pin_name(w->termFrom()), y = pin_name(w->termTo());
      ends.push_back(std::min(x, y) + ":" + std::max(x, y));
    }
    std::sort(ends.begin(), ends.end());
    std::string s;
    for (const std::string& e : ends) s += e + " ";
    std::vector<std::string> guides;
    for (const guide_typ* g = n->first_guides; g; g = g->next) {
      std::string x = pin_name(g->from), y = pin_name(g->to);
      guides.push_back(std::min(x, y) + ":" + std::max(x, y));
    }
    std::sort(guides.begin(), guides.end());
    if (std::adjacent_find(guides.begin(), guides.end()) != guides.end()) s += "with two guides of one pair of ends";
    return s;
  };
  struct row {
    std::string line;
    std::string wanted;
  };
  const std::vector<row> rows = {
      {"define (net B (fromto U3-1 U5-1))", "U3-1:U5-1 "},
      {"define (net B (order U5-1 U3-1 U4-1))", "U3-1:U5-1 "},
      {"define (class KB B (topology (fromto U3-1 U5-1)))", "U3-1:U5-1 "},
      {"define (group G2 (fromto U5-1 U3-1))", "U3-1:U5-1 "},
      {"define (net B (fromto U3-1 U4-1))", "U4-1:U5-1 "},
      {"define (group G2 (fromto U4-1 U3-1))", "U4-1:U5-1 "},
  };
  // The group of the fixture's from-to over A's routed wire.
  EXPECT_EQ(connections(a), "");
  const std::string start = definitions();
  for (const row& r : rows) {
    std::string out;
    ASSERT_EQ(run(r.line, &out), 0) << r.line << ": " << out;
    EXPECT_EQ(connections(b), r.wanted) << r.line;
    for (int again = 1; again <= 2; ++again) {
      ASSERT_EQ(run("define (net B (rule (width 8)))", &out), 0) << out;
      EXPECT_EQ(connections(b), r.wanted) << r.line << ", breakup " << again << " after it";
    }
    for (int i = 0; i < 3; ++i) run("undo");
    EXPECT_EQ(definitions(), start) << r.line;
  }
}

// A planted via undone takes its special net's number with it, so the next
// one is named as the undone one was; a padstack it named anew is gone
// after the undo and the same record is back after the redo.
TEST_F(DefinitionCommands, APlantedViaUndoneLeavesNoNameOrRecordBehind) {
  auto special_names = [] {
    std::string names;
    for (const net_typ* n = first_special_net(); n; n = n->next) names += std::string(n->name) + " ";
    return names;
  };
  ASSERT_EQ(run("define (plant_via via 0 0 100 100)"), 0);
  const std::string first = special_names();
  ASSERT_FALSE(first.empty());
  run("undo");
  EXPECT_EQ(special_names(), "");
  ASSERT_EQ(run("define (plant_via via 0 0 100 100)"), 0);
  EXPECT_EQ(special_names(), first);
  ASSERT_EQ(run("define (plant_via newpad 0 0 100 100)"), 0);
  padstack_typ* made = find_padstack("newpad");
  ASSERT_NE(made, nullptr);
  run("undo");
  EXPECT_EQ(find_padstack("newpad"), nullptr);
  EXPECT_EQ(find_via("newpad"), nullptr);
  run("redo");
  EXPECT_EQ(find_padstack("newpad"), made);
  EXPECT_NE(find_via("newpad"), nullptr);
}

// A definition or deletion that stops at a bad part leaves everything it
// did before that part undone, and the history as it was.
TEST_F(DefinitionCommands, AFailingDefinitionOfTheNewKindsChangesNothing) {
  const std::string l1 = layer_record(1)->name;
  ASSERT_EQ(run("define (region R1 (rect " + l1 + " 0 0 0.0004 0.0004))"), 0);
  ASSERT_EQ(run("define (bundle BN (nets A B))"), 0);
  const std::string before = definitions() + wiring();
  struct row {
    std::string line;
    const char* seen;
  };
  const std::vector<row> rows = {
      {"delete region R1 nosuch", "Unrecognized region nosuch"},
      {"define (region R2 (rect " + l1 + " 0 0 0.0001 0.0001) (rule (width 5)) (sideways))", "sideways"},
      {"define (bundle BN (remove_net A) (add_net B))", ""},
      {"define (bundle B2 (nets A nosuch))", "nosuch"},
      {"define (net A (type fix) (sideways))", "sideways"},
      // Pins named before a bad part do not move, nor does a pin pair of a
      // bad form.
      {"define (net B (add_pins U1-1) (sideways))", "sideways"},
      {"define (net NEWNET (add_pins U1-1) (sideways))", "sideways"},
      {"define (net A (add_pin_pair (U1-1 U2-1)))", "Unrecognized token U1-1 while parsing add_pin_pair"},
      {"define (padstack nosuch (via_site 1 1))", "nosuch"},
      {"define (padstack via (via_site 1 1) (attach maybe))", "maybe"},
      {"define (plant_via via 0 0 100)", "plant_via"},
      {"define (layer_noise_weight (layer_pair " + l1 + " nosuch 1))", ""},
  };
  for (const row& r : rows) {
    std::string out;
    EXPECT_GT(run(r.line, &out), 0) << r.line << ": " << out;
    EXPECT_NE(out.find(r.seen), std::string::npos) << r.line << ": " << out;
    EXPECT_EQ(definitions() + wiring(), before) << r.line;
  }
  std::string out;
  run("undo", &out);
  EXPECT_NE(out.find("Undoing command define"), std::string::npos) << out;
  EXPECT_EQ(definitions().find("net group 2 BN"), std::string::npos) << "the bundle was the last change";
}

// The IC forms of define: ports of nets and antenna data, undone with the
// define; outside IC mode they are not define's words.
TEST_F(DefinitionCommands, IcPortsAndAntennaDataAreDefinedAndUndone) {
  layer_record(1)->function = LAYER_FN_METAL;
  const std::string layer = layer_record(1)->name;
  std::string out;
  EXPECT_EQ(run("define (port_net A)", &out), 1) << "not a word outside IC mode: " << out;
  struct ic_mode {
    ic_mode() { ic_mode_flag = true; }
    ~ic_mode() { ic_mode_flag = false; }
  } ic;
  EXPECT_EQ(run("define (port_net A)", &out), 0) << out;
  EXPECT_TRUE(net_ports(a)) << out;
  run("undo");
  EXPECT_FALSE(net_ports(a)) << "undo takes the port back";
  EXPECT_EQ(run("define (port_net A nosuch)", &out), 1);
  EXPECT_NE(out.find("Unrecognized net nosuch"), std::string::npos) << out;
  EXPECT_FALSE(net_ports(a)) << "a failed define leaves no port";
  EXPECT_EQ(run("define (pin_antenna (image ONE) 1 (antenna_area (" + layer + " 3)))", &out), 0) << out;
  EXPECT_TRUE(term_antenna_list(pb.one_pin->pins));
  run("undo");
  EXPECT_FALSE(term_antenna_list(pb.one_pin->pins));
}

// Random lines of the definition and supply commands' words: every line
// ends with a result, and one that fails leaves the definitions and the
// wiring as they were.
TEST_F(DefinitionCommands, RandomLinesThatFailChangeNothing) {
  const std::vector<std::string> commands = {"define", "forget", "order", "assign_supply", "unassign_supply",
                                             "delete", "select", "unselect"};
  const std::vector<std::string> words = {
      "(", "(", "(", ")", ")", ")", "class", "K", "Z", "A", "B", "A*", "nosuch", "net", "group", "G1", "G3",
      "group_set", "layer_set", "fromto", "U1-1", "U2-1", "U3-1", "rule", "width", "5", "0", "-3", "order_only",
      "daisy", "starburst", "type", "balanced", "all_nets", "selected", "pin", "image_pin", "image", "ONE", "1",
      "wide_wire", "layer", "signal", "min_width", "selected_wires", "sideways", "bundles", "noise_tables",
      "region", "R1", "rect", "all", "bundle", "BN", "pair", "nets", "add_net", "remove_net", "gap", "padstack",
      "via", "via_site", "attach", "off", "plant_via", "layer_noise_weight", "layer_pair", "supply", "power",
      "fix", "net_number", "7", "conflicts", "antenna", "-segment", "area", "component", "guide", "io_ports",
      "poly_wire", "toggle", "1000", "wires", "U4-1", "U5-1", "soft", "comp_order", "U3", "U5", "newpad",
      "same_pin_name_in_net", "identical_pins", "same_name_pins_only", "on", "must_join", "strong", "weak",
      "ONE-1", "keepout", "wire_keepout", "K1", "row", "column", "row_column_cluster", "range", "noise"};
  companion_link_answering = true;  // a question of "delete" is answered, never waited for
  std::mt19937 random(20261214);
  auto pick = [&random](const std::vector<std::string>& v) {
    return v[std::uniform_int_distribution<size_t>(0, v.size() - 1)(random)];
  };
  for (int i = 0; i < 1500; ++i) {
    std::string line = pick(commands);
    const int length = std::uniform_int_distribution<int>(0, 8)(random);
    for (int k = 0; k < length; ++k) line += " " + pick(words);
    const std::string before = definitions() + wiring();
    const int result = run(line);
    ASSERT_NE(result, -9) << line;
    if (result > 0) {
      ASSERT_EQ(definitions() + wiring(), before) << line;
    }
    if (i % 10 == 9) run("undo");
  }
  companion_link_answering = false;
}

// The area highlight looks the rectangle up in the zone index: a board of
// its own whose shapes are zoned as they are made.
TEST(AreaHighlight, MarksTheWiresAndTerminalsThatMeetTheRectangle) {
  pin_board pb;
  design_builder::zone_test_board();
  net_typ* a = pb.b.net("A");
  net_typ* b = pb.b.net("B");
  pb.routed(a, pb.pin_at(a, 0, 0), pb.pin_at(a, 1000, 0));
  pb.routed(b, pb.pin_at(b, 0, 2000), pb.pin_at(b, 1000, 2000));
  for (net_typ* n : {a, b})
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
      for (shape_typ* s = w->shape; s; s = s->next) zone_add_shape(s);
  auto lit = [](const net_typ* n) {
    for (const wire_typ* w = n->first_wire; w; w = w->next_in_net)
      if (w->shape && shape_highlighted(w->shape)) return true;
    return false;
  };
  int result = -9;
  const std::string out = run_command_line("hl_area 100 0 300", &result);
  EXPECT_EQ(result, 1);
  EXPECT_NE(out.find("Incomplete area coordinate."), std::string::npos) << out;
  EXPECT_FALSE(lit(a));
  run_command_line("hl_area 0 0 0 0", &result);
  ASSERT_EQ(result, 0);
  EXPECT_TRUE(lit(a));
  EXPECT_FALSE(lit(b)) << "net B lies outside the rectangle";
}

}  // namespace
