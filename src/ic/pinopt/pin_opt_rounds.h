// The assignment rounds of pin optimisation: which pins each round takes,
// the search of one pin's position along its block's edges, the clean-up
// after the rounds, the write-back into the images and the result check.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

struct PinAssignment;
struct PinOptPin;
struct term_typ;

// Places one pin: 1 placed, 0 failed, 2 failed while the rounds work from
// the global route's windows.  remaining: rounds still to run, this one
// included (the last round fixes the pin).
int pinopt_assign_pin(PinOptPin& pin, PinAssignment& block, int remaining);

// The rounds of one kind (1 global-route windows, 2 point to point, 3
// wired to fixed, 4 all, 5 free pins); the pins assigned in its last round.
int pinopt_run_rounds(int kind);
// After the global route: the copies of a pin that no global wire crosses
// are left out of the rounds (a pin with no copy used keeps its first, and
// counts as failed); pins that share a global wire are paired.  True when
// a feedthrough left out asks for another sweep.
bool pinopt_groute_window_sweep(int& excluded, int& failed);
// The sweep, again while it asks to, and what it found (engineering mode).
void pinopt_report_groute_use();
// Frees the working data of the rounds; the rounds are over.
void pinopt_finish_assignment();
// Puts the placed pins into their images: each image pin takes its pin's
// place and pads, so components built from the image later have them.
void pinopt_write_back_images();
// The number of problems found and reported.
int pinopt_check_results();

// True when the terminal has no net or is its net's only terminal; with
// report, says so.
bool pinopt_is_one_net_pin(const term_typ* t, bool report);
// The pin's connection ends at a terminal that does not move.
bool pinopt_wired_to_fixed(const PinOptPin& pin);
// The pin's one wired neighbour, itself wired to nothing else, becomes its
// partner; false when there is none.
bool pinopt_find_partner(PinOptPin& pin);

// The spacing walk along one block edge: the objects in order along the
// side (pins and other objects, a pin marked when its own side is this
// one).  From the edge's start the corner distance is kept, between two
// pins pin_gap of the two, between a pin and another object pin_offset,
// between two other objects nothing; a last pin on this side keeps the
// corner distance from the edge's end.  Each finding names a pin and the
// neighbour it is too close to (-1: the edge's end).
struct edge_spacing_item {
  int32_t low, high;
  bool pin;
  bool on_side;
};
struct edge_spacing_finding {
  size_t pin;
  int neighbour;
};
std::vector<edge_spacing_finding> pinopt_edge_spacing_findings(const std::vector<edge_spacing_item>& items,
                                                               int32_t start, int32_t end, int32_t corner,
                                                               int32_t pin_offset,
                                                               const std::function<int32_t(size_t, size_t)>& pin_gap);
