// The power router's settings, filled by the proute command and read by the
// power-route pass and every routing kind; they live for the whole run, and
// each command rewrites the fields it owns before it reads its line.
#pragma once

#include <cstdint>

#include "geometry/box.h"

struct link_typ;
struct net_typ;
struct place_typ;

// The routing kinds of the power router.
enum proute_kind_code { PROUTE_CELL_ROW = 0, PROUTE_PIN_TRUNK = 1, PROUTE_IO_RING = 2, PROUTE_PROTECT_TRUNK = 3,
                        PROUTE_VIA_ON_MESH = 4, PROUTE_STRIPE = 5 };

// One net of a net list (no net twice), with the pin name that restricts
// the pins of each cell; the stripe history also keeps the stripe shapes it
// made and their layer (0 once they were joined by vias).
struct net_list_typ {
  net_list_typ* next;
  char* pin_name;  // own copy, or none
  net_typ* net;
  link_typ* shapes;
  uint8_t layer;
};

// One cell of the power router: a component whose pins are routed.
struct pcell_typ {
  pcell_typ* next;
  place_typ* component;
  int32_t* left_widths;  // one per routing layer
  int32_t* right_widths;
};

namespace proute_search {
constexpr uint32_t kPinExitDirsOnly = 1, kSearchAllSidesOff = 2, kPreferredSideOnly = 4, kLayerPanel = 8,
                   kPrefLayerDirection = 16;
}
namespace proute_option {
constexpr uint32_t kUseSquareArray = 0x100, kViaArraySet = 0x200;
}
namespace stripe_flag {
constexpr uint32_t kWireStripe = 1, kInsertVia = 2;
}

struct stripe_settings {
  net_list_typ* nets = nullptr;
  int layer = 0;      // layer index, 0 none
  int direction = 0;  // 0 none, 1 vertical, 2 horizontal
  int32_t gap = 0;
  int32_t first_offset = 0;
  bool has_area = false;
  box_typ area;
};

struct proute_settings {
  int proute_kind = PROUTE_CELL_ROW;
  int pass_count = 1;
  bool nets_given = false;
  bool eco = false;
  net_list_typ* proute_nets = nullptr;
  pcell_typ* proute_cells = nullptr;
  int lowest_signal_layer = 1;
  int highest_signal_layer = 1;
  uint32_t proute_search_flags = 0;  // the values of proute_search
  uint32_t option_word = 0;          // the bits of proute_option
  int via_array[2] = {0, 0};
  bool has_area = false;
  box_typ area;
  int32_t trunk_min_width = 0;
  int32_t route_width = 0;
  bool source_layers[256] = {};
  bool target_layers[256] = {};
  bool merge_cell_rows = true;
  stripe_settings stripe;
  uint32_t stripe_flags = 0;
};

extern proute_settings proute;

// Parses the rest of the proute command line; 1 after a syntax error,
// else 0.  *run_pass tells the caller to run the power-route pass (pass
// kind 34), which then gives the command's net list back.
int proute_command(bool* run_pass);
// The power_source_layer list after its word, through its ")".
int read_power_source_layers(char* token);
// The area option after its word, through its ")".
int read_proute_area(char* token);
// Duplicate-free insertions at the head of the list; the entry of the net.
net_list_typ* net_list_add(net_list_typ** list, net_typ* net);
pcell_typ* pcell_add(place_typ* component);
// Gives a net list back (with its pin names and shape links).
void free_net_list(net_list_typ** list);
void free_proute_cells();
// The via array counts when the command set them.
bool proute_via_array_setting(int* first, int* second);
bool proute_use_square_array();
