// The maze search's pair mode at fat terminals: the escape probes a fat
// terminal's pad launches, each only where all its members can follow the
// fat wire out in one order, carrying that order as the probe's polarity;
// and what it costs a probe to reach a fat terminal in its polarity.
#pragma once

#include <cstdint>

#include "geometry/box.h"

struct probe_typ;
struct shape_typ;
struct term_typ;

// Costs of pair escapes: 2048 is no way, above 100 a poor one.
constexpr int kPairEscapeImpossible = 2048;
constexpr int kPairEscapePoor = 100;

// One side of a fat terminal's pad to escape from.
struct dp_escape_request {
  int side = 0;  // 1 N, 2 S, 3 E, 4 W
  box_typ pad;
  int32_t x = 0, y = 0;
  // The reach of the shifted escapes: left, bottom, right, top.
  int32_t left = 0, bottom = 0, right = 0, top = 0;
  // Where the probes start, just outside the pad on the side.
  int32_t start = 0;
  int base_cost = 0;
  int layer = 0;
  // The seed template, which takes each escape's polarity.
  probe_typ* probe = nullptr;
  const term_typ* term = nullptr;
};

// The escape request of a side of the terminal's pad on the layer, as the
// maze's seeding makes it.
dp_escape_request pair_escape_request(const term_typ* term, const shape_typ* pad, int side, int layer, probe_typ* tmpl);

// The escapes of one side: straight out of the pin point, then shifted to
// either side where the straight one is poor or has no polarity; the
// number of probes launched.  Nothing outside the pair mode.
int launch_pair_escape_probes(const dp_escape_request& request);

// The polarity the members of the fat terminal leave in along an escape
// from (x, y) in the direction on the layer, out of the box (none when they
// cannot), and its cost (2048 unless set).
int pair_escape_cost(const term_typ* fat, const box_typ& box, int32_t x, int32_t y, int layer, int direction,
                     int* cost);

// A new fat-width PATH on the layer from (x, y) three fat widths long in
// the direction, owned by nothing, of owner kind wire.
shape_typ* make_escape_stub(int32_t x, int32_t y, int layer, int direction);

// What it costs the probe to reach the fat terminal's shape (box b) in the
// probe's polarity; 2048 when the members could not follow.
int pair_arrival_cost(const probe_typ* probe, const term_typ* fat, const shape_typ* target);

// Hands each escape's label, terminal, probe and cost on; does nothing.
void trace_escape_probe(const char* label, const term_typ* term, const probe_typ* probe, int cost);

// The members' order of a probe launched in the direction from a parent
// without one (a via): the order of the probe the parent came from, read
// along that probe's travel.  Going on the same way keeps it (and counts a
// pass through a via), turning back reverses it, and turning across leaves
// it open: at a via the members may take either side.  A seed launched
// from its template keeps the order it was given.
void dp_probe_turn_polarity(probe_typ* probe, const probe_typ* parent, int direction);
// A probe of open order launched on from a parent of none takes the order
// of the probe before the parent, reversed when it runs back against it.
void dp_probe_inherit_polarity(probe_typ* probe, const probe_typ* parent);
