#include "place/model/place_properties.h"

#include <string>
#include <vector>

#include "checks/design_defaults.h"
#include "database/component.h"
#include "database/keywords.h"
#include "database/library.h"
#include "database/net.h"
#include "database/placement/place_data.h"
#include "database/rotate.h"
#include "database/term.h"
#include "geometry/shape.h"
#include "place/model/floor_plan_model.h"
#include "place/model/place_model.h"
#include "place/model/place_rules.h"
#include "reader/reader_services.h"
#include "reader/placement_section.h"
#include "runtime/layout_mode.h"
#include "runtime/messages.h"
#include "runtime/strings.h"
#include "runtime/token_reader.h"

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
  if (made && (e->given & ~elec_given::kPinModel) == 0) {
    free_place_elec(e);
    image->electrical = nullptr;
  }
  return result;
}

int plc_read_image_outline(image_typ* image) {
  char token[kTokenBuffer];
  int code;
  if (read_token(&code, token) != 0 || !is_open(token)) return report_expected_parens(token, "outline");
  shape_typ* chain = nullptr;
  if (read_room_outline(&chain, OBJ_COMPONENT) != 0) return 1;
  if (image->outline) {
    emit_message("ignorePrevOutline", image->name ? image->name : "");
    delete_shape_chain(image->outline, true);
  }
  // The outline marks where the body lies: its own extent, not a stroke's.
  // Only lines carry their box from their points; the other kinds keep the
  // box they were read with.
  for (shape_typ* s = chain; s; s = s->next) {
    if (s->shapeKind() != PATH && s->shapeKind() != ARC) continue;
    s->setDiameter(0);
    s->updateBox();
  }
  image->outline = chain;
  return expect_close("outline");
}

void plc_inherit_image_properties(place_typ* component) {
  const image_typ* image = component->pimage;
  const place_elec_typ* from = image ? image->electrical : nullptr;
  if (!from || from->given == 0) return;
  if (!component->electrical) component->electrical = new_place_elec();
  place_elec_typ* e = component->electrical;
  constexpr elec_type_word kSizes = elec_type::kLarge | elec_type::kSmall;
  constexpr elec_type_word kKinds = elec_type::kDiscrete | elec_type::kCapacitor | elec_type::kResistor;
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
    e->type &= static_cast<elec_type_word>(~elec_type::kIoKinds);
    for (elec_type_word kind : {elec_type::kIoPad, elec_type::kIoFrame, elec_type::kStdCell, elec_type::kPTransistor,
                                elec_type::kNTransistor, elec_type::kUserType})
      if (from->type & kind) {
        e->type |= kind;
        break;
      }
    // A kind the design named itself goes by its name.
    if (from->type_name) {
      free_string(e->type_name);
      e->type_name = dup_string(from->type_name);
    }
  }
}

namespace {

// The image's pins, counted no further than the four that decide.
int pins_up_to_four(const image_typ* image) {
  int n = 0;
  for (const term_typ* p = image ? image->pins : nullptr; p && n < 4; p = p->next_in_list) ++n;
  return n;
}

// kind: "component" or "image", the word a large part with no kind of its
// own is named by; word: the same capitalised.
void classify_size(place_elec_typ* e, int pins, const char* word, const char* kind, const char* name) {
  constexpr uint32_t kLargeKinds = elec_given::kSizes | elec_given::kDiscrete | elec_given::kCapacitor |
                                   elec_given::kResistor;
  if (is_ic_mode()) {
    e->type = static_cast<elec_type_word>((e->type & ~elec_type::kSmall) | elec_type::kLarge);
    e->given &= ~kLargeKinds;
    return;
  }
  if (pins <= 3 && !(e->type & elec_type::kLarge)) {
    e->type = static_cast<elec_type_word>((e->type & ~elec_type::kLarge) | elec_type::kSmall);
    e->given &= ~elec_given::kLarge;
    return;
  }
  if (e->type & elec_type::kSmall) {
    emit_message("largeNotbeSmall", word, name);
  } else if (design_loading) {
    const char* named = (e->type & elec_type::kCapacitor)  ? "capacitor"
                        : (e->type & elec_type::kDiscrete) ? "discrete"
                        : (e->type & elec_type::kResistor) ? "resistor"
                        : pins <= 3                        ? kind
                                                           : nullptr;
    if (named) emit_message("isLargeTypeProperty", word, name, named);
  }
  e->type = static_cast<elec_type_word>((e->type & ~elec_type::kSmall) | elec_type::kLarge);
  e->given &= ~elec_given::kSmall;
}

}  // namespace

void classify_component_size(place_typ* component) {
  if (!component || !component->electrical) return;
  classify_size(component->electrical, pins_up_to_four(component->pimage), "Component", "component",
                component->name() ? component->name() : "");
}

void classify_image_size(image_typ* image) {
  if (!image || !image->electrical) return;
  classify_size(image->electrical, pins_up_to_four(image), "Image", "image", image->name ? image->name : "");
}

namespace {

// The image an image change started from: the one the user knows by name.
const image_typ* copy_chain_root(const image_typ* image) {
  while (image->derived_from && image->derived_from != image) image = image->derived_from;
  return image;
}

}  // namespace

void plc_reassign_image_type(image_typ* image) {
  if (!image || !image->electrical) return;
  place_elec_typ* e = image->electrical;
  constexpr auto kLarge = elec_type::kLarge;
  constexpr auto kSmall = elec_type::kSmall;
  if (is_ic_mode()) {
    // A chip's cell keeps the kind that says what it is; anything else in
    // a cell design is just a large block.
    if (e->type & elec_type::kIoKinds) e->type = static_cast<elec_type_word>((e->type & ~kSmall) | kLarge);
    else e->type = kLarge;
    return;
  }
  if (pins_up_to_four(image) >= 4) {
    if (e->type & kSmall) {
      const image_typ* root = copy_chain_root(image);
      emit_message("reassignLarge", "image", root->name ? root->name : "");
      e->given &= ~elec_given::kSmall;
    }
    e->type = static_cast<elec_type_word>((e->type & ~kSmall) | kLarge);
  } else if (!(e->type & kLarge)) {
    e->type = static_cast<elec_type_word>(e->type | kSmall);
  }
}

void plc_retype_all() {
  for (image_typ* i = image_typ::firstImage(); i; i = i->next) plc_reassign_image_type(i);
  constexpr elec_type_word kSizes = elec_type::kLarge | elec_type::kSmall;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    place_elec_typ* e = c->electrical;
    const place_elec_typ* from = c->pimage ? c->pimage->electrical : nullptr;
    // A size the component took from its image follows the image's new one.
    if (e && from && !(e->given & elec_given::kSizes))
      e->type = static_cast<elec_type_word>((e->type & ~kSizes) | (from->type & kSizes));
    classify_component_size(c);
  }
}

namespace {

bool on_supply_net(const term_typ* pin) {
  constexpr uint32_t kSupply = net_flags::kPowerNet | net_flags::kPowerSupply | net_flags::kGroundSupply;
  const net_typ* net = pin->net();
  // The unused pins gathered on their own net are not on any supply.
  return net && (net->flags & kSupply) != 0 && !is_unused_pins_net_name(net->name);
}

bool origin_outside_outline(const image_typ* image) {
  // An image without an outline has nothing to hold its origin.
  if (!image->outline) return false;
  int32_t xlo, ylo, xhi, yhi;
  rect_list_bbox(image->outline, &xlo, &ylo, &xhi, &yhi);
  return xlo > 0 || ylo > 0 || xhi < 0 || yhi < 0;
}

}  // namespace

void plc_check_image_origins() {
  if (is_ic_mode()) return;
  // An image change's copy shares its original's outline and origin: the
  // original alone is reported.
  if (plc_origin_check > 0)
    for (const image_typ* i = image_typ::firstImage(); i; i = i->next)
      if (!i->derived_from && origin_outside_outline(i)) emit_message("imageOriginOutside", i->name ? i->name : "");
  constexpr elec_type_word kTyped = elec_type::kLarge | elec_type::kCapacitor | elec_type::kDiscrete |
                                    elec_type::kResistor;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    place_elec_typ* e = c->electrical;
    if (!e || !c->pins || (e->type & kTyped)) continue;
    // A part that only joins supplies is there to decouple them.
    bool supplies_only = true;
    for (const term_typ* p = c->pins; p && supplies_only; p = p->next_in_list) supplies_only = on_supply_net(p);
    if (supplies_only) e->type = static_cast<elec_type_word>(e->type | elec_type::kCapacitor);
  }
}
