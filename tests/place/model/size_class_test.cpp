// Large or small: what the pin count of the image allows a component or an
// image typed by the design, and what the user is told about it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "checks/design_defaults.h"
#include "database/component.h"
#include "database/library.h"
#include "database/placement/place_data.h"
#include "place/model/place_properties.h"
#include "runtime/layout_mode.h"
#include "support/capture.h"
#include "support/design_builder.h"

namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Typed sizes are run through the size classification, first for one component or image at a time
// and then for the retyping of the whole design, and the resulting type word, given bits and
// printed text are compared with tables. Every row builds its own design with the pin count it
// names, so no row sees the parts of another. What rows do share are the global ic_mode_flag and
// design_loading: they are set after the design is built and cleared again before the expectations
// run.
struct size_case {
  const char* what;
  int pins;
  elec_type_word type;  // as typed
  // Bits for what the design itself typed, held apart from the type word. A refused size loses its
  // bit: four pins typed small go in with kSmall and come out with 0.
  uint32_t given;
  bool loading;  // while the design file is read
  bool chip;
  elec_type_word result;
  // Differs from the result where a kind is kept but no longer counts as given: in the chip row
  // the type still has kDiscrete, while of the three given bits kStdCell alone is left.
  uint32_t given_after;
  const char* notice;  // what the component's classification says ("" nothing)
};

TEST(size_class, ThePinCountDecidesWhatATypeCanStandFor) {
  using namespace elec_type;
  namespace g = elec_given;
  // The limit lies between three and four pins. Up to three an untyped part becomes small, but a
  // typed large is respected; from four on the part is large whatever was typed. The kind bits are
  // carried through beside the size, so a capacitor with four pins ends as kCapacitor | kLarge.
  const size_case cases[] = {
      {"two pins untyped are small", 2, 0, 0, true, false, kSmall, 0, ""},
      {"three pins keep the kind and become small", 3, kCapacitor, g::kCapacitor, true, false, kCapacitor | kSmall,
       g::kCapacitor, ""},
      {"two pins typed large stay large and are named", 2, kLarge, g::kLarge, true, false, kLarge, g::kLarge,
       "Component U1 is assigned as a large component."},
      {"not named once the design is read", 2, kLarge, g::kLarge, false, false, kLarge, g::kLarge, ""},
      {"four pins refuse small", 4, kSmall, g::kSmall, false, false, kLarge, 0,
       "Component U1 cannot be assigned as small because it has more than three pins."},
      {"four-pin capacitor is a large one", 4, kCapacitor, g::kCapacitor, true, false, kCapacitor | kLarge,
       g::kCapacitor, "Component U1 is assigned as a large capacitor."},
      {"four-pin resistor", 4, kResistor, g::kResistor, true, false, kResistor | kLarge, g::kResistor,
       "Component U1 is assigned as a large resistor."},
      {"four pins untyped are large unnamed", 4, 0, 0, true, false, kLarge, 0, ""},
      {"a chip's parts are all large", 2, kSmall | kDiscrete | kStdCell, g::kSmall | g::kDiscrete | g::kStdCell, true,
       true, kLarge | kDiscrete | kStdCell, g::kStdCell, ""},
  };
  for (const size_case& c : cases) {
    SCOPED_TRACE(c.what);
    design_builder b(2);
    padstack_typ* pad = b.smd_pad("pad", 10);
    image_typ* image = b.image("PART");
    for (int i = 0; i < c.pins; ++i) b.image_pin(image, std::to_string(i + 1).c_str(), i * 100, 0, pad);
    place_typ* u1 = b.component("U1", image, 0, 0);
    // The component needs a property record before it is classified; without one the call leaves
    // it untouched, as the next test shows.
    u1->electrical = new_place_elec();
    u1->electrical->type = c.type;
    u1->electrical->given = c.given;
    ic_mode_flag = c.chip;
    design_loading = c.loading;
    // Capturing begins after the design is built, so the text holds what the classification prints
    // and nothing from the builder.
    output_capture out;
    classify_component_size(u1);
    // Both streams are joined, so a notice counts whichever of the two it is written to.
    const std::string text = out.err() + out.out();
    ic_mode_flag = false;
    design_loading = false;
    EXPECT_EQ(u1->electrical->type, c.result);
    EXPECT_EQ(u1->electrical->given, c.given_after);
    // Each notice in the table contains the word "assigned", the refusal included, so its absence
    // stands for silence in the rows without a notice.
    if (*c.notice) EXPECT_THAT(text, HasSubstr(c.notice));
    else EXPECT_THAT(text, Not(HasSubstr("assigned")));
  }
}

// An image is named as an image; without placement properties neither it
// nor its components get any.
TEST(size_class, AnImageIsNamedAsAnImage) {
  design_builder b(2);
  padstack_typ* pad = b.smd_pad("pad", 10);
  image_typ* image = b.image("QUAD");
  for (int i = 0; i < 4; ++i) b.image_pin(image, std::to_string(i + 1).c_str(), i * 100, 0, pad);
  place_typ* u1 = b.component("U1", image, 0, 0);
  {
    // The block ends this capture before the second one below starts.
    output_capture out;
    classify_image_size(image);
    classify_component_size(u1);
    EXPECT_THAT(out.err() + out.out(), IsEmpty());
  }
  EXPECT_EQ(image->electrical, nullptr);
  EXPECT_EQ(u1->electrical, nullptr);
  // From here the image has properties. Just the type is set to small, which is enough for four
  // pins to be refused and turned to large.
  image->electrical = new_place_elec();
  image->electrical->type = elec_type::kSmall;
  output_capture out;
  classify_image_size(image);
  EXPECT_THAT(out.err() + out.out(), HasSubstr("Image QUAD cannot be assigned as small because it has more than three pins."));
  EXPECT_EQ(image->electrical->type, elec_type::kLarge);
}

// After the load every image is typed again by its pins; a small image that
// cannot be small is named by the image its copies came from, and the
// components that took their size from it follow it.
TEST(size_class, RetypingAfterTheLoadFollowsThePinsAndNamesTheOriginalImage) {
  using namespace elec_type;
  struct retype_case {
    const char* what;
    int pins;
    bool copy;  // the image is a copy made by an image change
    bool chip;
    elec_type_word image_type;
    elec_type_word image_after;
    const char* notice;  // "" nothing
  };
  // Outside chip mode the size bit is replaced and the kind stays: five pins with kSmall |
  // kCapacitor give kLarge | kCapacitor. In chip mode two pins are large as well, and kStdCell
  // survives where kResistor is dropped.
  const retype_case cases[] = {
      {"four pins typed small become large", 4, false, false, kSmall, kLarge,
       "the property type of image QUAD is reassigned to be large."},
      {"a copy is named by its original", 5, true, false, kSmall | kCapacitor, kLarge | kCapacitor,
       "the property type of image QUAD is reassigned to be large."},
      {"four pins untyped become large quietly", 4, false, false, 0, kLarge, ""},
      {"two pins untyped become small", 2, false, false, kDiscrete, kDiscrete | kSmall, ""},
      {"two pins typed large stay large", 2, false, false, kLarge, kLarge, ""},
      {"a cell keeps its kind", 2, false, true, kSmall | kStdCell, kLarge | kStdCell, ""},
      {"any other cell is large alone", 2, false, true, kSmall | kResistor, kLarge, ""},
  };
  for (const retype_case& c : cases) {
    SCOPED_TRACE(c.what);
    design_builder b(2);
    padstack_typ* pad = b.smd_pad("pad", 10);
    image_typ* original = b.image("QUAD");
    image_typ* image = c.copy ? b.image("QUAD_1") : original;
    // The link back is what lets the notice say QUAD. The expected text has a blank right after
    // the name, so a notice naming QUAD_1 would not match.
    if (c.copy) image->derived_from = original;
    for (int i = 0; i < c.pins; ++i) b.image_pin(image, std::to_string(i + 1).c_str(), i * 100, 0, pad);
    image->electrical = new_place_elec();
    image->electrical->type = c.image_type;
    // U1 took its size from the image; U2 was given its own.
    place_typ* u1 = b.component("U1", image, 0, 0);
    u1->electrical = new_place_elec();
    u1->electrical->type = c.image_type;
    place_typ* u2 = b.component("U2", image, 500, 0);
    u2->electrical = new_place_elec();
    u2->electrical->type = kLarge;
    // The given bit marks the size as U2's own. U1 gets a type but no given bit here, which is how
    // the two are told apart.
    u2->electrical->given = elec_given::kLarge;
    ic_mode_flag = c.chip;
    output_capture out;
    plc_retype_all();
    const std::string text = out.err() + out.out();
    ic_mode_flag = false;
    EXPECT_EQ(image->electrical->type, c.image_after);
    // Components are compared by size alone, since their kind bits need not follow the image's.
    constexpr elec_type_word kSizes = kLarge | kSmall;
    EXPECT_EQ(u1->electrical->type & kSizes, c.image_after & kSizes);
    // The row with two untyped pins is the one that proves this: there the image and U1 become
    // small while U2 stays large. In the other rows the image ends large too.
    EXPECT_EQ(u2->electrical->type & kSizes, kLarge);
    if (*c.notice) EXPECT_THAT(text, HasSubstr(c.notice));
    else EXPECT_THAT(text, Not(HasSubstr("reassigned")));
    // Retyping has its own wording; the refusal that classifying a single image prints must not
    // appear beside it.
    EXPECT_THAT(text, Not(HasSubstr("cannot be assigned")));
  }
}

}  // namespace
