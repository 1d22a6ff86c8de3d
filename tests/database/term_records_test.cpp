// The antenna and pin-optimisation records a terminal holds: merged in, taken
// out again and freed with the terminal's own copies.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "database/layers.h"
#include "database/term.h"
#include "database/ic/antenna_list.h"
#include "database/ic/pin_opt_records.h"
#include "runtime/memory_groups.h"
#include "runtime/strings.h"

namespace {

struct term_deleter {
  void operator()(term_typ* t) const { t->destroy(); }
};
using term_ptr = std::unique_ptr<term_typ, term_deleter>;

antenna_entry* entry(antenna_list* list, const char* layer, int bits, double value) {
  antenna_entry* e = new_antenna_entry(layer);
  if (bits & antenna_flags::kArea) e->area = value;
  if (bits & antenna_flags::kPerimeter) e->perimeter = value;
  if (bits & antenna_flags::kCapacity) e->capacity = value;
  e->flags |= bits;
  e->next = list->head;
  list->head = e;
  return e;
}

TEST(TermAntenna, MergedValuesComeOutAgainAndTheEmptyListGoes) {
  for (int kind : {PIN, METAL}) {
    SCOPED_TRACE(kind);
    term_ptr t(make_terminal(kind));
    antenna_list* given = new_antenna_list();
    antenna_entry* m1 = entry(given, "M1", antenna_flags::kArea | antenna_flags::kCapacity, 2.0);
    m1->group = new antenna_pin_ref;
    m1->group->name = dup_string("B");
    entry(given, "M2", antenna_flags::kPerimeter, 3.0);
    given->violated = 1;
    term_antenna_merge(t.get(), given);
    // The terminal keeps copies: the given list may go.
    delete_antenna_list(given);
    antenna_list* own = term_antenna_list(t.get());
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->violated, 1);
    antenna_entry* e1 = find_antenna_entry(own, "m1");
    ASSERT_NE(e1, nullptr) << "layer names compare without case";
    double v = 0;
    EXPECT_TRUE(antenna_entry_value(e1, ANT_SEL_AREA, &v));
    EXPECT_DOUBLE_EQ(v, 2.0);
    ASSERT_NE(e1->group, nullptr);
    EXPECT_STREQ(e1->group->name, "B");

    // A second merge overwrites only what it names.
    antenna_list* more = new_antenna_list();
    entry(more, "M1", antenna_flags::kArea, 7.0);
    term_antenna_merge(t.get(), more);
    EXPECT_TRUE(antenna_entry_value(e1, ANT_SEL_AREA, &v));
    EXPECT_DOUBLE_EQ(v, 7.0);
    EXPECT_TRUE(antenna_entry_value(e1, ANT_SEL_CAPACITY, &v));
    EXPECT_DOUBLE_EQ(v, 2.0);

    // Taking the area out leaves the rest.
    term_antenna_unmerge(t.get(), more);
    EXPECT_FALSE(antenna_entry_value(e1, ANT_SEL_AREA, &v));
    EXPECT_TRUE(antenna_entry_value(e1, ANT_SEL_CAPACITY, &v));
    ASSERT_EQ(term_antenna_list(t.get()), own);
    delete_antenna_list(more);

    // Taking out the capacity, the perimeter and the group leaves nothing:
    // the list goes.
    antenna_list* rest = new_antenna_list();
    entry(rest, "M1", antenna_flags::kCapacity | antenna_flags::kGroupGiven, 1.0);
    entry(rest, "M2", antenna_flags::kPerimeter, 1.0);
    term_antenna_unmerge(t.get(), rest);
    EXPECT_EQ(term_antenna_list(t.get()), nullptr);
    delete_antenna_list(rest);

    // Freeing a list that is there.
    antenna_list* again = new_antenna_list();
    entry(again, "M3", antenna_flags::kArea, 1.0);
    term_antenna_merge(t.get(), again);
    delete_antenna_list(again);
    EXPECT_NE(term_antenna_list(t.get()), nullptr);
    term_antenna_free(t.get());
    EXPECT_EQ(term_antenna_list(t.get()), nullptr);
  }
}

TEST(TermPinOpt, TheTerminalsRecordNamesItAndSharesOnlySharedConstraints) {
  term_ptr t(make_terminal(PIN));
  t->pname = memInternName("P1");
  PinOptPin given("other", nullptr, nullptr, false);
  given.constraint->allowed_sides = 4;
  given.set_mask = 0x4;
  given.chosen_sides = 2;
  PinOptPin* own = term_pin_opt_set(t.get(), &given);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(term_pin_opt(t.get()), own);
  EXPECT_NE(own, &given);
  EXPECT_NE(own->constraint, given.constraint) << "an owned constraint is copied";
  EXPECT_EQ(own->constraint->allowed_sides, 4);
  EXPECT_EQ(own->set_mask, 0x4u);
  EXPECT_EQ(own->chosen_sides, 2);
  EXPECT_EQ(own->terminal, t.get());
  EXPECT_STREQ(own->name, "P1");

  // A shared default is pointed at, never freed with the terminal's record.
  auto shared = std::make_unique<PinConstraint>();
  shared->shared = true;
  shared->pin_type = 0;
  PinOptPin supply("vdd", nullptr, shared.get(), false);
  EXPECT_EQ(term_pin_opt_set(t.get(), &supply), own) << "merged into the same record";
  EXPECT_EQ(own->constraint, shared.get());
  term_pin_opt_free(t.get());
  EXPECT_EQ(term_pin_opt(t.get()), nullptr);
  EXPECT_EQ(shared->pin_type, 0);
}

}  // namespace

namespace {

// Layers L1 .. L4: metal, metal, a via cut and metal again.
void antenna_layers() {
  set_design_layers(4);
  const uint8_t functions[] = {LAYER_FN_METAL, LAYER_FN_METAL, LAYER_FN_CUT, LAYER_FN_METAL};
  for (int z = 1; z <= 4; ++z) layer_record(z)->function = functions[z - 1];
}

std::string layer_names(const antenna_list* list) {
  std::string names;
  for (const antenna_entry* e = list->head; e; e = e->next) names += std::string(names.empty() ? "" : " ") + e->layer_name;
  return names;
}

}  // namespace

TEST(AntennaLayers, EntriesAreSortedAndAntennaLayersBetweenThemFilledFromBelow) {
  antenna_layers();
  antenna_list* list = new_antenna_list();
  entry(list, "L1", antenna_flags::kCapacity, 0.5);
  entry(list, "L4", antenna_flags::kArea, 3.0);  // read after L1: at the head
  ASSERT_FALSE(antenna_list_validate_layers(list));
  // The cut layer between collects no charge and gets no entry.
  EXPECT_EQ(layer_names(list), "L1 L2 L4");
  const antenna_entry* filled = find_antenna_entry(list, "L2");
  ASSERT_NE(filled, nullptr);
  EXPECT_EQ(filled->layer, layer_record(2));
  EXPECT_DOUBLE_EQ(filled->capacity, 0.5);
  EXPECT_DOUBLE_EQ(filled->area, 0.0);
  delete_antenna_list(list);
}

TEST(AntennaLayers, AListNamingALayerNoRuleAppliesToIsRefusedAsItWasRead) {
  struct row {
    const char* layer;
    const char* why;
  };
  const row rows[] = {{"L3", "a cut layer collects no antenna charge"}, {"L9", "no such layer"}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.why);
    antenna_layers();
    antenna_list* list = new_antenna_list();
    entry(list, "L4", antenna_flags::kCapacity, 1.0);
    entry(list, r.layer, antenna_flags::kCapacity, 1.0);
    entry(list, "L1", antenna_flags::kCapacity, 1.0);
    EXPECT_TRUE(antenna_list_validate_layers(list));
    EXPECT_EQ(layer_names(list), std::string("L1 ") + r.layer + " L4");
    delete_antenna_list(list);
  }
}

namespace {

std::string printed(const antenna_list* list, const antenna_penalty_rules* rules) {
  char* buffer = nullptr;
  size_t size = 0;
  FILE* f = open_memstream(&buffer, &size);
  antenna_list_print(f, list, rules);
  std::fclose(f);
  std::string text = buffer ? buffer : "";
  std::free(buffer);
  return text;
}

}  // namespace

// A violated pin's penalty per layer: with shared gates the recorded island
// area weighs against the recorded capacity, carried up the layers when what
// lower layers took is used up; a gate tested alone has its excess recorded
// as a capacity below zero.
TEST(AntennaReport, PenaltiesFollowTheModesOfTheCheck) {
  struct row {
    bool sum_gate, sum_wire;
    double m1_capacity;
    const char* penalty;
  } rows[] = {
      {true, false, 0.2, "Penalty:\t(M1 0.3000)\n"},
      {true, true, 0.2, "Penalty:\t(M1 0.3000)\t(M2 0.2000)\n"},
      {false, false, -0.2, "Penalty:\t(M1 0.2000)\n"},
      {false, false, 0.2, "Penalty:\tNone.\n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::to_string(r.sum_gate) + std::to_string(r.sum_wire) + std::to_string(r.m1_capacity));
    antenna_list* list = new_antenna_list();
    entry(list, "M2", antenna_flags::kArea | antenna_flags::kCapacity, 700)->capacity = 1.0;
    entry(list, "M1", antenna_flags::kArea | antenna_flags::kCapacity, 500)->capacity = r.m1_capacity;
    list->violated = 1;
    antenna_penalty_rules rules;
    rules.layers = {{"M1", 0.001, 0.0}, {"M2", 0.001, 0.0}};
    rules.sum_gate = r.sum_gate;
    rules.sum_wire = r.sum_wire;
    const std::string text = printed(list, &rules);
    EXPECT_NE(text.find(r.penalty), std::string::npos) << text;
    // The values follow the penalty, the capacities first.
    EXPECT_NE(text.find("Antenna Capacity:\t(M1\t"), std::string::npos) << text;
    EXPECT_LT(text.find("Antenna Capacity"), text.find("Antenna Area:\t(M1\t500.0000)\n\t\t\t(M2\t700.0000)"));
    // Without rules, or unmarked, there is no penalty to show.
    EXPECT_EQ(printed(list, nullptr).find("Penalty"), std::string::npos);
    list->violated = 0;
    EXPECT_EQ(printed(list, &rules).find("Penalty"), std::string::npos);
    delete_antenna_list(list);
  }
}
