// An image's (property ...) as the library reader hands it over: what each
// entry gives the image's placement record and families, and the entries
// that stop the read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/library.h"
#include "database/placement/place_data.h"
#include "database/properties.h"
#include "place/model/place_properties.h"
#include "place/model/place_rules.h"
#include "runtime/layout_mode.h"
#include "support/command_line.h"

namespace {

image_typ* target = nullptr;
int read_target() { return plc_read_image_property(target); }

std::vector<std::string> family_names(const image_typ* image) {
  std::vector<std::string> names;
  for (int n : plc_image_families(image)) names.push_back(plc_families()[static_cast<size_t>(n - 1)]);
  return names;
}

struct property_case {
  const char* entries;
  int result;
  bool record;  // the image keeps a placement record
  elec_type_word type;
  uint32_t given;
  std::vector<std::string> families;
  // The image's user property "type" or "pin_model_name", when one is expected.
  const char* user_name = nullptr;
  const char* user_text = nullptr;
  const char* type_name = nullptr;
};

std::string user_text(image_typ* image, const char* name) {
  const user_property_typ* p = property_list_find(image->properties, name);
  return p && p->kind() == prop_kind::kText && p->text ? p->text : "";
}

void check_cases(const property_case* begin, const property_case* end) {
  for (const property_case* c = begin; c != end; ++c) {
    SCOPED_TRACE(c->entries);
    plc_reset_place_rules();
    target = new_image("PROPS");
    EXPECT_EQ(run_after_command_word((std::string("property ") + c->entries).c_str(), read_target), c->result);
    if (c->result == 0) {
      ASSERT_EQ(target->electrical != nullptr, c->record);
      if (c->record) {
        EXPECT_EQ(target->electrical->type, c->type);
        EXPECT_EQ(target->electrical->given, c->given);
        EXPECT_STREQ(target->electrical->type_name ? target->electrical->type_name : "",
                     c->type_name ? c->type_name : "");
      }
      EXPECT_EQ(family_names(target), c->families);
      if (c->user_name) {
        EXPECT_EQ(user_text(target, c->user_name), c->user_text);
      }
    }
    remove_image(target, false);
  }
  plc_reset_place_rules();
}

TEST(image_property_reader, EachEntryGivesTheImageItsProperty) {
  using namespace elec_type;
  namespace g = elec_given;
  const property_case cases[] = {
      // Large and small replace each other, as the kinds do.
      {"(type large small))", 0, true, kSmall, g::kSmall, {}},
      {"(type capacitor resistor) (type large))", 0, true, kResistor | kLarge, g::kResistor | g::kLarge, {}},
      {"(type disc) (type cap))", 0, true, kCapacitor, g::kCapacitor, {}},
      // No height is no given height; the value is given.
      {"(height -1) (value 1k))", 0, true, 0, g::kValue, {}},
      {"(power_dissipation 0.25))", 0, true, 0, g::kPower, {}},
      // A later family entry replaces the earlier one; names match in any case.
      {"(family A b) (family c B))", 0, true, 0, g::kFamily, {"c", "B"}},
      {"(family Logic LOGIC))", 0, true, 0, g::kFamily, {"Logic"}},
      // User properties alone leave the image without a placement record.
      {"(footprint soic8))", 0, false, 0, 0, {}},
      {"(type io_pad))", 1, false, 0, 0, {}},
      {"(type))", 1, false, 0, 0, {}},
      {"(type large)", 1, false, 0, 0, {}},
  };
  check_cases(std::begin(cases), std::end(cases));
}

TEST(image_property_reader, APinModelNameStaysUnderItsWholeName) {
  namespace g = elec_given;
  const property_case cases[] = {
      // Alone it gives the image's components nothing to take.
      {"(pin_model_name TTL_A))", 0, false, 0, 0, {}, "pin_model_name", "TTL_A"},
      {"(pin_model TTL_B) (value 10k))", 0, true, 0, g::kValue | g::kPinModel, {}, "pin_model_name", "TTL_B"},
  };
  check_cases(std::begin(cases), std::end(cases));
}

// A chip's types: the device kinds as the first word, any other first
// word a kind the design names itself; the list stays the image's user
// property "type" for the device placement.
TEST(image_property_reader, AChipsTypeWordsNameItsDeviceKinds) {
  using namespace elec_type;
  namespace g = elec_given;
  ic_mode_flag = true;
  const property_case cases[] = {
      {"(type n_trans))", 0, true, kNTransistor, g::kNTransistor, {}, "type", "n_trans", "n_trans"},
      {"(type p_transistor))", 0, true, kPTransistor, g::kPTransistor, {}, "type", "p_transistor", "p_transistor"},
      {"(type std_cell))", 0, true, kStdCell, g::kStdCell, {}, "type", "std_cell", "std_cell"},
      {"(type decoder large))", 0, true, kLarge, g::kLarge, {}, "type", "decoder large", "large"},
      {"(type decoder))", 0, true, kUserType, g::kUserType, {}, "type", "decoder", "decoder"},
      // The device kinds count only as the first word.
      {"(type large n_transistor))", 1, false, 0, 0, {}},
  };
  check_cases(std::begin(cases), std::end(cases));
  ic_mode_flag = false;
}

}  // namespace
