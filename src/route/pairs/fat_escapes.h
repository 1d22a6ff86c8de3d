// Escape shapes of fat terminals: where the fat wire of a pair may leave a
// fat terminal so that every member wire can follow it out side by side.
// A fat pin whose members sit on one component may have its pads stretched
// to and past the component's outline, with escape rectangles on the
// neighbouring routing layers; escape shapes are the fat terminal's own
// shapes marked with one of two escape bits, and the fat terminal keeps an
// escape direction and the axis its pads were stretched along.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/box.h"

struct net_typ;
struct place_typ;
struct shape_typ;
struct term_typ;
struct wire_typ;

// Escape bits of a shape's extension word; the escape orientation reads
// them together: 1 for a pad stretched in y or a rectangle beside a
// component (left or right), 2 for a pad stretched in x or a rectangle
// above or below one.
constexpr uint32_t kEscapeBitAcross = 1u << 26;
constexpr uint32_t kEscapeBitAlong = 1u << 27;
int shape_escape_orientation(const shape_typ* s);
// Sets the bit of the orientation (1 or 2) and clears the other; 0 clears
// both.
void set_shape_escape_orientation(shape_typ* s, int orientation);

// The pair byte of a fat terminal: bits 0-1 the pad extension axis (1 y,
// 2 x), bit 2 polarity fixed by the members' alignment, bits 3-6 the escape
// direction (1 N, 2 S, 3 E, 4 W).  Fat terminals live for one pair attempt,
// so the bytes are kept here and forgotten when the attempt ends.
int term_pair_byte(const term_typ* t);
int term_escape_direction(const term_typ* t);
void set_term_escape_direction(term_typ* t, int direction);
int term_escape_axis(const term_typ* t);
void set_term_escape_axis(term_typ* t, int axis);
bool term_polarity_aligned(const term_typ* t);
void set_term_polarity_aligned(term_typ* t, bool aligned);
void forget_pair_bytes();

// The members a fat terminal stands for in the attempt: their pins and the
// member connections that run from them, one of each per member, and the
// pair values of every layer (index: layer number).  Kept with the pair
// bytes and forgotten with them.
struct dp_fat_members {
  std::vector<term_typ*> pins;
  std::vector<wire_typ*> wires;
  // The pins' shapes taken out of the zones while the fat wire is
  // searched.
  bool hidden = false;
  std::vector<shape_typ*> unzoned;
};
void set_fat_members(const term_typ* fat, const std::vector<term_typ*>& pins, const std::vector<wire_typ*>& wires);
const dp_fat_members* fat_members(const term_typ* fat);
// Takes the member pins' shapes out of the zones (the fat terminal covers
// them while its fat wire is searched) or puts them back; whether they
// were hidden before.
bool show_fat_members(const term_typ* fat, bool shown);

// Small predicates of pair wiring.
bool is_real_xyz(const term_typ* t);
// A via or XYZ point where more than two live wires meet.
bool is_branching_via(const term_typ* t);
bool is_pin_like(const term_typ* t);
// False only when both terminals belong to one component.
bool not_on_same_component(const term_typ* a, const term_typ* b);
// Whether the shape meets the box on the layers; for a diagonal path the
// box must also reach into the path's outline.  *overlap is the overlap's
// width plus height.
bool shape_box_overlap(const shape_typ* s, const box_typ& box, int first_layer, int last_layer, int32_t* overlap);

// The nearest layer from the layer in the step's direction (+1 or -1) that
// carries wiring, or 0.
int next_routing_layer(int layer, int step);

// The pair values of one layer for the attempt: the members' gap and the
// fat width (index: layer number).
struct dp_layer_pair_values {
  int32_t gap = 0;
  int32_t fat_width = 0;
};
void set_attempt_pair_values(const std::vector<dp_layer_pair_values>& values);
// The fat width and gap of the attempt on the layer; zeros outside an
// attempt.
dp_layer_pair_values attempt_pair_values(int layer);

// Pad sides (targets of an extension).
enum dp_pad_side : int { kPadLeft = 0, kPadRight = 1, kPadBottom = 2, kPadTop = 3 };
// The target of a side pulled back to the near side of a keepout that
// covers more than two thirds of the pad across on its way.
int32_t clip_extension(int side, const shape_typ* pad, int32_t target);
// In IC mode: the target no further than past the small keepouts lying on
// the pad itself (a large one pulls it back as clip_extension does).
int32_t clip_extension_past_small(int side, const shape_typ* pad, int32_t target);

// Escape rectangles beside a stretched pad on the nearest routing layers
// above and below the fat pin's layers: from v to v + a beyond the
// component's side.  The number made.
int add_escape_rect_above(term_typ* fat_pin, const shape_typ* pad, int32_t component_top, int32_t v, int32_t a);
int add_escape_rect_below(term_typ* fat_pin, const shape_typ* pad, int32_t component_bottom, int32_t v, int32_t a);
int add_escape_rect_right(term_typ* fat_pin, const shape_typ* pad, int32_t component_right, int32_t v, int32_t a);
int add_escape_rect_left(term_typ* fat_pin, const shape_typ* pad, int32_t component_left, int32_t v, int32_t a);

// The fat pin of two member pins of the placeholder net: on each layer
// where both members have copper, a rectangle over both pads; none when
// no layer has both.
term_typ* make_pair_fat_pin(net_typ* net, const term_typ* a, const term_typ* b);
// A fat terminal of the net at (x, y) on layers lo..hi owning the chain of
// shapes, zoned; null (the chain freed) when no terminal can be made.
term_typ* pair_terminal_from_shapes(net_typ* net, shape_typ* head, int32_t x, int32_t y, int lo, int hi);

// Whether the "enlarge_term" setting or an earlier stretch of one of the
// members allows the pads of a fat pin to be stretched.
bool pad_extension_allowed(const std::vector<term_typ*>& members, int enlarge_term);

// Stretches the pads of a fat pin whose members (pin-like, all of one
// component) are given, by the setting (2 in x, 3 in y, else by shape) and
// the layers' pair values; true when any pad moved (the fat pin and its
// members are then marked stretched, and the fat pin keeps the axis).
bool extend_fat_pin_pads(term_typ* fat_pin, const std::vector<term_typ*>& members,
                         const std::vector<dp_layer_pair_values>& values, int enlarge_term);

// With an escape direction, the terminal's escape shapes that meet a shape
// of the other terminal that is no escape shape go, and so does the
// direction.
void drop_overlapping_escape_shapes(term_typ* fat, const term_typ* other);
// For each end of the wire with an escape direction: its first escape
// rectangle goes, and the direction with it, when it meets wiring of the
// placeholder net on its layers or another shape of the placeholder net's
// terminals.
void drop_blocked_escape_shapes(net_typ* placeholder, wire_typ* wire);

// One segment of a member's earlier path, in the path's order of travel:
// its box (the wire's width included), layers and direction (0 none).
struct dp_path_segment {
  box_typ box;
  int zlo = 0;
  int zhi = 0;
  int dir = 0;
};

// The path segments of wires run one after another from the terminal on,
// each wire's shapes turned to the travel; vias leave a change of layer
// between two segments.
std::vector<dp_path_segment> path_segments_from(const std::vector<wire_typ*>& wires, const term_typ* start);

// The side most of the members' exit sides face (1 N, 2 S, 3 E, 4 W), 0 on
// a tie at the top or with no votes.  Each entry holds one member's six
// side bits (bits 0-3 north, south, east, west).
int dominant_side_of_votes(const std::vector<int>& side_bits);
int dominant_pin_side(const std::vector<term_typ*>& members);

// The direction a path segment leaves by (reversed when asked); for one
// without a direction, away from the farthest side of the pad box, 0 when
// its centre lies inside.
int segment_escape_direction(const dp_path_segment& segment, const box_typ& pad, bool reversed);

// Brings each member out of its pad on the layer, against the direction,
// into the box, and puts the members (and their wires alongside) in the
// order their stubs come out in across the direction; false when one does
// not fit.
bool place_members_in_channel(std::vector<term_typ*>* members, std::vector<wire_typ*>* wires, const box_typ& box,
                              int32_t ref_x, int32_t ref_y, int layer, int direction, bool wide);

// The escape channel of a fat terminal from the first member's earlier
// path: a rectangle on the layer of the path's segment after the one that
// leaves the terminal, through which all members come out side by side.
// True when made: the terminal then has the channel in front of its
// shapes, an escape direction, and the members' order across the channel
// as its polarity for the channel's layer and direction.
bool make_pair_escape_channel(term_typ* fat, const std::vector<dp_path_segment>& path,
                              std::vector<term_typ*>* members, std::vector<wire_typ*>* wires);

// The row of the members' net order in their group's polarity array,
// appended when new; 0 without a group or array.
int polarity_of_order(const std::vector<term_typ*>& members);

// The polarity table of a fat terminal, made on demand (kept, like the
// pair byte, for one attempt and forgotten with it).
struct dp_polarity_table;
dp_polarity_table* term_polarity_table(const term_typ* t, bool make);
