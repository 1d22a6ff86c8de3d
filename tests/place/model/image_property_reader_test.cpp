// An image's (property ...) as the library reader hands it over: what each
// entry gives the image's placement record and families, and the entries
// that stop the read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/library.h"
#include "database/placement/place_data.h"
#include "place/model/place_properties.h"
#include "place/model/place_rules.h"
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
  uint8_t type;
  uint32_t given;
  std::vector<std::string> families;
};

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
  for (const property_case& c : cases) {
    SCOPED_TRACE(c.entries);
    plc_reset_place_rules();
    target = new_image("PROPS");
    EXPECT_EQ(run_after_command_word((std::string("property ") + c.entries).c_str(), read_target), c.result);
    if (c.result == 0) {
      ASSERT_EQ(target->electrical != nullptr, c.record);
      if (c.record) {
        EXPECT_EQ(target->electrical->type, c.type);
        EXPECT_EQ(target->electrical->given, c.given);
      }
      EXPECT_EQ(family_names(target), c.families);
    }
    remove_image(target, false);
  }
  plc_reset_place_rules();
}

}  // namespace
