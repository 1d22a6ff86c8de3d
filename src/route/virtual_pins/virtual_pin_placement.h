// Placing virtual pins that have no position yet: where the length limits
// of the connections through the pin can still be met (the diamonds of its
// neighbours), then onto a free point of the via grid inside that region.
#pragma once

#include <cstdint>
#include <vector>

struct diamond;
struct link_typ;
struct padstack_typ;
struct term_typ;
struct vp_neighbours;

// A point to walk from, the steps (-1, 0 or 1 grid steps per axis) the walk
// takes, and its priority.
struct vp_candidate {
  int32_t x = 0, y = 0;
  int step_x = 0, step_y = 0;
  int priority = 100;
};
// By priority, then x, then y, then the steps.
bool compare_candidates(const vp_candidate& a, const vp_candidate& b);

// The rounded mean location of the neighbours, on the template's via grid
// within the board; the radius becomes half the pseudo inch.  False when
// there are no neighbours.
bool mean_candidates(const vp_neighbours& n, const term_typ* via_template, vp_candidate* out, int32_t* radius);
// Four candidates at 0.8 of the first limited neighbour's length around it,
// walking back toward it; the radius shrinks to the limit's reach.
std::vector<vp_candidate> candidates_around(const vp_neighbours& n, const term_typ* via_template, int32_t* radius);

// The via grid's pitch in each axis, kept at least a thousandth of the
// pseudo inch.
int32_t grid_step_x();
int32_t grid_step_y();
// The spacing of vias of the template: its diameter, two clearances and a
// wire between them; 0 without a template or a layer width.
int32_t via_pitch(const term_typ* via_template);

// Walks from the point by the steps until a free via site (one the pin can
// take without conflict); false when the walk leaves the board or goes
// farther than the limit.
bool walk_to_free_site(term_typ* t, const term_typ* via_template, int32_t x, int32_t y, int32_t sx, int32_t sy,
                       int32_t limit, int32_t* out_x, int32_t* out_y);
bool walk_four_ways(term_typ* t, const term_typ* via_template, int32_t x, int32_t y, int32_t gx, int32_t gy,
                    int32_t limit, int32_t* out_x, int32_t* out_y);
bool diagonal_site_search(term_typ* t, const term_typ* via_template, int32_t x, int32_t y, int32_t gx, int32_t gy,
                          int32_t* out_x, int32_t* out_y);
bool try_candidates(term_typ* t, const term_typ* via_template, const std::vector<vp_candidate>& candidates,
                    int32_t radius, int32_t gx, int32_t gy, int32_t* out_x, int32_t* out_y);

// The point t goes to inside the diamond: the net's own vias and open wire
// ends there first, then a free grid point, else the diamond's centre.
void snap_into_region(term_typ* t, const diamond& d, const term_typ* via_template, int32_t* out_x, int32_t* out_y,
                      int32_t gx, int32_t gy);
bool nearest_region_site(term_typ* t, int32_t x, int32_t y, int32_t* out_x, int32_t* out_y);
bool search_region_grid(term_typ* t, int32_t x, int32_t y, int32_t gx, int32_t gy, int32_t* out_x, int32_t* out_y);

// Places one virtual pin that has no position of its own and is not yet
// routed to; the pin's point shape moves with it.
void place_virtual_pin(term_typ* t, const term_typ* via_template);
// Sets the location (only) of each pin of the list from its neighbours or
// its valid region; the list is reversed when every pin had a valid region.
void place_virtual_pins(link_typ** list, const term_typ* via_template, const std::vector<link_typ*>* guide_paths);

// A pin with a position of its own: walked from there to a free via site,
// away from the side its from-partners lie on; its partners that are still
// unplaced virtual pins are placed first.
void place_given_virtual_pin(term_typ* t, const term_typ* via_template);
// Places one virtual pin for the via code: into the diamond its limited
// neighbours leave (frozen when a fixed partner's reach meets the pin's
// region), or near its fixed partners or the mean of its neighbours.
void place_virtual_pin_at_via(term_typ* t, const term_typ* via_template, const std::vector<link_typ*>* paths);
// Recomputes the pin's region from the length budgets its neighbours leave
// it, and records the nearest neighbour, the second one and the slacks.
void place_virtual_pin_with_budgets(term_typ* t, const term_typ* via_template, const std::vector<link_typ*>* paths);

// A point near the fixed partners of the pin's chain of virtual pins, with
// the radius the chain's free end allows; false when there is none (the
// radius is written whenever the mean of the fixed partners was reached).
bool fixed_partner_candidate(term_typ* t, const term_typ* via_template, vp_candidate* out, int32_t* radius);
// The free end of the chain of virtual pins through t; null when the chain
// has none.  Walks leave visit marks on the terminals they pass.
term_typ* virtual_chain_end(term_typ* t);
// The number of fixed partners reached along t's chain, the sum of their
// locations and the last of them.
int collect_fixed_positions(term_typ* t, term_typ** last, int64_t* sum_x, int64_t* sum_y);
// When a via of t's net stands for t (a virtual-pin member of t's name), t
// takes its location and the via stops standing for it.
bool take_stacked_via_position(term_typ* t);

// Every XYZ virtual pin of every net moved onto the grid of the through
// via; false when the design has none.
bool snap_all_virtual_pins();
// With replace, a pin with a position of its own is placed again even when
// it already stood on the grid.
void snap_virtual_pin_to_grid(term_typ* t, bool replace);
