#include "route/maze/maze_expansion.h"

#include "route/maze/maze_search.h"
#include "route/maze/maze_state.h"
#include "route/maze/probe.h"
#include "route/maze/probe_cost.h"

// Stand-in until launching and the skyline are built: a probe grows no
// children, so a search ends once its seeds are taken.
void rtrla_expand_probe(probe_typ*, int) {}

// Stand-in until launching and the skyline are built: the region, clipped
// to the maze window, is queued as one probe at its cost, without clipping
// against obstacles or splitting.
void rtrla_launch_probe(probe_typ* parent, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int kind, int dir,
                        uint32_t slant_bits, int layer) {
  if (xlo < maze.xmin) xlo = maze.xmin;
  if (ylo < maze.ymin) ylo = maze.ymin;
  if (xhi > maze.xmax) xhi = maze.xmax;
  if (yhi > maze.ymax) yhi = maze.ymax;
  if (xlo > xhi || ylo > yhi) return;
  probe_typ* p = rtrprb_alloc_probe(parent, 0);
  if (!p) return;
  p->set(xlo, ylo, xhi, yhi);
  p->setKind(kind);
  p->setDir(dir);
  p->pflags = (p->pflags & ~probe_flags::kSlantBits) | (slant_bits & probe_flags::kSlantBits);
  p->setLayer(layer);
  if (!rtrprb_set_goal(p)) {
    rtrprb_free_probe(p);
    return;
  }
  rtrprb_probe_cost(p);
  rtrprb_add_probe(p);
}

// Stand-in until launching and the skyline are built: the slant is queued
// as one probe, as rtrla_launch_probe does.
void rtrla_launch_slant(probe_typ* parent, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int dir,
                        int orientation, bool, int layer) {
  rtrla_launch_probe(parent, xlo, ylo, xhi, yhi, SLNT, dir, static_cast<uint32_t>(orientation), layer);
}

// Stand-in until the skyline is built: every launched probe is admitted
// and a search needs no set-up.
int rtrsk_accept_probe(probe_typ* probe) { return probe ? 0 : 1; }

// Stand-in until the skyline's length-rule costs are built: no probe pays
// for being short.
int rtrsk_length_rule_cost(probe_typ*) { return 0; }

void rtrtk_mark_side(probe_typ* probe, int side) {
  if (side >= 1 && side <= 4) probe->sflags |= 1u << (side - 1);
}
