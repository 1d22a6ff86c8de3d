#include "database/plane_layers.h"

#include <algorithm>
#include <cstdio>
#include <strings.h>

#include "database/component.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "database/power.h"
#include "database/rotate.h"
#include "database/term.h"
#include "database/units.h"
#include "geometry/shape.h"
#include "gui/draw/kind_draw.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

namespace {

// The layer record a padstack shape stands on: its own low layer, else its
// named layer reference.
layer_typ* shape_layer(const shape_typ* s) {
  if (s->zlo) return layer_record(s->zlo);
  const layer_reference* ref = find_layer_reference(s->zhi);
  if (!ref) return nullptr;
  if (ref->layer) return layer_record(ref->layer);
  return ref->name ? find_layer(ref->name) : nullptr;
}

bool named(const layer_typ* l, const char* name) { return l && l->name && strcasecmp(l->name, name) == 0; }

struct box_acc {
  bool any = false;
  int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
  void add(const shape_typ* s) {
    if (!any) xlo = s->xlo, ylo = s->ylo, xhi = s->xhi, yhi = s->yhi;
    else xlo = std::min(xlo, s->xlo), ylo = std::min(ylo, s->ylo), xhi = std::max(xhi, s->xhi), yhi = std::max(yhi, s->yhi);
    any = true;
  }
  int32_t size() const { return std::max(xhi - xlo, yhi - ylo); }
};

// Counts drawn shapes so that long drawings poll for an interrupt.
struct plane_drawer {
  long drawn = 0;
  bool stopped = false;
  void draw(const shape_typ* s, int layer, int kind) {
    if (stopped) return;
    draw_shape_kind(s, layer, kind);
    if (++drawn % 1024 == 0 && drawing_interrupted()) stopped = true;
  }
  void poll() {
    if (!stopped && drawing_interrupted()) stopped = true;
  }
};

bool plane_capable_layers(int* low, int* high) {
  *low = 0, *high = 0;
  for (int i = 1; i <= design_layer_count; ++i)
    if (layer_typ* l = layer_record(i); l && l->plane_capable) {
      if (!*low) *low = i;
      *high = i;
    }
  return *low != 0;
}

// Draws the padstack's shapes that reach a plane-capable layer as anti-pads.
void draw_antipads(plane_drawer& d, const padstack_typ* pad, int32_t x, int32_t y, double angle, bool mirror,
                   const term_typ* owner) {
  for (const shape_typ* t = pad->shapes; t && !d.stopped; t = t->next) {
    if (!shape_reaches_plane_capable_layer(t)) continue;
    shape_typ s;
    s = *t;
    s.next = nullptr;
    if (map_plane_layers(&s) < 0) continue;
    place_pad_shape(&s, x, y, angle, mirror);
    s.setTermObject(const_cast<term_typ*>(owner));
    for (int layer = s.zlo; layer <= s.zhi; ++layer) d.draw(&s, layer, DRAW_ANTIPAD);
  }
}

void draw_thermals(plane_drawer& d, const term_typ* t, int layer) {
  for (const shape_typ* tmpl = t->p_pads ? t->p_pads->shapes : nullptr; tmpl && !d.stopped; tmpl = tmpl->next) {
    if (!shape_reaches_plane_capable_layer(tmpl) || tmpl->isPath()) continue;
    shape_typ s;
    s = *tmpl;
    s.next = nullptr;
    place_pad_shape(&s, t->x, t->y, t->rotation(), false);
    int32_t cx = s.xlo + (s.xhi - s.xlo) / 2, cy = s.ylo + (s.yhi - s.ylo) / 2;
    int32_t hy = (s.yhi - s.ylo) >> 3, hx = (s.xhi - s.xlo) >> 3;
    shape_typ spoke;
    spoke.setShapeKind(RECTANGLE);
    spoke.setLayers(layer, layer);
    spoke.set(s.xlo, cy - hy, s.xhi, cy + hy);
    d.draw(&spoke, layer, DRAW_THERMAL_SPOKE);
    spoke.set(cx - hx, s.ylo, cx + hx, s.yhi);
    d.draw(&spoke, layer, DRAW_THERMAL_SPOKE);
  }
}

void draw_net_thermals(plane_drawer& d, layer_typ* layer, int number) {
  for (link_typ* l = layer->nets; l && !d.stopped; l = l->next) {
    auto* net = static_cast<net_typ*>(l->item);
    for (term_typ* t = net ? net->first_term : nullptr; t && !d.stopped; t = t->pterm) {
      if (t->node() != PIN && t->node() != VIA) continue;
      if (!power_term_on_plane(t) || !find_plane_shape_under_term(t)) continue;
      draw_thermals(d, t, number);
    }
    d.poll();
  }
}

}  // namespace

int32_t padstack_default_diameter(const padstack_typ* pad) {
  if (!pad) return 0;
  if (pad->default_diameter > 0) return pad->default_diameter;
  if (pad->checked && pad->size > 0) return pad->size;
  int32_t best = 0;
  for (const shape_typ* s = pad->shapes; s; s = s->next)
    best = std::max({best, s->diameter, s->xhi - s->xlo, s->yhi - s->ylo});
  return best;
}

void compute_padstack_plane_sizes() {
  split_power_planes();
  for (padstack_typ* p = first_padstack(); p; p = p->next) {
    p->antipad_diameter = p->drill_diameter = 0;
    if (p->fixed_size) continue;
    p->flagged_size = 0;
    box_acc flagged, drill, anti;
    for (const shape_typ* s = p->shapes; s; s = s->next) {
      layer_typ* l = shape_layer(s);
      // A padstack shape's flag byte is its joint mark.
      if (s->joint_mark) flagged.add(s);
      else if (named(l, "drill")) drill.add(s);
      else if (plane_layer_count > 0 && l && ((l->plane_byte & kPlaneLayerKind) || named(l, "power"))) anti.add(s);
    }
    if (flagged.any) p->flagged_size = flagged.size();
    if (drill.any) p->drill_diameter = drill.size();
    if (anti.any) p->antipad_diameter = anti.size();
    if (log_level >= 2) {
      char text[40];
      std::snprintf(text, sizeof text, "%8.4f", to_user_units(p->antipad_diameter));
      emit_message("padAntiDiameter", p->name ? p->name : "", text);
    }
  }
}

int map_plane_layers(shape_typ* s) {
  if (s->zlo) return 1;
  layer_typ* l = shape_layer(s);
  if (!l) return -1;
  const int n = design_layer_count;
  if (is_plane_layer(l) && l->plane_position > 0) {
    s->setLayers(n + l->plane_position, n + l->plane_position);
    return 1;
  }
  if (!named(l, "power")) return -1;
  if (plane_layer_count > 0) {
    s->setLayers(n + 1, n + plane_layer_count);
    return 1;
  }
  int low, high;
  if (plane_capable_layers(&low, &high)) s->setLayers(low, high);
  else s->setLayers(n, n);
  return 1;
}

void place_pad_shape(shape_typ* s, int32_t x, int32_t y, double angle, bool mirror) {
  int m = mirror ? 1 : 0;
  int32_t ax, ay, bx, by;
  rotate_offset(x, y, s->xlo, s->ylo, &ax, &ay, angle, m);
  rotate_offset(x, y, s->xhi, s->yhi, &bx, &by, angle, m);
  s->set(std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by));
  int32_t px, py;
  rotate_offset(x, y, s->xpt, s->ypt, &px, &py, angle, m);
  s->setXYpt(px, py);
  if (s->isPath()) {
    rotate_offset(x, y, s->xsize, s->ysize, &px, &py, angle, m);
    s->setXYsize(px, py);
  }
  // A pad on the back meets the plane stack from the other side: plane
  // position p becomes P + 1 - p, kept in layer numbers.
  if (mirror && plane_layer_count > 0) {
    const int n = design_layer_count, P = plane_layer_count;
    auto turn = [&](int layer) { return layer > n ? n + (P + 1 - (layer - n)) : layer; };
    int lo = turn(s->zlo), hi = turn(s->zhi);
    s->setLayers(std::min(lo, hi), std::max(lo, hi));
  }
}

bool shape_reaches_plane_capable_layer(const shape_typ* s) {
  if (!s->zlo) return true;
  for (int i = s->zlo; i <= s->zhi && i <= design_layer_count; ++i)
    if (layer_typ* l = layer_record(i); l && l->plane_capable) return true;
  return false;
}

void draw_power_planes() {
  if (!plane_display_on) return;
  bool any_visible = false;
  for (int k = 1; k <= plane_layer_count; ++k)
    if (layer_typ* l = plane_layer(k); l && l->visible) any_visible = true;
  int cap_low, cap_high;
  bool capable = plane_capable_layers(&cap_low, &cap_high);
  if (!any_visible && !capable) return;
  plane_drawer d;
  const int n = design_layer_count;
  for (int k = 1; k <= plane_layer_count && !d.stopped; ++k) {
    layer_typ* layer = plane_layer(k);
    if (!layer || !layer->visible) continue;
    for (link_typ* l = layer->nets; l && !d.stopped; l = l->next) {
      auto* net = static_cast<net_typ*>(l->item);
      for (term_typ* t = net ? net->first_term : nullptr; t && !d.stopped; t = t->pterm) {
        if (t->node() != METAL) continue;
        for (const shape_typ* part = t->shape; part && !d.stopped; part = part->next) {
          if (part->zlo) continue;
          shape_typ s;
          s = *part;
          s.next = nullptr;
          if (map_plane_layers(&s) < 0 || n + k < s.zlo || n + k > s.zhi) continue;
          d.draw(&s, n + k, DRAW_PLANE_METAL);
        }
      }
      d.poll();
    }
  }
  for (place_typ* c = place_typ::firstPlace(); c && !d.stopped; c = c->next) {
    if (!c->pimage) {
      if (trace_output_on) out_printf("## returning NULL from place_typ::image()\n");
      continue;
    }
    for (term_typ* pin = c->pins; pin && !d.stopped; pin = pin->next_in_list) {
      term_typ* ipin = pin->imagePin();
      padstack_typ* pad = pin->p_pads ? pin->p_pads : ipin ? ipin->p_pads : nullptr;
      if (!pad) continue;
      double angle = c->rotation / 100.0 + (ipin ? ipin->rotation() : 0.0);
      draw_antipads(d, pad, pin->x, pin->y, angle, c->mirror != 0 && c->mirror != 4, pin);
    }
  }
  for (net_typ* net = net_typ::firstNet(); net && !d.stopped; net = net->next) {
    for (term_typ* t = net->first_term; t && !d.stopped; t = t->pterm)
      if ((t->node() == VIA || t->node() == PIN) && t->p_pads) draw_antipads(d, t->p_pads, t->x, t->y, t->rotation(), false, t);
    d.poll();
  }
  for (int k = 1; k <= plane_layer_count && !d.stopped; ++k)
    if (layer_typ* layer = plane_layer(k); layer && layer->visible) draw_net_thermals(d, layer, n + k);
  for (int i = 1; i <= n && !d.stopped; ++i)
    if (layer_typ* layer = layer_record(i); layer && layer->plane_capable && layer->visible)
      draw_net_thermals(d, layer, i);
}
