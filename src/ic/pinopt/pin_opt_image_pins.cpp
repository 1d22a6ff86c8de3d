#include "ic/pinopt/pin_opt_image_pins.h"

#include <string>

#include "database/library.h"
#include "database/properties.h"
#include "database/term.h"
#include "geometry/shape.h"
#include "ic/pinopt/pin_opt_options.h"

namespace {

bool uses(const term_typ* list, const term_typ* self, const padstack_typ* pad) {
  for (const term_typ* t = list; t; t = t->next_in_list)
    if (t != self && t->p_pads == pad) return true;
  return false;
}

// Another terminal, a via or a via array builds from the padstack too, or
// it turns its shapes in ways of its own: changing it would move them.
bool shared_padstack(const padstack_typ* pad, const term_typ* self) {
  if (pad->via || pad->usable_as_via || pad->attach_via || pad->array || pad->va_template || pad->array_base ||
      (pad->flags & (padstack_flags::kNoRotation | padstack_flags::kNoFlip | padstack_flags::kAbsolute)))
    return true;
  for (const term_typ* v = first_via_definition(); v; v = v->next_in_list)
    if (v->p_pads == pad) return true;
  for (const image_typ* image = image_typ::firstImage(); image; image = image->next)
    if (uses(image->pins, self, pad) || uses(image->keepouts, self, pad) || uses(image->conductors, self, pad) ||
        uses(image->bond_sites, self, pad))
      return true;
  return false;
}

// The pads as they stand, against the rectangles around (x, y).
bool same_pads(const term_typ* pin, int32_t x, int32_t y, const std::vector<image_pin_rect>& rects) {
  if (pin->x != x || pin->y != y || pin->shape || !pin->p_pads || pin->rotation() != 0.0) return false;
  const shape_typ* s = pin->p_pads->shapes;
  for (const image_pin_rect& r : rects) {
    if (!s || s->shapeKind() != RECTANGLE || s->zlo != r.layer || s->zhi != r.layer || s->xlo + x != r.box.xlo ||
        s->ylo + y != r.box.ylo || s->xhi + x != r.box.xhi || s->yhi + y != r.box.yhi)
      return false;
    s = s->next;
  }
  return s == nullptr;
}

// A padstack of the pin's own, under the next free name of the pin's
// name and the run's padstack counter.
padstack_typ* own_copy(const term_typ* pin, const padstack_typ* from) {
  padstack_typ* current = current_padstack();
  padstack_typ* pad = pinopt_own_padstack(pin->pname);
  set_current_padstack(current);
  if (from) pad->flags |= from->flags & padstack_flags::kNoAttach;
  return pad;
}

}  // namespace

bool pinopt_reshape_image_pin(term_typ* pin, int32_t x, int32_t y, const std::vector<image_pin_rect>& rects) {
  if (!pin || rects.empty()) return false;
  for (const image_pin_rect& r : rects)
    if (r.layer < 1) return false;
  if (same_pads(pin, x, y, rects)) return true;
  padstack_typ* pad = pin->p_pads;
  if (!pad || shared_padstack(pad, pin)) {
    pad = own_copy(pin, pad);
  } else {
    // The padstack is the pin's alone: the components built from it have
    // pads of their own, so its old shapes, and what was said of them, can
    // go.
    delete_shape_chain(pad->shapes, false);
    delete_shape_chain(pad->reduced, false);
    pad->reduced = nullptr;
    pad->items.clear();
    pad->outlines.clear();
  }
  pad->shapes = nullptr;
  shape_typ** tail = &pad->shapes;
  int low = 0, high = 0;
  box_typ box;
  for (const image_pin_rect& r : rects) {
    shape_typ* s = new_shape();
    s->setShapeKind(RECTANGLE);
    s->setObjKind(OBJ_TERM);
    s->set(r.box.xlo - x, r.box.ylo - y, r.box.xhi - x, r.box.yhi - y);
    s->setCentreFromBox();
    s->setXYsize(r.box.xhi - r.box.xlo, r.box.yhi - r.box.ylo);
    s->setLayer(r.layer);
    *tail = s;
    tail = &s->next;
    if (s == pad->shapes) box.set(s->xlo, s->ylo, s->xhi, s->yhi);
    else box.unite(*s);
    if (!low || r.layer < low) low = r.layer;
    if (r.layer > high) high = r.layer;
  }
  pad->origin_x = x, pad->origin_y = y;
  pad->xlo = box.xlo, pad->ylo = box.ylo, pad->xhi = box.xhi, pad->yhi = box.yhi;
  pad->zlo = static_cast<uint8_t>(low), pad->zhi = static_cast<uint8_t>(high);
  pad->checked = false;
  pin->p_pads = pad;
  // The pads are drawn in the image's own frame: the pin is not turned.
  pin->init(x, y, low, high, 0.0);
  return true;
}

void pinopt_set_image_pin_exit(term_typ* pin, uint8_t sides) {
  if (!pin) return;
  static const char* const kWords[] = {"top", "bottom", "right", "left"};
  const char* word = nullptr;
  for (int i = 0; i < 4; ++i)
    if (sides == (1u << i)) word = kWords[i];
  if (!word) {
    delete_object_property(pin, PROP_IMAGE_PIN, "exit_direction");
    return;
  }
  prop_value v;
  v.text = word;
  set_object_property_value(pin, PROP_IMAGE_PIN, "exit_direction", v, prop_kind::kText, false);
}
