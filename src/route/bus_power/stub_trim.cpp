/*
 * Intersects the caller's box with a square around the connection's end terminal, then shrinks
 * that square further when a probe lies off the terminal's axis. Switch, layer limit and side are
 * checked in that order, so an unknown side gives 1 only where a limit applies.
 */
#include "route/bus_power/stub_trim.h"

#include <algorithm>
#include <cstdlib>

#include "database/routing/probe.h"
#include "database/rule_record.h"
#include "database/term.h"
#include "route/maze/maze_state.h"
#include "rules/layer_rules.h"
#include "rules/stub_trimming.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

int stub_trim(int side, int layer, const probe_typ* probe, int32_t* xlo, int32_t* ylo, int32_t* xhi, int32_t* yhi) {
  if (!stub_trim_switch()) return 0;
  const rule_typ* rule = layer_current_rule_view(layer);
  const int64_t a = rule ? rule->max_stub : -1;
  if (a <= 0) return 0;
  if (side != kSourceSideCode && side != kTargetSideCode) {
    if (trace_output_on) out_printf("## neither source nor target\n");
    return 1;
  }
  const term_typ* t = side == kSourceSideCode ? maze.from : maze.to;
  if (!t) return 0;
  if (trace_output_on && (t->node() == XYZ || t->node() == VIA)) out_printf("## stub_trim on %d\n", t->node());
  // A pseudo pin stands for its pin: the stub is measured from the pin.
  if ((t->ttype & term_type::kReal) && t->real()) t = t->real();
  // The sums are done in 64 bits, because a coordinate near the 32-bit limit plus the stub length
  // could overflow.
  int64_t sx_lo = t->x - a, sx_hi = t->x + a, sy_lo = t->y - a, sy_hi = t->y + a;
  if (probe) {
    const int d = probe->dir();
    if (d == DIR_E || d == DIR_W) {
      // With a limit of 100, a terminal at (0, 0) and an eastward probe at y 30, x is kept to
      // -70..70 and y to -100..100.
      const int64_t off = std::llabs(static_cast<int64_t>(probe->ypt) - t->y);
      sx_lo += off, sx_hi -= off;
    } else if (d == DIR_N || d == DIR_S) {
      const int64_t off = std::llabs(static_cast<int64_t>(probe->xpt) - t->x);
      sy_lo += off, sy_hi -= off;
    }
  }
  // The box only shrinks, so the results stay within its 32-bit bounds.
  *xlo = static_cast<int32_t>(std::max<int64_t>(*xlo, sx_lo));
  *xhi = static_cast<int32_t>(std::min<int64_t>(*xhi, sx_hi));
  // On this return x is already clipped while y is untouched, so the box is meaningless after a 1.
  if (*xhi < *xlo) return 1;
  *ylo = static_cast<int32_t>(std::max<int64_t>(*ylo, sy_lo));
  *yhi = static_cast<int32_t>(std::min<int64_t>(*yhi, sy_hi));
  return *yhi < *ylo ? 1 : 0;
}
