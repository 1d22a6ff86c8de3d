// The global router's model: the records of its net graph (gnets, gterms,
// gpins, gpin shapes, gwires, gguides), the tile grid over the design with
// one gtile per tile position and layer, the per-layer size table, the
// layer-pair via tables and the interval lists from which tile capacities
// are counted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct link_typ;
struct net_typ;
struct term_typ;
struct wire_typ;

struct gnet_typ;
struct gterm_typ;
struct gpin_typ;
struct gwire_typ;

// Capacity units per track of a layer's base wire pitch, and per via.
constexpr int32_t kTrackUnit = 100;

struct gguide_typ {
  gguide_typ* next;
  wire_typ* conn;
  term_typ* from_term;
  term_typ* to_term;
  gterm_typ* from;
  gterm_typ* to;
  int32_t box[4];  // xhi, yhi, xlo, ylo: an empty box for later growth
  int32_t value;
};

// Bits of gnet_typ::flags.
namespace gnet_flags {
constexpr uint8_t kBundleMember = 1u << 1;
constexpr uint8_t kBundle = 1u << 3;  // may be routed as a bundle
constexpr uint8_t kSimplePins = 1u << 4;
}  // namespace gnet_flags

struct gnet_typ {
  gnet_typ* next;
  gterm_typ* gterms;
  gwire_typ* gwires;
  gguide_typ* gguides;
  int32_t counter_a, counter_b;
  int32_t wire_span;  // bundles: the largest wire span of the routing layers
  void* pass_word;
  uint32_t word;
  uint8_t flags;
  net_typ* net;  // the design net the gnet stands for
  int32_t h_length, v_length;  // cells of its paths run horizontally and vertically
  uint8_t route_flags;         // gnet_route_flags
  struct glayer_pair_typ* layer_pair;  // the pair it is confined to, or none
  int32_t on_pair_length, off_pair_length;
  uint8_t xtalk_state;  // the net's crosstalk state from the second pass (0 none asked)
};

// Bits of gnet_typ::route_flags.
namespace gnet_route_flags {
constexpr uint8_t kCritical = 1u << 2;
constexpr uint8_t kDone = 1u << 3;
}  // namespace gnet_route_flags

// The global router's mark on a design connection (wire_typ::kind, a bit the
// database leaves free): the connection joining its net's two farthest pins,
// routed before the others of the net while the net is ordered.
constexpr uint32_t kLongestPairMark = 1u << 29;

// Bits of gterm_typ::steiner_flags.
namespace gterm_steiner {
constexpr uint8_t kSteiner = 1u << 0;
constexpr uint8_t kStay = 1u << 3;
}  // namespace gterm_steiner

// Bits of gterm_typ::flags.
namespace gterm_flags {
constexpr uint8_t kAtTile = 1u << 0;
constexpr uint8_t kJoined = 1u << 1;    // grew through a wire of the joining kind
constexpr uint8_t kBorrowed = 1u << 2;  // sits on the nearest existing tile, not its own
}  // namespace gterm_flags

struct gterm_typ {
  gterm_typ* next;
  void* partner;
  gnet_typ* gnet;
  gpin_typ* gpins;
  gwire_typ* out_gwires;
  gwire_typ* in_gwires;
  int32_t gwire_count;
  uint32_t word;
  uint32_t kind_word;  // bits 0-2: 1 a terminal gterm, 3 a gterm made at a tile
  uint8_t flags;
  uint8_t steiner_flags;  // gterm_steiner bits
};

struct gpin_shape_typ;

struct gpin_typ {
  gpin_typ* next;
  gterm_typ* gterm;
  gpin_shape_typ* shapes;
  int32_t gwire_count;
};

// Bits of gpin_shape_typ::flags.
namespace gpin_bits {
constexpr uint32_t kCodeMask = 63u;  // blocked exits: N, S, E, W, up, down
constexpr uint32_t kNoExit = 63u;
constexpr uint32_t kSideShift = 6;   // bits 6-9 the side the pin must leave by
constexpr uint32_t kSideMask = 15u << kSideShift;
constexpr uint32_t kSideFieldMask = 63u << kSideShift;  // bits 6-11
constexpr uint32_t kExitShift = 12;  // bits 12-21 the exit mask
constexpr uint32_t kExitMask = 1023u << kExitShift;
constexpr uint32_t kBandShift = 22;  // bits 22-25: reaches the high-y, low-y, high-x, low-x band
constexpr uint32_t kBandMask = 15u << kBandShift;
constexpr uint32_t kFullAccess = 0x3c3f000u;
}  // namespace gpin_bits
namespace gpin_shape_flag_byte {
constexpr uint8_t kSmall = 1u << 0;
constexpr uint8_t kSimple = 1u << 1;
constexpr uint8_t kSingleItem = 1u << 2;
}  // namespace gpin_shape_flag_byte

struct gpin_shape_typ {
  gpin_shape_typ* next;
  gpin_typ* gpin;
  int32_t cell;     // index of the tile's cell in the grid
  link_typ* items;  // the terminal's shapes reaching into the tile (owned)
  int32_t value;
  int16_t width_a, width_b;  // width classes of the pin's access widths
  uint32_t flags;
  uint8_t flag_byte;
};

// One step of a gwire's global path.
struct gwire_shape_typ {
  gwire_shape_typ* next;
  gwire_typ* gwire;
  int32_t begin_cell, end_cell;
  int32_t width;   // capacity units
  int32_t length;
  uint32_t dir_word;  // bits 0-2 the direction, 3-5 and 6-8 lane modes, 9 polarity
};

// What a gwire's charge left on the cell of a Steiner point at one of its
// ends (interior h and v, via sites, blockage of the N, S, E and W sides):
// how a path is charged there depends on the other paths meeting at the
// point, and those come and go while it stays, so taking it off gives
// back what was charged rather than weighing it again.
struct gwire_steiner_charge {
  bool set;
  int32_t cell;
  int32_t amount[7];
};

struct gwire_typ {
  gwire_typ* next;
  gwire_typ* prev;
  void* third;
  gnet_typ* gnet;
  wire_typ* conn;
  gpin_typ* from;
  gpin_typ* to;
  void* path_a;
  void* path_b;
  gwire_typ* next_from;  // next gwire leaving the same gterm
  gwire_typ* next_to;    // next gwire arriving at the same gterm
  gwire_shape_typ* shapes;
  gwire_shape_typ* shapes2;
  void* seg_pairs;
  int32_t* layer_clear;  // n + 1 per-layer clearances, or none (owned)
  uint8_t flags;         // bit 0 reversed
  gwire_steiner_charge steiner_charge[2];  // at the from end, at the to end
};

// Bits of gseg_typ::flags.
namespace gseg_flags {
constexpr uint8_t kHardLo = 1u << 0;
constexpr uint8_t kHardHi = 1u << 1;
constexpr uint8_t kFullSpan = 1u << 2;
}  // namespace gseg_flags

// One interval of an interval list (sorted by lo, pairwise disjoint).
struct gseg_typ {
  gseg_typ* next;
  int32_t lo, hi;
  uint8_t flags;
};

// Bits of gtile_typ::flags_a and flags_b.
namespace gtile_flags {
constexpr uint8_t kOpenWiring = 1u << 4;  // A: unrouted wiring or a blocking terminal lies in it
constexpr uint8_t kCutHighY = 1u << 5;    // A
constexpr uint8_t kCutLowY = 1u << 6;     // A
constexpr uint8_t kCutHighX = 1u << 7;    // A
constexpr uint8_t kCutLowX = 1u << 0;     // B
constexpr uint8_t kBlocker = 1u << 5;     // B: a blocking wire, pin or keepout was met
}  // namespace gtile_flags

// Bits of gtile_typ::dir_word.
namespace gtile_dir {
constexpr uint32_t kTopRow = 1u << 0, kBottomRow = 1u << 1, kRightCol = 1u << 2, kLeftCol = 1u << 3;
constexpr uint32_t kNoViaUp = 1u << 4, kNoViaDown = 1u << 5;
constexpr uint32_t kLittleViaUp = 1u << 6, kLittleViaDown = 1u << 7;
constexpr uint32_t kPreferH = 0x100u, kPreferV = 0x200u, kPreferMask = 0x300u;
constexpr uint32_t kChannelMask = 0xc00u;
constexpr uint32_t kLayerH = 0x1000u, kLayerV = 0x2000u, kLayerMask = 0x3000u;
constexpr uint32_t kBlockMask = 0xc000u;
}  // namespace gtile_dir

struct gtile_typ {
  int32_t charge_mark;
  uint32_t word2;
  // Capacities in hundredths of a base track; 0xffff from 65,536 up.
  uint16_t cap_h, cap_v;  // across horizontally, across vertically
  uint16_t band_hy, band_ly, band_hx, band_lx;
  int16_t use_h, use_v, use_hy, use_ly, use_hx, use_lx;
  int16_t via_blk_hy, via_blk_ly, via_blk_hx, via_blk_lx;
  int16_t via_use, via_cap;
  uint16_t col, row;
  uint8_t layer;
  uint8_t flags_a, flags_b, spare;
  uint32_t dir_word;
  uint8_t marks;  // gtile_marks bits
};

// Bits of gtile_typ::marks.
namespace gtile_marks {
constexpr uint8_t kRegionRule = 1u << 0;
constexpr uint8_t kNoEdgeOverflow = 1u << 3;
constexpr uint8_t kBlockageInUsage = 1u << 4;
}  // namespace gtile_marks

struct gtile_grid_typ {
  gtile_grid_typ() = default;
  gtile_grid_typ(const gtile_grid_typ&) = delete;
  gtile_grid_typ& operator=(const gtile_grid_typ&) = delete;
  // The grid outlives every global-routing command; the program's end frees it.
  ~gtile_grid_typ() {
    for (gtile_typ* t : cells) delete t;
  }
  int32_t cols = 0, rows = 0, layers = 0;
  std::vector<gtile_typ*> cells;  // empty when there is no grid

  bool exists() const { return !cells.empty(); }
  int32_t cellIndex(int c, int r, int z) const { return c + (z - 1) * cols * rows + (r - 1) * cols - 1; }
  gtile_typ* at(int c, int r, int z) const {
    if (c < 1 || c > cols || r < 1 || r > rows || z < 1 || z > layers) return nullptr;
    return cells[cellIndex(c, r, z)];
  }
  gtile_typ* cell(int32_t i) const { return i >= 0 && i < static_cast<int32_t>(cells.size()) ? cells[i] : nullptr; }
};
extern gtile_grid_typ gtile_grid;

// One layer's sizes; capacities are in hundredths of the base track.
struct glayer_info {
  int32_t via_blk_h, via_extra_h, via_blk_v, via_extra_v;
  int32_t wire_pitch, via_pitch, direction, wire_clear, wire_width;
  int32_t via_width, via_height, via_clear;
  int32_t base_wire_pitch, base_wire_width, track_unit;
  int32_t base_via_pitch_y, base_via_pitch_x, via_unit;
  int32_t cost_a, cost_b;
  int32_t pass_value;
  int32_t wire_span_tiles;
  int32_t pass_a, pass_b, pass_c;
  int32_t max_segment_tiles;
  int32_t flags;  // bit 0: a routing layer with a horizontal or vertical direction
  int32_t pass_d;
  int32_t h_length, v_length;  // cells of global paths run on the layer
  int32_t low_capacity;        // a side of this capacity or less is priced by the low-capacity table
  int32_t via_cost_up, via_cost_down, wrong_way_cost;
  int32_t free_tracks;   // free capacity of its cells, in tracks
  int32_t utilisation;   // percent, 100 unless nets stray from their pairs
};

// The per-layer table (index = layer, 0 unused) and the layer-pair tables,
// indexed [i * (n + 1) + j].
struct groute_layer_tables {
  int n = 0;
  std::vector<glayer_info> info;
  std::vector<term_typ*> pair_via;
  std::vector<int32_t> pair_hops;
  std::vector<int32_t> pair_span_count;
  std::vector<uint32_t> pair_span;  // ten planes of (n + 1)^2 words
  std::vector<double> side_wall_capacitance, area_capacitance, sheet_resistance;

  int32_t idx(int i, int j) const { return i * (n + 1) + j; }
  uint32_t& span(int plane, int i, int j) { return pair_span[static_cast<size_t>(plane) * (n + 1) * (n + 1) + idx(i, j)]; }
  bool spanHas(int i, int j, int z) {
    return z >= 1 && z <= 256 && (span((z - 1) / 32, i, j) & (1u << ((z - 1) % 32))) != 0;
  }
};
extern groute_layer_tables glayer;

// Global state of the model.
struct groute_state {
  int32_t tile_size = 0, tile_half = 0;
  int32_t user_tile_size = -1;
  double tile_scale = 0.0;
  bool tiles_built = false;
  bool big_design = false, many_connections = false;
  int signal_layer_count = 0;
  int local_direction_mode = 0, applied_direction_mode = 0;
  bool pin_opt_active = false;
  int application = 0;  // groute_application: 10 pcb, 0 unset
  // On a board a via's usage is charged to every layer it passes; the
  // user may turn that off ("gr_pcb_thru_via" 0) for boards with blind vias.
  bool through_vias_on = true;
  bool placement_changed = false;
  bool user_directions = false;
  gnet_typ* gnets = nullptr;
  gnet_typ* gnets_tail = nullptr;
  gnet_typ* bundle_gnets = nullptr;
  gnet_typ* bundle_gnets_tail = nullptr;
  link_typ* extra_gterms = nullptr;
  int32_t tiles_created = 0;
  int32_t open_gwires = 0;
  int32_t steiner_count = 0;
  int32_t charge_generation = 0;
  link_typ* blocked_pins = nullptr;
  // How often the detail router found a corridor open on every layer it
  // could take and still in conflict: each time the maze space corridors
  // are widened by doubles.  A new global route starts from its own width.
  int corridor_space_doublings = 0;
};
extern groute_state groute;

// -- records ----------------------------------------------------------------------

gnet_typ* gnet_new(bool bundle);
gterm_typ* gterm_new(gnet_typ* gnet);
gpin_typ* gpin_new(gterm_typ* gterm);
gwire_typ* gwire_alloc();
gguide_typ* gguide_new(gnet_typ* gnet, gterm_typ* from, gterm_typ* to, wire_typ* conn);
gwire_typ* gwire_new(gnet_typ* gnet, gwire_typ* after, gpin_typ* from, gpin_typ* to, wire_typ* conn,
                     const int32_t* layer_widths);
gpin_shape_typ* gpin_shape_alloc();
gwire_shape_typ* gwire_shape_alloc();
void gwire_shape_free_chain(gwire_shape_typ* first);
void gwire_free(gwire_typ* w);
void gpin_shape_free(gpin_shape_typ* s);
// Frees every gnet with its records and the extra gterms.
void groute_free_nets();
// A new design: the net graph, the blocked pins, the grid and the settings
// of the last design go.
void reset_global_router();
// Gives the pages of the record pools back.
void groute_release_pools();
// Live record counts (for the connectivity summary).
long long gnet_live_count();
long long gterm_live_count();
long long gpin_live_count();
long long gpin_shape_live_count();

// -- gwire links -----------------------------------------------------------------

gterm_typ* gpin_gterm(const gpin_typ* p);
void gwire_attach_from(gwire_typ* w);
void gwire_attach_to(gwire_typ* w);
void gwire_detach_from(gwire_typ* w);
void gwire_detach_to(gwire_typ* w);
// Appends one step of a gwire's path, from the previous cell to the cell.
void gwire_add_step(gwire_typ* w, int32_t cell, int32_t previous, int32_t amount);

// The first item of a gpin shape and the terminal that owns it.
struct shape_typ;
shape_typ* gpin_shape_first_shape(const gpin_shape_typ* s);
term_typ* gpin_shape_term(const gpin_shape_typ* s);
// The union of the boxes of a gpin shape's items; false when it has none.
bool gpin_shape_box(const gpin_shape_typ* s, int32_t* xlo, int32_t* ylo, int32_t* xhi, int32_t* yhi);

// -- interval lists ----------------------------------------------------------------

// Merges [lo, hi] into the list; the gseg holding it, or none when hi < lo.
gseg_typ* gseg_insert(gseg_typ** list, int32_t lo, int32_t hi, bool hard, bool full_span);
void gseg_free_list_append(gseg_typ* chain);
// Gives the free list back to the pool.
void gseg_free_all();
long long gseg_free_list_length();
struct gseg_count_result {
  int64_t units = 0;
  bool any_gap = false;
  bool full_span_seen = false;
  int32_t first_full_lo = 0, last_full_hi = 0;
};
// Capacity of the gaps of the list in units of track_unit per pitch.
gseg_count_result gseg_count_tracks(const gseg_typ* list, int32_t pitch, int32_t track_unit);

// -- width classes ---------------------------------------------------------------

int gwidth_class(int32_t width);
// The width a class stands for; 0 for class 0 or one never given.
int32_t gwidth_of_class(int cls);
void gwidth_class_clear();

// -- charging ------------------------------------------------------------------------

void charge_generation_advance(int32_t amount);
bool gtile_charged(const gtile_typ* t, int kinds);
void gtile_mark_charged(gtile_typ* t, int kind);
// Adds the amount, or subtracts it without going below 0.
void usage_change(int16_t* value, int32_t amount, bool add);

// The cell of a point on a layer; -1 outside the grid.
int32_t gtile_cell_of_point(int32_t x, int32_t y, int layer);
// Column and row (1-based, clamped to the grid) of a coordinate.
int gtile_col_of(int32_t x);
int gtile_row_of(int32_t y);
void gtile_cell_position(int32_t cell, int* c, int* r, int* z);
// A cell's column, row and layer.
struct gtile_cell_pos {
  int c = 0, r = 0, z = 0;
};
inline gtile_cell_pos gtile_position_of(int32_t cell) {
  gtile_cell_pos p;
  gtile_cell_position(cell, &p.c, &p.r, &p.z);
  return p;
}
// The direction code of a global wire's segment.
inline int gwire_dir(const gwire_shape_typ* s) { return static_cast<int>(s->dir_word & 7u); }
// Deletes every tile and the grid.
void gtile_grid_delete();
