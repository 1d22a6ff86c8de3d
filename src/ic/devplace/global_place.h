// Global placement of a device-level placement model: the movables are
// spread over the placement area by quadratic placement, each axis solved
// with the weighted centre of every leaf fence's movables held at the
// fence's centre, and their solved centres turned into origins on the
// aligned edges of their fences.
#pragma once

#include "ic/devplace/place_model.h"

// The whole global placement: 0, or the error of a step (1 when there is
// nothing to move).
int dlp_gp_global_place(dlp_design& d);
// Numbers the movables; 1 (after the message) when there is none.
int dlp_gp_collect_movables(dlp_design& d, bool* changed);
// Components that no row accepts are held where they are (after the
// message); then the movables are numbered again.
int dlp_gp_lock_unplaceable(dlp_design& d);
// One quadratic placement of every movable with the net model of the
// objective (0 to 4; 5 the successive one).  0, or an error code.
int dlp_gp_solve_level(dlp_design& d, int objective);
// Splits a fence into one child per component type that some of its rows
// accept, so that each kind of device is spread over its own rows.
void dlp_gp_preassign_by_type(dlp_design& d, dlp_fence& f);
// A component's extent along the rows of its fence.
double dlp_gp_extent_along_rows(const dlp_design& d, const dlp_comp& c);
// The wire-length trace of a step: every considered net's spanning tree
// over its pins where they stand and its box; with `verbose_level` above 0
// prints on the error stream the label (with the iteration unless it is
// negative) and the tree and half-perimeter totals in user units with the
// root fence's last cut crossings.  Leaves the nets' trees as they were,
// so tracing never changes what the placement does.
void dlp_net_trace(dlp_design& d, int iteration, const char* label);
// Every considered net's spanning tree over its pins where they stand.
void dlp_build_net_trees(dlp_design& d);
// The spanning-tree and half-perimeter totals of the considered nets where
// their pins stand, in user units; the nets' trees are left as they were.
struct dlp_estimates {
  double tree = 0, half_perimeter = 0;
};
dlp_estimates dlp_net_estimate(dlp_design& d);
