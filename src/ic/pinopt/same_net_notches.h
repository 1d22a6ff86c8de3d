// Same-net notches of IC wiring: a gap between two shapes of one net on a
// common layer, narrower than the spacing the rules ask between them, that
// no other shape of the net covers.  The "remove_notches" word finds them
// and, in fill mode, fills each with a rectangle held by the net's fill pin
// (one METAL terminal per net), so that the cell's same-net check passes.
#pragma once

#include <cstdint>

struct shape_typ;

// What a scan found and did.
struct notch_scan_counts {
  int notches = 0;  // pairs of shapes that leave a notch
  int filled = 0;   // fill rectangles made, second fills included
  int extended = 0;  // notches closed by a wire end grown across them
};

// Whether a and b (wire or terminal shapes of one net that do not touch but
// come within the spacing) leave a notch on some common layer that no other
// shape of the net covers.  Test only.
bool notch_test_pair(shape_typ* a, shape_typ* b, int32_t spacing);

// Gives the checker's same-net test the cover test above.
void install_same_net_notch_hooks();

// The scan over the design's wire and terminal shapes: fill mode 0 tests
// only, 1 removes without filling, 2 removes and fills.
notch_scan_counts notch_scan(int fill_mode);

// The scan as criticise runs it: fill mode as notch_scan, a repaint after a
// change unless no_repaint is set; the notches closed or filled.
int fill_ic_notches(int fill_mode, int no_repaint);

// The command's driver (mode as the word sets it): same-net checking on for
// the scan, the conflict check after it.
notch_scan_counts remove_same_net_notches(int mode);

// Types 0 and 1 remove every fill pin, 2 the fill pins of selected nets, 3
// every fill pin with its shapes undrawn first.  The number removed.
int remove_fill_pins(int type);
