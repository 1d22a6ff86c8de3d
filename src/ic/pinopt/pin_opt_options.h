// The options of one "pin_optimization" command: what every step of pin
// optimisation reads, with the design-level pin-assignment rules that the
// images and components inherit what they do not set themselves.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

struct PinAssignment;
struct padstack_typ;

// The values an option sets, at their defaults.
struct pin_opt_values {
  int32_t mode = 0;  // 0 all, 1 input, 2 assign, 3 output, 4 fast
  int32_t iterations = 5;
  bool iterations_given = false;
  bool keep_pin_point = false;
  bool assign_io = true;
  int32_t optimized_pin_status = 2;  // 0 fixed, 1 floating, 2 unchanged
  bool use_groute = true;
  int32_t free_pins = 3;  // bit 1 unconnected, bit 2 single
  bool cut_keepout = false;
  bool use_dbu = true;
  int32_t gtile_size = 6;  // 0 default, 1-4 2x-5x, 5 wire grid, 6 pin width, 7 auto
  bool check_bus = false;
  int32_t groute_count = 3;
  bool zone_pin = false;
  bool make_edge_pin = false;
  bool wrong_way_grid = true;

  // What the rounds keep while they run.
  int32_t margin = 0, penalty = 0;  // the position search's range margin and connection penalty
  int32_t search_edge_offset = 0;
  uint32_t scope = 0;  // 1 components, 2 nets, 4 pins selected; 0 everything
  bool first_round = false;
  int32_t post_kind = 6;  // 6 full rounds, 5 free-pin rounds only, 0 nothing
  bool only_wired_to_fixed = true;
  int32_t net_size_filter = 0;  // 0 none, 1 free pins by component, 2 point-to-point pins
  int32_t widest_pin = 0;
  int32_t tile_multiplier = 2;
  bool nets_changed = false;
  int32_t padstack_counter = 0;
  int32_t component_count = 0, pin_count = 0;
  bool aborted = false;
};

struct pin_opt_options : pin_opt_values {
  std::unique_ptr<PinAssignment> design_assignment;
  // Kept from one command to the next: the smallest via pad extents per
  // layer across (for top and bottom sides) and along (right and left),
  // -1 until measured; the global-route tile size; whether a block has
  // feedthrough sides; the net-tree builder of the run.
  std::vector<int32_t> via_extent_across, via_extent_along;
  int32_t gtile_size_db = 0;
  bool feedthrough_in_use = false;
  void* guide_builder = nullptr;
  // The nets that gained feedthrough pins in this run, for the net refresh.
  std::unordered_set<const struct net_typ*> feedthrough_nets;

  pin_opt_options();
  ~pin_opt_options();
  // The defaults, with a fresh design-level assignment.
  void reset();
  // After a pin-placement file is read: the copies of a pin in a soft
  // block's component that the file did not place are deleted.
  void rebuildPinCopies();
};

// The options of the current run, made on first use and kept for the run.
pin_opt_options& current_pin_opt_options();

// A new defined padstack of a pin's own, named by the pin's name, "_" and
// the run's padstack counter stepped until no padstack has the name.  Like
// every padstack made, it is left the current one, so that the pins made
// next take it.
padstack_typ* pinopt_own_padstack(const char* pin_name);

// Reads the option groups after the command word into the current options
// (reset first by the caller): 0, or 1 after the report.
int parse_pin_optimization_options();
