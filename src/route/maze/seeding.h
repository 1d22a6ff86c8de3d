// Seeding: the first probes of each side, launched outward from the shapes
// of the connection's ends through one template probe.
#pragma once

#include <cstdint>

#include "geometry/box.h"

struct probe_typ;
struct shape_typ;
struct term_typ;

// The template of the seeds and the costs of leaving the end's shape
// through each side, for the layer being seeded.
struct seed_state {
  probe_typ* tmpl = nullptr;
  int32_t exit_n = 0, exit_s = 0, exit_e = 0, exit_w = 0;
  int32_t jitter = 0;
  // What the marking charges for the seeds it queues: the base cost in
  // force (0 to 2048), the factor of the cost past a length budget, the
  // cost-capped mode (walks past a budget go on until the cost reaches the
  // cap) and whether targets are seeded too.
  int base_cost = 0;
  int cost_factor = 1;
  bool cost_capped = false;
  bool target_seeds = false;
};
extern seed_state seeding;

// Seeds one shape of an end: side_code 4096 (source) or 1024 (target);
// only_layer (when at least 1) restricts the launches to that layer;
// base_cost is what the caller charges for this end.
void rtrrt_seed_probes(shape_typ* shape, int only_layer, int side_code, int base_cost);
// The axis of the wires at an XYZ point on a layer: 1 vertical, 2
// horizontal, 0 none or disagreeing.
int rtrrt_xyz_axis(const term_typ* t, int layer);

// -- strips and shapes ----------------------------------------------------------------

// One seed strip at the template's cost plus extra; 1 when it added probes.
int rtrrt_seed_strip(int dir, int extra, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int layer);
// Strips from the four sides of a shape: a cheap centre band and dearer
// outer bands, or one strip a side.
void rtrrt_seed_bands(const shape_typ* shape, const box_typ& outer, int32_t cx, int32_t cy, const box_typ& inner,
                      int layer);
void rtrrt_seed_box(const shape_typ* shape, int32_t x, int32_t y, int layer);
// 0 when it declines (the caller seeds the box instead).
int rtrrt_seed_path(const term_typ* t, const shape_typ* shape, int layer);
void rtrrt_seed_wire(const shape_typ* wire_shape, probe_typ* tmpl, int side_code, int layer);
void rtrrt_seed_ic_pad(const term_typ* t, const shape_typ* shape, int32_t x, int32_t y, int layer, int side_code);
// Trims a strip clear of the owner's other shapes; 1 when nothing is left.
int rtrrt_clear_of_owner(const term_typ* owner, box_typ& box, int layer, int dir);

// Where a search with no conflict allowed leaves a lead turned by 45
// degrees: the point (ex, ey) out along the lead's axis past its tip by
// the layer's clearance and half a wire, and the lead's centre (cx, cy),
// which the wire joins straight along the axis.  False for other pads and
// where the search may make conflicts.
bool turned_lead_exit(const term_typ* t, int layer, int32_t* ex, int32_t* ey, int32_t* cx, int32_t* cy);
// The same point wherever it lies, in the maze window or not: the pass
// asks for it before the attempt's window is set.
bool turned_lead_exit_point(const term_typ* t, int layer, int32_t* ex, int32_t* ey, int32_t* cx, int32_t* cy);
// Whether a search ending at the terminal enters it from such an exit
// point on one of its layers.
bool turned_lead_entered(const term_typ* t);
// The two strips that leave a turned lead from its exit point, away from
// the part; seeded once per lead and layer, with the first of its pieces.
void rtrrt_seed_turned_lead_exit(const term_typ* t, const shape_typ* shape, int layer);

// -- slanted pads -------------------------------------------------------------------

// The outline of a triangle or trapezoid pad with its slanted sides made
// exactly 45 degrees by moving corners inward, corners in the order
// lower-left, lower-right, upper-right, upper-left.
struct slanted_outline {
  int32_t xs[4] = {0, 0, 0, 0};
  int32_t ys[4] = {0, 0, 0, 0};
};
// Slanted-side flags, two a side for its lean (slope +1, slope -1): 1 and 2
// north, 4 and 8 south, 0x10 and 0x20 east, 0x40 and 0x80 west.  0 when the
// shape is no triangle or trapezoid, has no slanted side, a side is not
// close to 45 degrees, or the outline degenerates.
int rtrrt_tz_shrink_bdy(const shape_typ* shape, slanted_outline& out);
// Slant strips from one 45-degree edge (x1, y1)-(x2, y2) of a pad, launched
// in direction dir with orientation orient (1 +45, 2 -45) over the part
// [lo, hi] of the edge (x for north and south, y for east and west), one
// strip for every step + 1 units, at the template's cost plus extra.
void rtrrt_slant_from_diagonal_edge(int extra, int32_t lo, int32_t hi, int32_t x1, int32_t y1, int32_t x2,
                                    int32_t y2, int dir, int orient, int layer, int32_t step);
