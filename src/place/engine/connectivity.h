// The placement engine's picture of the design's connectivity: components
// and nets numbered, each component's net list, each net's counted pins
// (PIN and SMD terminals) with the grid cell they stand on, and the per-run
// marks, weights and priorities the constructive passes and the cost kernels
// share.  Everything is indexed (component 0..n-1, net 0..m-1, pin 0..k-1)
// so that the measures are plain loops over vectors and small fixtures can
// be built without a design.
#pragma once

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

struct net_typ;
struct place_typ;
struct term_typ;

// Bits of plc_net_rec::flags.
namespace plc_net_flag {
constexpr uint32_t kOrdered = 1u << 3;      // a pin order or length-ruled from-tos
constexpr uint32_t kSpecial = 0x4000;       // placed by the model's special-net cost
constexpr uint32_t kChoiceVisit = 1u << 26; // touched by the next-component choice
constexpr uint32_t kFromToOrder = 1u << 31; // with kOrdered: the order comes from the from-tos
}  // namespace plc_net_flag

// Pin roles read by the target search (the database's pin types).
namespace plc_pin_role {
constexpr uint8_t kSource = 1, kLoad = 2, kTerminator = 4;
}

// A from-to connection of a net with its length limits in database units
// (INT32_MIN or INT32_MAX: unset).
struct plc_fromto_rec {
  int from_pin = -1, to_pin = -1;  // counted pins, -1 when the end is none
  bool length_rule = false;
  int32_t max_length = INT32_MIN;
  int32_t min_length = INT32_MIN;
};

struct plc_pin_rec {
  int comp = -1;  // owner component, -1 when the pin has none
  int net = -1;
  // On an internal placement net: the design net the pin belongs to.
  int real_net = -1;
  int row = 0, col = 0;  // grid cell
  int escape = 0;        // escape class: 0 square, 1 wide, 2 tall
  uint8_t pin_type = 0;  // plc_pin_role bits
  int32_t x = 0, y = 0;  // database units
  // Pins reached from this one by a wire that is not of the excluded kind.
  std::vector<int> wired_to;
  term_typ* term = nullptr;
};

struct plc_net_rec {
  net_typ* net = nullptr;
  std::string name;
  int pin_count = 0;  // the net's own pin count
  bool power = false;
  bool paired = false;  // a member of a differential pair
  uint32_t flags = 0;
  int16_t weight = 0;
  int16_t placed_count = 0;
  int16_t big_mark = 0;  // also the net's connectivity-group number
  int serial = 0;
  int large_pin_count = 0;
  int order_count = 0;  // pins of the pin order, for the congestion record's parity
  int32_t length_limit = 0;  // the net's minimum length, 0 when none
  double evaluated_cost = 0.0;  // its box cost at the last placement evaluation
  std::vector<int> pins;  // counted pins in the net's terminal order
  std::vector<plc_fromto_rec> fromtos;
  int32_t visit_stamp = 0;
};

struct plc_image_rec {
  std::string name;
  int32_t width = 0, height = 0;  // footprint, database units
  double cell_w = 1.0, cell_h = 1.0;  // size in grid cells
  int row_kind = 0;  // 0 square, 1 wide, 2 tall
  bool through_hole = false;
  bool one_sided = true;
  bool small = false;
  int pin_count = 0;
  int instances = 0;
  int16_t front_count = 0, back_count = 0, either_count = 0;
  int16_t side_priority = 0;
  uint8_t preferred_side = 2;
};

struct plc_comp_rec {
  place_typ* place = nullptr;
  std::string name;
  int image = -1;            // current image
  int side_image[2] = {-1, -1};
  std::vector<int> nets;     // the net list
  int net_count = 0;
  std::vector<int> pins;     // the component's counted pins
  std::vector<int> internal_nets;
  int16_t discrete = 0;
  int serial = 0;
  int32_t visit_stamp = 0;
  // state of the constructive passes
  bool placed = false, fixed = false, selected = false;
  int side = 0;
  int rotation = 0;  // hundredths of a degree
  int grid_row = 0, grid_col = 0;
  int associated = -1;  // the associated large component
  int tie_count = 0;
  bool has_ordered_nets = false;
  uint32_t flag_word = 0;  // kLengthViolation
  // connectivity groups
  int16_t group = 0, group_size = 0;
  int best_partner = -1;
  int32_t mark = 0;
  int16_t priority = 0;
  int cluster_index = 0;  // cluster (placement group) number, 0 none
  // clustering
  int partner = -1;
  double affinity = 0.0;
  int shared_nets = 0;
  int connection_count = 0;
  int16_t group_id = 0;
  int pair_mark = 0;
  // initial order
  int state = 0;
  int placed_links = 0;
  double link_strength = 0.0;
};

constexpr uint32_t kLengthViolation = 0x80000;

// The measures' settings and run state beside the engine's own.  The engine
// sets the mode and parameter fields before it calls the measures.
struct plc_conn_settings {
  int mode_code = 0;
  bool ic_mode = false;
  int net_size_limit_small = 35;
  int net_size_limit_large = 50;
  int net_size_break = 0;
  int net_size_histogram[102] = {};
  int block_count = 1, block_rows = 1, block_cols = 1;
  int grid_rows = 1, grid_cols = 1;
  int connected_parts = 0, connected_discretes = 0;
  int component_serial_count = 0, net_serial_count = 0;
  int32_t visit_counter = 0;
  bool discrete_dominated = false;
  int pair_terms_on = 0;
  int diff_pair_count = 0;
  bool has_power_planes = false;  // power layers or split power-plane nets
  int placeable_count = 0;
  int side_count = 1;
  double side_fill_front = 0.0, side_fill_back = 0.0;  // percent
  bool selected_only = false;
  bool two_side_pressure = false;  // both sides of a two-sided board are crowded
  int cluster_size_limit = 4;
};

struct plc_conn_model {
  std::vector<plc_comp_rec> comps;
  std::vector<plc_net_rec> nets;
  std::vector<plc_pin_rec> pins;
  std::vector<plc_image_rec> images;
  plc_conn_settings set;

  void clear() { *this = plc_conn_model{}; }
  bool counted_comp(int pin) const { return pins[static_cast<size_t>(pin)].comp >= 0; }
  // The net of the component's list passes the size filter of the measures
  // (power nets never do).
  bool net_passes(const plc_comp_rec& c, int net) const;
  // The component's pin count on the net, or -1: its first counted pin.
  int first_pin_on(int comp, int net) const;
  // Two sides are in use and at least one of them is crowded.
  bool crowded_two_sided() const;
};

// The model the engine works on.
extern plc_conn_model plc_conn;

// Builds the model from the design: every component with its net list and
// counted pins, every net with its pins in terminal order, its from-to
// length limits and wire links, every image; numbers components and nets.
// Pin and component cells start at their database coordinates divided by
// cell_size (1 keeps database units).  The engine calls it once before its
// first run and again after the design changed.
void plc_connectivity_setup(int32_t cell_size);
// Moves the grid cells of every pin and component origin to the cells the
// engine's grid gives their database positions.
using plc_cell_of_point = void (*)(int32_t x, int32_t y, int* row, int* col, void* data);
void plc_connectivity_set_cells(plc_cell_of_point cell_of, void* data);

// The model's index of a design component (-1 when the model has none).
int plc_comp_index(const place_typ* component);

// Appends the net to the component's list unless it holds it already.
void plc_add_auto_net(int comp, int net);
// Serial numbers 1, 2, 3 ... in list order for components and nets.
void plc_number_components_and_nets();

// -- connectivity scores ----------------------------------------------------

double plc_net_weight(int net, int variant);
struct plc_pair_result {
  int shared = 0;
  double strength = 0.0;
  double big_ratio = 0.0;
  int big = 0;
};
plc_pair_result plc_pair_connectivity(int a, int b, bool repeat);
double plc_fixed_neighbour_weight(int comp, int variant);
double plc_length_rule_bonus(int comp);
double plc_length_rule_pair_bonus(int net, int comp);
double plc_net_end_bonus(int net, int comp);
int plc_count_placed_per_net();
void plc_count_placed_on_nets(bool reset, int comp);
