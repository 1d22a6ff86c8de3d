// The library section as a loaded design shows it: padstacks with their
// items and attributes, via array templates, image pins of every form,
// identical pins, antenna data, jumpers, consolidation, and the refusals of
// images and padstacks that are never defined.
#include <algorithm>
#include <string>
#include <vector>

#include "database/component.h"
#include "database/design.h"
#include "database/jumper.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "database/term_create.h"
#include "geometry/shape.h"
#include "database/ic/antenna_list.h"
#include "database/placement/identical.h"
#include "output/session_library.h"
#include "reader/library_section.h"
#include "reader/padstack_reader.h"
#include "reader_fixture.h"

namespace {

using Library = ReaderTest;

// Library text goes in either as part of a whole board through load, or as a bare body handed to
// one of the section readers, and the tests then walk the padstacks, images, pins and jumpers it
// left in the database. A load that is accepted returns -1 and a refused one returns 5. The
// database is shared, so a test that loads again first makes a design_builder to begin from an
// empty one. Pins name their padstack, so most designs put this p1 in front of their images.
const char* const kPad = "(padstack p1 (shape (rect L1 -5 -5 5 5)) (attach off))";

// Three padstacks cover the attributes in both directions: a sets no-attach, b carries a reduced
// shape, two via sites and two flags, and c gives via_site and attach values that must leave
// nothing set.
TEST_F(Library, PadstackItemsAndAttributes) {
  std::string out;
  ASSERT_EQ(load(board_design("", "(padstack a (shape (circle L1 20)) (attach off))\n"
                                  "(padstack b (shape (rect L1 -5 -5 5 5) (reduced (rect L1 -2 -2 2 2)))\n"
                                  "  (shape (circle L2 8)) (via_site 10 0) (via_site 20 0) (rotate off) (absolute on))\n"
                                  "(padstack c (shape (circle L1 20)) (via_site 10 0) (via_site off) (attach on))"),
                 &out),
            -1)
      << out;
  const padstack_typ* a = find_padstack("a");
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->defined());
  EXPECT_TRUE(a->flags & padstack_flags::kNoAttach);
  ASSERT_EQ(a->items.size(), 1u);
  EXPECT_EQ(a->items[0].number, 1);
  ASSERT_NE(a->shapes, nullptr);
  EXPECT_EQ(a->shapes->shapeKind(), CIRCLE);
  // The z range of a shape is its layer number, so L1 reads as 1 here and the second item of b, on
  // L2, reads as 2.
  EXPECT_EQ(a->shapes->zlo, 1);

  const padstack_typ* b = find_padstack("b");
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->items.size(), 2u);
  ASSERT_NE(b->items[0].first_reduced, nullptr) << "the first item has its reduced shape";
  // The reduced rectangle reaches -2 where the full pad reaches -5, so this tells the two shapes
  // apart.
  EXPECT_EQ(b->items[0].first_reduced->xlo, -2);
  EXPECT_EQ(b->items[1].first_reduced, nullptr);
  EXPECT_EQ(b->items[1].first_pad->zlo, 2);
  ASSERT_EQ(b->sites.size(), 2u);
  EXPECT_EQ(b->sites[0].x, 20) << "the newest via site comes first";
  EXPECT_TRUE(b->flags & padstack_flags::kNoRotation);
  EXPECT_TRUE(b->flags & padstack_flags::kAbsolute);

  const padstack_typ* c = find_padstack("c");
  EXPECT_TRUE(c->sites.empty()) << "(via_site off) clears the sites";
  // The flag records a refusal to attach, so (attach on) must leave it clear.
  EXPECT_FALSE(c->flags & padstack_flags::kNoAttach);
}

// Each row adds one bad item to a good board and expects the load to stop with its message.
// Missing padstacks and images are a matter of the whole library, since an image may name a
// padstack that is defined further down. The overflow rows take different sizes:
// 9223372036854775808 is one past the signed 64-bit range, the path's number is past the unsigned
// one too, and 30000000000 fits 64 bits but not a 32-bit coordinate.
TEST_F(Library, RefusedItems) {
  const struct {
    // Filled only by the row whose component names an image the library does not have; the other
    // rows fail within the library text.
    const char* placement;
    const char* library;
    const char* message;
  } cases[] = {
      {"", "(padstack p (rotate maybe))", "Unrecognized token maybe while parsing rotate"},
      {"", "(padstack p (shape (circle L1 2)) (bogus))", "Unrecognized token bogus while parsing p"},
      {"", "(image I (pin p1 (ARRAY 1 2 1 0 0 10 0) (ROTATE 90)))", "Rotation has to be specified before array/repeat."},
      {"", "(image I (pin p1 1 0 0) (pin p1 1 5 0))", "Duplicate Pin 1 in Image I"},
      {"", "(image I (pin p1 (ARRAY 1 3 0 0 0 10 0)))", "ARRAY with step 0 from 1 to 3 would never end."},
      {"", "(image I (pin p1 (REPEAT 1 3 0 0 0 1 1)))", "REPEAT with step 0 from 1 to 3 would never end."},
      {"", "(image I (pin p1 (REPEAT 3 1 -1 0 0 1 1)))", "REPEAT with step -1 from 3 to 1 would never end."},
      {"", "(image I (pin nopad 1 0 0))", "Padstack nopad is never defined."},
      {"(component X (place U1 0 0 front 0))", "", "Component X is never defined."},
      {"", "(jumper (width 5))", "token 25 = width"},
      {"", "(image I (spin 1 (shapes (rect L1 0 0 1 1))))", "Sorry, KESTROVE can not process this IC design."},
      // Integers of a section's resolution past the coordinate range.
      {"", "(resolution mil 10) (image I (outline (rect L1 -5 0 9223372036854775808 5)))",
       "Overflow detected; compare input unit with resolution unit."},
      {"", "(resolution mil 10) (image I (outline (path L1 1 0 0 99999999999999999999 0)))",
       "Overflow detected; compare input unit with resolution unit."},
      {"", "(resolution mil 10) (image I (outline (rect L1 -5 0 30000000000 5)))",
       "Overflow detected; compare input unit with resolution unit."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.library);
    std::string out;
    // The row before ended in a refused load, so its partial contents must be gone before this one
    // is read.
    design_builder fresh{0};
    EXPECT_EQ(load(board_design(c.placement, std::string(kPad) + " " + c.library), &out), 5);
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
  }
  // Fifteen levels of REPEAT are one too many.
  std::string repeat = "(REPEAT 1 2 1 0 0 1 1)";
  // The string starts with one REPEAT and is wrapped fourteen times, which makes the fifteen
  // levels that the message counts.
  for (int i = 0; i < 14; ++i) repeat = "(REPEAT 1 2 1 0 0 1 1 " + repeat + ")";
  std::string out;
  design_builder fresh{0};
  EXPECT_EQ(load(board_design("", std::string(kPad) + " (image I (pin p1 " + repeat + "))"), &out), 5);
  EXPECT_NE(out.find("Too many levels of REPEAT: 15, limit is 14."), std::string::npos) << out;
}

// The pins of an image by name, with their places and rotations.
struct pin_seen {
  std::string name;
  int32_t x, y;
  double rotation;
};
// Copies the pins in list order, so tests can index them and compare plain values. An unknown
// image gives an empty vector and a pin without a name gives an empty string, so a failed lookup
// shows up as a wrong count and not as a crash.
std::vector<pin_seen> pins_of(const char* image) {
  std::vector<pin_seen> pins;
  const image_typ* i = find_image(image);
  for (const term_typ* t = i ? i->pins : nullptr; t; t = t->next_in_list)
    pins.push_back({t->pname ? t->pname : "", t->x, t->y, t->rotation()});
  return pins;
}

// Covers the ways to write pins: an array counting up by two with a prefix and suffix, one
// counting down, and single pins with the rotation before the name, after the position or as its
// own item. Pin 1 of image C is written twice with the same place and rotation, which is accepted,
// whereas the same name at another place is refused in RefusedItems.
TEST_F(Library, ArraysRepeatsAndSinglePins) {
  std::string out;
  ASSERT_EQ(load(board_design("", std::string(kPad) +
                                      "(image A (pin p1 (ARRAY 1 7 2 0 0 0 50 (prefix A) (suffix x))))\n"
                                      "(image B (pin p1 (ARRAY 3 1 -1 0 0 10 0)))\n"
                                      "(image C (pin p1 (ROTATE 90) 1 0 0) (pin p1 1 0 0 90)\n"
                                      "  (pin p1 2 10 0 (rotate 45) (type edge)) (pin p1 (REPEAT 1 3 1 0 0 5 0)))"),
                 &out),
            -1)
      << out;
  const std::vector<pin_seen> a = pins_of("A");
  ASSERT_EQ(a.size(), 4u);
  for (size_t i = 0; i < a.size(); ++i) {
    // ARRAY 1 7 2 counts 1, 3, 5, 7, so the names run A1x, A3x, A5x, A7x and y goes up by 50 for
    // each pin: 0, 50, 100, 150.
    EXPECT_EQ(a[i].name, "A" + std::to_string(1 + 2 * i) + "x");
    EXPECT_EQ(a[i].y, static_cast<int32_t>(50 * i));
  }
  const std::vector<pin_seen> b = pins_of("B");
  ASSERT_EQ(b.size(), 3u);
  EXPECT_EQ(b[0].name, "1") << "pins are in name order after the load";
  // ARRAY 3 1 -1 places pin 3 at 0, pin 2 at 10 and pin 1 at 20, so the first pin by name is the
  // last one placed.
  EXPECT_EQ(b[0].x, 20);
  EXPECT_EQ(b[2].name, "3");
  EXPECT_EQ(b[2].x, 0);
  const std::vector<pin_seen> c = pins_of("C");
  ASSERT_EQ(c.size(), 2u) << "the same pin twice is one pin; a repeat makes none";
  EXPECT_DOUBLE_EQ(c[0].rotation, 90.0);
  EXPECT_DOUBLE_EQ(c[1].rotation, 45.0);
  // Pin 2 follows pin 1 in the list, and it is the one written with (type edge).
  EXPECT_TRUE(find_image("C")->pins->next_in_list->flags2 & term_flags2::kEdgePort);
}

// A via of an image is one of its conductors: at its point, of its padstack
// (defined before or after the image), marked a routed conductor, with no
// shapes of its own and no net.
TEST_F(Library, ViasOfAnImageAreItsConductors) {
  std::string out;
  ASSERT_EQ(load(board_design("", std::string(kPad) +
                                      "(image I (pin p1 1 0 0) (via v1 10 20) (via v2 -5 0 (type fix)))\n"
                                      "(padstack v1 (shape (circle L1 8)) (shape (circle L2 8)))\n"
                                      "(padstack v2 (shape (circle L1 6)) (shape (circle L2 6)))"),
                 &out),
            -1)
      << out;
  const image_typ* image = find_image("I");
  ASSERT_NE(image, nullptr);
  std::vector<const term_typ*> vias;
  for (const term_typ* t = image->conductors; t; t = t->next_in_list) vias.push_back(t);
  ASSERT_EQ(vias.size(), 2u) << out;
  // The order of the conductor list is not part of the test, so the two vias are told apart by
  // their padstack.
  const term_typ* v1 = vias[1]->p_pads == find_padstack("v1") ? vias[1] : vias[0];
  const term_typ* v2 = v1 == vias[0] ? vias[1] : vias[0];
  EXPECT_EQ(v1->p_pads, find_padstack("v1"));
  EXPECT_EQ(v2->p_pads, find_padstack("v2"));
  EXPECT_EQ(v1->x, 10);
  EXPECT_EQ(v1->y, 20);
  EXPECT_EQ(v1->node(), VIA);
  EXPECT_TRUE(v1->ttype & term_type::kConductor);
  EXPECT_TRUE(v1->ttype & term_type::kRoute);
  EXPECT_EQ(v1->shape, nullptr);
  EXPECT_EQ(v1->net(), nullptr);
  // Only v2 was written with (type fix).
  EXPECT_TRUE(v2->flag_byte & term_flag_byte::kFixed);
  // The reader must take the via items as known ones and not report them as passed over.
  EXPECT_EQ(out.find("not read"), std::string::npos) << out;
}

// A conductor on a polysilicon layer marked (mosfet) is a transistor gate;
// the mark asked of a conductor on metal, or of a keepout, is refused with
// a warning and marks nothing.
TEST_F(Library, MosfetMarksAGateConductorOnPolysiliconOnly) {
  std::string out;
  const std::string design =
      "(pcb test\n  (resolution mil 1)\n  (structure\n    (layer M1 (type signal) (function metal))\n"
      "    (layer PO (type signal) (function polysilicon))\n    (boundary (rect pcb 0 0 1000 800)))\n"
      "  (placement)\n  (library\n"
      "    (padstack p1 (shape (rect M1 -5 -5 5 5)) (attach off))\n"
      "    (image I (pin p1 1 0 0)\n"
      "      (conductor (rect PO -50 -5 50 5) (mosfet))\n"
      "      (conductor (rect M1 -50 20 50 30) (mosfet))\n"
      "      (conductor (rect PO -50 40 50 50))\n"
      "      (keepout (rect M1 -50 60 50 70) (mosfet))))\n"
      "  (network)\n  (wiring))\n";
  ASSERT_EQ(load(design, &out), -1) << out;
  const image_typ* image = find_image("I");
  ASSERT_NE(image, nullptr);
  std::vector<std::pair<int32_t, bool>> marks;  // (low y, marked) of each conductor
  // The low y identifies a conductor, as each was drawn at its own height; -1 stands for one
  // without a shape and matches none of the expected values.
  for (const term_typ* t = image->conductors; t; t = t->next_in_list)
    marks.emplace_back(t->shape ? t->shape->ylo : -1, (t->flags2 & term_flags2::kMosfet) != 0);
  // Sorting by the low y makes the comparison independent of list order.
  std::sort(marks.begin(), marks.end());
  // The rectangle at -5 is the polysilicon one with the keyword, 20 is on metal and 40 has no
  // keyword. The keepout at 60 must not show up among the conductors at all.
  const std::vector<std::pair<int32_t, bool>> expected = {{-5, true}, {20, false}, {40, false}};
  EXPECT_EQ(marks, expected) << out;
  EXPECT_NE(out.find("The mosfet keyword is ignored for non-polysilicon conductor."), std::string::npos) << out;
  EXPECT_NE(out.find("The mosfet keyword is ignored for non-conductor."), std::string::npos) << out;
}

// An image a session writes (one loaded after the design) keeps its gate's
// mark: read back, the written library marks the same conductor.
TEST_F(Library, ASessionsLibraryKeepsTheGateMark) {
  const std::string head =
      "(pcb test\n  (resolution mil 1)\n  (structure\n    (layer M1 (type signal) (function metal))\n"
      "    (layer PO (type signal) (function polysilicon))\n    (boundary (rect pcb 0 0 1000 800)))\n"
      "  (placement (component I (place C1 500 400 front 0)))\n  (library\n"
      "    (padstack p1 (shape (rect M1 -5 -5 5 5)) (attach off))\n";
  // Closes the library that the head leaves open, so an image can be placed between the two.
  const std::string tail = ")\n  (network)\n  (wiring))\n";
  std::string out;
  ASSERT_EQ(load(head +
                     "    (image I (pin p1 1 0 0)\n"
                     "      (conductor (rect PO -50 -5 50 5) (mosfet))\n"
                     "      (conductor (rect PO -50 40 50 50)))\n" +
                     tail,
                 &out),
            -1)
      << out;
  image_typ* image = find_image("I");
  ASSERT_NE(image, nullptr);
  // The image came in with the design, so the state that marks it as a later one is set by hand
  // for the session writer to pick it up.
  image->state |= image_state::kDefinedAfterLoad;
  FILE* f = std::tmpfile();
  ASSERT_EQ(write_session_image_library(f), 0);
  // The writer leaves the file position at the end, so reading has to start over from the
  // beginning.
  std::rewind(f);
  std::string text;
  char buffer[4096];
  // Collects the file in pieces of up to 4096 bytes; a read of zero ends the loop.
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
  std::fclose(f);
  const size_t image_at = text.find("(image ");
  ASSERT_NE(image_at, std::string::npos) << text;
  // The last parenthesis closes the library and the one before it closes the image. Keeping the
  // library's would close the section twice once the tail is added.
  const size_t end = text.rfind(')');
  // Up to the image's own ")", the library's left out.
  const std::string written_image = text.substr(image_at, text.rfind(')', end - 1) + 1 - image_at);
  {
    // Read back from an empty database, as a run of its own.
    design_builder fresh(0);
  }
  ASSERT_EQ(load(head + written_image + tail, &out), -1) << written_image << out;
  // The earlier pointer belongs to the database that was cleared, so the image has to be looked up
  // again.
  image = find_image("I");
  ASSERT_NE(image, nullptr);
  std::vector<std::pair<int32_t, bool>> marks;
  for (const term_typ* t = image->conductors; t; t = t->next_in_list)
    marks.emplace_back(t->shape ? t->shape->ylo : -1, (t->flags2 & term_flags2::kMosfet) != 0);
  std::sort(marks.begin(), marks.end());
  // The second gate was written without the keyword, so the list also shows that the writer does
  // not mark every polysilicon conductor.
  const std::vector<std::pair<int32_t, bool>> expected = {{-5, true}, {40, false}};
  EXPECT_EQ(marks, expected) << written_image;
}

// A pin repeated in a group is reported and dropped while the load goes on, but an unknown layer
// name ends the load.
TEST_F(Library, AntennaDataOfPins) {
  std::string out;
  ASSERT_EQ(load(board_design("", std::string(kPad) +
                                      "(image A (pin p1 1 0 0 (antenna_area (L1 0.5) (L2 1.2 (pin_group 2 2)))))"),
                 &out),
            -1)
      << out;
  EXPECT_NE(out.find("Pin 2 is specified more than once."), std::string::npos) << out;
  const antenna_list* list = term_antenna_list(find_image("A")->pins);
  ASSERT_NE(list, nullptr);
  // Entries are found by layer name, one for each layer the pin listed.
  const antenna_entry* l1 = find_antenna_entry(list, "L1");
  const antenna_entry* l2 = find_antenna_entry(list, "L2");
  ASSERT_TRUE(l1 && l2);
  EXPECT_TRUE(l1->flags & antenna_flags::kArea);
  EXPECT_DOUBLE_EQ(l2->area, 1.2);
  // Only the L2 entry was given a pin_group, so the group is looked for there.
  ASSERT_NE(l2->group, nullptr);
  EXPECT_EQ(l2->group->next, nullptr) << "the pin named twice is in the group once";
  // Clears the first design; the list and its entries above must not be used after this.
  design_builder fresh{0};
  EXPECT_EQ(load(board_design("", std::string(kPad) + "(image A (pin p1 1 0 0 (antenna_area (L9 0.5))))"), &out), 5);
  EXPECT_NE(out.find("Layer L9 not found"), std::string::npos) << out;
}

// Every length starts a new jumper, and the items after it belong to that jumper until the next
// length. The list is kept by falling length, whatever the order of the text.
TEST_F(Library, JumpersRunFromTheLongest) {
  std::string out;
  ASSERT_EQ(load(board_design("", "(jumper (length 10) (width 2) (length 30) (length 20) (height 4))"), &out), -1)
      << out;
  std::vector<int32_t> lengths;
  for (const jumper_typ* j = jumper_typ::firstJumper(); j; j = j->next) lengths.push_back(j->length);
  EXPECT_EQ(lengths, (std::vector<int32_t>{30, 20, 10}));
  // Height 4 follows length 20 in the text, and 20 is second in the list 30, 20, 10, so it is
  // found one step from the head.
  EXPECT_EQ(jumper_typ::firstJumper()->next->height, 4) << "height goes to the jumper made last";
}

// E and F have the same outline and pin, while G has its pin at x 5. One image therefore joins
// another, which is the total of 1 in the message.
TEST_F(Library, EqualImagesShareAConsolidationNumber) {
  std::string out;
  ASSERT_EQ(load(board_design("", std::string(kPad) +
                                      "(image E (outline (rect L1 0 0 10 10)) (pin p1 1 0 0))\n"
                                      "(image F (outline (rect L1 0 0 10 10)) (pin p1 1 0 0))\n"
                                      "(image G (outline (rect L1 0 0 10 10)) (pin p1 1 5 0))"),
                 &out),
            -1)
      << out;
  EXPECT_NE(out.find("Total 1 Images Consolidated."), std::string::npos) << out;
  EXPECT_EQ(find_image("E")->consolidation, find_image("F")->consolidation);
  EXPECT_NE(find_image("E")->consolidation, find_image("G")->consolidation);
}

// An image read after the design takes the number of an equal image, else a
// number no image has: equal pins in another place, another name or another
// outline make it a new one.
TEST_F(Library, ImageReadLaterJoinsAnEqualImageOrTakesANewNumber) {
  std::string out;
  ASSERT_EQ(load(board_design("", std::string(kPad) +
                                      "(image E (outline (rect L1 0 0 10 10)) (pin p1 1 0 0))\n"
                                      "(image G (outline (rect L1 0 0 10 10)) (pin p1 1 5 0) (pin p1 2 9 0))"),
                 &out),
            -1)
      << out;
  const int e = find_image("E")->consolidation;
  // The highest number in use after the load. A new image is expected to take the next one, so
  // both images of the design have to be considered.
  const int highest = std::max(e, find_image("G")->consolidation);
  const struct {
    // The text after the image's name, with the parenthesis that closes the image, since
    // read_image_body starts inside the definition.
    const char* body;
    // True only for the exact copy of E. The other rows change one thing each: the pin's x, its
    // name, the outline's width, or the number of pins.
    bool joins_e;
  } cases[] = {
      {"(outline (rect L1 0 0 10 10)) (pin p1 1 0 0))", true},
      {"(outline (rect L1 0 0 10 10)) (pin p1 1 1 0))", false},
      {"(outline (rect L1 0 0 10 10)) (pin p1 A 0 0))", false},
      {"(outline (rect L1 0 0 12 10)) (pin p1 1 0 0))", false},
      {"(outline (rect L1 0 0 10 10)) (pin p1 1 0 0) (pin p1 2 5 0))", false},
  };
  int made = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    // Every case gets a name of its own, LATE0, LATE1 and so on, so a name cannot be the reason
    // that two images are taken as equal.
    image_typ* image = new_image(("LATE" + std::to_string(made++)).c_str());
    bool ic_only = false;
    {
      text_source text(c.body);
      output_capture capture;
      ASSERT_EQ(read_image_body(image, false, &ic_only), 0) << capture.err();
    }
    // The body reader is called directly here, so the test marks the image as defined itself
    // before it is numbered.
    image->state |= image_state::kDefined;
    number_loaded_image(image);
    if (c.joins_e) {
      EXPECT_EQ(image->consolidation, e);
    } else {
      // The number is the same for every differing row because the images of the earlier rows have
      // been removed again.
      EXPECT_EQ(image->consolidation, highest + 1);
    }
    // Each case stands alone: the image leaves before the next is numbered.
    // Its pins leave the pin table with it, or the next image made at the
    // same address would find them as its own ("dupPinImage").
    const std::string first_pin = image->pins && image->pins->pname ? image->pins->pname : "";
    remove_image(image, false);
    EXPECT_EQ(find_image_pin(image, first_pin.c_str()), nullptr);
  }
}

// The first outline of an image body is its placement outline, its lines
// without width; a later one in the same body is passed over, while one the
// image had before (a change definition keeps it) gives way with a notice.
TEST_F(Library, AnImagesFirstOutlineIsItsPlacementOutline) {
  std::string out;
  ASSERT_EQ(load(board_design("", std::string(kPad) + "(image E (pin p1 1 0 0))"), &out), -1) << out;
  const struct {
    const char* body;
    bool change;
    int32_t xlo, ylo, xhi, yhi;  // the outline's first shape
    int shapes;
    const char* notice;
  } cases[] = {
      {"(outline (path L1 10 0 0 100 0)) (outline (rect L1 -50 -50 50 50)))", false, 0, 0, 100, 0, 1, nullptr},
      {"(outline (rect L1 0 0 10 20)) (pin p1 1 0 0))", false, 0, 0, 10, 20, 1, nullptr},
      {"(outline (rect L1 0 0 30 30)))", true, 0, 0, 30, 30, 1, "Previously defined outline of image LATE is ignored."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    image_typ* image = new_image("LATE");
    bool ic_only = false;
    if (c.change) {
      // Gives the image the 10 by 10 outline that the change has to replace. It is read as a plain
      // definition, and its messages are kept out of the text checked below.
      text_source before("(outline (rect L1 0 0 10 10)))");
      output_capture capture;
      ASSERT_EQ(read_image_body(image, false, &ic_only), 0) << capture.err();
    }
    std::string said;
    {
      text_source text(c.body);
      output_capture capture;
      ASSERT_EQ(read_image_body(image, c.change, &ic_only), 0) << capture.err();
      said = capture.err() + capture.out();
    }
    ASSERT_NE(image->outline, nullptr);
    const shape_typ* s = image->outline;
    // A width of 10 would show here, and in bounds that reach past 0 to 100.
    EXPECT_EQ(s->diameter, 0);
    EXPECT_EQ(s->xlo, c.xlo);
    EXPECT_EQ(s->ylo, c.ylo);
    EXPECT_EQ(s->xhi, c.xhi);
    EXPECT_EQ(s->yhi, c.yhi);
    int shapes = 0;
    for (; s; s = s->next) ++shapes;
    // A single shape proves that the other outline was neither appended nor left in the list.
    EXPECT_EQ(shapes, c.shapes);
    if (c.notice) {
      EXPECT_NE(said.find(c.notice), std::string::npos) << said;
    } else {
      // Without an expected notice the word must not appear at all, so a later outline in the same
      // body is passed over silently.
      EXPECT_EQ(said.find("outline"), std::string::npos) << said;
    }
    // The next row uses the name LATE again and must not meet this row's outline.
    remove_image(image, false);
  }
}

// Items that only IC designs hold, read straight from their text.
class LibraryItems : public ReaderTest {
 protected:
  void SetUp() override {
    ReaderTest::SetUp();
    // No design is loaded for these tests, so the layers are set up directly; two are enough for
    // the L1 and L2 in the texts.
    set_design_layers(2);
  }
};

// Reads two identical_pin groups: one repeats a known pin, the other lists only names the image
// does not have. Neither is an error, so the body still reads with 0.
TEST_F(LibraryItems, IdenticalPinsAndTheirType) {
  // No library has defined p1 here, so it is created and marked as defined before the pins refer
  // to it.
  get_padstack("p1")->flags |= padstack_flags::kDefined;
  image_typ* image = new_image("I");
  bool ic_only = false;
  std::string unknown;
  // Makes the names x0 to x24, five more than the number of reports allowed, so the limit is
  // really reached.
  for (int i = 0; i < 25; ++i) unknown += " x" + std::to_string(i);
  text_source text(("(pin p1 1 0 0) (pin p1 2 10 0) (identical_pin (type must_join) 1 2 1)"
                    " (identical_pin" + unknown + "))")
                       .c_str());
  output_capture capture;
  ASSERT_EQ(read_image_body(image, false, &ic_only), 0) << capture.err();
  EXPECT_TRUE(ic_only) << "identical pins are an IC item";
  // The group of known pins is the second in the list, although it comes first in the text.
  const identical_typ* must_join = image->identical_groups->next;
  ASSERT_NE(must_join, nullptr);
  EXPECT_EQ(must_join->key, 1);
  EXPECT_EQ(must_join->count, 2) << "a pin listed twice is one member";
  const std::string err = capture.err();
  int reports = 0;
  // Counts the reports by searching on from just past each hit, until nothing more is found.
  for (size_t at = err.find("Identical pin"); at != std::string::npos; at = err.find("Identical pin", at + 1)) ++reports;
  EXPECT_EQ(reports, 20) << "unknown identical pins are reported twenty times a run";
  EXPECT_NE(err.find("Identical pin I-x0 not found."), std::string::npos) << err;
}

// Pins given by their own shapes get padstacks of their own: a pin of
// another image with the same name leaves the first one's padstack alone.
TEST_F(LibraryItems, ShapePinsOfTwoImagesKeepTheirOwnPadstacks) {
  const struct {
    const char* image;
    const char* body;
    int32_t width;
  } images[] = {
      {"I", "(spin 1 (shapes (rect L1 0 0 10 10))))", 10},
      {"J", "(spin 1 (shapes (rect L1 0 0 40 20))))", 40},
  };
  std::vector<padstack_typ*> pads;
  for (const auto& i : images) {
    image_typ* image = new_image(i.image);
    bool ic_only = false;
    text_source text(i.body);
    output_capture capture;
    ASSERT_EQ(read_image_body(image, false, &ic_only), 0) << capture.err();
    ASSERT_NE(image->pins, nullptr);
    // The padstack is kept until both images have been read, as the damage to look for would be
    // done to the first by the second.
    pads.push_back(image->pins->p_pads);
  }
  ASSERT_TRUE(pads[0] && pads[1]);
  EXPECT_NE(pads[0], pads[1]);
  EXPECT_NE(std::string(pads[0]->name), std::string(pads[1]->name));
  // The widths are checked only after both reads: the first must still be 10 wide and not have
  // become 40.
  for (size_t k = 0; k < pads.size(); ++k) {
    ASSERT_NE(pads[k]->shapes, nullptr);
    EXPECT_EQ(pads[k]->shapes->xhi - pads[k]->shapes->xlo, images[k].width) << pads[k]->name;
  }
}

// The good rows give the layers in order, in reverse order, and with two L2 overhangs for
// different wire widths, where the 2 is the one expected. The expected sizes add up as follows: a
// cut of 2 with an overhang of 2 on both sides gives the extent 6, and a clearance of 3 makes the
// step 9, or 10 with a clearance of 4.
TEST_F(LibraryItems, ViaArrayTemplateCuts) {
  const struct {
    const char* body;
    // 0 when the template is accepted, 1 when it is refused.
    int result;
    int32_t overhang1, overhang2, step, extent;
    const char* message;
  } cases[] = {
      {"(cut (cut_size 2) (clear 3) (overhang L1 1) (overhang L2 2)))", 0, 1, 2, 9, 6, nullptr},
      {"(cut (cut_size 2) (clear 3) (overhang L2 2) (overhang L1 1)))", 0, 1, 2, 9, 6, nullptr},
      {"(cut (cut_size 2) (clear 4) (overhang L1 1) (overhang L2 3 (wire_width_range 9 5))"
       " (overhang L2 2 (wire_width_range 1 4))))",
       0, 1, 2, 10, 6, nullptr},
      {"(cut (cut_size 2) (clear 3) (overhang L1 1)))", 1, 0, 0, 0, 0,
       "Cut descriptor  in via array template va requires two and only two connectable layers."},
      {"(cut (cut_size 2) (clear 3) (overhang L1 1) (overhang L2 1))"
       " (cut (cut_size 2) (clear 3) (overhang L1 1) (overhang L2 1)) (single_cut))",
       1, 0, 0, 0, 0, "single_cut option and multiple cut_descriptors not allowed"},
      {"(cut (cut_layer nosuch)))", 1, 0, 0, 0, 0, "Undefined cut layer 'nosuch' used in via array template va"},
      {"(cut (clear 3) (overhang L1 1) (overhang L2 1)))", 1, 0, 0, 0, 0,
       "Descriptor cut has one or more option(s) [cut_size|clear] missing"},
      {"(cut (cut_size 2) (clear 3) (overhang L1)))", 1, 0, 0, 0, 0, "Option overhang/overlap requires at least one value."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    // All rows fill a padstack called va, so each starts with a new database and cannot see the
    // cuts of the row before.
    design_builder fresh{2};
    padstack_typ* p = get_padstack("va");
    text_source text(c.body);
    output_capture capture;
    EXPECT_EQ(read_via_array_template(p), c.result) << capture.err();
    if (c.message) {
      EXPECT_NE(capture.err().find(c.message), std::string::npos) << capture.err();
      // A refused template has no cut to look at, so the zeros in those rows are not compared with
      // anything.
      continue;
    }
    const via_cut_typ* cut = p->va_template->cuts;
    ASSERT_NE(cut, nullptr);
    // The lower layer comes first even in the row that writes L2 before L1, and the overhangs
    // below have to follow their layers.
    EXPECT_EQ(cut->connect1, 1);
    EXPECT_EQ(cut->connect2, 2);
    EXPECT_EQ(cut->overhang1_x, c.overhang1);
    EXPECT_EQ(cut->overhang2_x, c.overhang2);
    EXPECT_EQ(cut->size_y, 2);
    EXPECT_EQ(cut->step, c.step);
    EXPECT_EQ(p->cut_extent, c.extent);
  }
}

}  // namespace

// A second design read in the same run brings its own definition of an image
// the first design already defined: the first design's image gives way to it
// whole, with nothing of the first (pins, keepouts, outline, rule) left
// behind or freed twice.
TEST_F(Library, ASecondDesignRedefinesTheFirstDesignsImage) {
  // The first design's image uses p1 and the second's uses p2, and both padstacks are supplied
  // each time.
  const std::string pads = std::string(kPad) + " (padstack p2 (shape (rect L1 -8 -8 8 8)) (attach off))";
  const struct {
    const char* placement;
    const char* image;
    const char* network;
  } designs[] = {
      {"(component E (place U1 100 100 front 0) (place U2 400 100 front 0))",
       "(image E (outline (rect L1 -20 -20 20 20)) (pin p1 1 0 0) (pin p1 2 10 0)"
       " (keepout (rect L1 -5 -5 5 5)) (rule (clearance 3)))",
       "(net N (pins U1-1 U2-2))"},
      {"(component E (place U7 300 300 front 0))",
       "(image E (outline (rect L1 -30 -30 30 30)) (pin p2 A 0 0) (pin p2 B 20 0) (pin p2 C 40 0))",
       "(net M (pins U7-A U7-C))"},
  };
  for (const auto& d : designs) {
    SCOPED_TRACE(d.image);
    // The second design starts from an empty database, as a run of its own.
    if (&d != designs) design_builder fresh(0);
    std::string out;
    ASSERT_EQ(load(board_design(d.placement, pads + d.image, d.network), &out), -1) << out;
  }
  const image_typ* image = find_image("E");
  ASSERT_NE(image, nullptr);
  std::vector<std::string> pins;
  for (const term_typ* t = image->pins; t; t = t->next_in_list) pins.push_back(t->name() ? t->name() : "");
  // Only the set of names matters here. A 1 or 2 among them would be a pin left over from the
  // first design.
  std::sort(pins.begin(), pins.end());
  EXPECT_EQ(pins, (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(image->keepouts, nullptr);
  EXPECT_EQ(image->rule, nullptr);
  ASSERT_NE(image->outline, nullptr);
  // The second outline runs from -30 to 30, which is 60; the first would give 40.
  EXPECT_EQ(image->outline->xhi - image->outline->xlo, 60);
}

// A full definition read after the load (a session's library) replaces the
// image its placed components use: they are built again from it where they
// stand (its pads, its pin positions and count), a net keeps the pins whose
// names the new definition has and loses the one it drops, and the old
// definition's keepout goes with the special net that carried it.
TEST_F(Library, AFullDefinitionAfterTheLoadRebuildsItsPlacedComponents) {
  const std::string pads = std::string(kPad) + " (padstack p2 (shape (rect L1 -8 -8 8 8)) (attach off))";
  std::string out;
  ASSERT_EQ(load(board_design("(component E (place U1 100 100 front 0) (place U2 400 100 front 90))",
                              pads + "(image E (outline (rect L1 -20 -20 20 20)) (pin p1 1 0 0) (pin p1 2 10 0)"
                                     " (keepout (rect L1 -5 -5 5 5)))",
                              "(net N (pins U1-1 U2-2)) (net M (pins U1-2 U2-1))"),
                 &out),
            -1)
      << out;
  // Counts by walking the list each time it is called, so it can be used before and after the
  // reading.
  const auto special_nets = [] {
    int n = 0;
    for (const net_typ* s = first_special_net(); s; s = s->next) ++n;
    return n;
  };
  const image_typ* image = find_image("E");
  ASSERT_NE(image, nullptr);
  ASSERT_NE(image->keepouts, nullptr);
  // Kept only to compare addresses later; the net is expected to be gone by then, so it must not
  // be followed.
  const net_typ* old_keepout_net = image->keepouts->pnet;
  const int special_before = special_nets();
  bool ic_only = false;
  {
    // The last parenthesis closes the library section, whose reader starts after its opening.
    text_source text("(image E (outline (rect L1 -30 -30 30 30)) (pin p2 1 0 0) (pin p2 3 20 0)))");
    output_capture capture;
    ASSERT_EQ(read_library_section(&ic_only), 0) << capture.err() << capture.out();
  }
  EXPECT_EQ(image->keepouts, nullptr);
  // Exactly one net fewer, so the keepout's net went and no other special net was taken with it or
  // added.
  EXPECT_EQ(special_nets(), special_before - 1);
  for (const net_typ* s = first_special_net(); s; s = s->next) EXPECT_NE(s, old_keepout_net);
  // The compared fields are copied out as values, and the default equality covers every one of
  // them, so a field added here is compared as well.
  struct pin {
    std::string name, padstack, net;
    int32_t x, y;
    bool operator==(const pin&) const = default;
  };
  // Pin 3 lies 20 to the right of the origin in the image. On U1 that is 120, 100; the 90 degrees
  // of U2 turn it upwards to 400, 120. Pin 1 keeps its net, and pin 3 is new, so it has none.
  const std::vector<std::pair<std::string, std::vector<pin>>> expected = {
      {"U1", {{"1", "p2", "N", 100, 100}, {"3", "p2", "", 120, 100}}},
      {"U2", {{"1", "p2", "M", 400, 100}, {"3", "p2", "", 400, 120}}},
  };
  std::vector<std::pair<std::string, std::vector<pin>>> built;
  for (const place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    built.push_back({c->name(), {}});
    for (const term_typ* t = c->pins; t; t = t->next_in_list) {
      // Each pin must refer to a pin in the image's present list. A reference to a pin of the old
      // definition would not be found by the walk below.
      const term_typ* ip = t->imagePin();
      bool live = false;
      for (const term_typ* q = image->pins; q; q = q->next_in_list) live = live || q == ip;
      ASSERT_TRUE(live) << c->name() << "-" << t->name();
      built.back().second.push_back({t->name(), t->p_pads && t->p_pads->name ? t->p_pads->name : "",
                                     t->pnet && t->pnet->name ? t->pnet->name : "", t->x, t->y});
    }
  }
  // The order of the components is not tested, so they are sorted by name to line up with the
  // expected list.
  std::sort(built.begin(), built.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  ASSERT_EQ(built.size(), expected.size());
  for (size_t i = 0; i < built.size(); ++i) {
    SCOPED_TRACE(built[i].first);
    EXPECT_EQ(built[i].first, expected[i].first);
    // Stops before the indexing below if a component has the wrong number of pins, for example
    // when the dropped pin 2 is still there.
    ASSERT_EQ(built[i].second.size(), expected[i].second.size());
    for (size_t k = 0; k < built[i].second.size(); ++k) {
      // Unlike the components, the pins are compared in the order of their list: 1, then 3.
      const pin& b = built[i].second[k];
      const pin& e = expected[i].second[k];
      EXPECT_EQ(b, e) << b.name << " " << b.padstack << " " << b.net << " " << b.x << "," << b.y;
    }
  }
}
