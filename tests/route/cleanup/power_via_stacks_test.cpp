// The vias of power routing: a via for a terminal stands only on the via
// grid and where it meets no other net, a junction becomes its via in
// place, and a stack of vias at one point stands whole or not at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "database/component.h"
#include "database/net.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/wire.h"
#include "route/cleanup/power_via_stacks.h"
#include "route/fanout/via_table.h"
#include "support/design_builder.h"
#include "support/design_text.h"

namespace {

// Three metal layers on a 50 mil via grid, a via for each step, and a SIG
// wire on M2 across x = 600.  M2 lets vias stand on each other where the
// stack rule says so.
std::string stack_board(const std::string& m2_rule, bool with_via23) {
  return R"((pcb stack.dsn
  (resolution mil 10)
  (unit mil)
  (structure
    (layer M1 (type signal) (direction horizontal))
    (layer M2 (type signal) (direction vertical))" + m2_rule + R"()
    (layer M3 (type signal) (direction horizontal))
    (boundary (rect pcb 0 0 1000 1000))
    (via via12)" + std::string(with_via23 ? " via23" : "") + R"()
    (grid via 50)
    (rule (width 10) (clearance 8))
  )
  (placement
    (component BLK (place U1 300 300 front 0))
  )
  (library
    (image BLK (pin pad 1 0 0))
    (padstack pad (shape (rect M1 -15 -15 15 15)) (attach off))
    (padstack via12 (shape (rect M1 -10 -10 10 10)) (shape (rect M2 -10 -10 10 10)) (attach off))
    (padstack via23 (shape (rect M2 -10 -10 10 10)) (shape (rect M3 -10 -10 10 10)) (attach off))
  )
  (network
    (net VDD (pins U1-1))
    (net SIG)
  )
  (wiring
    (wire (path M2 10 600 100 600 900) (net SIG))
  )
))";
}

class power_via_stacks : public ::testing::Test {
 protected:
  void load(const std::string& text) {
    fresh = std::make_unique<design_builder>(0);
    std::filesystem::remove_all(load_design_text(text, "kv_via_stacks_"));
    vdd = find_net("VDD");
    pin = find_component_pin(find_component("U1"), "1");
    ASSERT_NE(vdd, nullptr);
    ASSERT_NE(pin, nullptr);
  }
  void TearDown() override { fresh.reset(); }

  int vias_of(const net_typ* n) const {
    int count = 0;
    for (const term_typ* t = n->first_term; t; t = t->pterm) count += t->isVia() ? 1 : 0;
    return count;
  }
  term_typ* via_between(int low, int high) const {
    const bool was = via_table_active();
    set_via_table_active(true);
    term_typ* v = select_via_for_layers(low, high);
    set_via_table_active(was);
    return v;
  }

  std::unique_ptr<design_builder> fresh;
  net_typ* vdd = nullptr;
  term_typ* pin = nullptr;
};

// A via for the pin: refused off the grid and over the SIG wire, made and
// joined to the pin on the grid in the clear.
TEST_F(power_via_stacks, AViaForATerminalStandsOnTheGridAndInTheClear) {
  load(stack_board("", true));
  term_typ* via12 = via_between(1, 2);
  ASSERT_NE(via12, nullptr);
  const struct {
    const char* name;
    int32_t x, y;
    bool made;
  } rows[] = {
      {"one unit off the grid", 4001, 3000, false},
      {"on the SIG wire", 6000, 3000, false},
      {"on the grid in the clear", 3500, 3000, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const int before = vias_of(vdd);
    term_typ* v = make_via_for_term(pin, r.x, r.y, 1, 2, via12, true);
    EXPECT_EQ(v != nullptr, r.made);
    EXPECT_EQ(vias_of(vdd), before + (r.made ? 1 : 0));
    if (!v) continue;
    EXPECT_EQ(v->x, r.x);
    EXPECT_EQ(v->y, r.y);
    wire_typ* joint = nullptr;
    for (wire_typ* w = vdd->first_wire; w; w = w->next_in_net)
      if ((w->termFrom() == pin && w->termTo() == v) || (w->termFrom() == v && w->termTo() == pin)) joint = w;
    EXPECT_NE(joint, nullptr);
  }
}

// A junction of the net turns into the via in place, keeping its address;
// over the SIG wire it stays a junction.
TEST_F(power_via_stacks, AJunctionBecomesItsViaOnlyInTheClear) {
  load(stack_board("", true));
  term_typ* via12 = via_between(1, 2);
  term_typ* clear = create_pseudo_term(2000, 5000, 2, vdd, false);
  term_typ* blocked = create_pseudo_term(6000, 5000, 2, vdd, false);
  ASSERT_NE(clear, nullptr);
  ASSERT_NE(blocked, nullptr);
  EXPECT_EQ(make_via_for_term(clear, 2000, 5000, 1, 2, via12, false), clear);
  EXPECT_TRUE(clear->isVia());
  EXPECT_EQ(make_via_for_term(blocked, 6000, 5000, 1, 2, via12, false), nullptr);
  EXPECT_EQ(blocked->node(), XYZ);
}

// A stack from M1 to M3: two vias joined where M2 lets vias stand on each
// other; none at all (the junction kept) where it does not, or where a step
// has no via.
TEST_F(power_via_stacks, AStackStandsWholeOrNotAtAll) {
  const struct {
    const char* name;
    std::string m2_rule;
    bool with_via23;
    int made;
  } rows[] = {
      {"stacking allowed on M2", " (rule (stack_via exact))", true, 2},
      {"M2 keeps vias apart", "", true, 0},
      {"no via from M2 to M3", " (rule (stack_via exact))", false, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    load(stack_board(r.m2_rule, r.with_via23));
    std::vector<term_typ*> table;
    int steps = 0;
    term_typ* first_via = choose_stack_vias(nullptr, 1, 3, 2, 1, 100, 100, &table, &steps, false);
    EXPECT_EQ(first_via != nullptr, r.with_via23);
    if (!first_via) continue;
    EXPECT_EQ(steps, 2);
    term_typ* start = create_pseudo_term(2000, 5000, 3, vdd, false);
    ASSERT_NE(start, nullptr);
    wire_typ* w = fresh->connection(vdd, pin, start);
    ASSERT_NE(w, nullptr);
    term_typ* first = nullptr;
    term_typ* last = nullptr;
    EXPECT_EQ(insert_via_stack(w, start, 2000, 5000, 1, 3, table, &first, &last, true, true), r.made);
    EXPECT_EQ(vias_of(vdd), r.made);
    if (r.made == 0) {
      EXPECT_EQ(start->node(), XYZ);
      continue;
    }
    ASSERT_NE(first, nullptr);
    ASSERT_NE(last, nullptr);
    EXPECT_NE(first, last);
    EXPECT_EQ(first->zlo, 1);
    EXPECT_EQ(last->zhi, 3);
    bool joined = false;
    for (wire_typ* j = vdd->first_wire; j; j = j->next_in_net)
      joined = joined || (j->termFrom() == first && j->termTo() == last) || (j->termFrom() == last && j->termTo() == first);
    EXPECT_TRUE(joined);
  }
}


// M1 to M3 with a cut layer under each via's top metal: the stack is
// refused only when the design keeps the cuts of its vias apart.
std::string cut_board(const std::string& rules) {
  return R"((pcb cuts.dsn
  (resolution mil 10)
  (unit mil)
  (structure
    (layer M1 (type signal))
    (layer V1 (type signal) (function cut))
    (layer M2 (type signal))
    (layer V2 (type signal) (function cut))
    (layer M3 (type signal))
    (boundary (rect pcb 0 0 1000 1000))
    (via via12 via23)
    (rule (width 10) (clearance 8))" + rules + R"()
  )
  (placement
    (component BLK (place U1 300 300 front 0))
  )
  (library
    (image BLK (pin pad 1 0 0))
    (padstack pad (shape (rect M1 -15 -15 15 15)) (attach off))
    (padstack via12 (shape (rect M1 -10 -10 10 10)) (shape (rect V1 -4 -4 4 4)) (shape (rect M2 -10 -10 10 10))
      (attach off))
    (padstack via23 (shape (rect M2 -10 -10 10 10)) (shape (rect V2 -4 -4 4 4)) (shape (rect M3 -10 -10 10 10))
      (attach off))
  )
  (network
    (net VDD (pins U1-1))
  )
))";
}

TEST_F(power_via_stacks, AStackIsRefusedWhereItsCutsAreKeptApart) {
  const struct {
    const char* name;
    std::string rules;
    int low, high;
    bool blocked;
  } rows[] = {
      {"nothing between the cuts", "", 1, 5, false},
      {"via to via between the cuts", " (inter_layer_clearance 2 (type via_via) (layer_pair V1 V2))", 1, 5, true},
      {"only wires kept apart", " (inter_layer_clearance 2 (type wire_wire) (layer_pair V1 V2))", 1, 5, false},
      {"a stack of one via", " (inter_layer_clearance 2 (type via_via) (layer_pair V1 V2))", 1, 3, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    load(cut_board(r.rules));
    std::vector<term_typ*> table;
    int steps = 0;
    ASSERT_NE(choose_stack_vias(nullptr, r.low, r.high, 2, 1, 100, 100, &table, &steps, false), nullptr);
    EXPECT_EQ(steps, r.high == 5 ? 2 : 1);
    EXPECT_EQ(stacked_vias_blocked(r.low, r.high, table), r.blocked);
  }
}

}  // namespace
