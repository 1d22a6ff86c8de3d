#include "ic/pinopt/pin_opt_setup.h"

#include <memory>

#include "database/component.h"
#include "database/ic/pin_opt_records.h"
#include "database/library.h"
#include "database/net.h"
#include "database/term.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "ic/pinopt/pin_opt_options.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

namespace {

bool io_terminal(const term_typ* t) { return t->node() == METAL && (t->flags2 & term_flags2::kPort); }

// The component pin's record, made by precedence when it has none: a copy
// of the image pin's turned to the component, else the block's default
// (its own supply copy on a power net).  The image pin gets a record on
// the image's default when it has none.
PinOptPin* prepare_pin_record(PinAssignment& block, term_typ* pin, term_typ* image_pin, PinAssignment& image_rule) {
  PinOptPin* own = term_pin_opt(pin);
  if (!own) {
    const place_typ* c = pin->component();
    if (const PinOptPin* from_image = term_pin_opt(image_pin)) {
      PinOptPin record(pin->pname, pin, nullptr, false);
      record.copyFrom(*from_image, true);
      if (c) record.orient(c->rotation * 0.01, c->mirror);
      own = term_pin_opt_set(pin, &record);
    } else {
      const bool power = pin->net() && pin->net()->isPower();
      PinOptPin record(pin->pname, pin, block.default_constraint.get(), power);
      if (power && record.constraint) record.constraint->pin_type = 0;
      own = term_pin_opt_set(pin, &record);
    }
    if (own) own->derived = true;
  }
  if (!term_pin_opt(image_pin)) {
    if (!image_rule.default_constraint) image_rule.default_constraint = make_default_constraint(image_rule);
    PinOptPin record(image_pin->pname, image_pin, image_rule.default_constraint.get(), false);
    term_pin_opt_set(image_pin, &record);
  }
  return own;
}

// A pin an earlier run gave sides but no place yet: its sides are given
// again, so it goes back to where its shape is, in the zones.
void release_waiting_pin(term_typ* t) {
  if (!(t->flags2 & term_flags2::kDirty)) return;
  t->setDirty(false);
  if (shape_typ* s = t->shape) {
    t->x = s->xlo + (s->xhi - s->xlo) / 2;
    t->y = s->ylo + (s->yhi - s->ylo) / 2;
    if (!s->zoned()) zone_add_shape(s);
  }
}

int prepare_pins(PinAssignment& block, place_typ* c, PinAssignment& image_rule) {
  for (term_typ* t = c->pins; t; t = t->next_in_list) {
    term_typ* image_pin = t->imagePin();
    if (!is_pin_opt_candidate(t) || !image_pin) continue;
    PinOptPin* record = prepare_pin_record(block, t, image_pin, image_rule);
    if (!record) return 1;
    if (record->isOptimised(block.skip_supply) && record->setUp(block) != 0) return 1;
  }
  return 0;
}

}  // namespace

bool is_pin_opt_candidate(const term_typ* t) {
  if (!t) return false;
  const pin_opt_options& o = current_pin_opt_options();
  if (!t->isPinOrSmd() && !(o.assign_io && io_terminal(t))) return false;
  const net_typ* n = t->net();
  if (!n || (n->flags & net_flags::kSkip)) return false;
  return o.scope == 0 || t->isSelected() || (n->flags & net_flags::kSelected);
}

int prepare_pin_opt_components(PinAssignment& design) {
  pin_opt_options& o = current_pin_opt_options();
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    image_typ* image = c->pimage;
    if (!image) {
      if (view_engr && (c->pins || c->shapes)) out_printf("## returning NULL from place_typ::image()\n");
      continue;
    }
    PinAssignment* image_rule = image_pin_assignment(image);
    PinAssignment* block = component_pin_assignment(c);
    if (!block && !image_rule) continue;
    // What an earlier run derived is made again from what the image and
    // its pins say now; the pins go first, as they may share the block's
    // default.
    for (term_typ* t = c->pins; t; t = t->next_in_list)
      if (const PinOptPin* r = term_pin_opt(t); r && r->derived) {
        release_waiting_pin(t);
        term_pin_opt_free(t);
      }
    if (block && block->copied_from_image && image_rule) block = nullptr;
    if (!block) {
      auto copy = std::make_unique<PinAssignment>(*image_rule);
      copy->orient(c->rotation * 0.01, c->mirror);
      copy->copied_from_image = true;
      set_component_pin_assignment(c, std::move(copy));
      block = component_pin_assignment(c);
    }
    if (block->macro_type != 0) continue;
    bool image_rule_new = false;
    if (!image_rule) {
      set_image_pin_assignment(image, std::make_unique<PinAssignment>(nullptr, nullptr));
      image_rule = image_pin_assignment(image);
      image_rule_new = true;
    }
    block->inheritFrom(design);
    image_rule->inheritFrom(design);
    if (block->buildSidesFromOutline(design) != 0) {
      // An outline that does not close round four sides leaves this block
      // without sides to put pins on; the others can still be set up.
      emit_message("compOutlineNoSides", c->pname ? c->pname : "");
      for (int s = 1; s < kSideCount; ++s) block->side_records[s].reset();
      continue;
    }
    if (block->checkEdges() != 0) return 1;
    // A new image record takes the block's default before the image pins
    // are pointed at it, so that none points at a default given up later.
    if (image_rule_new) image_rule->default_constraint = make_default_constraint(*block);
    if (prepare_pins(*block, c, *image_rule) != 0) return 1;
    if (block->feedthrough_sides) o.feedthrough_in_use = true;
  }
  return 0;
}
