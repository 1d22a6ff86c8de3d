// How many physical pins each soft pin becomes, which sides of its block
// each of them takes and where on those sides it may go; and the spacing
// queries that tell how far apart pins on one side and layer must be.
#pragma once

#include <cstdint>
#include <vector>

struct PinAssignment;
struct PinOptPin;
struct net_typ;
struct shape_typ;
struct term_typ;
struct wire_typ;

// 0, or 1 after a reported error.  Reports how many pins need a place (or
// that none does, which turns the run's mode to input).
int assign_pin_sides(PinAssignment& design);

// The side assignment of one logical pin led by the terminal (a pin added
// after the blocks were set up, such as a feedthrough): its copies, sides,
// windows and spots; the number of physical pins it added, -1 after a
// reported error.
int pinopt_prepare_pin(PinAssignment& design, PinAssignment& block, term_typ* lead);

// The scope test of the rounds: a block pin (or io pin while io pins are
// assigned) on a net that is not skipped, selected as the run's scope asks.
bool passes_round_filter(const term_typ* t);
// The terminals of the net; with a limit above 0 the count stops once it
// exceeds the limit.
int net_pin_count(const net_typ* net, int limit);

// The steps of the side assignment, open for the tests.
// Which of the block's sides face the other terminals of the pin's net
// (mode fast asks component boxes first); the number of sides hit.
int pinopt_side_hits(PinOptPin& pin, const PinAssignment& block, bool fast);
// Gives the pins of one logical pin (first is the pin whose rules lead)
// their sides: must sides one each, then hit sides, then the other allowed
// sides; false when a pin is left without a side or fewer pins than the
// rules' minimum got one.
bool pinopt_distribute_sides(std::vector<PinOptPin*>& pins, const PinOptPin& lead, bool fast);
// The pin's window on each chosen side, its corners kept free; 1 when a
// window has no length.
int pinopt_set_windows(PinOptPin& pin, PinAssignment& block);
// Widths, thickness values and layer rows per side, from the constraint,
// the block, the design, else the pin's own shape.
void pinopt_fit_layers_and_sizes(PinOptPin& pin, const shape_typ* shape, const PinAssignment& design,
                                 const PinAssignment& block);
// The candidate spots of the pin on its chosen sides (hit sides first).
void pinopt_make_spots(PinOptPin& pin, PinAssignment& block);
// A fixed join the side assignment made between copies of one pin: no
// connection of the net to route, and nothing that leads the pin anywhere.
bool pinopt_is_pin_copy_join(const wire_typ* w);
// Takes the pins out of their nets (onlyLargeNets: only from nets of three
// terminals or more); false when none was taken.
bool remove_pins_from_nets(const std::vector<term_typ*>& pins, bool onlyLargeNets);

// Spacing between neighbouring pins on one side and layer, edge to edge.
int32_t pinopt_spacing_to_width(const PinOptPin& pin, int side, int layer, int32_t width, bool snap);
int32_t pinopt_spacing_to_pin(const PinOptPin& pin, int side, int layer, const PinOptPin& other, bool snap);
int32_t pinopt_spacing_to_shape(const PinOptPin& pin, int side, int layer, const shape_typ* shape, bool snap);
// The same asked of terminals and shapes: the pin forms when a pin of pin
// optimisation is involved, else the largest net clearance, else the
// layer's default clearance.
int32_t term_pin_spacing(const term_typ* t, int side, int layer, int32_t width, bool snap);
int32_t shape_pin_spacing(const shape_typ* a, const shape_typ* b, int side, int layer, bool snap);
// A pin's centre along the side snapped (mode 1 up, -1 down, 0 nearest):
// onto the layer's wire grid with snap, else so that the low edge of a pin
// of width w lies on the layer's manufacturing pitch (unchanged without).
int32_t pinopt_snap_along(int32_t v, int layer, int side, int mode, bool snap, int32_t w);

// The record of a terminal that pin optimisation places, or none.
PinOptPin* pinopt_terminal_record(const term_typ* t);

// Small terminal queries of the routers.
int32_t term_pin_width(const term_typ* t, int side, int layer);
int term_first_pin_layer(const term_typ* t, int side);
int32_t term_pin_pitch(const term_typ* t, int side, int layer, bool snap);
int32_t term_pin_edge_pitch(const term_typ* t, int side, int layer, bool snap);
bool term_snap_on_grid(const term_typ* t);
bool term_pin_opt_removed(const term_typ* t);

// The global router reads the pin edges of the pins waiting for a place;
// they are forgotten when the sides are given again or the rounds end.
void install_pin_edge_source();
void pinopt_forget_pin_edges();

// Gives every connection of the net a guide as wide as its widest pin
// still waiting for a place.
void widen_net_guides(net_typ* net);
