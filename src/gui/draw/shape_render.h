// Drawing one shape of the design in the colour and fill its owner and
// layer call for, and the design layer by layer in the order that leaves
// the working layer on top.
#pragma once

#include <cstdint>
#include <vector>

struct shape_typ;

// Draws the shape moved by (dx, dy) on every shown layer of its range.
// Selected objects draw in the select colour, the pins of highlighted nets
// in the net's highlight colour.
void draw_shape(int32_t dx, int32_t dy, const shape_typ* shape);

// Whether the shape's owner (a component, wire or terminal) is selected
// (mask 0x20) or protected (mask 1).
bool shape_owner_has_flag(const shape_typ* shape, int mask);

// The pass of a redraw that shapes are drawn in: outside a redraw every
// shape draws; the first pass leaves the selected ones out, so that the
// second draws them alone over the design.
enum class redraw_pass { single, first, second };
void set_redraw_pass(redraw_pass pass);
// In the shadow display the selected objects stand out by their own
// colours against the dimmed design, not by the select colour.
void set_shadow_selection(bool on);
// Whether the first pass left a selected shape for the second.
bool first_pass_skipped_selected();

// Draws a path (straight, square-ended or an arc) moved by (dx, dy) in the
// current world colour and fill.
void draw_path_shape(const shape_typ* shape, int32_t dx, int32_t dy);

// The mark of a conflict marker's rectangle: its outline, at least four
// pixels across, or a diamond where the marker records a crossover.
void draw_conflict_marker_box(const shape_typ* shape, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// Draws the shape's outline kind in a colour and fill of the caller's (the
// plane drawing's metal, anti-pads and spokes).
void draw_shape_in(const shape_typ* shape, uint32_t rgb, int fill);

// The violation markers (of a check or a markers file) in the view.
void draw_violation_markers();
// The guide line of every unrouted connection between its terminals (the
// ratsnest), in the guide colour.
void draw_unrouted_connections();

// A read leaves the terminals and wires of its nets out of the index until
// something routes; the view shows them all the same, without entering them
// (the joins and the router see the index as the read left it).
std::vector<const shape_typ*> unzoned_net_shapes();

// The layers in drawing order, so that the layer the user routes on (the
// current routing layer) ends on top: the layers not enabled for routing
// from the last down, then the enabled ones from the last down, the
// current layer last (with no current layer, every layer from the last
// down).  current_only: the current layer alone, or with routing_only
// after the other enabled layers.
std::vector<int> layer_draw_order(bool current_only, bool routing_only);
// Every shape of the routing zone index in the view, layer by layer in that
// order; a shape on several layers is drawn once, at the last of its
// layers in the order.  False when the user's input poll stopped it.
bool draw_design_layers(bool current_only = false, bool routing_only = false);
