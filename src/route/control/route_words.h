// The router command state of the run: what the router's command words set
// and the passes read, with the option records of the words whose steps
// belong to other parts of the router (fanout, track routing, global
// routing, corners, shielding ...), filled by the command parsers and read by
// those steps.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct net_typ;

// The corner style that the corner pass (miter, recorner, bus, smart
// route) works with.
// flags: the corner flags of route/optimize/corners.h.
struct corner_style {
  int flags = 0;
  int32_t pin = 0, slant = 0, bend = 0, second_bend = 0, tjunction = 0;
};

// The fanout (and pin_escape, breakout, powervia) options.
struct fanout_command_options {
  int direction = 3;  // 1 in, 2 out, 3 in_out
  int location = 0;   // 0 anywhere, 1 inside, 2 outside
  int pin_kinds = 3;  // 1 signal, 2 power, 12 unused, 16 single
  bool exclude_through_pins = false;
  bool pin_share = false, smd_share = false, via_share = false;
  int pin_share_max = 0, smd_share_max = 0, via_share_max = 0;
  int radial_wires = -1;
  int depth = 0;  // 0x10000 opposite, 0x20000 up, 0x40000 down, plus a layer count
  int32_t max_len = -1, share_len = -1;
  // The grids the options name (0: the design's).
  int32_t via_grid = 0, wire_grid = 0;
  int symbol = 0;  // 1 one wire between, 2 two wires between
  bool symbol_forced = false;
  std::vector<int> from_layers, to_layers;
};

// The track router's options of "troute".
struct troute_command_options {
  // Bits 9-17 and 19 of the track router's option word.
  uint32_t bits = 0;
  int mode = 3;  // 1 quick, 2 refine, 3 complete
  int partition_generation = 2;
  net_typ* embedded_net = nullptr;
  bool have_area = false;
  int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
};
namespace troute_bits {
constexpr uint32_t kConstraintGraph = 1u << 9, kInsert = 1u << 10, kPartition = 1u << 11, kPartitionOnly = 1u << 12,
                   kPartitionNew = 1u << 13, kMazeRouter = 1u << 14, kNano = 1u << 15, kXyz = 1u << 16,
                   kViaViaClear = 1u << 17, kGpathsShorten = 1u << 19;
constexpr uint32_t kDefaults = kConstraintGraph | kInsert | kPartition | kPartitionNew | kMazeRouter | kXyz | kGpathsShorten;
}

// The shielding options of "shield".
struct shield_command_options {
  bool power_layers = false;
  std::vector<bool> layer_marks;  // by layer number
  int32_t power_via_spacing = -1;
};

struct route_command_state {
  // The last count or dimension read by a router word.
  int32_t count_argument = 1;
  int32_t second_argument = 0;
  bool save_groutes = false;
  bool split_bundle = false;
  int32_t auto_bundle_count = -1;
  int32_t groute_output_mode = 1;  // 1 gpath, 2 partition, 3 troute
  int32_t groute_mode = 1;         // 0 fast, 1 normal, 2 estimate, 3 eco
  int32_t groute_passes = 0;
  std::string groute_direction;
  int32_t padstack_reduction = 0;  // 0 off, 1 auto, 2 on
  bool autosave = false;
  char autosave_name[256] = "$/autosave.w";
  bool bestsave = false;
  char bestsave_name[256] = "$/bestsave.w";

  corner_style corners;
  // Passes of "miter" and whether it runs more than one.
  int corner_passes = 4;
  bool several_corner_passes = true;
  // The layers "miter (layer ...)" and "unmiter (layer ...)" name; empty: all.
  std::vector<int> corner_layers;
  // 0 length, 1 length down, 2 area, 3 area down, -1 random, 4 smart, 5 tough.
  int sort_mode = 0;
  // In force only while the shove pass runs.
  int32_t shove_limit = 0;
  bool seedvia_force = false;
  // Components and padstacks that "wirebond" marks, with the padstacks'
  // bond distances.
  std::vector<std::string> bond_components;
  std::vector<std::pair<std::string, int32_t>> bond_padstacks;
  // The local-direction mode (2 conduit, 3 layer panel) and the conduit
  // marks of the layers (1 parallel, 2 perpendicular), by layer number.
  int local_direction_mode = 0;
  // Set once "local_direction area" has given areas their directions: the
  // power router's pin trunks then follow them without asking.
  bool local_direction_area = false;
  std::vector<int> conduit_marks;
  // The layer-direction mode (1 pin layer, 2 channel, 3 layer panel) and eco.
  int layer_direction_mode = 0;
  bool layer_direction_eco = false;
  // 0 none, 1 no_fill, 2 fill.
  int notch_fill_mode = 2;
  // The spread spacing given with "spread", -1 when none.
  int32_t spread_spacing = -1;
  bool spread_options = false;

  fanout_command_options fanout;
  // The pass count of the last "fanout" or "pin_escape" word, 0 until one
  // has run: from then on the vias of fanouts are kept by the via clean-up.
  int32_t fanout_pass_count = 0;
  troute_command_options troute;
  shield_command_options shield;
};
extern route_command_state route_words;
void reset_route_command_state();

// Set by "fanout (follow_local_layer_dir)" and never cleared: the fanout
// pass then asks each pin whether the user's local layer directions let a
// wire leave its pad on its own layer, so that it needs no escape via.
void set_follow_local_layer_dir();
bool follow_local_layer_dir_on();
