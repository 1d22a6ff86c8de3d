// The shape descriptors of the design file, (rect ...), (circle ...),
// (polygon ...), (path ...), (arc ...) and (qarc ...), read into shape
// records for every section that carries geometry, and the routing and
// placement boundaries built on them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct net_typ;
struct rule_typ;
struct shape_typ;

// Reads one descriptor after its "(": the kind, the layer id, the values and
// the ")".  0 with the chain's head in *out; 1 after the report.  The layer
// id "signal" (all signal layers) is refused unless allowed.
int read_shape_descriptor(shape_typ** out, bool allow_signal);
// The layer id of the last descriptor read.
const char* last_shape_layer_id();

// Replace the RECTANGLE or CIRCLE held by the holder by a chain of PATH
// segments of width 0 on the same layers (72 for a circle).
void rect_to_outline(shape_typ** holder);
void circle_to_outline(shape_typ** holder);
// Four PATH segments of width 0 on all layers around the box.
shape_typ* make_rect_boundary_outline(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi);

// The body of (boundary ...) or (place_boundary ...) after the keyword: the
// chain, or none after a failure.  A rule ends the list.
shape_typ* read_boundary_shapes(bool routing, bool* not_by_rectangles, rule_typ** rule_out);
// Valid unless the first points of all shapes share one x or one y.
bool boundary_is_valid(const shape_typ* chain);
// Reads one boundary and, unless read_only, installs it on a boundary net.
int read_boundary(shape_typ** out, bool routing, bool read_only, rule_typ** rule_out, net_typ** net_out);
// The outline just digitised in the view as the placement boundary (the
// outline is used up): 0 with the net it stands on, or none when it lies
// beyond the routing boundary; 1 when nothing was digitised or it is no
// outline.
int place_boundary_from_digitised_area(net_typ** net_out);

// The design's boundaries.
struct boundary_state {
  shape_typ* pcb_boundary = nullptr;
  shape_typ* pcb_outline = nullptr;
  net_typ* boundary_net = nullptr;
  // The layer id the routing boundary on boundary_net was drawn on.
  std::string boundary_layer_id;
  net_typ* place_boundary_net = nullptr;
  // Routing boundaries of named layers other than the technology's.
  std::vector<net_typ*> layer_boundaries;
  // The boundary nets spread over the routing layers after the structure.
  std::vector<net_typ*> boundary_nets;
};
boundary_state& design_boundaries();
// Whether the net carries a boundary.
bool is_boundary_net(const net_typ* net);
void mark_boundary_net(net_typ* net);

// Set with the warning the first time a shape asks for via popping or wire
// plowing.
extern bool design_has_nonfixed_shapes;

// Forgets the boundaries and the shape reader's state (a new load).
void reset_shape_reader();
