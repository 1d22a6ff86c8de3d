#include "interactive/route/pick_object.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "database/shapes/shape_queries.h"
#include "database/net.h"
#include "database/term.h"
#include "database/zones/design_zoning.h"
#include "geometry/shape.h"
#include "ic/pinopt/same_net_notches.h"
#include "interactive/route/shape_point.h"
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

shape_typ* irt_pick_object(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t mask, bool confirm_fill_pins) {
  // An edit picked out of a fill would be lost with it at the next removal
  // of fill pins: they go first, or nothing is picked.
  if (confirm_fill_pins && irt_ok_to_remove_fill_pins() != 0) return nullptr;
  const int32_t xlo = std::min(x1, x2), xhi = std::max(x1, x2), ylo = std::min(y1, y2), yhi = std::max(y1, y2);
  // A design just read keeps its wiring out of the index until the first
  // check or route, and the pick searches the index.
  zone_whole_design();
  link_typ* found = pick_shapes_in_view_order(xlo, ylo, xhi, yhi, mask);
  if (!found) query_rect_objects(&found, xlo, ylo, xhi, yhi, 1, 255, static_cast<int>(mask), 0);
  shape_typ* picked = nullptr;
  shape_typ* end_cap = nullptr;
  for (link_typ* l = found; l && !picked; l = l->next) {
    auto* s = static_cast<shape_typ*>(l->item);
    if (!s || !s->p_object || s->isDeleted()) continue;
    if (s->objKind() == OBJ_TERM) {
      if (s->term()->node() == XYZ && !(mask & irt_pick_bits::kPseudoPoints)) continue;
      picked = s;
    } else if (s->objKind() == OBJ_WIRE) {
      if (s->shapeKind() == PATH && box_in_end_cap(s, xlo, ylo, xhi, yhi)) end_cap = s;
      else picked = s;
    } else {
      picked = s;
    }
  }
  free_links(found);
  return picked ? picked : end_cap;
}
