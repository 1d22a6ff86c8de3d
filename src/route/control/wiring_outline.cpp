#include "route/control/wiring_outline.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <numeric>
#include <string_view>

#include "database/library.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"

namespace {

constexpr int64_t kRun = 0, kOtherShape = 1, kVia = 2;

// By name: the same net in another design (as two outlines of a test) or
// after its record moved keeps its key.
int64_t net_key(const net_typ* n) {
  return static_cast<int64_t>(std::hash<std::string_view>{}(n->name ? n->name : ""));
}

// A straight run as the line it lies on (its direction reduced and turned
// one way, and its offset) and the stretch of that line it covers.
wiring_item run_item(const net_typ* n, const wire_typ* w, const shape_typ* s) {
  int64_t dx = static_cast<int64_t>(s->xsize) - s->xpt, dy = static_cast<int64_t>(s->ysize) - s->ypt;
  const int64_t g = std::gcd(std::llabs(dx), std::llabs(dy));
  dx /= g, dy /= g;
  if (dx < 0 || (dx == 0 && dy < 0)) dx = -dx, dy = -dy;
  const int64_t offset = dx * s->ypt - dy * s->xpt;
  int64_t from = dx * s->xpt + dy * s->ypt, to = dx * s->xsize + dy * s->ysize;
  if (from > to) std::swap(from, to);
  const int layer = s->zlo ? s->zlo : w->layer;
  return {{kRun, net_key(n), layer, s->diameter, dx * 4 + dy, offset, from, to}};
}

bool same_line(const wiring_item& a, const wiring_item& b) {
  return a.key[0] == kRun && b.key[0] == kRun && std::equal(a.key.begin(), a.key.begin() + 6, b.key.begin());
}

const char* padstack_name(const term_typ* t) { return t->p_pads && t->p_pads->name ? t->p_pads->name : ""; }

}  // namespace

wiring_outline current_wiring_outline() {
  wiring_outline runs, items;
  for (const net_typ* n = net_typ::firstNet(); n; n = n->next) {
    for (const wire_typ* w = n->first_wire; w; w = w->next_in_net) {
      if (w->state() == WIRE_DELETED || w->isUnrouted()) continue;
      for (const shape_typ* s = w->shape; s; s = s->next) {
        if (s->isDeleted()) continue;
        if (!s->isPath()) {
          const int64_t form = (static_cast<int64_t>(s->shapeKind()) << 32) + s->diameter;
          items.push_back({{kOtherShape, net_key(n), s->zlo, form, s->xpt, s->ypt, s->xsize, s->ysize}});
        } else if (s->xpt != s->xsize || s->ypt != s->ysize) {
          runs.push_back(run_item(n, w, s));
        }
      }
    }
    for (const term_typ* t = n->first_term; t; t = t->pterm)
      if (t->isVia())
        items.push_back({{kVia, net_key(n), t->x, t->y, t->zlo, t->zhi,
                          static_cast<int64_t>(std::hash<std::string_view>{}(padstack_name(t))), 0}});
  }
  // Runs of one line that overlap or touch are one run.
  std::sort(runs.begin(), runs.end());
  for (const wiring_item& r : runs) {
    if (!items.empty() && same_line(items.back(), r) && r.key[6] <= items.back().key[7]) {
      items.back().key[7] = std::max(items.back().key[7], r.key[7]);
      continue;
    }
    items.push_back(r);
  }
  std::sort(items.begin(), items.end());
  return items;
}
