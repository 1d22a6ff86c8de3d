#include "database/plane_layers.h"

#include <algorithm>
#include <cstdint>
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

}  // namespace

bool plane_capable_layers(int* low, int* high) {
  *low = 0, *high = 0;
  for (int i = 1; i <= design_layer_count; ++i)
    if (layer_typ* l = layer_record(i); l && l->plane_capable) {
      if (!*low) *low = i;
      *high = i;
    }
  return *low != 0;
}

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

void place_pad_shape(shape_typ* s, int32_t x, int32_t y, double angle, int mirror, bool turn_planes, double rest_x,
                     double rest_y) {
  // Each point at the unit nearest its exact place, as the pad's own shapes
  // stand: cut toward zero, a turned pad's plane shape stood apart from them.
  const auto place = [&](int32_t dx, int32_t dy, int32_t* ox, int32_t* oy) {
    rotate_offset_nearest(x, y, dx, dy, ox, oy, angle, mirror, rest_x, rest_y);
  };
  int32_t px, py;
  if (s->shapeKind() == CIRCLE) {
    // A circle turns into itself: its box is its centre's square, where two
    // turned corners of the old box drew it as thin as nothing at 45 degrees.
    const int32_t half = circle_box_reach(s->diameter);
    place(s->xpt, s->ypt, &px, &py);
    s->setXYpt(px, py);
    s->set(px - half, py - half, px + half, py + half);
  } else if (s->isPath()) {
    int32_t ex, ey;
    place(s->xpt, s->ypt, &px, &py);
    place(s->xsize, s->ysize, &ex, &ey);
    s->setPoints(px, py, ex, ey);
  } else {
    // A box turned off the axes reaches out to all four of its corners; two
    // opposite ones gave a box as thin as nothing at 45 degrees.
    const int32_t cx[4] = {s->xlo, s->xhi, s->xhi, s->xlo}, cy[4] = {s->ylo, s->ylo, s->yhi, s->yhi};
    int32_t xlo = INT32_MAX, ylo = INT32_MAX, xhi = INT32_MIN, yhi = INT32_MIN;
    for (int i = 0; i < 4; ++i) {
      place(cx[i], cy[i], &px, &py);
      xlo = std::min(xlo, px), ylo = std::min(ylo, py), xhi = std::max(xhi, px), yhi = std::max(yhi, py);
    }
    place(s->xpt, s->ypt, &px, &py);
    s->set(xlo, ylo, xhi, yhi);
    s->setXYpt(px, py);
  }
  // A pad on the back meets the plane stack from the other side: plane
  // position p becomes P + 1 - p, kept in layer numbers.
  if (turn_planes && plane_layer_count > 0) {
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
