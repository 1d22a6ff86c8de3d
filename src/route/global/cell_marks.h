// Marks on the global cells before and during the global passes: how many
// pin-edge boxes of pin optimisation cover each cell slot, the layers that
// carry most pins of small images, the warning for components off the
// board, the corridor of a net rerouted in ECO mode and the cells under the
// global wires of a connection's aggressors.
#pragma once

#include <cstdint>
#include <vector>

struct gnet_typ;
struct gtile_typ;
struct link_typ;
struct net_typ;
struct pin_edge_typ;
struct shape_typ;
struct term_typ;

// Bits of gtile_typ::spare, the cell's mark byte.
namespace gcell_mark {
constexpr uint8_t kCorridor = 1u << 1;  // on the old global path of the net rerouted in ECO mode
constexpr uint8_t kCoupling = 1u << 2;  // under a global wire of an aggressor
}  // namespace gcell_mark

struct bounding_edge_box_typ {
  bounding_edge_box_typ* next = nullptr;
  int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
  int zlo = 0, zhi = 0;
  int orientation = 0;  // 1 north and south sides, 2 east and west
  std::vector<const pin_edge_typ*> edges;
};

// Merges the terminal's pin edges into the boxes of the list.
void merge_pin_edge_boxes(bounding_edge_box_typ** list, const term_typ* terminal);
// Builds the boxes of all optimisable terminals and counts, per cell slot,
// the boxes covering it: 1 or 2 in a cell, 3 or 4 in a slot without one.
void mark_edge_box_cells();
// The mark of a cell slot (0 when none).
int edge_box_mark(int32_t slot);
const bounding_edge_box_typ* edge_boxes();
void free_edge_boxes();

// One flag per layer (index from 1).
void find_pin_layers(std::vector<uint8_t>* flags);
void check_offboard_components();
// Sets the corridor bit (value) of the cells along the net's global path
// shapes; with start the corridor is widened by the layers' wire spans.
void mark_corridor_cells(net_typ* net, bool start, bool value);
// The same for one global path shape.
void mark_corridor_shape(const shape_typ* s, bool start, bool value);
// Sets (on) or clears the coupling bit under the global wires of the nets
// (a link list of gnets); clearing gives the list back.
void mark_coupled_cells(link_typ* gnets, bool on);
