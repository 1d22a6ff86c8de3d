// Placing virtual pins that have no position yet: where the length limits
// of the connections through the pin can still be met (the diamonds of its
// neighbours), then onto a free point of the via grid inside that region.
#pragma once

#include <cstdint>
#include <vector>

struct diamond;
struct link_typ;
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
