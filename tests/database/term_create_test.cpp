// Pins of images and components, and checked object properties.
#include <gtest/gtest.h>

#include <string>

#include "database/component.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/net.h"
#include "database/properties.h"
#include "database/term.h"
#include "database/term_create.h"
#include "support/capture.h"
#include "support/design_builder.h"

namespace {

// Checks how image pins, components and object properties are created, looked up and removed by
// name. New image pins are strung on a global chain and entered in a name table; the chain is
// handed to an image or cleared before the next image starts. Property look-ups on a placed via
// can fall back to the via definition of its padstack and then to the padstack itself. Setters
// return null when they refuse a value, while property look-ups and deletions return 0 for success
// and 1 for not found.
TEST(ImagePins, SamePinTwiceIsAcceptedADifferentOneIsADuplicate) {
  design_builder db(2);
  db.through_pad("p", 10);  // the current padstack
  image_typ* img = db.image("IMG");
  // The chain head is global, so it is emptied first; otherwise the new pins could join whatever
  // was left there.
  set_pin_chain_head(nullptr);
  term_typ* last = nullptr;
  term_typ* first = new_image_pin(img, "1", 0, 0, 1, 2, 0.0, &last);
  ASSERT_NE(first, nullptr);
  // Repeating a pin with the same position, layers and rotation hands back the existing one, so
  // reading a pin twice does no harm.
  EXPECT_EQ(new_image_pin(img, "1", 0, 0, 1, 2, 0.0, &last), first);
  output_capture out;
  // Only the rotation differs from the first call, and that is enough to make it a duplicate. The
  // refused pin leaves the chain as it was.
  EXPECT_EQ(new_image_pin(img, "1", 0, 0, 1, 2, 90.0, &last), nullptr);
  EXPECT_NE((out.out() + out.err()).find("Duplicate Pin 1 in Image IMG"), std::string::npos);
  EXPECT_EQ(pin_chain_head(), first);
  EXPECT_EQ(first->node(), PIN);
  // The pin was never given to the image, so the test frees it. It leaves the name table and the
  // chain first, so neither keeps a pointer to a destroyed pin.
  forget_image_pin(first);
  set_pin_chain_head(nullptr);
  first->destroy();
}

// An image whose pins are to be replaced leaves the name table; another
// image's pins of the same names stay found.
TEST(ImagePins, UnregisteringAnImageLeavesTheOtherImagesPins) {
  design_builder db(2);
  db.through_pad("p", 10);
  image_typ* a = db.image("A");
  image_typ* b = db.image("B");
  auto make_pins = [](image_typ* image) {
    set_pin_chain_head(nullptr);
    term_typ* last = nullptr;
    new_image_pin(image, "1", 0, 0, 1, 2, 0.0, &last);
    new_image_pin(image, "2", 100, 0, 1, 2, 0.0, &last);
    // The image takes over the finished chain; the head is then emptied so that the pins of the
    // next image start a chain of their own.
    image->pins = pin_chain_head();
    set_pin_chain_head(nullptr);
  };
  make_pins(a);
  make_pins(b);
  // Proves that the names were registered, so the nulls below come from the unregistering.
  ASSERT_NE(find_image_pin(a, "2"), nullptr);
  unregister_image_pins(a);
  EXPECT_EQ(find_image_pin(a, "1"), nullptr);
  EXPECT_EQ(find_image_pin(a, "2"), nullptr);
  EXPECT_EQ(find_image_pin(b, "1"), b->pins);
  // The chain keeps the order of creation: pin 1 is the head and pin 2 follows it.
  EXPECT_EQ(find_image_pin(b, "2"), b->pins->next_in_list);
  // Unregistering again, or an image without pins, changes nothing.
  unregister_image_pins(a);
  unregister_image_pins(nullptr);
  EXPECT_EQ(find_image_pin(b, "1"), b->pins);
}

TEST(Components, FactoryModesAndStoredRotations) {
  design_builder db(2);
  int created = 0;
  place_typ* c = get_component("Q1", nullptr, 10, 20, 0, -90.01, 0, &created);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(created, 1);
  // Rotations are kept in hundredths of a degree within one turn: -9001 + 36000 = 26999.
  EXPECT_EQ(c->rotation, 26999);
  // A known name returns the existing component and ignores the new position, side and rotation,
  // so x is still 10 below.
  EXPECT_EQ(get_component("Q1", nullptr, 99, 99, 1, 45.0, 0, &created), c);
  EXPECT_EQ(created, 0);
  EXPECT_EQ(c->x, 10);
  // Hundredths are cut toward zero before they are wrapped: -90.004 becomes -9000 and then 27000,
  // 359.999 stays at 35999 and does not round up to a full turn, and 720.5 gives 72050 - 2 * 36000
  // = 50.
  for (auto [degrees, stored] : {std::pair{-90.004, 27000}, {359.999, 35999}, {720.5, 50}, {360.0, 0}, {-0.001, 0}})
    EXPECT_EQ(component_rotation_hundredths(degrees), stored) << degrees;
  place_typ* q = c;
  free_component(&q, false);
  EXPECT_EQ(find_component("Q1"), nullptr);
}

// A via placed in the wiring takes its properties from its padstack: what
// the via command gave the padstack's via definition, else what the design
// file gave the padstack; a look-up without fallback finds neither.
TEST(Properties, APlacedViaFindsThePropertiesOfItsPadstack) {
  design_builder db(2);
  net_typ* n = db.net("N1");
  padstack_typ* from_file = db.through_pad("vr", 10);
  padstack_typ* by_command = db.through_pad("vc", 10);
  prop_value v;
  v.real_value = 700;
  // Both padstacks get 700, so a result of 50 can come only from the via definition.
  set_user_property(&from_file->properties, "via_resistance", v, prop_kind::kReal);
  set_user_property(&by_command->properties, "via_resistance", v, prop_kind::kReal);
  // Must come before get_via, which ties the new definition to the current padstack; the assertion
  // on by_command->via checks that link.
  set_current_padstack(by_command);
  term_typ* definition = get_via("vc");
  ASSERT_EQ(by_command->via, definition);
  v.real_value = 50;
  ASSERT_NE(set_object_property_value(definition, PROP_VIA, "via_resistance", v, prop_kind::kReal, false), nullptr);
  // No definition was made for this padstack, so the look-up goes on to the padstack's own 700.
  term_typ* placed_file = db.via(n, 100, 100, from_file);
  term_typ* placed_command = db.via(n, 200, 100, by_command);
  const struct {
    const char* what;
    term_typ* via;
    bool no_fallback;
    int found;
    double value;
  } cases[] = {{"design file", placed_file, false, 0, 700},
               {"via command", placed_command, false, 0, 50},
               {"definition itself", definition, false, 0, 50},
               {"design file, no fallback", placed_file, true, 1, 0},
               {"via command, no fallback", placed_command, true, 1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The kind is passed by address, so each round starts again from PROP_VIA.
    int kind = PROP_VIA, vk = 0;
    property_value_text value;
    ASSERT_EQ(find_object_property(c.via, &kind, "via_resistance", &value, &vk, c.no_fallback), c.found);
    if (c.found == 0) EXPECT_EQ(value.real_value, c.value);
  }
  int kind = PROP_VIA;
  // This property was set nowhere, so the whole fallback ends in not found. The value and its kind
  // may be null when only the answer matters.
  EXPECT_EQ(find_object_property(placed_file, &kind, "antenna_capacity", nullptr, nullptr, false), 1);
}

TEST(Properties, CheckedValuesAndUnknownNames) {
  design_builder db(2);
  net_typ* n = db.net("N1");
  output_capture out;
  prop_value v;
  v.text = "on";
  // A pin property checked for on or off: a bad value is reported and the
  // object keeps what it had.
  term_typ* pin = make_terminal(PIN);
  ASSERT_NE(set_object_property_value(pin, PROP_COMPONENT_PIN, "force_to_terminal_point", v, prop_kind::kText, true),
            nullptr);
  v.text = "maybe";
  EXPECT_EQ(set_object_property_value(pin, PROP_COMPONENT_PIN, "force_to_terminal_point", v, prop_kind::kText, true),
            nullptr);
  int kind = PROP_COMPONENT_PIN, vk = 0;
  property_value_text value;
  // Looked up on the pin itself, without fallback, to show that the refused value did not replace
  // the stored one.
  ASSERT_EQ(find_object_property(pin, &kind, "force_to_terminal_point", &value, &vk, true), 0);
  EXPECT_EQ(value.text, "on");
  // A name no table knows is stored and reported; long texts stay whole.
  const std::string long_text(3000, 'x');
  // The property value holds just a pointer into long_text, so the string has to outlive the call.
  v.text = long_text.c_str();
  ASSERT_NE(set_object_property_value(n, PROP_NET, "my_note", v, prop_kind::kText, true), nullptr);
  kind = PROP_NET;
  ASSERT_EQ(find_object_property(n, &kind, "my_note", &value, &vk, false), 0);
  EXPECT_EQ(value.text, long_text);
  EXPECT_EQ(delete_object_property(n, PROP_NET, "my_note"), 0);
  // The second deletion finds nothing and says so with 1, which proves that the first one removed
  // the property.
  EXPECT_EQ(delete_object_property(n, PROP_NET, "my_note"), 1);
  const std::string text = out.out() + out.err();
  EXPECT_NE(text.find("Unknown property value maybe for property force_to_terminal_point.  Known value is on or off."),
            std::string::npos);
  EXPECT_NE(text.find("Net property my_note is added to N1, but it is not used by the system."), std::string::npos);
  // A layer's reserve_track must not be negative; 0 stays.
  v = prop_value{};
  v.int_value = -1;
  layer_typ layer;
  EXPECT_EQ(set_object_property_value(&layer, PROP_LAYER, "reserve_track", v, prop_kind::kInteger, true), nullptr);
  v.int_value = 0;
  EXPECT_NE(set_object_property_value(&layer, PROP_LAYER, "reserve_track", v, prop_kind::kInteger, true), nullptr);
  // The layer is a local record outside the design, so the test frees the property list it
  // gathered.
  free_property_list(layer.properties);
  pin->destroy();
}

}  // namespace
