// Via arrays on a small IC design: how many cuts fit a width, which
// instances are made and shared, how the cuts and pads are laid out, what
// the wires and rules choose, and the refit of placed arrays by criticize.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "database/library.h"
#include "database/net.h"
#include "database/routing/via_arrays.h"
#include "database/routing/wire_grid.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/rule_record.h"
#include "geometry/shape.h"
#include "reader/circuit_descriptor.h"
#include "route/cleanup/dangling.h"
#include "route/cleanup/power_via_stacks.h"
#include "route/optimize/criticize.h"
#include "route/optimize/via_array_fit.h"
#include "rules/compiled_rules.h"
#include "runtime/layout_mode.h"
#include "runtime/links.h"
#include "support/capture.h"
#include "support/design_builder.h"
#include "support/design_text.h"

namespace {

// VA: one cut between M1 and M2 (cut 4, clear 4, overhang 3 on both).
// VB: two cuts, M1-M2 and M2-M3.  NARROW runs 30 wide on M1 into a VA via
// at (500, 300) and 14 wide on M2 away from it, downwards.
std::string design(const std::string& extra_wiring) {
  return R"((ic arrays.dsn
  (resolution mil 10)
  (unit mil)
  (structure
    (layer M1 (type signal)) (layer V12 (type signal)) (layer M2 (type signal)) (layer M3 (type signal))
    (boundary (rect pcb 0 0 1000 1000))
    (via VA VB)
    (rule (width 10) (clearance 8)))
  (placement
    (component LOW (place P1 200 300 front 0))
    (component HIGH (place P2 500 100 front 0)))
  (library
    (image LOW (pin low 1 0 0))
    (image HIGH (pin high 1 0 0))
    (padstack low (shape (rect M1 -20 -20 20 20)) (attach off))
    (padstack high (shape (rect M2 -20 -20 20 20)) (attach off))
    (via_array_template VA
      (cut (cut_layer V12) (cut_size 4) (clear 4) (overhang M1 3) (overhang M2 3)))
    (via_array_template VB
      (cut (cut_name C12) (cut_size 4) (clear 4) (overhang M1 3) (overhang M2 3))
      (cut (cut_name C23) (cut_size 4) (clear 4) (overhang M2 3) (overhang M3 3))))
  (network
    (net NARROW (pins P1-1 P2-1))
    (net OTHER))
  (wiring
    (wire (path M1 30 200 300 500 300) (net NARROW))
    (via VA (va_config 1 1) 500 300 (net NARROW))
    (wire (path M2 14 500 300 500 100) (net NARROW))
)" + extra_wiring + "))\n";
}

struct via_array_test : ::testing::Test {
  void load(const std::string& extra_wiring = "") {
    ic_mode_flag = true;
    fresh = std::make_unique<design_builder>(0);
    std::filesystem::remove_all(load_design_text(design(extra_wiring), "kv_via_arrays_"));
  }
  void TearDown() override {
    power_route_active = false;
    reset_layer_pitches();
    // Criticize leaves the rules of the last wire current; they name a net
    // of this design.
    reset_compiled_rules();
    fresh.reset();
    ic_mode_flag = false;
  }
  static padstack_typ* pad(const char* name) { return find_padstack(name); }
  static const via_array_instance_typ& dims(const term_typ* via) { return *via->p_pads->va_instance; }
  static term_typ* make(const char* name, int rows, int columns, int stagger = 0, const int32_t* ov = nullptr) {
    const int32_t asis[4] = {-1, -1, -1, -1};
    return find_or_make_via_array(pad(name), rows, columns, stagger, true, 0, 0, ov ? ov : asis);
  }
  static term_typ* narrow_via() {
    for (term_typ* t = find_net("NARROW")->first_term; t; t = t->pterm)
      if (t->isVia()) return t;
    return nullptr;
  }
  static const shape_typ* pad_on(const padstack_typ* p, int layer) {
    for (const shape_typ* s = p->shapes; s; s = s->next)
      if (s->zlo == layer && s->zhi == layer && layer != 2) return s;
    return nullptr;
  }
  std::unique_ptr<design_builder> fresh;
};

TEST(via_array_cuts, CountsFitTheWidthAndOversizeAddsOneWithinItsMaximum) {
  struct row {
    int32_t width, overhang, cut, clear;
    bool oversize;
    int32_t maximum;
    int cuts;
  } rows[] = {
      {30, 5, 4, 4, false, 0, 3},  // room 16 over a pitch of 8
      {31, 5, 4, 4, false, 0, 3},  // one unit left over
      {31, 5, 4, 4, true, 0, 4},   // oversize without a maximum takes it
      {31, 5, 4, 4, true, 2, 3},   // the array would grow 3 past each side
      {31, 5, 4, 4, true, 3, 4},
      {30, 5, 4, 4, true, 0, 3},   // nothing left over: nothing to add
      {8, 5, 4, 4, false, 0, 1},   // narrower than two overhangs and a cut
      {30, 5, 0, 0, false, 0, 1},  // no pitch
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << "width " << r.width << " oversize " << r.oversize << " max " << r.maximum);
    EXPECT_EQ(via_array_cut_count(r.width, r.overhang, r.cut, r.clear, r.oversize, r.maximum, false, nullptr), r.cuts);
  }
  int32_t stretched = 0;
  EXPECT_EQ(via_array_cut_count(30, 5, 4, 4, false, 0, true, &stretched), 1);
  EXPECT_EQ(stretched, 20);
}

TEST_F(via_array_test, AnArrayIsMadeOnceAndApartOnlyWhereItsDimensionsDiffer) {
  load();
  term_typ* two_by_three = make("VA", 2, 3);
  ASSERT_NE(two_by_three, nullptr);
  EXPECT_EQ(make("VA", 2, 3), two_by_three);
  EXPECT_NE(make("VA", 3, 2), two_by_three);
  // A single row or column has nothing to stagger.
  EXPECT_EQ(make("VA", 1, 4, 1), make("VA", 1, 4, 0));
  EXPECT_EQ(dims(make("VA", 1, 4, 1)).stagger, 0);
  // Other overhangs make another array of a one-cut template; a template
  // of two cuts keeps its own overhangs and shares the array.
  const int32_t wider[4] = {6, 6, 6, 6};
  term_typ* own = make("VA", 2, 2);
  term_typ* other = make("VA", 2, 2, 0, wider);
  EXPECT_NE(other, own);
  EXPECT_EQ(dims(other).cuts.front().overhang[0][0], 6);
  EXPECT_EQ(make("VB", 2, 2, 0, wider), make("VB", 2, 2));
  // Every array is an instance of its template with a via of its own.
  EXPECT_EQ(via_array_template_of(two_by_three->p_pads), pad("VA"));
  EXPECT_EQ(two_by_three->p_pads->via, two_by_three);
  EXPECT_NE(two_by_three->kind_word & term_kind::kViaArray, 0u);
  // Nothing is made without the make flag, nor of no rows.
  const int32_t asis[4] = {-1, -1, -1, -1};
  EXPECT_EQ(find_or_make_via_array(pad("VA"), 5, 5, 0, false, 0, 0, asis), nullptr);
  EXPECT_EQ(find_or_make_via_array(pad("VA"), 0, 2, 0, true, 0, 0, asis), nullptr);
}

TEST_F(via_array_test, StaggeredColumnsAlternateFullAndShortColumnsHalfAPitchApart) {
  load();
  const via_array_instance_typ& a = dims(make("VA", 3, 4, 1));
  ASSERT_EQ(a.cut_rows.size(), 4u);
  const int32_t pitch = a.cuts.front().size_x + a.cuts.front().clear_x;
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(a.cut_rows[i].count_x, 0);
    EXPECT_EQ(a.cut_rows[i].count_y, i % 2 == 0 ? 3 : 2);
    EXPECT_EQ(a.cut_rows[i].xlo, a.cut_rows[0].xlo + static_cast<int32_t>(i) * pitch);
    EXPECT_EQ(a.cut_rows[i].ylo, a.cut_rows[0].ylo + (i % 2 == 0 ? 0 : pitch / 2));
  }
}

TEST_F(via_array_test, PadsHoldTheCutsAndAnOddGridWidthPutsTheLowerEdgeOnTheGrid) {
  load();
  // 2 by 3 cuts of 40, 40 apart, overhang 30 (database units): 3 * 80 + 60 - 40 wide.
  const padstack_typ* p = make("VA", 2, 3)->p_pads;
  const shape_typ* m1 = pad_on(p, 1);
  ASSERT_NE(m1, nullptr);
  EXPECT_EQ(m1->xhi - m1->xlo, 260);
  EXPECT_EQ(m1->yhi - m1->ylo, 180);
  EXPECT_EQ(m1->xlo, -130);
  // The cut rectangles lie on the named cut layer, inside the pad.
  int cuts = 0;
  for (const shape_typ* s = p->shapes; s; s = s->next) {
    if (s->zlo != 2) continue;
    ++cuts;
    EXPECT_GE(s->xlo, m1->xlo + 30);
    EXPECT_LE(s->xhi, m1->xhi - 30);
  }
  EXPECT_EQ(cuts, 6);
  // On a 20 grid the 260 wide pad spans 13 steps: its lower edge goes on a
  // grid line and the cuts keep their overhang from it.
  set_layer_pitch(20, 0, false, false, false);
  const int32_t ov[4] = {30, 31, 30, 31};
  const padstack_typ* q = make("VA", 2, 3, 0, ov)->p_pads;
  const shape_typ* g = pad_on(q, 1);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->xlo % 20, 0);
  EXPECT_EQ(g->xhi - g->xlo, 260);
  EXPECT_EQ(q->va_instance->cut_rows.front().xlo - g->xlo, 30);
}

TEST_F(via_array_test, WidthsAndDirectionsChooseRowsAndColumns) {
  load();
  struct row {
    const char* name;
    int dir1;
    int32_t width1;
    int dir2;
    int32_t width2;
    int rows, columns;
  } rows[] = {
      {"no directions: the narrower both ways", 0, 300, 0, 140, 1, 1},
      {"one horizontal wide wire, one vertical narrow", 2, 300, 1, 140, 3, 1},
      {"one vertical wide wire, one horizontal narrow", 1, 300, 2, 140, 1, 3},
      {"both horizontal: the wider across", 2, 300, 2, 140, 3, 1},
      {"the first only gives both", 2, 300, 0, 140, 3, 3},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    via_array_request ask;
    ask.dir1 = r.dir1, ask.layer1 = 1, ask.width1 = r.width1;
    ask.dir2 = r.dir2, ask.layer2 = 3, ask.width2 = r.width2;
    term_typ* v = get_via_array(pad("VA"), nullptr, ask);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(dims(v).rows, r.rows);
    EXPECT_EQ(dims(v).columns, r.columns);
  }
}

TEST_F(via_array_test, ATemplateOfTwoCutsRefusesAnotherCutSizeOrOverhang) {
  load();
  via_array_request sized;
  sized.layer1 = 1, sized.layer2 = 4, sized.cut_width = 50, sized.cut_height = 50;
  via_array_request overhung;
  overhung.layer1 = 1, overhung.layer2 = 4;
  overhung.overhang[0] = 99;
  const struct {
    const via_array_request* ask;
    const char* message;
  } rows[] = {{&sized, "Changing cut size is not allowed"}, {&overhung, "Changing overhang is not allowed"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.message);
    output_capture capture;
    EXPECT_EQ(get_via_array(pad("VB"), nullptr, *r.ask), nullptr);
    const std::string said = capture.out() + capture.err();
    EXPECT_NE(said.find(r.message), std::string::npos) << said;
  }
}

// The 1 by 1 array at the end of NARROW grows to the 3 by 1 its wires
// hold, unless the grown pad comes too close to another net's wire on M2.
TEST_F(via_array_test, CriticizeRefitsAnArrayToItsWiresUnlessItMeetsOtherCopper) {
  const struct {
    const char* name;
    const char* blocker;
    int rows, columns;
  } rows[] = {
      {"room", "", 3, 1},
      {"a wire of OTHER 7 past the grown pad", "(wire (path M2 10 400 325 600 325) (net OTHER))", 1, 1},
      {"a wire of OTHER 12 past the grown pad", "(wire (path M2 10 400 330 600 330) (net OTHER))", 3, 1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    load(r.blocker);
    term_typ* via = narrow_via();
    ASSERT_NE(via, nullptr);
    EXPECT_EQ(dims(via).rows, 1);
    {
      output_capture quiet;
      criticize(0);
    }
    EXPECT_EQ(dims(via).rows, r.rows);
    EXPECT_EQ(dims(via).columns, r.columns);
    EXPECT_EQ(via->x, 5000);
    EXPECT_EQ(via->y, 3000);
    TearDown();
  }
}

// Power routing sizes the via of a step to the widths that meet it and
// keeps the choice in the wire's own rule, where the router finds it again;
// outside power routing the via of the design's list answers as the array
// its template makes for the board's widths, and nothing is recorded.
TEST_F(via_array_test, PowerRoutingKeepsTheArrayOfAStepInTheWiresOwnRule) {
  load();
  wire_typ* w = find_net("NARROW")->first_wire;
  ASSERT_NE(w, nullptr);
  term_typ* plain = find_right_via(w, 1, 3, 2, 1, 300, 140, false);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(via_array_template_of(plain->p_pads), pad("VA"));
  EXPECT_EQ(dims(plain).rows, 1);
  EXPECT_EQ(dims(plain).columns, 1);
  EXPECT_TRUE(!w->own_rule || !w->own_rule->use_array);
  power_route_active = true;
  term_typ* array = find_right_via(w, 1, 3, 2, 1, 300, 140, false);
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(via_array_template_of(array->p_pads), pad("VA"));
  EXPECT_EQ(dims(array).rows, 3);
  EXPECT_EQ(dims(array).columns, 1);
  ASSERT_NE(w->own_rule, nullptr);
  ASSERT_NE(w->own_rule->use_array, nullptr);
  const auto* use = static_cast<const via_array_use*>(w->own_rule->use_array->item);
  EXPECT_EQ(use->array_template, pad("VA"));
  EXPECT_EQ(use->count1, 3);
  EXPECT_EQ(use->count2, 1);
  ASSERT_NE(w->own_rule->use_via, nullptr);
  EXPECT_EQ(w->own_rule->use_via->item, pad("VA"));
  // A step between the two layers records another entry; no step, none.
  const link_typ* newest = w->own_rule->use_array;
  EXPECT_EQ(adjust_wire_via(w, 2, 1, 300, 1, 3, 140, false), 1);
  EXPECT_NE(w->own_rule->use_array, newest);
  newest = w->own_rule->use_array;
  EXPECT_EQ(adjust_wire_via(w, 2, 3, 300, 1, 3, 140, false), 0);
  EXPECT_EQ(w->own_rule->use_array, newest);
  power_route_active = false;
  // The width goes to the rule the router reads, and to the wire.
  EXPECT_EQ(set_power_wire_width(w, 400), 400);
  EXPECT_EQ(w->own_rule->width, 400);
  EXPECT_EQ(w->width, 400);
}

}  // namespace
