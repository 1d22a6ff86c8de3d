// Diagonal pieces of a found path become diagonal line probes: a RECT with
// a diagonal direction whose box is the bounding square of one 45-degree
// segment and whose base point is the segment's start corner.  Here the
// joints between such a segment and the vias beside it.
#include <algorithm>

#include "geometry/shape.h"
#include "route/maze/probe.h"
#include "route/maze/track_assignment.h"
#include "route/maze/track_internal.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

using namespace track;

namespace {

// The straight joint from the via point to the diagonal's line: its end and
// direction; false when the via lies on the line.  below: the diagonal is
// the via's parent, which exchanges the conditions of the rows.
bool via_joint_end(const probe_typ* D, int32_t vx, int32_t vy, bool below, int32_t* ex, int32_t* ey, int* dir) {
  const int d = D->dir();
  const long long diff = static_cast<long long>(vx) - vy, sum = static_cast<long long>(vx) + vy;
  if (d == DIR_NE || d == DIR_SW) {
    const long long k = static_cast<long long>(D->xlo) - D->ylo;
    if (diff == k) return false;
    bool above = diff > k;
    if (below) above = !above;
    const bool vertical_end = (d == DIR_NE) == above;
    if (vertical_end) *ex = vx, *ey = static_cast<int32_t>(vx - k);
    else *ex = static_cast<int32_t>(vy + k), *ey = vy;
    *dir = d == DIR_NE ? (above ? DIR_N : DIR_E) : (above ? DIR_W : DIR_S);
    return true;
  }
  const long long e = static_cast<long long>(D->xlo) + D->yhi;
  if (sum == e) return false;
  bool beyond = sum > e;
  if (below) beyond = !beyond;
  const bool vertical_end = (d == DIR_SE) == beyond;
  if (vertical_end) *ex = vx, *ey = static_cast<int32_t>(e - vx);
  else *ex = static_cast<int32_t>(e - vy), *ey = vy;
  *dir = d == DIR_SE ? (beyond ? DIR_S : DIR_E) : (beyond ? DIR_W : DIR_N);
  return true;
}

int make_via_joint(probe_typ* V, probe_typ* D, bool below) {
  static int reports = 0;
  if (!is_diagonal(D->dir())) {
    if (trace_output_on && trace_allowed(&reports, 25)) out_printf("Error: pdiag->direction()=%d: rtrtk_diag_via_joint()\n", D->dir());
    return 0;
  }
  int32_t ex, ey;
  int dir;
  if (!via_joint_end(D, V->xpt, V->ypt, below, &ex, &ey, &dir)) return 0;
  if (trace_output_on && (ex < D->xlo || ex > D->xhi) && trace_allowed(&reports, 25))
    out_printf("Warning: pvia outside pdiag (dir=%d) range: rtrtk_diag_via_joint()\n", D->dir());
  probe_typ* J = rtrprb_alloc_probe(D, 3);
  if (!J) return 1;
  J->set(std::min(V->xpt, ex), std::min(V->ypt, ey), std::max(V->xpt, ex), std::max(V->ypt, ey));
  J->setDir(dir);
  J->setKind(RECT);
  J->pflags &= ~probe_flags::kSlantBits;
  J->setXYpt(V->xpt, V->ypt);
  if (!below) {
    V->next = J, J->psource = V, J->next = D, D->psource = J;
  } else {
    D->next = J, J->psource = D, J->next = V, V->psource = J;
  }
  return 0;
}

}  // namespace

int rtrtk_diag_via_joint(probe_typ* via, probe_typ* diagonal) { return make_via_joint(via, diagonal, false); }
int rtrtk_diag_via_joint_below(probe_typ* diagonal, probe_typ* via) { return make_via_joint(via, diagonal, true); }
