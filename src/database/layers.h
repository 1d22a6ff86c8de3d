// Layer records: the design's own layers (numbered from 1 in order of
// creation), the built-in colour layers that drawing and checking use, the
// design reader's temporary layer table, and the named layer references that
// a shape may carry in place of a layer.
#pragma once

#include <cstdint>

struct link_typ;
struct net_typ;
struct rule_typ;
struct shape_typ;

// Routing direction codes of a layer.
enum layer_direction_code : uint8_t {
  LAYER_VERTICAL = 1,
  LAYER_HORIZONTAL = 2,
  LAYER_ORTHOGONAL = 3,
  LAYER_DIAGONAL = 4,
  LAYER_POSITIVE_DIAGONAL = 5,
  LAYER_NEGATIVE_DIAGONAL = 6,
};

// Kind flags of a layer (layer_typ::kind_flags).
namespace layer_kind_bits {
constexpr uint8_t kSignal = 0x1, kMixed = 0x2, kJumper = 0x4, kPower = 0x40;
}
// The direction FREE_WAY of a layer, and TOLL_WAY.
constexpr uint8_t LAYER_FREE_WAY = 0;
constexpr uint8_t LAYER_TOLL_WAY = 7;
// IC layer functions of a layer.
enum layer_function_code : uint8_t {
  LAYER_FN_UNKNOWN = 0,
  LAYER_FN_METAL = 1,
  LAYER_FN_LOCAL_INTERCONNECT = 2,
  LAYER_FN_POLYSILICON = 3,
  LAYER_FN_N_DIFFUSION = 4,
  LAYER_FN_P_DIFFUSION = 5,
  LAYER_FN_N_WELL = 6,
  LAYER_FN_P_WELL = 7,
  LAYER_FN_N_SUBSTRATE = 8,
  LAYER_FN_P_SUBSTRATE = 9,
  LAYER_FN_N_PLUS = 10,
  LAYER_FN_P_PLUS = 11,
  LAYER_FN_CUT = 12,
};

namespace layer_flags {
constexpr uint32_t kFlag0 = 1u << 0;  // set at creation
constexpr uint32_t kFlag1 = 1u << 1;  // set at creation
// The layer flag 4: terminal shapes flipped to the other side skip the
// leading and trailing layers of the stack that carry it.
constexpr uint32_t kFlag4 = 1u << 4;
constexpr uint32_t kBuiltIn = 1u << 17;  // a built-in colour layer
// The routing direction relative to a channel (none when both are clear).
constexpr uint32_t kChannelParallel = 1u << 8;
constexpr uint32_t kChannelPerpendicular = 1u << 9;
}  // namespace layer_flags

// What the router keeps of a layer: its routing permission and the wire,
// cost and direction values the maze search prices probes with.  The entry
// of layer 0 (see layer_route) holds the design-wide values.
struct layer_route_fields {
  // The routing-allowed bit: layers without it carry no wiring.
  bool routing = true;
  // Marked unusable for this run (no probe is made on the layer).
  bool unusable = false;
  bool off_grid_forbidden = false;
  int32_t wire_width = 0;
  int32_t half_width = 0;  // (width + 1) / 2 - 1
  int32_t min_width = 0;
  int32_t clearance = 0;
  int32_t pitch = 0;       // width plus clearance on the layer's wire grid
  int32_t escape_width = -1;  // grows the escape windows; negative none
  // The longest wrong-way run; -1 the wire rule's default, 0 none allowed.
  int32_t limit_way = -1;
  // Wrong-way direction code (0 none, 1 vertical, 2 horizontal, 3 both, 4
  // diagonal, 5 +45, 6 -45) and factor; a negative factor takes the route
  // control's default.
  uint8_t wrong_way_dir = 0;
  double wrong_way_factor = -1.0;
  // Diagonal kind (1 and 2 the orthogonal staircase kinds, 5 and 6 the
  // diagonal layers) and factor; a negative factor takes the default.
  uint8_t diagonal_kind = 0;
  double diagonal_factor = -1.0;
  // The layer's factor for each of the connection's length rules.
  double length_factor[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  // The two cost values of the congestion model; the second is the
  // length weight that length-driven routing adds per unit of length.
  int32_t congestion[2] = {0, 0};
  // The longest probe that length-driven routing allows on the layer
  // (unset or not positive: none).
  int32_t length_segment_limit = INT32_MIN;
  // The layer's value against the route control's preferred-layer value.
  int32_t rule_value = 0;
  // Length a change of layer adds to a chain here; 0 or less none.
  int32_t via_length = 0;
  // The usage value; the layer's own only while the override is set.
  int32_t usage = 0;
  bool usage_override = false;
  // Layer 0 only: the design-wide big-shade value.
  int32_t big_shade = 0;
};

struct layer_typ {
  // The list word and the name first: layers are named records.
  layer_typ* next = nullptr;
  const char* name = nullptr;  // arena copy
  uint8_t index = 0;           // 1-based order of creation within its kind
  char code = ' ';
  uint8_t signal_or_visible = 0;  // the "SIGNAL" pseudo layer, or a visible colour layer
  link_typ* nets = nullptr;       // nets assigned to the layer (net_typ items)
  double setting1 = -1.0, setting2 = -1.0, setting3 = -1.0;
  int32_t int_setting1 = -1, int_setting2 = -1, int_setting3 = -1;
  uint32_t flags = 0;
  // The layer's type byte; its high four bits are the type code (12: a layer
  // whose shapes do not count in terminal distances).
  uint8_t type_byte = 0;
  // Fields of the rules and the reader.
  uint8_t direction = LAYER_ORTHOGONAL;
  bool link_below = false;
  bool link_above = false;
  // The layer flag that virtual points look for when they move to a layer.
  bool layer_flag = false;
  rule_typ* layer_rule = nullptr;
  link_typ* layer_sets = nullptr;  // the layer sets holding the layer (layer_set_typ items)
  // The offsets the command "offset" gives the layer.
  int32_t offset_x = 0, offset_y = 0;
  // The least clearances the layer allows, by object kind and node class;
  // none when the layer sets no minimum.
  rule_typ* min_rule = nullptr;
  // The temporary table's binding: the layer an entry stands for.
  layer_typ* bound = nullptr;
  // The layer's named properties.
  struct user_property_typ* properties = nullptr;
  // Plane layers: the plane kind (bits 1 and 6), the plane's position among
  // the planes in stack order (from 1), and the routing layer it lies above
  // of (it lies between that layer and the next).
  uint8_t plane_byte = 0;
  uint8_t plane_position = 0;
  uint8_t plane_below_layer = 0;
  // What the design file's layer entry gives: the kind flags, whether the
  // layer takes wires and is drawn, its escape distance (with the flag that
  // it was given), thickness and dielectric constant (-1 when not known),
  // the costs of wire length and of way, the power index among the power
  // layers and the no-via-rotation flag of its rule.
  uint8_t kind_flags = 0;
  bool routable = false;
  bool shown = false;
  bool cut = false;
  bool escape_given = false;
  int32_t escape_distance = -1;
  int32_t thickness = -1;
  double dielectric_constant = -1.0;
  int length_cost = 0;
  double way_cost = 0.0;
  double working_way_cost = 0.0;
  uint8_t power_index = 0;
  bool no_via_rotation = false;

  // The IC layer function (layer_function_code), 0 when unknown.
  uint8_t function = 0;
  layer_route_fields route;
  // A routing layer that can also serve as a plane.
  bool plane_capable = false;
  // Shown in the design view.
  uint8_t visible = 1;

  // The rules' values of the layer: its working rule (the PCB rule overlaid
  // with the layer's own), the current rule while a wire's rules apply (the
  // working rule itself, or a private copy made on the first change), and
  // the current values that the search, the checks and the costs read.
  rule_typ* working_rule = nullptr;
  rule_typ* current_rule = nullptr;
  rule_typ* private_rule = nullptr;
  int32_t current_width = 0;
  int32_t current_clearance = 0;
  int32_t current_pitch = 0;
  int32_t current_half_width = 0;
  int32_t current_way_limit = -1;
  int32_t largest_wire_clearance = 0, largest_via_clearance = 0;
  int32_t saved_wire_clearance = 0, saved_via_clearance = 0;
  int32_t shield_extent = 0;
  // The largest clearances as they were before a wire's rules applied.
  int32_t wire_saved_wire_clearance = 0, wire_saved_via_clearance = 0;
  bool usable = true;
  // Another layer of the same unshielded run lies directly above or below.
  bool adjacent_above = false, adjacent_below = false;

  bool builtIn() const { return (flags & layer_flags::kBuiltIn) != 0; }
};

// Program-wide count of layers of the design.
extern int design_layer_count;
// A one-byte copy that routers and reports loop over; the first use of the
// zone indexes writes it.
extern uint8_t layer_count_byte;
// Below 2 while the design is being read.
extern int load_phase;

// The design layers by number (1-based; entry 0 and the numbers past the
// last layer hold none).  The router and the checker ask for a layer on
// every probe, so the question is a read here rather than a call.
constexpr int kMaxRoutingLayers = 255;
extern layer_typ* design_layer_slots[kMaxRoutingLayers + 1];
// The design layer n (1-based), or none.
inline layer_typ* layer_record(int n) {
  return static_cast<unsigned>(n) - 1u < static_cast<unsigned>(kMaxRoutingLayers) ? design_layer_slots[n] : nullptr;
}
// The router's fields of design layer n; n = 0 (or a layer that does not
// exist) gives the design-wide entry.
layer_route_fields& layer_route(int n);
// The usage value in force: the layer's own when overridden, else the
// design default.
int32_t layer_usage_value(int n);
extern int32_t design_layer_usage;
// The built-in colour layer n (1-based), or none.
layer_typ* builtin_layer_record(int n);
int builtin_layer_count();
// Forgets every design layer, then makes count layers named "L1", "L2", ...;
// the built-in layers and the named layer references are kept.
void set_design_layers(int count);
// Forgets every layer of both kinds and the temporary table (a new design).
void reset_layers();

// Plane layers: design layer records kept after the routing layers (not
// counted in design_layer_count), one per plane of the stack.
constexpr uint8_t kPlaneLayerKind = (1u << 1) | (1u << 6);
extern int plane_layer_count;
bool is_plane_layer(const layer_typ* layer);
// A new plane layer lying between routing layers below_layer and
// below_layer + 1; planes keep their positions in stack order.
layer_typ* add_plane_layer(const char* name, int below_layer);
// The plane layer at that position (1 .. plane_layer_count), or none.
layer_typ* plane_layer(int position);
// The copper stack read from the top: the routing layers with the plane
// layers where the structure typed them.  A part on the other side of the
// board turns its routing layers over; with one routing layer that gives the
// same layer back, and on a board whose other copper layer is typed power (a
// two-layer board with a power back layer) the part's pads would land on the
// front.  Such a board turns the whole stack over instead.  Where the
// planes stand among two routing layers or more, the order of the file does
// not tell: those boards keep to the routing layers.
// stack_turned_over_layer answers the layer, routing or plane, at the place
// the stack turned over gives `layer`; none for a layer off the stack.
bool back_side_turns_planes_over();
const layer_typ* stack_turned_over_layer(const layer_typ* layer);

// The design reader's layer records: a layer is found or made by name
// without a routing number (index 0) and gets its number when its type makes
// it a routing layer.  number_routing_layer answers 0 when the table of 255
// routing layers is full; unnumber_routing_layer gives the last number back.
layer_typ* get_layer_record(const char* name);
int number_routing_layer(layer_typ* layer);
void unnumber_routing_layer(layer_typ* layer);

// The design layer of that name, else the built-in one.
layer_typ* find_layer(const char* name);
layer_typ* find_builtin_layer(const char* name);
layer_typ* find_design_layer(const char* name);
// Finds or makes a layer: kind 2 a design layer, any other a built-in layer.
// The result is also left in current_layer.
layer_typ* get_layer(const char* name, int kind);
// The built-in display layer of that name; made when missing, hidden in
// the view and added to the layer panel.
layer_typ* display_layer(const char* name);
extern layer_typ* current_layer;
// The "SIGNAL" pseudo layer, when one was made.
layer_typ* signal_layer();

// The design reader's temporary layer table.
layer_typ* get_tlayer(const char* name);
int tlayer_count();
layer_typ* tlayer_entry(int index);
// Binds the temporary layers and the named references whose names the
// design's routing layers now carry, and resolves the shapes of every net.
void map_layers_by_name();
void temp_layer_of_shape(shape_typ* s);
// The temporary layer index of a shape that carries the temporary-layer mark.
int shape_temp_layer(const shape_typ* s);
void set_shape_temp_layer(shape_typ* s, int index);

link_typ* find_or_add_layer_net(layer_typ* layer, net_typ* net);
void create_color_layers();
bool collect_layer_name_chars(bool char_table[256]);

// The built-in colour layers, kept for the drawing and checking code.
struct color_layer_set {
  layer_typ *error = nullptr, *place_error = nullptr, *unroute = nullptr, *keepout = nullptr, *pin = nullptr,
            *place_front = nullptr, *place_back = nullptr, *power = nullptr, *region = nullptr, *via = nullptr,
            *wire = nullptr, *poly_wire = nullptr, *component_labels = nullptr, *origin = nullptr,
            *power_pin = nullptr, *grid = nullptr, *via_grid = nullptr, *site = nullptr, *place_grid = nullptr,
            *route_major_grid = nullptr, *place_major_grid = nullptr, *engr = nullptr, *conductor = nullptr;
};
extern color_layer_set color_layers;

// A named layer reference: a shape whose zlo is 0 refers to entry zhi - 2.
struct layer_reference {
  int layer = 0;           // the layer it names, 0 when it names none
  const char* name = nullptr;
  int mirror_layer = 0;    // the layer whose mirror image it stands for, 0 when none
  bool layer_mark = false;
};
// The number of the reference of that name (case ignored), 0 when none.
int find_layer_reference_number(const char* name);
// Adds a reference and returns its number (from 2).
int add_layer_reference(const char* name, int layer, int mirror_layer, bool layer_mark);
// The reference of that number, or none.
const layer_reference* find_layer_reference(int number);
void clear_layer_references();
