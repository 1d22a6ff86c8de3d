// The IC pin-optimisation rules that "define" and "forget" give images,
// components and pins, as a user types them: what each descriptor keyword
// keeps, the messages of bad forms, and "undo" taking each change back.
#include <cmath>
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "database/component.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/term.h"
#include "database/units.h"
#include "database/ic/pin_opt_records.h"
#include "support/command_line.h"
#include "support/design_builder.h"
#include "undo/undo_commands.h"

namespace {

// The five slots are printed in storage order, which the wanted strings rely on: slot 0, then top,
// bottom, right and left. Each number ends with a space, so a wanted text such as "0 0 0 1 "
// cannot match the start of a longer last number.
std::string sides(const side_values& v) {
  std::ostringstream out;
  for (int32_t x : v) out << x << ' ';
  return out.str();
}

// An empty row still prints its brackets, so the position of a bracket pair tells the slot: "[][L2
// ][][][]" means that only top has a layer.
std::string layers(const PinLayerTable& t) {
  std::string out;
  for (const auto& row : t.rows) {
    out += '[';
    for (const layer_typ* l : row) out += std::string(l->name) + ' ';
    out += ']';
  }
  return out;
}

// Turns a whole rule into one line, so tests can compare states as text or look for one labelled
// fragment. The labels and spaces are part of what the case tables match; changing one here means
// changing the wanted strings too.
std::string describe(const PinConstraint& c) {
  std::ostringstream out;
  out << "allowed " << int(c.allowed_sides) << " must " << int(c.must_sides) << " pins " << c.min_pins << '-'
      << c.max_pins << " type " << int(c.pin_type) << " floating " << c.floating << " inside " << c.inside_block
      << " mask " << c.set_mask << " widths " << sides(c.pin_widths) << "thick " << sides(c.pin_thickness)
      << "layers " << layers(c.layers);
  // The optional parts print only when they exist, so an absent part differs from one filled with
  // zeros. The text of sides() ends with a space and the next label starts with one, hence the two
  // spaces before "range4" in one wanted string.
  if (c.bus) out << " bus " << sides(*c.bus);
  if (c.bit_widths) out << " bits " << sides(*c.bit_widths);
  for (int s = 0; s < kSideCount; ++s) {
    if (!c.side_ranges[s]) continue;
    const SideRange& r = *c.side_ranges[s];
    // The kind shows where the range came from: 1 for side_range, 2 for side_range_percent, and 0
    // when only side_cost was given. An end value that was left out prints as 0.
    out << " range" << s << ' ' << r.kind << ' ' << r.start_value << ' ' << r.end_value;
    if (r.cost) out << " cost " << r.cost->base << ' ' << r.cost->start << ' ' << r.cost->end;
  }
  return out.str();
}

// The text starts with the record's own name, so equal settings on two targets still give
// different lines in all_rules().
std::string describe(const PinAssignment& a) {
  std::ostringstream out;
  out << a.name << ": macro " << a.macro_type << " pins " << a.num_pins << " edges " << int(a.legal_edges)
      << " spacing " << sides(a.pin_spacing) << "corner " << sides(a.corner_spacing) << "bus "
      << sides(a.bus_spacing) << "offset " << sides(a.edge_offset) << "thick " << sides(a.pin_thickness)
      << "grid " << a.min_pin_grid << " layers " << layers(a.layers) << " feed " << a.feedthrough_sides
      << " cut " << a.cut_keepout << " boundary " << a.pin_on_boundary << " inside " << a.pin_inside_block
      << " skip " << a.skip_supply << " snap " << a.snap_on_grid << " mask " << a.set_mask << " percent";
  // The separator goes before each number here, so the list ends without a space, unlike the text
  // of sides().
  for (int32_t p : a.feedthrough_percentage) out << ' ' << p;
  return out.str();
}

// The text with every "#n" turned into n user units in database units.
std::string scaled(const char* text) {
  // With 1000 database units to the user unit, "-1 #3 " becomes "-1 3000 ". Text without a "#"
  // passes unchanged, which lets the tables mix scaled lengths with plain counts, masks and the -1
  // of a side not given.
  std::string out;
  for (const char* p = text; *p;) {
    if (*p != '#') {
      out += *p++;
      continue;
    }
    char* end = nullptr;
    // strtol leaves end at the first character after the number, where copying goes on. If no
    // number follows, end is just past the "#" and 0 is written, so the loop still moves forward.
    const long n = std::strtol(p + 1, &end, 10);
    out += std::to_string(std::llround(static_cast<double>(n) * current_resolution()));
    p = end;
  }
  return out;
}

// Two blocks of image BLK with pins A, B and C, and one of image PAD; IC
// mode on.
struct DefinePinRules : ::testing::Test {
  // Declared in the fixture, so gtest makes a fresh builder for each test and destroys it only
  // after TearDown has run.
  design_builder b;
  image_typ* blk = nullptr;
  place_typ* u1 = nullptr;
  place_typ* u2 = nullptr;
  void SetUp() override {
    // A global flag, not part of the builder: without it the four keywords are refused, as the
    // test outside IC mode shows, so TearDown has to switch it off for whatever test runs next.
    ic_mode_flag = true;
    // Undo steps left from an earlier test would otherwise be within reach of this test's "undo".
    clear_undo_history();
    auto* pad = b.smd_pad("p", 5);
    blk = b.image("BLK");
    // The order matters: the tests take blk->pins as A, the next in the list as B and the one
    // after that as C.
    for (const char* pin : {"A", "B", "C"}) b.image_pin(blk, pin, 0, 0, pad);
    image_typ* other = b.image("PAD");
    b.image_pin(other, "A", 0, 0, pad);
    u1 = b.component("U1", blk, 100, 100);
    u2 = b.component("U2", blk, 500, 100);
    b.component("P1", other, 900, 100);
  }
  // The history goes while the design still stands, because the builder's destructor comes later.
  void TearDown() override {
    clear_undo_history();
    ic_mode_flag = false;
  }
  // Every pin-optimisation record of the design, for comparing states.
  static std::string all_rules() {
    // Targets without a record add nothing, so a design with no rules gives an empty string.
    // Images come first, then components, each followed by its pins, and any difference in a
    // printed field shows up in a plain string comparison.
    std::string out;
    for (image_typ* i = image_typ::firstImage(); i; i = i->next) {
      if (const PinAssignment* a = image_pin_assignment(i)) out += "image " + describe(*a) + "\n";
      for (term_typ* t = i->pins; t; t = t->next_in_list)
        if (const PinOptPin* p = term_pin_opt(t)) out += std::string(i->name) + "-" + t->pname + " " + describe(*p->constraint) + "\n";
    }
    for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
      if (const PinAssignment* a = component_pin_assignment(c)) out += "component " + describe(*a) + "\n";
      for (term_typ* t = c->pins; t; t = t->next_in_list)
        if (const PinOptPin* p = term_pin_opt(t)) out += std::string(c->pname) + "-" + t->pname + " " + describe(*p->constraint) + "\n";
    }
    return out;
  }
  term_typ* pin_of(place_typ* c, const char* name) { return b.pin(c, name); }
  // Null means that the pin has no rule of its own. The tests call this again after each command
  // and do not keep the pointer, since a new definition may replace the constraint.
  static const PinConstraint* constraint_of(const term_typ* t) {
    const PinOptPin* p = term_pin_opt(t);
    return p ? p->constraint : nullptr;
  }
};

TEST_F(DefinePinRules, AnAssignmentGoesToEveryMatchedTargetAndLaterOnesOverrideOnlyWhatTheyGive) {
  // Both components match U*, and each must get its own record with its own name and owner.
  ASSERT_EQ(run_line("define (instance U* (pin_assignment (num_pins 3) (legal_edge top left) (pin_spacing 2)))"), 0);
  for (place_typ* c : {u1, u2}) {
    const PinAssignment* a = component_pin_assignment(c);
    ASSERT_NE(a, nullptr) << c->pname;
    EXPECT_STREQ(a->name, c->pname);
    EXPECT_EQ(a->owner, c);
    EXPECT_EQ(a->num_pins, 3);
    // Side masks use one bit per side: top 1, bottom 2, right 4, left 8. Top and left therefore
    // give 9.
    EXPECT_EQ(a->legal_edges, 1 | 8);
    // A bare number goes to all five slots, whereas a form like (top 1) sets only the side it
    // names.
    EXPECT_EQ(sides(a->pin_spacing), scaled("#2 #2 #2 #2 #2 "));
    // Three descriptors were given and three bits are set, so the mask records what the user
    // stated apart from the defaults.
    EXPECT_EQ(a->set_mask, 0x2u | 0x4u | 0x8u);
  }
  EXPECT_EQ(component_pin_assignment(find_component("P1")), nullptr) << "P1 does not match U*";

  // The second definition merges into the first: legal_edge is not repeated and must survive,
  // while num_pins is overwritten.
  ASSERT_EQ(run_line("define (instance U1 (pin_assignment (num_pins 9) (edge_offset (top 1) (left 3))))"), 0);
  const PinAssignment* a = component_pin_assignment(u1);
  EXPECT_EQ(a->num_pins, 4) << "clamped to four";
  EXPECT_EQ(a->legal_edges, 1 | 8) << "kept: not given again";
  // Sides that the form does not name stay at -1, which is told apart from an offset of 0.
  EXPECT_EQ(sides(a->edge_offset), scaled("-1 #1 -1 -1 #3 "));
  EXPECT_EQ(component_pin_assignment(u2)->num_pins, 3);

  ASSERT_EQ(run_line("define (image BLK (pin_assignment (macro_type hard) (pin_layer L1 L1 L2) (cut_keepout chip)))"), 0);
  const PinAssignment* i = image_pin_assignment(blk);
  ASSERT_NE(i, nullptr);
  EXPECT_EQ(i->macro_type, 1);
  // The repeated L1 is kept once, and a list without a side goes to all five rows.
  EXPECT_EQ(layers(i->layers), "[L1 L2 ][L1 L2 ][L1 L2 ][L1 L2 ][L1 L2 ]");
  EXPECT_EQ(i->cut_keepout, 2);
}

// Unlike a pin_assignment, a second pin_constraint does not merge: whatever it leaves out returns
// to its default.
TEST_F(DefinePinRules, APinConstraintReplacesThePinsWholeRule) {
  // Two numbers in num_pins are the minimum and the maximum; with a single number, as in the table
  // of constraint keywords, both are the same.
  ASSERT_EQ(run_line("define (image_pin BLK (pin A B) (pin_constraint (allowed_side top) (num_pins 2 3)))"), 0);
  const term_typ* a = blk->pins;
  ASSERT_NE(constraint_of(a), nullptr);
  EXPECT_EQ(constraint_of(a)->allowed_sides, 1);
  EXPECT_EQ(constraint_of(a)->min_pins, 2);
  EXPECT_EQ(constraint_of(a)->max_pins, 3);
  EXPECT_NE(constraint_of(blk->pins->next_in_list), nullptr) << "pin B";
  EXPECT_EQ(constraint_of(blk->pins->next_in_list->next_in_list), nullptr) << "pin C was not named";

  ASSERT_EQ(run_line("define (image_pin BLK (pin A) (pin_constraint (type supply)))"), 0);
  EXPECT_EQ(constraint_of(a)->allowed_sides, kAllSidesMask) << "back to the default";
  EXPECT_EQ(constraint_of(a)->min_pins, 1);
  EXPECT_EQ(constraint_of(a)->pin_type, 0);
  // Only the bit for type is left, so the marks of allowed_side and num_pins went with the old
  // rule.
  EXPECT_EQ(constraint_of(a)->set_mask, 0x2u);

  // The "?" matches each one-letter pin name, so all three pins of U2 get the rule. U1 shares the
  // image but must stay without one, because instance rules belong to the component.
  ASSERT_EQ(run_line("define (instance_pin U2 (pin ?) (pin_constraint (status fixed)))"), 0);
  for (const char* name : {"A", "B", "C"}) {
    ASSERT_NE(constraint_of(pin_of(u2, name)), nullptr) << name;
    EXPECT_FALSE(constraint_of(pin_of(u2, name))->floating);
    EXPECT_EQ(constraint_of(pin_of(u1, name)), nullptr) << name;
  }
}

// What one keyword of a pin_constraint keeps.
TEST_F(DefinePinRules, ConstraintKeywordsKeepTheirValues) {
  // In the last row, side_cost 1 2 3 4 gives the base costs of left, bottom, right and top. The
  // start and end of each side come from its two neighbours: top gets base 4 with 1 (left) and 3
  // (right), and left gets base 1 with 2 (bottom) and 4 (top). Slot 0 gets no cost.
  const struct {
    const char* body;
    const char* want;  // a part of the constraint's description
  } cases[] = {
      {"(allowed_side)", "allowed 0 "},
      {"(must_side right bot)", "must 6 "},
      {"(num_pins 2)", "pins 2-2 "},
      {"(num_pins 2 x)", "pins 2-0 "},
      {"(type internal_j)", "type 3 "},
      {"(pin_layer (top L2))", "layers [][L2 ][][][]"},
      {"(pin_layer L1)", "layers [L1 ][L1 ][L1 ][L1 ][L1 ]"},
      {"(pin_width 3)", "widths #3 #3 #3 #3 #3 "},
      {"(pin_thickness (right 1) (left 2))", "thick 0 0 0 #1 #2 "},
      {"(bit_count 4)", "bus 4 0 0 0 0 "},
      {"(bus_spacing 2)", "bus 1 #2 #2 #2 #2 "},
      {"(bit_width (top 1))", "bits 0 #1 0 0 0 "},
      {"(pin_inside_block on)", "inside 1 "},
      {"(side_range 10)", "range0 1 10 0 range1 1 10 0 range2 1 10 0 range3 1 10 0 range4 1 10 0"},
      {"(side_range_percent 150 20)", "range4 2 150 20"},
      {"(side_range (left 1 2))", "mask 0 widths 0 0 0 0 0 thick 0 0 0 0 0 layers [][][][][] bus 1 0 0 0 0  range4 1 1 2"},
      {"(side_cost (top 5 10 20))", "range1 0 0 0 cost #5 #10 #20"},
      {"(side_cost 1 2 3 4)",
       "range1 0 0 0 cost #4 #1 #3 range2 0 0 0 cost #2 #1 #3 range3 0 0 0 cost #3 #2 #4 range4 0 0 0 cost #1 #2 #4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    // Every row defines the same pin C. That works because a constraint replaces the whole rule,
    // so nothing from an earlier row can satisfy a later one.
    ASSERT_EQ(run_line(std::string("define (image_pin BLK (pin C) (pin_constraint ") + c.body + "))"), 0);
    const PinConstraint* got = constraint_of(blk->pins->next_in_list->next_in_list);
    ASSERT_NE(got, nullptr);
    EXPECT_NE(describe(*got).find(scaled(c.want)), std::string::npos) << describe(*got);
  }
}

// What one keyword of a pin_assignment keeps.
TEST_F(DefinePinRules, AssignmentKeywordsKeepTheirValues) {
  // The feedthrough numbers are side masks: "on" is 1+2+4+8 = 15, right and left are 4+8 = 12, and
  // vertical is top and bottom (3) plus 16 = 19. A single side is too few: the mask stays 0 and a
  // warning is printed, yet the command succeeds.
  const struct {
    const char* body;
    const char* want;
    bool warns;
  } cases[] = {
      {"(num_pins 0)", "pins 1 ", false},
      {"(add_feedthrough top)", "feed 0 ", true},
      {"(add_feedthrough vertical)", "feed 19 ", false},
      {"(add_feedthrough on)", "feed 15 ", false},
      {"(add_feedthrough right left)", "feed 12 ", false},
      {"(feedthrough_layer_percentage L2 40)", "percent 100 100 40 100 100", false},
      {"(cut_keepout ima)", "cut 1 ", false},
      {"(min_pin_grid via2via)", "grid 2 ", false},
      {"(min_pin_grid zero_corner)", "grid 3 ", false},
      {"(skip_supply off)", "skip 0 ", false},
      {"(corner_spacing (bottom 4))", "corner -1 -1 #4 -1 -1 ", false},
  };
  // All rows work on image PAD, and assignments merge, so values from earlier rows remain. Each
  // wanted text must therefore look only at the keyword of its own row.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    std::string out;
    ASSERT_EQ(run_line(std::string("define (image PAD (pin_assignment ") + c.body + "))", &out), 0);
    const PinAssignment* got = image_pin_assignment(find_image("PAD"));
    ASSERT_NE(got, nullptr);
    EXPECT_NE(describe(*got).find(scaled(c.want)), std::string::npos) << describe(*got);
    // Checked both ways: the warning must appear where it is due and must be missing from the
    // other rows.
    EXPECT_EQ(out.find("Pin Optimization: Need to allow at least 2 sides for feedthrough") != std::string::npos,
              c.warns)
        << out;
  }
}

// A bad form is reported, fails the command and leaves every rule as it
// was.
TEST_F(DefinePinRules, BadFormsAreReportedAndChangeNothing) {
  // These two records give the bad forms something to damage; with an empty design, a form that
  // wiped or overwrote a rule before failing would go unnoticed.
  ASSERT_EQ(run_line("define (image_pin BLK (pin A) (pin_constraint (type bus)))"), 0);
  ASSERT_EQ(run_line("define (instance U1 (pin_assignment (num_pins 2)))"), 0);
  const std::string before = all_rules();
  // Several rows put a valid part before the bad one, such as num_pins 3 ahead of pin_order, or
  // pin A ahead of the unknown Z. A parser that applied parts as it read them would leave U1 with
  // 3 pins, or A with a rule, and fail the comparison.
  const struct {
    const char* line;
    const char* message;  // empty: the form fails without a message of its own
  } cases[] = {
      {"define (image NOPE (pin_assignment (num_pins 2)))", "Image NOPE not found in image list."},
      {"define (instance U9 (pin_assignment (num_pins 2)))", "Component U9 not found in component list."},
      {"define (image BLK pin_assignment)", "Expected ( or ), saw pin_assignment while parsing define image"},
      {"define (instance U1 (pin_rules (num_pins 2)))", "Unrecognized token pin_rules while parsing define instance"},
      {"define (image_pin BLK (pin Z) (pin_constraint (type bus)))", "Pin Z not found in image BLK."},
      {"define (instance_pin U1 (pin A Z) (pin_constraint (type bus)))", "Pin Z not found in component U1"},
      {"define (instance_pin U1 (pin) (pin_constraint (type bus)))", "Unrecognized token ) while parsing pin"},
      {"define (image_pin BLK (pin A) (pin_assignment (num_pins 2)))",
       "Unrecognized token pin_assignment while parsing define image_pin"},
      {"define (image_pin BLK (pin A) (pin_constraint (type bus) (colour red)))",
       "Unrecognized token colour while parsing pin_constraint_descriptor"},
      {"define (image_pin BLK (pin A) (pin_constraint (type car)))", "Unrecognized token car while parsing pin type"},
      {"define (image_pin BLK (pin A) (pin_constraint (status fixed) (allowed_side up)))",
       "Unrecognized token up while parsing pin_side_descriptor"},
      {"define (image_pin BLK (pin A) (pin_constraint (type bus 2)))",
       "Expected ( or ), saw 2 while parsing pin_constraint_descriptor"},
      {"define (image_pin BLK (pin A) (pin_constraint (pin_layer M9)))", "Layer M9 not found"},
      {"define (image_pin BLK (pin A) (pin_constraint (pin_width (middle 2))))",
       "Unrecognized token middle while parsing pin_width"},
      {"define (image_pin BLK (pin A) (pin_constraint (pin_thickness wide)))",
       "Expected number (dimension), saw wide while parsing pin_thickness"},
      {"define (image_pin BLK (pin A) (pin_constraint (num_pins -1)))",
       "Expected positive integer, saw -1 while parsing num_pins"},
      {"define (image_pin BLK (pin A) (pin_constraint (side_range (inside 1))))",
       "Unrecognized token inside while parsing side_range"},
      {"define (instance U1 (pin_assignment (num_pins -1)))", "Expected positive integer, saw -1 while parsing num_pins"},
      {"define (instance U1 (pin_assignment (num_pins 3) (pin_order a b)))",
       "Unrecognized token pin_order while parsing pin_assignment_descriptor"},
      {"define (instance U1 (pin_assignment (cut_keepout half)))",
       "Unrecognized token half while parsing pin_assignment_descriptor"},
      {"define (instance U1 (pin_assignment (macro_type firm)))", "Unrecognized token firm while parsing macro_type"},
      {"define (instance U1 (pin_assignment (snap_on_grid maybe)))",
       "Unrecognized token maybe while parsing snap_on_grid"},
      {"define (instance U1 (pin_assignment (add_feedthrough diagonal)))",
       "Unrecognized token diagonal while parsing add_feedthrough"},
      {"define (instance U1 (pin_assignment (feedthrough_layer_percentage L1 101)))", ""},
      {"define (instance U1 (pin_assignment (num_pins 3)",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::string out;
    EXPECT_EQ(run_line(c.line, &out), 1);
    if (*c.message) {
      EXPECT_NE(out.find(c.message), std::string::npos) << out;
    }
    // Compared after each row and not once at the end, so the trace names the form that changed
    // something.
    EXPECT_EQ(all_rules(), before);
  }
}

TEST_F(DefinePinRules, ForgettingRemovesTheRecordsOfTheNamedTargetsOnly) {
  // Both components get records on purpose, so that each forget below has a neighbour that must be
  // left alone.
  ASSERT_EQ(run_line("define (instance U* (pin_assignment (num_pins 3)))"), 0);
  ASSERT_EQ(run_line("define (instance_pin U* (pin A B) (pin_constraint (type io)))"), 0);
  ASSERT_EQ(run_line("forget instance U1 (pin_assignment)"), 0);
  EXPECT_EQ(component_pin_assignment(u1), nullptr);
  EXPECT_NE(component_pin_assignment(u2), nullptr);
  ASSERT_EQ(run_line("forget instance_pin U2 (pin B) (pin_constraint)"), 0);
  EXPECT_EQ(constraint_of(pin_of(u2, "B")), nullptr);
  EXPECT_NE(constraint_of(pin_of(u2, "A")), nullptr);
  EXPECT_NE(constraint_of(pin_of(u1, "B")), nullptr);

  ASSERT_EQ(run_line("define (image_pin BLK (pin C) (pin_constraint (type bus)))"), 0);
  ASSERT_EQ(run_line("forget image_pin BLK (pin C) (pin_constraint)"), 0) << "not taken for image_pin_property";
  EXPECT_EQ(constraint_of(blk->pins->next_in_list->next_in_list), nullptr);

  // A forget that misses its closing parenthesis fails and keeps the records.
  const std::string before = all_rules();
  // U2 still has its assignment and U1-A its constraint at this point, so a forget that acted
  // before checking the parenthesis would change the text.
  EXPECT_EQ(run_line("forget instance U2 (pin_assignment"), 1);
  EXPECT_EQ(run_line("forget instance_pin U1 (pin A) (pin_constraint x"), 1);
  EXPECT_EQ(all_rules(), before);
}

TEST_F(DefinePinRules, UndoBringsBackEachStateAndRedoMakesItAgain) {
  // Entry 0 is the state before any command and entry i the state after command i, so six commands
  // give seven entries.
  std::vector<std::string> states{all_rules()};
  // The steps cover a new record, a merge, a new constraint, one command that replaces the rule of
  // A and creates that of C, and both kinds of forget.
  for (const char* line : {
           "define (image BLK (pin_assignment (num_pins 3) (pin_layer L1)))",
           "define (image BLK (pin_assignment (legal_edge bottom)))",
           "define (instance_pin U1 (pin A) (pin_constraint (side_range 5) (side_cost 1 2 3 4)))",
           "define (instance_pin U1 (pin A C) (pin_constraint (bit_count 2)))",
           "forget instance_pin U1 (pin A) (pin_constraint)",
           "forget image BLK (pin_assignment)",
       }) {
    SCOPED_TRACE(line);
    ASSERT_EQ(run_line(line), 0);
    // Two equal neighbours in the list would hide an undo that did nothing.
    EXPECT_NE(all_rules(), states.back()) << "the command changed something";
    states.push_back(all_rules());
  }
  // One undo must take back a whole command, even the one that touches two pins. The index is
  // unsigned, so the loop stops at 1 and reads i - 1, ending with entry 0.
  for (size_t i = states.size() - 1; i > 0; --i) {
    run_line("undo");
    EXPECT_EQ(all_rules(), states[i - 1]) << "undo to state " << i - 1;
  }
  // Redo depends on no other command having run since the undos; all_rules() only reads the
  // design.
  for (size_t i = 1; i < states.size(); ++i) {
    run_line("redo");
    EXPECT_EQ(all_rules(), states[i]) << "redo to state " << i;
  }
}

TEST_F(DefinePinRules, TheDefinitionsAreRefusedOutsideIcMode) {
  ic_mode_flag = false;
  for (const char* keyword : {"image", "instance", "image_pin", "instance_pin"}) {
    std::string out;
    // The same body is used for all four keywords although it does not suit the pin forms, because
    // the refusal comes at the keyword itself, as the message shows.
    EXPECT_EQ(run_line(std::string("define (") + keyword + " BLK (pin_assignment (num_pins 2)))", &out), 1);
    EXPECT_NE(out.find(std::string("Unrecognized token ") + keyword + " while parsing define"), std::string::npos)
        << out;
  }
  EXPECT_EQ(all_rules(), "");
}

// Random forms: each ends with a result, never a crash or a sanitizer
// report, and a failing one changes nothing.
TEST_F(DefinePinRules, RandomFormsEndCleanly) {
  // Each parenthesis is listed three times, making 6 of the 46 words, so nested forms come up more
  // often. The numbers include a fraction, a negative, a percentage above 100 and one too large
  // for 32 bits.
  const std::vector<std::string> words = {
      "(", ")", "(", ")", "(", ")", "image", "instance", "image_pin", "instance_pin", "BLK", "PAD", "U1", "U*",
      "pin", "A", "B", "?", "pin_assignment", "pin_constraint", "num_pins", "allowed_side", "pin_layer",
      "side_range", "side_range_percent", "side_cost", "add_feedthrough", "feedthrough_layer_percentage",
      "cut_keepout", "bus_spacing", "bit_width", "pin_order", "top", "left", "vertical", "on", "off", "L1", "L2",
      "0", "1", "2.5", "-3", "101", "99999999999", "x"};
  // The fixed seed repeats the same lines on each run with one standard library. The distributions
  // are implementation-defined, so another library may produce other lines.
  std::mt19937 random(20261214);
  auto pick = [&] { return words[std::uniform_int_distribution<size_t>(0, words.size() - 1)(random)]; };
  for (int i = 0; i < 1500; ++i) {
    // Every fifth line is a forget, giving 300 of them against 1200 defines. Only define opens a
    // parenthesis here and gets it closed below, though the random words can still unbalance it.
    std::string line = (i % 5 == 0 ? "forget " : "define (") + pick();
    const int length = std::uniform_int_distribution<int>(0, 12)(random);
    for (int k = 0; k < length; ++k) line += " " + pick();
    if (i % 5 != 0) line += ")";
    // Taken anew each round, because lines that succeed leave their rules in the design for the
    // following ones to meet.
    const std::string before = all_rules();
    const int result = run_line(line);
    EXPECT_TRUE(result == 0 || result == 1) << line;
    // Nothing is asked of a successful line beyond its result, since it may or may not change the
    // rules.
    if (result != 0) {
      EXPECT_EQ(all_rules(), before) << line;
    }
  }
}

}  // namespace
