// Logical parts, their pins, gates and sub-gates, as the part reader builds
// them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "place/model/parts.h"
#include "runtime/links.h"

namespace {

// One (pin name gate gate_number gate_pin [subgate subgate_pin]) of a part's
// pin list, in the reader's order of calls.
part_pin_typ* define_pin(logical_part_typ* part, const char* pin_name, const char* gate_name, int gate_number,
                         const char* gate_pin, const char* subgate_name = nullptr,
                         const char* subgate_pin = nullptr) {
  // Naming a pin again yields the same pin, so a second call with "14" adds to the existing pin
  // instead of making another.
  part_pin_typ* pin = nullptr;
  new_part_pin(pin_name, part, &pin);
  part_gate_typ* gate = nullptr;
  new_part_gate(gate_name, part, &gate);
  common_pin_typ* common = nullptr;
  // For a pin's first gate, common stays null and the names set below land on the pin itself. When
  // the pin already belongs to another gate, common receives a record for this gate, and both
  // names go there, leaving the first gate's names intact.
  add_pin_to_gate(pin, gate, &common);
  gate->gate_number = gate_number;
  set_gate_pin_name(gate_pin, pin, common);
  if (subgate_name) {
    subgate_typ* subgate = nullptr;
    new_subgate(subgate_name, gate, &subgate);
    set_subgate_pin_name(subgate_pin, pin, subgate, common);
  }
  return pin;
}

// Keeps link order, so the caller can judge the order of the list itself as well as its contents.
std::vector<std::string> names(const logical_part_typ* first) {
  std::vector<std::string> out;
  for (const logical_part_typ* p = first; p; p = p->next) out.push_back(p->name);
  return out;
}

// The match is exact in case, and null comes back when no gate has the name.
part_gate_typ* gate_named(logical_part_typ* part, const std::string& name) {
  for (part_gate_typ* g = part->gates; g; g = g->next)
    if (name == g->name) return g;
  return nullptr;
}

TEST(parts, PartsAreKeptByNameWhateverTheCase) {
  find_or_new_logical_part("LP_M");
  logical_part_typ* m = current_logical_part();
  find_or_new_logical_part("LP_B");
  // The other case finds LP_M again and makes it current in place of LP_B, without adding a part.
  find_or_new_logical_part("lp_m");
  EXPECT_EQ(current_logical_part(), m);
  find_or_new_physical_part("LP_A");
  EXPECT_EQ(current_logical_part(), m);
  std::vector<std::string> logical = names(first_logical_part());
  // Counting single names lets the logical list hold parts from elsewhere; the physical list is
  // compared whole, so LP_A must be the only physical part.
  EXPECT_EQ(std::count(logical.begin(), logical.end(), "LP_M"), 1);
  EXPECT_EQ(std::count(logical.begin(), logical.end(), "LP_A"), 0);
  EXPECT_TRUE(std::is_sorted(logical.begin(), logical.end()));
  EXPECT_EQ(names(first_physical_part()), std::vector<std::string>{"LP_A"});
}

TEST(parts, PinTypesSetTheirBits) {
  find_or_new_logical_part("TYPES");
  begin_part_pin_list();
  part_pin_typ* pin = nullptr;
  new_part_pin("1", current_logical_part(), &pin);
  const struct {
    int type, result;
    uint8_t bits;
  } cases[] = {{0, 0, 0x00}, {1, 0, 0x02}, {2, 0, 0x01}, {3, 0, 0x04}, {4, 0, 0x08}, {5, 0, 0x10},
               {6, 1, 0x00}, {-1, 1, 0x00}};
  for (const auto& c : cases) {
    // Cleared each time so that bits of the previous case cannot linger; the rejected types 6 and
    // -1, just outside 0 to 5, must leave it at zero.
    pin->type_bits = 0;
    EXPECT_EQ(set_part_pin_type(c.type, pin), c.result) << "type " << c.type;
    EXPECT_EQ(pin->type_bits, c.bits) << "type " << c.type;
  }
}

TEST(parts, PinOfTwoGatesKeepsTheFirstAndACommonPin) {
  find_or_new_logical_part("COMMON");
  logical_part_typ* part = current_logical_part();
  begin_part_pin_list();
  part_pin_typ* vcc = define_pin(part, "14", "G1", 1, "VCC", "S1", "P");
  define_pin(part, "14", "G2", 1, "VDD", "S1", "Q");
  define_pin(part, "1", "G2", 1, "A");
  part_gate_typ* g1 = gate_named(part, "G1");
  part_gate_typ* g2 = gate_named(part, "G2");
  ASSERT_TRUE(g1 && g2);
  EXPECT_EQ(vcc->gate, g1);
  EXPECT_STREQ(vcc->gate_pin_name, "VCC");
  // Only the gate that came second to the shared pin is flagged.
  EXPECT_EQ(g1->flags & gate_flags::kHasCommonPins, 0);
  EXPECT_NE(g2->flags & gate_flags::kHasCommonPins, 0);
  ASSERT_NE(vcc->common_pins, nullptr);
  EXPECT_EQ(vcc->common_pins->next, nullptr);
  EXPECT_EQ(vcc->common_pins->gate, g2);
  EXPECT_STREQ(vcc->common_pins->gate_pin_name, "VDD");
  EXPECT_STREQ(vcc->common_pins->subgate_pin_name, "Q");
  EXPECT_STREQ(vcc->subgate_pin_name, "P");
  // Both gates name a sub-gate S1, yet each has its own; the pin keeps the one under G1.
  EXPECT_EQ(vcc->subgate, g1->subgates);
  EXPECT_EQ(count_links(g1->pins), 1);
  // G2 counts pin 14, though that pin's own gate is G1, together with pin 1.
  EXPECT_EQ(count_links(g2->pins), 2);
  // Naming the pin again adds nothing to the gate.
  common_pin_typ* common = nullptr;
  add_pin_to_gate(vcc, g1, &common);
  EXPECT_EQ(count_links(g1->pins), 1);
  add_pin_to_gate(vcc, nullptr, &common);
  EXPECT_EQ(common, nullptr);
}

TEST(parts, SubgatesOfInterchangeableGatesShareNumbers) {
  find_or_new_logical_part("EQUIV");
  logical_part_typ* part = current_logical_part();
  begin_part_pin_list();
  // A and B are interchangeable (number 1) with their sub-gates listed in
  // another order and their gate pins in another case; C is not; D is, but
  // one of its sub-gates matches nothing, so it is numbered afresh.
  define_pin(part, "1", "A", 1, "in1", "X", "i");
  define_pin(part, "2", "A", 1, "in2", "X", "j");
  define_pin(part, "3", "A", 1, "out", "Y", "o");
  define_pin(part, "4", "B", 1, "OUT", "P", "o");
  // Q pairs i and j with the opposite gate pins from X, yet still matches it: gate pin names
  // decide, in1 and in2 in either case, not sub-gate pin names.
  define_pin(part, "5", "B", 1, "IN2", "Q", "i");
  define_pin(part, "6", "B", 1, "IN1", "Q", "j");
  define_pin(part, "7", "C", 2, "out", "Z", "o");
  define_pin(part, "8", "D", 1, "in1", "L", "i");
  define_pin(part, "9", "D", 1, "in2", "L", "j");
  // No sub-gate of A uses "en", so K has no match. That costs L its match with X too: D counts
  // through its own list, giving K 1 and L 2.
  define_pin(part, "10", "D", 1, "en", "K", "e");
  define_pin(part, "11", "E", 1, "in1");
  // Runs once every pin is defined, since the numbering compares the complete pin sets of the
  // gates.
  number_equivalent_subgates();
  const struct {
    const char* gate;
    std::vector<std::pair<std::string, int>> subgates;
  } expected[] = {
      {"A", {{"X", 1}, {"Y", 2}}},
      {"B", {{"P", 2}, {"Q", 1}}},
      {"C", {{"Z", 1}}},
      {"D", {{"K", 1}, {"L", 2}}},
      {"E", {}},
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(e.gate);
    part_gate_typ* gate = gate_named(part, e.gate);
    ASSERT_NE(gate, nullptr);
    std::vector<std::pair<std::string, int>> got;
    // List order is part of the check: K comes before L although L was defined first, so sub-gates
    // are kept by name.
    for (const subgate_typ* s = gate->subgates; s; s = s->next) got.emplace_back(s->name, s->equivalence);
    EXPECT_EQ(got, e.subgates);
  }
}

}  // namespace
