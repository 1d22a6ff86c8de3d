// Reform: on a two-layer board, a straight segment that many segments of
// other nets cross on its own layer blocks them all.  It moves to the other
// layer, with a via at each of its ends, when fewer segments cross it there.
#pragma once

struct shape_typ;
struct wire_typ;

// The minimum crossing count in force: the given one when positive, else the
// named control "reform_conflicts" when positive, else 4.
int reform_minimum_crossings(int n);

// The number of other nets' segments on the segment's layer that cross it
// fully; 0 when that is below n, for a segment that is not orthogonal, and
// for one longer than a pseudo inch or shorter than n clearances of its
// layer.  The segment need not be part of the design (a trial copy).
int count_segment_crossings(const shape_typ* segment, int n);

// Moves the segment of its wire to the other layer: 1 moved, 0 it could not
// be (nothing changed), -1 the segment does not qualify.
int reform_segment(shape_typ* segment, int crossings, int n);

// The first segment of the connections (chained through run_link) that
// qualifies and can be moved is moved: 1 when one was.
int reform_connection(wire_typ* connections, int n);

// What a whole-design pass found and did, for the command that asked for it
// to say so: the pass itself only traces.
struct reform_tally {
  int routing_layers = 0;  // the pass runs only when there are two
  int minimum = 0;         // crossings a segment needs to be tried
  int candidates = 0;      // segments crossed at least that often
  int attempts = 0;        // candidates whose move was tried
  int successes = 0;       // segments moved to the other layer
};

// The whole-design pass: each wire has at most one segment moved, the least
// crossed first.  The number of segments moved; the tally, when given, is
// filled on every path.
int reform_conflicts(int n, reform_tally* tally = nullptr);
