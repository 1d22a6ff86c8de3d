#include "interactive/route/pick_object.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <utility>
#include <vector>

#include "database/shapes/shape_queries.h"
#include "database/interactive/irt_state.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/zones/design_zoning.h"
#include "geometry/shape.h"
#include "ic/pinopt/same_net_notches.h"
#include "interactive/route/shape_point.h"
#include "runtime/command_hooks.h"
#include "runtime/display_hooks.h"
#include "runtime/layout_mode.h"
#include "runtime/links.h"
#include "runtime/output.h"
#include "selection/selection.h"

namespace {

// Whether every corner of the box lies in the path beyond one and the same
// end: the box touches the wire's end cap only, as where it ends on a pad.
bool box_in_end_cap(const shape_typ* s, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  int code = -1;
  for (auto [x, y] : {std::pair{xlo, ylo}, std::pair{xhi, ylo}, std::pair{xlo, yhi}, std::pair{xhi, yhi}}) {
    if (x < s->xlo || x > s->xhi || y < s->ylo || y > s->yhi) return false;
    int32_t px = 0, py = 0;
    const int c = irt_point_on_path(s, x, y, &px, &py);
    if ((c != 2 && c != 5) || (code >= 0 && c != code)) return false;
    code = c;
  }
  return true;
}

}  // namespace

int irt_ok_to_remove_fill_pins() {
  if (!is_ic_mode() || fill_pin_count == 0) return 0;
  if (confirm_message("okToRemoveFillPins", format_int(fill_pin_count)) != 0) return 1;
  remove_fill_pins(3);
  return 0;
}

int confirm_remove_fill_pins() { return irt_ok_to_remove_fill_pins(); }

namespace {

// The shapes in the box in the view's pick order that the mask lets
// through (pseudo points only when it names them); `end_caps` receives
// those whose end cap alone holds the whole box.
std::vector<shape_typ*> shapes_in_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t mask,
                                      std::vector<shape_typ*>* end_caps) {
  const int32_t xlo = std::min(x1, x2), xhi = std::max(x1, x2), ylo = std::min(y1, y2), yhi = std::max(y1, y2);
  // A design just read keeps its wiring out of the index until the first
  // check or route, and the pick searches the index.
  zone_whole_design();
  link_typ* found = pick_shapes_in_view_order(xlo, ylo, xhi, yhi, mask);
  if (!found) query_rect_objects(&found, xlo, ylo, xhi, yhi, 1, 255, static_cast<int>(mask), 0);
  std::vector<shape_typ*> picked;
  for (link_typ* l = found; l; l = l->next) {
    auto* s = static_cast<shape_typ*>(l->item);
    if (!s || !s->p_object || s->isDeleted()) continue;
    if (s->objKind() == OBJ_TERM && s->term()->node() == XYZ && !(mask & irt_pick_bits::kPseudoPoints)) continue;
    if (s->objKind() == OBJ_WIRE && s->shapeKind() == PATH && box_in_end_cap(s, xlo, ylo, xhi, yhi))
      end_caps->push_back(s);
    else
      picked.push_back(s);
  }
  free_links(found);
  return picked;
}

// An edit picked out of a fill would be lost with it at the next removal
// of fill pins: they go first, or nothing is picked.
bool fill_pins_may_go(bool confirm) { return !confirm || irt_ok_to_remove_fill_pins() == 0; }

const net_typ* owner_net(const shape_typ* s) {
  if (s->objKind() == OBJ_WIRE) return s->wire()->net();
  if (s->objKind() == OBJ_TERM) return s->term()->net();
  return nullptr;
}

bool covers(const shape_typ* s, int layer) { return layer >= s->zlo && layer <= s->zhi; }

}  // namespace

shape_typ* irt_pick_object(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t mask, bool confirm_fill_pins) {
  if (!fill_pins_may_go(confirm_fill_pins)) return {};
  std::vector<shape_typ*> end_caps;
  const std::vector<shape_typ*> picked = shapes_in_box(x1, y1, x2, y2, mask, &end_caps);
  if (!picked.empty()) return picked.front();
  return end_caps.empty() ? nullptr : end_caps.back();
}

std::vector<shape_typ*> irt_pick_objects(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t mask,
                                         bool confirm_fill_pins) {
  const int current_layer = irt_globals().z1;
  if (!fill_pins_may_go(confirm_fill_pins)) return {};
  std::vector<shape_typ*> end_caps;
  const std::vector<shape_typ*> found = shapes_in_box(x1, y1, x2, y2, mask, &end_caps);
  std::vector<shape_typ*> kept;
  auto keep = [&](shape_typ* s, bool replace) {
    const net_typ* net = owner_net(s);
    for (shape_typ*& k : kept)
      if (net && owner_net(k) == net) {
        // A later shape of the net stands in for the kept one when it
        // reaches the routing layer and the kept one does not.
        if (replace && covers(s, current_layer) && !covers(k, current_layer)) k = s;
        return;
      }
    kept.push_back(s);
  };
  for (shape_typ* s : found) keep(s, true);
  for (shape_typ* s : end_caps) keep(s, false);
  // One layer only: the routing layer when a shape reaches it, else the
  // layer most of them start on (the first such of equals).
  int layer = 0;
  for (const shape_typ* s : kept)
    if (covers(s, current_layer)) layer = current_layer;
  if (!layer) {
    int best = 0;
    for (const shape_typ* s : kept) {
      const auto n = std::count_if(kept.begin(), kept.end(), [s](const shape_typ* o) { return o->zlo == s->zlo; });
      if (n > best) best = static_cast<int>(n), layer = s->zlo;
    }
  }
  std::erase_if(kept, [layer](const shape_typ* s) { return !covers(s, layer); });
  return kept;
}

void irt_update_pick_cursor(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const double pixel = runner::view_units_per_pixel();
  const double reach = 7 * pixel;
  int cursor = 0;
  if (std::abs(static_cast<double>(x2) - x1) > reach || std::abs(static_cast<double>(y2) - y1) > reach) {
    cursor = 7;
  } else {
    const int32_t cx = x1 + (x2 - x1) / 2, cy = y1 + (y2 - y1) / 2;
    const auto half = static_cast<int32_t>(std::lround(reach / 2));
    if (irt_pick_object(cx - half, cy - half, cx + half, cy + half, irt_pick_bits::kRouteMask, false)) cursor = 7;
    else if (irt_globals().allow_floating_net) cursor = 7;
  }
  set_canvas_cursor(cursor);
}
