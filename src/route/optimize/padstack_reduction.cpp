/*
 * Rebuilds pin shapes from a temporary template list, chosen per layer by whether a wire leaves
 * the pin there. The padstack's shape list is cut into pad groups, a walk hands each group or
 * loose shape to a builder, and the resulting chain stands in for the padstack's own shapes while
 * the pin is built. Net-wide and design-wide passes apply this pin by pin, and a separate test
 * judges from recent conflict counts whether routing has stalled.
 */
#include "route/optimize/padstack_reduction.h"

#include "database/component.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/net.h"
#include "database/rotate.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "route/control/route_words.h"
#include "runtime/display_hooks.h"
#include "runtime/links.h"
#include "runtime/messages.h"

namespace {

// One pad of a padstack: its run of pad shapes and its run of reduced
// shapes in the padstack's two lists (an end of null runs to the list's end).
struct pad_group {
  const shape_typ* pad_begin = nullptr;
  const shape_typ* pad_end = nullptr;
  const shape_typ* reduced_begin = nullptr;
  const shape_typ* reduced_end = nullptr;
};

std::vector<pad_group> pad_groups(const padstack_typ* padstack) {
  std::vector<pad_group> groups;
  const std::vector<pad_item_typ>& items = padstack->items;
  for (size_t i = 0; i < items.size(); ++i) {
    if (!items[i].first_pad) continue;
    pad_group g;
    g.pad_begin = items[i].first_pad;
    g.reduced_begin = items[i].first_reduced;
    // Items without a pad are passed over: with pads A, none, C, the group of A ends where C
    // begins. The reduced run finds its end the same way, independently of the pads.
    for (size_t j = i + 1; j < items.size() && !g.pad_end; ++j) g.pad_end = items[j].first_pad;
    for (size_t j = i + 1; j < items.size() && !g.reduced_end; ++j) g.reduced_end = items[j].first_reduced;
    groups.push_back(g);
  }
  return groups;
}

struct template_list {
  // The tail points into this object until the first shape is added, so a template list must not
  // be copied or moved.
  shape_typ* head = nullptr;
  shape_typ** tail = &head;

  // A copy of a template shape, on the one layer when `layer` is given.
  shape_typ* add(const shape_typ* s, int layer = 0) {
    shape_typ* c = new_shape(s);
    c->next = nullptr;
    // The template copy is not in the zones itself; the pin's finished shapes are entered there
    // later.
    c->setZoned(false);
    if (layer > 0) c->setLayer(layer);
    *tail = c;
    tail = &c->next;
    return c;
  }
  void add_run(const shape_typ* begin, const shape_typ* end, int layer = 0) {
    for (const shape_typ* s = begin; s && s != end; s = s->next) add(s, layer);
  }
  // Reduced shapes without layers of their own take the pad's.
  void add_reduced_run(const shape_typ* begin, const shape_typ* end, int lo, int hi) {
    for (const shape_typ* s = begin; s && s != end; s = s->next)
      if (shape_typ* c = add(s); c->zlo == 0) c->setLayers(lo, hi);
  }
};

// Walks the padstack's pad shapes, handing each group's first shape (with
// its group) to `group_fn` and every shape outside a reducible group to
// `plain_fn`.
template <typename GroupFn, typename PlainFn>
void walk_pad_shapes(const padstack_typ* padstack, GroupFn group_fn, PlainFn plain_fn) {
  const std::vector<pad_group> groups = pad_groups(padstack);
  const pad_group* current = nullptr;
  bool reducible = false;
  for (const shape_typ* s = padstack->shapes; s; s = s->next) {
    // A group closes before the search for a new one, since the shape that ends one pad may begin
    // the next.
    if (current && s == current->pad_end) current = nullptr;
    if (!current)
      for (const pad_group& g : groups)
        if (g.pad_begin == s) {
          current = &g;
          // A group with no reduced shapes, or whose first shape names no layer, is handed on
          // shape by shape as plain.
          reducible = g.reduced_begin && s->zlo != 0;
          if (reducible) group_fn(*current);
          break;
        }
    if (!current || !reducible) plain_fn(s);
  }
}

// The padstack layers on which a wire leaves the pin.
std::vector<bool> connected_layers(const term_typ* pin) {
  const int n = design_layer_count;
  std::vector<bool> connected(static_cast<size_t>(n) + 1, false);
  const place_typ* c = pin->component();
  // Padstack layers count from the other face for a component on side 1: with 4 design layers, a
  // wire on layer 1 marks padstack layer 4.
  const bool back = c && c->side == 1;
  for (link_typ* l = pin->wireLinks(); l; l = l->next) {
    const auto* w = static_cast<const wire_typ*>(l->item);
    if (!w || !w->shape) continue;
    for (int z = w->shape->zlo; z >= 1 && z <= w->shape->zhi && z <= n; ++z)
      connected[static_cast<size_t>(back ? n - z + 1 : z)] = true;
  }
  return connected;
}

}  // namespace

bool padstack_has_reduced_shapes(const padstack_typ* padstack) { return padstack && padstack->reduced; }

shape_typ* reduced_template_list(const padstack_typ* padstack, const std::vector<bool>& connected) {
  template_list out;
  auto is_connected = [&](int z) { return z >= 0 && static_cast<size_t>(z) < connected.size() && connected[z]; };
  walk_pad_shapes(
      padstack,
      [&](const pad_group& g) {
        const int lo = g.pad_begin->zlo, hi = g.pad_begin->zhi;
        int joined = 0;
        for (int z = lo; z <= hi; ++z) joined += is_connected(z) ? 1 : 0;
        // With no wire on the pad, the reduced shapes keep any layers of their own, so one run
        // serves the whole span.
        if (joined == 0) {
          out.add_reduced_run(g.reduced_begin, g.reduced_end, lo, hi);
        } else if (joined == hi - lo + 1 || lo == hi) {
          out.add_run(g.pad_begin, g.pad_end);
        } else {
          // Partly connected pads are split by layer: a pad on 1 to 4 with a wire on 2 gets its
          // full shapes on 2 and reduced ones on 1, 3 and 4.
          for (int z = lo; z <= hi; ++z) {
            if (is_connected(z)) out.add_run(g.pad_begin, g.pad_end, z);
            else out.add_run(g.reduced_begin, g.reduced_end, z);
          }
        }
      },
      [&](const shape_typ* s) { out.add(s); });
  return out.head;
}

shape_typ* full_template_list(const padstack_typ* padstack) {
  template_list out;
  walk_pad_shapes(
      padstack,
      [&](const pad_group& g) {
        for (int z = g.pad_begin->zlo; z <= g.pad_begin->zhi; ++z) out.add_run(g.pad_begin, g.pad_end, z);
      },
      [&](const shape_typ* s) { out.add(s); });
  return out.head;
}

void reduce_pin_pads(term_typ* pin, bool restore) {
  padstack_typ* padstack = pin ? pin->p_pads : nullptr;
  if (!padstack) return;
  // The list is made before the old shapes are released, while the padstack still holds its own
  // shapes to copy from.
  shape_typ* list = restore ? full_template_list(padstack) : reduced_template_list(padstack, connected_layers(pin));
  release_owned_shape(pin, true);
  const place_typ* c = pin->component();
  const int side = c ? c->side : 0;
  const placed_pin_pose pose = pin_pose(pin);
  shape_typ* own = padstack->shapes;
  // The building call is given the padstack itself, so its list is swapped for the template and
  // put back straight after; leaving early in between would keep the template in the padstack.
  padstack->shapes = list;
  if (pin->buildShapes(pin->x, pin->y, pose.rotation, padstack, side == 1, pose.mirror, nullptr, false,
                       placed_pin_rest(pin)) != 0)
    pin->detachShapes();
  padstack->shapes = own;
  delete_shape_chain(list, false);
  for (shape_typ* s = pin->shape; s; s = s->next) zone_add_shape(s);
}

void reduce_net_pads(net_typ* net) {
  if (!net) return;
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    // Links are rebuilt before each reduction because the connected layers are read from them; a
    // stale link would shrink a pad where a wire leaves.
    if (t->node() != PIN || !padstack_has_reduced_shapes(t->p_pads)) continue;
    t->rebuildLinks();
    reduce_pin_pads(t, false);
  }
}

void restore_pin_pads(term_typ* terminal) {
  if (terminal && terminal->node() == PIN && padstack_has_reduced_shapes(terminal->p_pads))
    reduce_pin_pads(terminal, true);
}

void reduce_all_padstacks() {
  // The inner loop stops at the first terminal that is not a PIN, so it relies on the pins
  // standing first in the component's list.
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
    for (term_typ* t = c->pins; t && t->node() == PIN; t = t->next_in_list)
      if (!t->net() && padstack_has_reduced_shapes(t->p_pads)) reduce_pin_pads(t, false);
  for (net_typ* net = net_typ::firstNet(); net; net = net->next) reduce_net_pads(net);
  emit_message("padsReduced");
  route_words.padstack_reduction = kPadReductionOn;
  repaint_view(2);
}

bool pad_reduction_stalled(const std::vector<int>& conflicts, double completion_percent, int connections) {
  const size_t n = conflicts.size();
  // Five passes are required, which also keeps the unsigned index in the loop below from wrapping.
  if (completion_percent > 90.0 || n < 5) return false;
  if (conflicts[n - 1] < connections * 0.01) return false;
  auto reduction = [](int newer, int older) {
    // The small addend avoids dividing by zero when the older pass had no conflicts; a rise in
    // conflicts counts as no reduction.
    const double r = 1.0 - newer / (older + 0.001);
    return newer == older || r < 0.0 ? 0.0 : r;
  };
  double sum = 0.0;
  for (size_t i = n - 1; i >= n - 3; --i) sum += reduction(conflicts[i], conflicts[i - 1]);
  // Stalled means the last three reductions sum to less than 0.4. Passes of 100, 90, 85, 80 and 78
  // give about 0.056, 0.059 and 0.025, or 0.14 in all, so the answer is true if the earlier checks
  // pass.
  return sum * 0.25 < 0.1;
}
