// Channel-route records: the channels of the track router (rows and
// columns of the global grid), the runs of one net's global path through a
// channel (crnets) with their end pins, the tracks they are fitted onto,
// and the constraint graph between the crnets of a channel.
//
// All spans are measured along the channel and all track positions across
// it: a vertical channel's points are turned a quarter turn first ((x, y)
// becomes (-y, x)), so that one set of code serves both directions.
#pragma once

#include <cstdint>
#include <vector>

struct channel_typ;
struct crnet;
struct net_typ;
struct track_typ;
struct cr_vertex;

constexpr int32_t kNoPosition = 2147483647;

// (x, y) becomes (y, -x); the opposite turn gives (-y, x).
void rotate_quarter(int32_t* x, int32_t* y);
void rotate_quarter_back(int32_t* x, int32_t* y);

// What a path leaves the channel by at one end: the shape's box and layer
// range (a pad, a via or the wire that goes on).
struct cr_end_object {
  int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
  int zlo = 1, zhi = 1;
  const void* owner = nullptr;  // the shape it stands for, to be skipped as an obstacle
  bool partition_pin = false;   // a partition terminal's pad
};

// A node of a global path: a terminal or junction the path passes.
struct cr_node {
  cr_node* next = nullptr;
  int32_t x = 0, y = 0;
  int zlo = 1, zhi = 1;        // the node terminal's layers
  int32_t wire_width = 0;      // the widest wire at the node
  int32_t clearance = 0;       // the clearance the node needs
  int32_t pin_width = 0;       // the pin's extent across the channel
  bool partition = false;      // a partition terminal (left out of splits)
  bool lost_marker = false;    // the partition terminal's marker bit
  // A wire was inserted through the pin (it then fixes its run's track).
  bool inserted = false;
  // 2 moved into line, 3 moved across the channel by the track router;
  // such a pin stays put while the track router may not move pins.
  uint8_t moved = 0;
  // The shape by which the path leaves here, when the track router found
  // one; else the node's own terminal shape stands for it.
  const cr_end_object* exit = nullptr;
  cr_end_object own;           // the node terminal's first shape
  // The node this one is a copy of, when a pin was split off its run: the
  // pin-order code knows its pins by their first nodes.
  cr_node* origin = nullptr;
};

// A global path through a channel: its nodes in order and its net.
struct cr_path {
  cr_node* first = nullptr;
  const net_typ* net = nullptr;
  const char* net_name = "";
  bool placed = false;  // a track holds it
};

struct crpin {
  cr_node* node = nullptr;
  crnet* owner = nullptr;
  int32_t link = 0;
  int32_t word = 0;
};

struct crnet {
  crnet* next = nullptr;
  channel_typ* channel = nullptr;
  cr_path* path = nullptr;
  std::vector<const void*> attached;  // objects linked to the run
  cr_vertex* vertex = nullptr;
  track_typ* track = nullptr;
  int32_t span_lo = 0, span_hi = 0;   // along the channel
  int32_t position = kNoPosition;     // across the channel
  crpin* start = nullptr;
  crpin* end = nullptr;
  // Per end (0 start, 1 end): the side it leaves the channel axis to (4
  // positive, 3 negative, 1 or 2 level), the end object's lowest layer and
  // the end object.
  int side[2] = {0, 0};
  int end_layer[2] = {0, 0};
  const cr_end_object* end_object[2] = {nullptr, nullptr};
  uint8_t end_flags = 0;  // bit 0 start, bit 1 end: the layers meet in one
  int32_t half_width = 0;
  int32_t spacing = 0;
  int32_t exact_spacing = -1;  // cached while exact spacing is asked for
  int zlo = 1, zhi = 1;
  // Bit 0: handled in the current packing stage; bit 1 (pinned): its
  // position is fixed by its end points, a side pin or a locked placement.
  uint8_t state = 0;
  bool pinned() const { return (state & 2) != 0; }
  // Bit 1: its wires are out of the route index while the channel is
  // squeezed; bit 2: aligned to a run of the same net.
  uint8_t state2 = 0;
  bool owns_path = false;  // a piece split off another crnet's path
  // The track router's order: the weight it is packed by (longest first)
  // and the chain of constrained runs it belongs to (0 none).
  double weight = 0;
  int chain = 0;
  // The spacing the pins of the run ask for, once computed (0 before).
  int32_t pin_clearance = 0;
  // The pins at the chosen and the opposite side of the channel.
  cr_node* side_pin = nullptr;
  cr_node* other_pin = nullptr;
};

struct channel_typ {
  int direction = 1;  // 1 horizontal (along x), 2 vertical
  int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
  int index = 0;      // in its row or column
  std::vector<channel_typ*>* row = nullptr;  // the row or column it belongs to
  std::vector<cr_path*> paths;
  crnet* crnets = nullptr;
  int start_pins = 0, end_pins = 0;
  int first_layer = 1, layer_count = 0;
  std::vector<track_typ*> head, tail;  // per layer 1 .. count
  int work = 0;
  int32_t grid_pitch = 0;  // how far a span may stretch toward its end objects
  // Runs still without a track (0: the channel is finished), and whether a
  // run could not be placed in the last packing.
  int unassigned = 1;
  bool failures = false;
  // The channel of a segment of paired nets: it stands apart from its row
  // or column, and its runs are not ordered by their exits.
  bool paired_nets = false;
  bool vertical() const { return direction == 2; }
};

// The grid of channels: pitch, origin and the rows and columns.
struct channel_grid {
  int32_t pitch = 0;
  bool has_origin = false;
  int32_t origin_x = 0, origin_y = 0;
  int32_t design_xlo = 0, design_ylo = 0;  // origin without a record
  int index_offset = 0;
};

// -- channel -----------------------------------------------------------------------------
void channel_init(channel_typ* c, int layer_count);
void channel_init(channel_typ* c, int layer_count, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi);
void channel_clear_tracks(channel_typ* c, bool free_arrays);
void channel_destroy(channel_typ* c);
void channel_grid_index(channel_typ* c, const channel_grid& grid);
enum class channel_side { before, after };
channel_typ* neighbour_channel(const channel_typ* c, channel_side side);
bool remove_track(channel_typ* c, track_typ* t);
crnet* channel_add_crnet(channel_typ* c, cr_path* path, bool pin_optimisation = false);
bool channel_reinit_crnet(cr_path* path, crnet* n);
int split_crnet_at_layer_changes(channel_typ* c, crnet* n);
// A crnet of its own for some pins of a crnet (a pin group split off it),
// linked into the channel just after it; its path holds copies of the
// pins that remember their originals.
crnet* make_channel_net(channel_typ* c, crnet* from, const std::vector<cr_node*>& pins);
// The crnet keeps only the given pins of its path: its span, ends and
// measures are those of what is left.  False when none is given.
bool recompute_channel_net_ends(channel_typ* c, crnet* n, const std::vector<cr_node*>& pins);
// The crnets of the channel made again for the track router's pass: from
// the channel's paths for pass 1 (or less), from each crnet's own path
// later; outside pin-optimisation mode each is split at its layer changes.
void channel_rebuild(channel_typ* c, int pass, bool pin_optimisation = false);

// -- crnet -------------------------------------------------------------------------------
void crnet_reset(crnet* n);
crnet* crnet_create(channel_typ* c, const void* first_object = nullptr);
void crnet_destroy(crnet* n);
void crnet_set_start_pin(crnet* n, cr_node* node);
void crnet_set_end_pin(crnet* n, cr_node* node);
// The grid pitch bounds how far a span is stretched toward its end objects.
void crnet_init(crnet* n, channel_typ* c, cr_path* path, cr_node* start, cr_node* end, int32_t width,
                int32_t spacing, int zlo, int zhi, bool vertical, int32_t grid_pitch = 0);
int32_t crnet_spacing(crnet* n, bool exact);
const cr_end_object* crnet_end_object(const crnet* n, int end);
void crnet_end_sides(crnet* n);
// The node's point along (first) and across (second) the channel.
void channel_coordinates(const channel_typ* c, int32_t x, int32_t y, int32_t* along, int32_t* across);
bool crnet_end_on_partition_pin(const crnet* n, int end, bool check);
bool crnet_ends_on_partition_pins(const crnet* n);
bool both_ends_above(const crnet* n);

// -- constraint graph --------------------------------------------------------------------
struct cr_edge {
  cr_vertex* from = nullptr;
  cr_vertex* to = nullptr;
  uint8_t kind = 0;     // 0 horizontal; 1 and 2 the from-crnet's side of the to-crnet
  int32_t weight = 0;
  cr_edge* next_out = nullptr;
  cr_edge* next_in = nullptr;
  bool visited = false;
};

struct cr_vertex {
  int in_degree = 0, out_degree = 0;
  cr_edge* in = nullptr;
  cr_edge* out = nullptr;
  crnet* net = nullptr;
};

void vertex_init(cr_vertex* v);
void vertex_init_for(cr_vertex* v, crnet* n);
void vertex_add_out_edge(cr_vertex* v, cr_edge* e);
void vertex_add_in_edge(cr_vertex* v, cr_edge* e);
// list 2 the out list, 1 the in list.
void vertex_add_edge(cr_vertex* v, cr_edge* e, int list);
void edge_reset(cr_edge* e);
void edge_init(cr_edge* e, cr_vertex* from, cr_vertex* to, int kind, int32_t weight);
// The edge's relation as seen from v: its kind from the from-vertex, the
// other side (3 - kind) from the to-vertex.
int edge_relation(const cr_edge* e, const cr_vertex* v);
