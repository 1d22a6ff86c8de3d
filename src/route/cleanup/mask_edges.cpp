#include "route/cleanup/mask_edges.h"

#include <algorithm>
#include <vector>

#include "checks/conflict_markers.h"
#include "database/layers.h"
#include "database/routing/net_wiring.h"
#include "database/rule_record.h"
#include "database/zones/zone.h"
#include "geometry/box.h"
#include "geometry/shape.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

namespace {

struct metal_box {
  int32_t xlo, ylo, xhi, yhi;
  shape_typ* shape;
};

// Copper that makes up the outline: a path narrower than three units is
// a drawing line, not copper; only shapes whose box is their copper count.
bool outline_shape(const shape_typ* s) {
  if (s->objKind() != OBJ_WIRE && s->objKind() != OBJ_TERM) return false;
  if (s->shapeKind() == RECTANGLE) return true;
  if (!s->isPath() || s->diameter < 3) return false;
  return s->xpt == s->xsize || s->ypt == s->ysize;
}

struct piece {
  int32_t lo, hi;
  int side;  // +1 the copper lies on the high side of the line, -1 on the low side
  shape_typ* shape;
};

// The stretches of one line where the copper on one side of it differs
// from the copper on the other: the outline's edges on that line, each
// with a shape of the covered side.  across(b) gives b's extent across the
// line, along(b) its extent along it.
template <typename Across, typename Along>
std::vector<piece> edges_on_line(const std::vector<metal_box>& boxes, int32_t line, Across across, Along along) {
  struct event {
    int32_t at;
    int low, high;  // coverage changes below and above the line
    shape_typ* shape;
  };
  std::vector<event> events;
  for (const metal_box& b : boxes) {
    const auto [lo, hi] = across(b);
    const bool below = lo < line && hi >= line, above = lo <= line && hi > line;
    if (!below && !above) continue;
    const auto [a0, a1] = along(b);
    if (a1 <= a0) continue;
    events.push_back({a0, below ? 1 : 0, above ? 1 : 0, b.shape});
    events.push_back({a1, below ? -1 : 0, above ? -1 : 0, nullptr});
  }
  std::sort(events.begin(), events.end(), [](const event& a, const event& b) { return a.at < b.at; });
  std::vector<piece> out;
  int low = 0, high = 0;
  shape_typ* last_low = nullptr;
  shape_typ* last_high = nullptr;
  for (size_t i = 0; i < events.size();) {
    const int32_t at = events[i].at;
    for (; i < events.size() && events[i].at == at; ++i) {
      low += events[i].low, high += events[i].high;
      if (events[i].shape && events[i].low > 0) last_low = events[i].shape;
      if (events[i].shape && events[i].high > 0) last_high = events[i].shape;
    }
    if (i == events.size()) break;
    const int32_t next = events[i].at;
    const bool l = low > 0, h = high > 0;
    if (l == h) continue;
    const int side = h ? 1 : -1;
    shape_typ* s = h ? last_high : last_low;
    if (!out.empty() && out.back().hi == at && out.back().side == side) out.back().hi = next;
    else out.push_back({at, next, side, s});
  }
  return out;
}

int report_short_edge(const piece& p, int32_t line, bool horizontal, int layer, int32_t minimum) {
  box_typ b;
  if (horizontal) b.xlo = p.lo, b.xhi = p.hi, b.ylo = b.yhi = line;
  else b.ylo = p.lo, b.yhi = p.hi, b.xlo = b.xhi = line;
  add_square_marker(p.shape, b, layer, minimum);
  if (view_engr) {
    // The copper lies north of a south-facing edge, and so on.
    const char* side = horizontal ? (p.side > 0 ? "SOUTH" : "NORTH") : (p.side > 0 ? "WEST" : "EAST");
    const layer_typ* l = layer_record(layer);
    out_printf("## Min length violation: %s: layer %s: length = %d\n", side, l && l->name ? l->name : "",
               p.hi - p.lo);
    const int32_t along = minimum / 16, across = minimum / 4;
    const int32_t xlo = horizontal ? b.xlo - along : b.xlo - across, xhi = horizontal ? b.xhi + along : b.xhi + across;
    const int32_t ylo = horizontal ? b.ylo - across : b.ylo - along, yhi = horizontal ? b.yhi + across : b.yhi + along;
    out_printf("##   zoom coord %s", format_dbu(xlo));
    out_printf(" %s", format_dbu(ylo));
    out_printf(" %s", format_dbu(xhi));
    out_printf(" %s\n", format_dbu(yhi));
  }
  return 1;
}

// Whether the marker of the edge would lie over the area: an area check
// first removes the markers over its area, so it must remake exactly
// those and no other, or a marker outside would be made a second time.
bool mask_marker_meets_area(const piece& p, int32_t line, bool horizontal, int32_t minimum, const box_typ& area) {
  const int32_t middle = ((p.hi + 1) >> 1) + (p.lo >> 1), h = minimum >> 1;
  const int32_t cx = horizontal ? middle : line, cy = horizontal ? line : middle;
  return cx - h < area.xhi && area.xlo < cx + h && cy - h < area.yhi && area.ylo < cy + h;
}

int short_edges(const std::vector<metal_box>& boxes, bool horizontal, int layer, int32_t minimum,
                const box_typ& area) {
  std::vector<int32_t> lines;
  for (const metal_box& b : boxes) {
    lines.push_back(horizontal ? b.ylo : b.xlo);
    lines.push_back(horizontal ? b.yhi : b.xhi);
  }
  std::sort(lines.begin(), lines.end());
  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  auto ys = [](const metal_box& b) { return std::pair<int32_t, int32_t>{b.ylo, b.yhi}; };
  auto xs = [](const metal_box& b) { return std::pair<int32_t, int32_t>{b.xlo, b.xhi}; };
  int found = 0;
  for (int32_t line : lines) {
    const std::vector<piece> pieces = horizontal ? edges_on_line(boxes, line, ys, xs) : edges_on_line(boxes, line, xs, ys);
    for (const piece& p : pieces) {
      const int32_t length = p.hi - p.lo;
      if (length >= minimum || length <= 1 || !p.shape) continue;
      if (!mask_marker_meets_area(p, line, horizontal, minimum, area)) continue;
      found += report_short_edge(p, line, horizontal, layer, minimum);
    }
  }
  return found;
}

}  // namespace

int check_min_mask_edge_length(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int first_layer, int last_layer) {
  const box_typ area(xlo, ylo, xhi, yhi);
  int found = 0;
  for (int z = std::max(1, first_layer); z <= std::min<int>(design_layer_count, last_layer); ++z) {
    const layer_typ* l = layer_record(z);
    if (!l || (l->type_byte & 0xF0) == 0xC0 || !l->layer_rule) continue;
    const int32_t minimum = l->layer_rule->min_mask_edge_length;
    if (minimum <= 0) continue;
    // The copper just outside the area is taken too: an edge that starts
    // inside is measured whole, not cut at the area's border.
    std::vector<metal_box> boxes;
    ZoneSearch* search = zone_search_box(xlo - minimum, ylo - minimum, xhi + minimum, yhi + minimum, z, 0, 0);
    while (shape_typ* s = zone_search_next(search))
      if (outline_shape(s)) boxes.push_back({s->xlo, s->ylo, s->xhi, s->yhi, s});
    search->release();
    found += short_edges(boxes, true, z, minimum, area) + short_edges(boxes, false, z, minimum, area);
  }
  return found;
}

void install_mask_edge_hook() { set_mask_edge_checker(check_min_mask_edge_length); }
