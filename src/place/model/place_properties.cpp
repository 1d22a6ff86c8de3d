#include "place/model/place_properties.h"

#include <string>
#include <vector>

#include "database/component.h"
#include "database/library.h"
#include "database/placement/place_data.h"
#include "place/model/place_rules.h"
#include "reader/placement_section.h"
#include "runtime/layout_mode.h"

int plc_read_image_property(image_typ* image) {
  const bool made = image->electrical == nullptr;
  if (made) image->electrical = new_place_elec();
  place_elec_typ* e = image->electrical;
  const uint32_t family_given = e->given & elec_given::kFamily;
  e->given &= ~elec_given::kFamily;
  std::vector<std::string> families;
  const int result = read_component_properties(e, &image->properties, &families);
  if (result == 0 && (e->given & elec_given::kFamily)) plc_set_image_families(image, families);
  e->given |= family_given;
  // A property list of user properties alone gives the image nothing for
  // its components to take.
  if (made && e->given == 0) {
    free_place_elec(e);
    image->electrical = nullptr;
  }
  return result;
}

void plc_inherit_image_properties(place_typ* component) {
  const image_typ* image = component->pimage;
  const place_elec_typ* from = image ? image->electrical : nullptr;
  if (!from || from->given == 0) return;
  if (!component->electrical) component->electrical = new_place_elec();
  place_elec_typ* e = component->electrical;
  constexpr uint8_t kSizes = elec_type::kLarge | elec_type::kSmall;
  constexpr uint8_t kKinds = elec_type::kDiscrete | elec_type::kCapacitor | elec_type::kResistor;
  if (!(e->given & elec_given::kSizes)) e->type |= from->type & kSizes;
  if (!(e->given & elec_given::kKinds)) e->type |= from->type & kKinds;
  if (!(e->given & elec_given::kIoRing)) {
    e->ring_min = from->ring_min;
    e->ring_max = from->ring_max;
  }
  if (!(e->given & elec_given::kHeight)) e->height = from->height;
  if (!(e->given & elec_given::kPower)) e->power = from->power;
  // A chip's part keeps its own IO kind; else it takes the image's first.
  if (is_ic_mode() && !(e->given & elec_given::kIoKinds) && (from->type & elec_type::kIoKinds)) {
    e->type &= static_cast<uint8_t>(~elec_type::kIoKinds);
    for (uint8_t kind : {elec_type::kIoPad, elec_type::kIoFrame, elec_type::kStdCell})
      if (from->type & kind) {
        e->type |= kind;
        break;
      }
  }
}
