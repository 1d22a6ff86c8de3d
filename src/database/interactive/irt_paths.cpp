#include "database/interactive/irt_paths.h"

#include <cstdint>
#include <limits>

#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

term_typ* irt_move_XYZ_to(term_typ* point) {
  if (!point) return nullptr;
  point->rebuildLinks();
  wire_typ* best = nullptr;
  wire_typ* last = nullptr;
  int64_t best_distance = std::numeric_limits<int64_t>::max();
  int guides = 0;
  for (link_typ* l = point->wireLinks(); l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (!w || w->state() == WIRE_DELETED) continue;
    if (w->shape) return nullptr;
    ++guides;
    last = w;
    if (w->from == w->to) continue;
    if (!w->guide && w->shieldKind() != ShieldLoop && w->shieldKind() != StubWire && w->net() &&
        !net_typ::isSpecialNet(w->net()) && trace_output_on)
      out_printf("## NULL p_guide in irt_move_XYZ_to\n");
    if (w->fixed()) continue;
    const int64_t dx = static_cast<int64_t>(w->from->x) - w->to->x, dy = static_cast<int64_t>(w->from->y) - w->to->y;
    const int64_t d = dx * dx + dy * dy;
    if (d < best_distance) best_distance = d, best = w;
  }
  if (!best && guides == 2) best = last;
  if (!best || best->from == best->to) {
    if (trace_output_on) out_printf("## no wire can be removed from XYZ, data structure error\n");
    return nullptr;
  }
  return best->otherEnd(point);
}
