// Global wiring: the coarse route of a connection as a chain of rectangles
// (global paths) with their layer ranges, read from (gwiring ...) bodies of
// wires and session files and kept per net for the router and the writers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct gpath_typ;
struct net_typ;
struct term_typ;
struct wire_typ;

// One rectangle of a global path.
struct gpath_rect {
  int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
  int32_t width = 0;
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // the centre line it was read as
  int zlo = 0, zhi = 0;
};
// A global wire: between two pins, from one pin, or with its ends open.
struct global_wire_record {
  term_typ* from = nullptr;
  term_typ* to = nullptr;
  std::vector<gpath_rect> paths;
  bool user_defined = false;
  // Without both terminals: its rectangles were offered to the net's wires
  // once, and it is written no more.
  bool traced = false;
};
// The global wires of one net, in reading order.
struct global_net_record {
  std::string name;
  net_typ* net = nullptr;
  std::vector<global_wire_record> wires;
  bool unresolved = false;
};

// The body after "(gwiring" up to its ")": 0, or 1 after the report.
int read_gwiring();
// One (gwire ...) after "gwire"; net overrides the nets named in it.
int read_gwire(net_typ* net);
// The recorded global wiring, in the order its nets were first met.
const std::vector<global_net_record>& recorded_global_wiring();
// The global wire a connection's gpath chain makes: its two terminals and
// its rectangles as centre lines in the chain's order; no paths when the
// connection has none.
global_wire_record global_wire_of_connection(const wire_typ* w);
// The global wires to write, net by net in the design's order: each live
// connection's gpath chain, then the recorded global wires between two
// terminals that no connection took.
std::vector<global_net_record> global_wiring_to_write();
// Ties the recorded global wires to the wires of their nets: each
// connection between the two terminals a global wire names, or that its
// end rectangles touch, gets a chain of gpaths (where none joins them, one
// takes the place of the longest open connection on the way between
// them); the rectangles of a net's global wires still without two ends go
// to the net's wires without a path, traced through them from end to end.
// Returns the connections given one; routed wires no trace reached go to
// untraced.
std::vector<wire_typ*> repair_global_wires(std::vector<wire_typ*>* untraced = nullptr);
void reset_global_wiring();

// The owner kind of a gpath rectangle hung on a connection.
constexpr int kGpathOwnerKind = 12;
// Packs a gpath's layer range into its layer word, keeping the orphan mark
// (bit 10) and clearing what lies above it.
void pack_gpath_layers(gpath_typ* g, int low, int high);
// Whether the design has had gpaths (read, or made by the global router);
// releasing the ones no connection holds waits for it.
bool design_has_gpaths();
void set_design_has_gpaths(bool on);
// The tile size the recorded global wiring implies: the mean of the
// smaller side of its rectangles (0 without any).
int32_t recorded_gwiring_tile_size();
