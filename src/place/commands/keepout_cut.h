// Keepout cutting over the design: in IC mode a cell's keepouts usually
// cover the whole cell, pins included, and wiring can only reach a pin once
// a rectangle round it has been taken out of the keepouts of its layers.
// The cut pieces replace the keepout shapes in their chains and, when those
// were zoned, in the zone index; the cuts are permanent.
//
// The geometry of a cutter and of what a cut leaves lives in
// keepout_cut_geometry.h; this file walks the design with it.
#pragma once

#include <cstdint>

#include "geometry/box.h"
#include "place/commands/keepout_cut_geometry.h"

struct image_typ;
struct place_typ;
struct shape_typ;
struct term_typ;

// The parameters a cut is asked with.
struct keepout_cut_request {
  int32_t distance = 0;          // growth round each pin, internal units
  bool distance_given = false;   // the distance applies (0 then means the rule clearances)
  bool clearance_rule = false;   // grow by the rule clearance instead of a distance
  cut_direction direction = cut_direction::none;
  int32_t cut_length = 0;        // reach along the direction
  int32_t cut_clearance = 0;     // reach on the other sides
  int scope = 1;                 // 1 selected images or all, 2 selected images, 3 all
  bool explicit_request = false; // typed by the user: a distance not above 0 cuts nothing
  int layer_shift = 0;           // negative towards layer 1, positive towards the last layer
  bool at_load = false;
};

// Options a command sets for one run and resets afterwards.
struct keepout_cut_options {
  bool include_via_keepouts = false;
  int up_layer_number = 0, down_layer_number = 0;
  // The "cut_slant_keepouts" control as the last cut_keepout command read it.
  int cut_slant_keepouts = 0;
};
keepout_cut_options& keepout_cut_settings();

// Keepouts are cut unless the "-nocutout" switch or the design's
// cut_keepout control turned cutting off.
bool keepout_cutting_enabled();
// At each design load, in IC mode: every cell standing at a quarter turn is
// cut round its pins by the rule clearances.
void plc_load_cut_setup();
// Whether the load found a cell spanning three quarters of the placement
// area, among 50 or more, with a keepout piece as wide or tall: its cuts by
// a distance or by the clearance then retile the keepouts round everything
// on a net.
void plc_decide_big_keepouts();
bool plc_big_keepout_mode();
// The image-level cut the "-cut_by_clearance" and "-cut_to_edge" switches
// ask for, run on each image while the design is read, before its
// components take their keepouts: round each pin by the rule clearances,
// or by channels from each pin to the edge of its keepout group.
void plc_cut_image_keepouts(image_typ* image, bool by_clearance);
void plc_load_image_cut();
// After a placement file was read, in IC mode: the cells it moved took
// their images' whole keepouts along, and every cell is cut again.
void plc_cut_keepouts_after_placement();

// Cut type image: each component in scope is cut with its pins' cutters.
void plc_cut_keepouts(const keepout_cut_request& request);
// Cut type chip: conductors and pins of every component in scope cut with
// their own shapes, grown by the distance or the rule clearance.
void plc_cut_keepouts_chip(const keepout_cut_request& request);
// The image cut of one component (also after its image changed).
void plc_cut_component_keepouts(place_typ* component, const keepout_cut_request& request, bool clear_marks);

// The building blocks a caller that cuts pin by pin uses.
void plc_clear_cut_marks();
void plc_split_keepout(place_typ* component, bool as_neighbour);
void plc_join_keepout(place_typ* component, term_typ* own);
void plc_join_cut_keepouts(place_typ* component);
// Cuts rectangle `cutter` out of the keepouts on `layer`. The restriction
// (a component or an image, or none) limits the cut to its own keepouts;
// otherwise the cutting terminal's component and the design keepouts are
// cut, and other components' keepouts too unless own_only. The number of
// keepout shapes cut.
int plc_cut_keepouts_on_layer(const box_typ& cutter, int layer, const term_typ* cutting, bool own_only,
                              const place_typ* restriction_component, const image_typ* restriction_image);
// The chip-type cut of one terminal's shapes.
void plc_cut_terminal_keepouts(term_typ* terminal, int32_t distance, bool clearance_rule, cut_direction direction,
                               int32_t cut_length, int32_t cut_clearance, int layer_shift);

// The same building blocks under the names the pin optimisation uses: a
// session begun and ended round a whole pass, a component's keepouts split
// before its pins are cut and joined after, one shape's box cut on one
// layer, and a pin's cut towards an outline edge (side 1 top, 2 bottom,
// 3 right, 4 left).
void keepout_cut_begin();
void keepout_cut_component_begin(place_typ* component, int as_neighbour);
void keepout_cut_component_end(place_typ* component);
int cut_keepout_in_shape(const shape_typ* shape, int layer, place_typ* owner, bool image, int own_only);
void cut_keepout_toward_edge(term_typ* terminal, int side, int32_t distance, int32_t clearance);

// The wire-to-keepout clearance of a layer range: the largest of its
// layers' rules and the design rule; -1 past the layer count.
int32_t keepout_cut_clearance_of_layers(int first, int last);
