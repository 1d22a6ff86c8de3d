// The services of the push of one wire.
#include "route/push/push_services.h"

#include <algorithm>
#include <vector>

#include "database/layers.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "route/cleanup/term_wire_clearance.h"
#include "route/push/push_bend.h"
#include "runtime/links.h"
#include "undo/undo.h"

push_engine push_engine_state;

namespace {

PushOffsets offsets_in_use;

bool push_services_jumper_layer(int layer) {
  const layer_typ* l = layer_record(layer);
  return l && (l->kind_flags & layer_kind_bits::kJumper);
}

bool via_or_free_point(const term_typ* t) { return t && (t->isVia() || t->node() == XYZ); }

// A copy out of any chain and index, as a RECTANGLE over the shape's box.
shape_typ* push_services_rectangle(const shape_typ& s, int zlo, int zhi, int direction) {
  auto* r = new shape_typ();
  *r = s;
  r->next = nullptr;
  r->setZoned(false);
  r->setShapeKind(RECTANGLE);
  r->setDir(direction);
  r->setLayers(zlo, zhi);
  return r;
}

}  // namespace

PushOffsets::entry* PushOffsets::add(shape_typ* shape, int32_t dx, int32_t dy) {
  auto* e = new entry();
  e->next = head_;
  e->shape = shape;
  e->dx = dx;
  e->dy = dy;
  head_ = e;
  return e;
}

bool PushOffsets::find(const shape_typ* shape, int32_t* dx, int32_t* dy) const {
  for (const entry* e = head_; e; e = e->next) {
    if (e->shape != shape) continue;
    *dx = e->dx;
    *dy = e->dy;
    return true;
  }
  return false;
}

void PushOffsets::clear() { popTo(nullptr); }

void PushOffsets::popTo(const entry* keep) {
  bool present = false;
  for (const entry* e = head_; e && !present; e = e->next) present = e == keep;
  while (head_ && (!present || head_ != keep)) {
    entry* e = head_;
    head_ = e->next;
    delete e;
  }
}

PushOffsets& push_offsets() { return offsets_in_use; }

int push_object_blocked(shape_typ* shape, int layer) {
  if (!shape || !shape->p_object) return 1;
  if (shape->objKind() == OBJ_WIRE) {
    const wire_typ* w = shape->wire();
    if (!w || w->fixed() || !w->net() || (w->net()->flags & net_flags::kSkip)) return 1;
    return 0;
  }
  if (shape->objKind() == OBJ_TERM) {
    term_typ* t = shape->term();
    if (t && (t->isPinOrSmd() || t->isVia()) && term_shape_clear_of_wires(t, shape, layer)) return 0;
  }
  return 1;
}

wire_typ* via_wire_on_layer(term_typ* terminal, int layer) {
  if (!terminal) return nullptr;
  for (const shape_typ* pad = terminal->shape; pad; pad = pad->next) {
    if (pad->zlo > layer || pad->zhi < layer) continue;
    ZoneSearch* z = zone_search_box(pad->xlo, pad->ylo, pad->xhi, pad->yhi, layer, 0, OBJ_WIRE);
    wire_typ* found = nullptr;
    while (shape_typ* s = zone_search_next(z)) {
      wire_typ* w = s->wire();
      if (!w || s->isDeleted() || w->state() == WIRE_DELETED || (w->from != terminal && w->to != terminal)) continue;
      found = w;
      break;
    }
    z->release();
    if (found) return found;
  }
  return nullptr;
}

int via_push_allowed(shape_typ* shape, int layer, int direction) {
  if (!shape || shape->objKind() != OBJ_TERM || direction < DIR_N || direction > DIR_W) return 0;
  term_typ* t = shape->term();
  if (!via_or_free_point(t) || t->fixed() || !t->net() || (t->net()->flags & net_flags::kSkip)) return 0;
  const wire_typ* w = via_wire_on_layer(t, layer);
  if (!w || w->fixed()) return 0;
  push_engine_state.via_met = true;
  return push_engine_state.via_push ? 1 : 0;
}

bool short_segment(const shape_typ* path) {
  const int64_t length = std::llabs(static_cast<int64_t>(path->xsize) - path->xpt) +
                         std::llabs(static_cast<int64_t>(path->ysize) - path->ypt);
  return 2 * static_cast<int64_t>(path->diameter) >= length;
}

bool has_many_shapes(const term_typ* terminal) {
  int n = 0;
  for (const shape_typ* s = terminal ? terminal->shape : nullptr; s; s = s->next)
    if (++n > 16) return true;
  return false;
}

int via_wire_end_kind(const shape_typ* wire_shape) {
  if (!wire_shape || wire_shape->objKind() != OBJ_WIRE) return 0;
  const wire_typ* w = wire_shape->wire();
  if (!w || !via_or_free_point(w->from) || !via_or_free_point(w->to)) return 0;
  const bool first = w->shape == wire_shape, last = wire_shape->next == nullptr;
  if (first && last) return 3;
  if (first) return 1;
  if (last) return 2;
  return 0;
}

shape_typ* terminal_push_shapes(shape_typ* term_shape, int direction) {
  if (!term_shape || term_shape->objKind() != OBJ_TERM) return nullptr;
  term_typ* t = term_shape->term();
  if (!via_or_free_point(t)) return nullptr;
  shape_typ* head = nullptr;
  shape_typ** tail = &head;
  auto append = [&](shape_typ* s) {
    *tail = s;
    tail = &s->next;
  };
  if (has_many_shapes(t)) {
    int lo = 255, hi = 0;
    for (const shape_typ* s = t->shape; s; s = s->next) lo = std::min<int>(lo, s->zlo), hi = std::max<int>(hi, s->zhi);
    for (int z = lo; z <= hi; ++z) {
      shape_typ* r = nullptr;
      for (const shape_typ* s = t->shape; s; s = s->next) {
        if (s->zlo > z || s->zhi < z) continue;
        if (!r) r = push_services_rectangle(*s, z, z, direction);
        else r->set(std::min(r->xlo, s->xlo), std::min(r->ylo, s->ylo), std::max(r->xhi, s->xhi), std::max(r->yhi, s->yhi));
      }
      if (r) append(r);
    }
  } else {
    for (const shape_typ* s = t->shape; s; s = s->next)
      for (int z = s->zlo; z <= s->zhi; ++z) append(push_services_rectangle(*s, z, z, direction));
  }
  t->rebuildLinks();
  std::vector<wire_typ*> wires;
  for (const link_typ* l = t->wireLinks(); l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (w && w->state() != WIRE_DELETED && w->shape && (w->from == t || w->to == t) &&
        std::find(wires.begin(), wires.end(), w) == wires.end())
      wires.push_back(w);
  }
  for (wire_typ* w : wires) {
    if (push_services_jumper_layer(w->shape->zlo) || via_wire_end_kind(w->shape) == 3) continue;
    if (w->from != t) irtu_WireInvert(w);
    const shape_typ* first = w->shape;
    auto* end = new shape_typ();
    *end = *first;
    end->next = nullptr;
    end->setZoned(false);
    // The end stands for the wire where it meets the terminal: a point
    // there, widened to the terminal's shapes on its layer, so that what
    // the end sweeps over when the terminal moves is found.
    end->setPoints(t->x, t->y, t->x, t->y);
    end->refresh();
    for (const shape_typ* s = t->shape; s; s = s->next) {
      if (s->zlo > end->zlo || s->zhi < end->zlo) continue;
      end->set(std::min(end->xlo, s->xlo), std::min(end->ylo, s->ylo), std::max(end->xhi, s->xhi),
               std::max(end->yhi, s->yhi));
    }
    append(end);
  }
  return head;
}

void free_push_shapes(shape_typ* chain) {
  while (chain) {
    shape_typ* next = chain->next;
    delete chain;
    chain = next;
  }
}
