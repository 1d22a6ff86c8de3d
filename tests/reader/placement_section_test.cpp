// The placement section of a design: where each component goes, how its
// side and rotation are stored under either flip style, and the elements of
// a place statement.
#include <string>

#include "database/component.h"
#include "database/library.h"
#include "database/placement/place_data.h"
#include "database/placement_state.h"
#include "database/term.h"
#include "reader/placement_section.h"
#include "reader_fixture.h"
#include "database/rule_record.h"

namespace {

using PlacementSection = ReaderTest;

// The image has one pin at its own origin, so neither rotation nor mirroring can move it; a test
// of pin positions needs a library of its own.
const char* const kLibrary = "(padstack p1 (shape (rect L1 -5 -5 5 5)) (attach off)) (image D (pin p1 1 0 0))";

// Rotations are stored in hundredths of a degree within one turn: 90.5 becomes 9050 and -90
// becomes 27000. The side may be a word or a number, 2 meaning the back as in U3. U4 has no
// coordinates and stays unplaced with the front defaults. U5 says front, but its layer element
// names L2 and wins, giving side 1 and layer 2.
TEST_F(PlacementSection, SideRotationAndLayerAsStored) {
  std::string out;
  // The place_control has to follow U5: a layer element puts the flip style back to rotate-first,
  // so with the control ahead of it the last check of this test would fail. U6 and U7 are both
  // read under mirror-first at 30 degrees on the back. With mirror x the angle is stored as 360 -
  // 30, or 33000; with mirror off it stays 3000.
  ASSERT_EQ(load(board_design("(component D (place U1 100 200 front 90.5) (place U2 0 0 back -90)"
                              " (place U3 0 0 2 0) (place U4) (place U5 0 0 front 0 (layer L2)))"
                              "(place_control (flip_style mirror_first))"
                              "(component D (place U6 0 0 back 30 (mirror x)) (place U7 0 0 back 30 (mirror off))"
                              " (place U8 0 0 front 0 (pn 74HC00) (type fix) (rule (width 7))))",
                              kLibrary),
                 &out),
            -1)
      << out;
  const struct {
    const char* name;
    int rotation, side, layer;
    bool placed;
  } expected[] = {
      {"U1", 9050, 0, 1, true},  {"U2", 27000, 1, 2, true}, {"U3", 0, 1, 2, true},   {"U4", 0, 0, 1, false},
      {"U5", 0, 1, 2, true},     {"U6", 33000, 1, 2, true}, {"U7", 3000, 1, 2, true}, {"U8", 0, 0, 1, true},
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(e.name);
    const place_typ* c = find_component(e.name);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->rotation, e.rotation);
    EXPECT_EQ(c->side, e.side);
    EXPECT_EQ(c->place_layer, e.layer);
    // The state word is tested by mask, so other bits set in it do not matter here.
    EXPECT_EQ((c->state_word & place_state::kPlaced) != 0, e.placed);
  }
  const place_typ* u1 = find_component("U1");
  EXPECT_EQ(u1->x, 100);
  EXPECT_EQ(u1->y, 200);
  ASSERT_NE(u1->pins, nullptr) << "the component's pins are built after the library";
  const place_typ* u8 = find_component("U8");
  EXPECT_STREQ(u8->part_number, "74HC00");
  EXPECT_TRUE(u8->lock & place_lock::kFixed);
  ASSERT_NE(u8->rule, nullptr);
  EXPECT_EQ(u8->rule->width, 7);
  EXPECT_EQ(place_flip_style, FLIP_MIRROR_FIRST);
}

// The control comes first this time, so the layer element of U1 is what undoes it, although L2
// belongs to U1 alone. The effect lasts beyond that statement: U2, read later on the back at 30
// degrees, is stored as 3000.
TEST_F(PlacementSection, ALayerElementResetsTheFlipStyle) {
  std::string out;
  ASSERT_EQ(load(board_design("(place_control (flip_style mirror_first))"
                              "(component D (place U1 0 0 front 0 (layer L2)) (place U2 0 0 back 30))",
                              kLibrary),
                 &out),
            -1)
      << out;
  EXPECT_EQ(place_flip_style, FLIP_ROTATE_FIRST);
  EXPECT_EQ(find_component("U2")->rotation, 3000) << "rotate-first keeps the angle of a back component";
}

// With one signal layer (the other copper a plane) the back's placement layer
// is the first layer too: the side word alone says where the part is, and its
// pads are built mirrored.
TEST_F(PlacementSection, BackComponentsOfABoardWithOneSignalLayer) {
  std::string out;
  ASSERT_EQ(load("(pcb test\n"
                 "  (resolution mil 1)\n"
                 "  (structure (layer L1 (type signal)) (layer P (type power)) (boundary (rect pcb 0 0 1000 800)))\n"
                 "  (placement (component D2"
                 "    (place U1 100 100 back 0) (place U2 100 300 bottom 90) (place U3 100 500 2 0)"
                 "    (place U4 300 100 front 0) (place U5 300 300 1 0)))\n"
                 "  (library (padstack p1 (shape (rect L1 -5 -5 5 5)) (attach off))"
                 "    (image D2 (pin p1 1 -20 0) (pin p1 2 20 0)))\n"
                 "  (network) (wiring))\n",
                 &out),
            -1)
      << out;
  // Pin 1 lies at -20 in the image. On the front that gives 300 - 20 = 280 for U4. On the back x
  // is mirrored before the rotation: U1 has it at 100 + 20 = 120, and for U2 the mirrored offset
  // (20, 0) turned by 90 degrees is (0, 20), hence (100, 320). Were the side taken from the
  // placement layer, which is 1 for all five, the back parts would come out unmirrored.
  const struct {
    const char* name;
    int side, rotation;
    int32_t pin1_x, pin1_y;
  } expected[] = {
      {"U1", 1, 0, 120, 100},    {"U2", 1, 9000, 100, 320}, {"U3", 1, 0, 120, 500},
      {"U4", 0, 0, 280, 100},    {"U5", 0, 0, 280, 300},
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(e.name);
    const place_typ* c = find_component(e.name);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->side, e.side);
    EXPECT_EQ(c->place_layer, 1) << "the only signal layer holds both sides";
    EXPECT_EQ(c->rotation, e.rotation);
    // The pin is looked up by name, so the test does not depend on the order of the pin list. A
    // null name is replaced by an empty one because a std::string cannot be made from a null
    // pointer.
    const term_typ* pin1 = c->pins;
    while (pin1 && std::string(pin1->pname ? pin1->pname : "") != "1") pin1 = pin1->next_in_list;
    ASSERT_NE(pin1, nullptr);
    EXPECT_EQ(pin1->x, e.pin1_x);
    EXPECT_EQ(pin1->y, e.pin1_y);
  }
}

// A refused statement ends the load with termination code 5 and a message naming the token at
// fault. The component is looked up as well, since the errors inside a place statement come after
// its name and coordinates have been read.
TEST_F(PlacementSection, RefusedPlaceStatements) {
  const struct {
    const char* placement;
    const char* message;
  } cases[] = {
      {"(component D (place U1 0 0 front 0 (color red)))", "token 14 = color"},
      {"(component D (place U1 0 0 sideways 0))", "Unrecognized token sideways while parsing place"},
      {"(component D (place U1 0 0 front 0 (layer L9)))", "Unrecognized Layer L9"},
      {"(component D (place U1 0 0 front 0 (mirror z)))", "Unrecognized token z while parsing mirror"},
      {"(bogus)", "Unrecognized token bogus while parsing placement"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.placement);
    std::string out;
    // Several designs are loaded within one test, so each turn has a builder of its own, which
    // ends with the turn.
    design_builder fresh{0};
    EXPECT_EQ(load(board_design(c.placement, kLibrary), &out), 5);
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
    // This says something for the cases that name U1; the bogus entry never mentions a component
    // and is null here in any event.
    EXPECT_EQ(find_component("U1"), nullptr) << "a component of a failed statement goes";
  }
}

// Angles are brought into one turn first: 720.25 loses two turns and gives 25. The result stays
// below 36000, so 359.999999 becomes 0 and not a full turn, and -0.004 becomes 0 and not 35999. A
// third decimal does not raise the last digit: 123.456 gives 12345.
TEST_F(PlacementSection, StoredRotationRoundsToHundredths) {
  const struct {
    double degrees;
    int stored;
  } cases[] = {{90.5, 9050}, {-90, 27000}, {359.999999, 0}, {720.25, 25}, {-0.004, 0}, {123.456, 12345}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.degrees);
    EXPECT_EQ(stored_place_rotation(c.degrees), c.stored);
  }
}

}  // namespace

namespace {

// The placement properties of a component: its types replace each other by
// pairs, its height is a length, a family is refused with a notice and any
// other entry becomes a named property.  The part has one pin: unless typed
// large it is small once the design is read.
TEST_F(PlacementSection, ComponentPropertiesAsKept) {
  using namespace elec_type;
  // Within a pair the later type wins: "large small" ends small, and in "res disc cap large" the
  // capacitor replaces both types before it. Large after io_frame drops the frame, while disc and
  // io_frame are kept together, even from two type entries. A height may have a second number, but
  // the first is the one kept, so "30 -1" gives 30; "heig" is accepted as a short form of the
  // keyword.
  const struct {
    const char* property;
    elec_type_word type;
    int32_t height;
    const char* notice;
  } cases[] = {
      {"(type small)", kSmall, 0, nullptr},
      {"(type large small)", kSmall, 0, nullptr},
      {"(type res disc cap large)", kCapacitor | kLarge, 0, "Component U1 is assigned as a large capacitor."},
      {"(type io_frame large)", kLarge, 0, "Component U1 is assigned as a large component."},
      {"(type io_frame)", kIoFrame | kSmall, 0, nullptr},
      {"(type disc) (type io_frame)", kDiscrete | kIoFrame | kSmall, 0, nullptr},
      {"(height 25)", kSmall, 25, nullptr},
      {"(height -1 -1)", kSmall, -1, nullptr},
      {"(heig 30 -1) (type resistor)", kResistor | kSmall, 30, nullptr},
      {"(family OPAMPS) (type disc)", kDiscrete | kSmall, 0, "Property family should not be assigned"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.property);
    std::string out;
    design_builder fresh{0};
    // The value and vendor entries follow the property under test in every case, so they also show
    // that reading goes on after it, even after the refused family. The vendor is the unknown
    // entry that makes the properties list non-null below.
    const std::string placement = std::string("(component D (place U1 0 0 front 0 (property ") + c.property +
                                  " (value 10k) (vendor acme))))";
    ASSERT_EQ(load(board_design(placement.c_str(), kLibrary), &out), -1) << out;
    const place_typ* u1 = find_component("U1");
    ASSERT_NE(u1, nullptr);
    ASSERT_NE(u1->electrical, nullptr);
    EXPECT_EQ(u1->electrical->type, c.type);
    EXPECT_EQ(u1->electrical->height, c.height);
    EXPECT_STREQ(u1->electrical->value, "10k");
    ASSERT_NE(u1->properties, nullptr) << "an unknown entry is a named property";
    // A null notice means that none is looked for; it does not assert that the load printed
    // nothing.
    if (c.notice) {
      EXPECT_NE(out.find(c.notice), std::string::npos) << out;
    }
  }
}

// Order matters for the frame: "large io_frame" is refused here, while "io_frame large" is
// accepted by the test above and ends as large. An empty type list is an error too.
TEST_F(PlacementSection, RefusedComponentTypes) {
  // IO pads and standard cells are parts of chips, not of boards.
  for (const char* property : {"(type)", "(type sideways)", "(type large io_frame)", "(type io_pad)", "(type std_cell)"}) {
    SCOPED_TRACE(property);
    std::string out;
    design_builder fresh{0};
    const std::string placement = std::string("(component D (place U1 0 0 front 0 (property ") + property + ")))";
    EXPECT_EQ(load(board_design(placement.c_str(), kLibrary), &out), 5) << out;
  }
}

}  // namespace
