/*
 * Draws the plane layers in three stages: the metal of visible planes, then the anti-pads of
 * component pins and net terminals, then the thermal spokes, so that later stages lie over earlier
 * ones. Pad shapes are copied from their padstack, moved to the terminal's pose and handed to one
 * plane_drawer shared by all stages. Once an interrupt sets its stopped flag, every loop runs out
 * and nothing more is drawn. Plane positions are numbered after the routing layers, so plane k is
 * layer n + k.
 */
#include "gui/draw/plane_draw.h"

#include <cstdint>

#include "database/component.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "database/plane_layers.h"
#include "database/power.h"
#include "database/term.h"
#include "geometry/shape.h"
#include "gui/draw/kind_draw.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

namespace {

// Counts drawn shapes so that long drawings poll for an interrupt.
struct plane_drawer {
  long drawn = 0;
  bool stopped = false;
  void draw(const shape_typ* s, int layer, int kind) {
    if (stopped) return;
    draw_shape_kind(s, layer, kind);
    // Polls once in 1024 shapes. The count runs on across nets and stages, and stopped is never
    // reset.
    if (++drawn % 1024 == 0 && drawing_interrupted()) stopped = true;
  }
  // Called after each net, so that a long run of nets with few or no shapes to draw can still be
  // interrupted.
  void poll() {
    if (!stopped && drawing_interrupted()) stopped = true;
  }
};

// Whether a terminal's pads meet the plane stack from the other side: those
// of a part whose placement mirrors it.
bool turns_plane_stack(const term_typ* t) {
  const place_typ* c = t->component();
  // Mirror values 0 and 4 leave the stack as it is, and so does a terminal without a component.
  return c && c->mirror != 0 && c->mirror != 4;
}

// Draws the padstack's shapes that reach a plane-capable layer as anti-pads,
// each where the terminal's own shape from it stands: a component's pin
// turned and mirrored as placing the component turned and mirrored it.
void draw_antipads(plane_drawer& d, const padstack_typ* pad, const term_typ* owner) {
  const placed_pin_pose pose = pin_pose(owner);
  const outline_rest rest = placed_pin_rest(owner);
  for (const shape_typ* t = pad->shapes; t && !d.stopped; t = t->next) {
    if (!shape_reaches_plane_capable_layer(t)) continue;
    shape_typ s;
    // Mapping and placing rewrite the shape, so they work on a copy; the padstack's template
    // serves other terminals too. The copy is also cut from the template's chain.
    s = *t;
    s.next = nullptr;
    if (map_plane_layers(&s) < 0) continue;
    place_pad_shape(&s, owner->x, owner->y, pose.rotation, pose.mirror, turns_plane_stack(owner), rest.x, rest.y);
    s.setTermObject(const_cast<term_typ*>(owner));
    // Drawn once for each layer of the mapped range: a pad mapped to 5 to 6 gives two anti-pads.
    for (int layer = s.zlo; layer <= s.zhi; ++layer) d.draw(&s, layer, DRAW_ANTIPAD);
  }
}

void draw_thermals(plane_drawer& d, const term_typ* t, int layer) {
  const placed_pin_pose pose = pin_pose(t);
  const outline_rest rest = placed_pin_rest(t);
  for (const shape_typ* tmpl = t->p_pads ? t->p_pads->shapes : nullptr; tmpl && !d.stopped; tmpl = tmpl->next) {
    if (!shape_reaches_plane_capable_layer(tmpl) || tmpl->isPath()) continue;
    shape_typ s;
    s = *tmpl;
    s.next = nullptr;
    // The stack is not turned here, since only the placed box is used and the spokes take their
    // layer from the caller.
    place_pad_shape(&s, t->x, t->y, pose.rotation, pose.mirror, false, rest.x, rest.y);
    int32_t cx = s.xlo + (s.xhi - s.xlo) / 2, cy = s.ylo + (s.yhi - s.ylo) / 2;
    // An eighth of the box on either side of the centre makes each spoke a quarter of the box
    // wide. A box from (0, 0) to (80, 40) gives the spokes (0, 15) to (80, 25) and (30, 0) to (50,
    // 40).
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
      // A terminal gets spokes only if it belongs on a plane and plane copper really lies under
      // it.
      if (!power_term_on_plane(t) || !find_plane_shape_under_term(t)) continue;
      draw_thermals(d, t, number);
    }
    d.poll();
  }
}

}  // namespace

void draw_power_planes() {
  if (!plane_display_on) return;
  bool any_visible = false;
  for (int k = 1; k <= plane_layer_count; ++k)
    if (layer_typ* l = plane_layer(k); l && l->visible) any_visible = true;
  int cap_low, cap_high;
  bool capable = plane_capable_layers(&cap_low, &cap_high);
  // Visible planes are not required: routing layers able to carry planes also need anti-pads and
  // spokes.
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
          // The mapped range must contain this plane's position. With 4 routing layers plane 2 is
          // position 6, so a shape mapped to 5 to 5 is left out.
          if (map_plane_layers(&s) < 0 || n + k < s.zlo || n + k > s.zhi) continue;
          d.draw(&s, n + k, DRAW_PLANE_METAL);
        }
      }
      d.poll();
    }
  }
  // Goes by component, which also reaches pins that are on no net.
  for (place_typ* c = place_typ::firstPlace(); c && !d.stopped; c = c->next) {
    if (!c->pimage) {
      if (trace_output_on) out_printf("## returning NULL from place_typ::image()\n");
      continue;
    }
    for (term_typ* pin = c->pins; pin && !d.stopped; pin = pin->next_in_list) {
      term_typ* ipin = pin->imagePin();
      // The pin's own padstack wins over the one of its image pin; with neither there is nothing
      // to draw.
      padstack_typ* pad = pin->p_pads ? pin->p_pads : ipin ? ipin->p_pads : nullptr;
      if (!pad) continue;
      draw_antipads(d, pad, pin);
    }
  }
  for (net_typ* net = net_typ::firstNet(); net && !d.stopped; net = net->next) {
    for (term_typ* t = net->first_term; t && !d.stopped; t = t->pterm)
      if ((t->node() == VIA || t->node() == PIN) && t->p_pads)
        draw_antipads(d, t->p_pads, t);
    d.poll();
  }
  for (int k = 1; k <= plane_layer_count && !d.stopped; ++k)
    if (layer_typ* layer = plane_layer(k); layer && layer->visible) draw_net_thermals(d, layer, n + k);
  // Plane-capable routing layers keep their own number, without the offset the plane layers get
  // above.
  for (int i = 1; i <= n && !d.stopped; ++i)
    if (layer_typ* layer = layer_record(i); layer && layer->plane_capable && layer->visible)
      draw_net_thermals(d, layer, i);
}
