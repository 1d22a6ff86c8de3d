// The (structure ...) section: the board or cell itself, its layers, vias,
// grids, rules, boundaries, planes, planted vias and keepouts, and the set-up
// that follows it.
#pragma once

#include <cstdint>
#include <vector>

struct image_typ;
struct net_typ;
struct shape_typ;
struct term_typ;

// Reads the structure of a design after its keyword, up to its ")", and
// runs the set-up after it.  0, or 1 after the report.
int read_structure_section(image_typ* design_image);
// The entry loop: design mode (1) or session mode (0).  0 at the section's
// ")" or at the end of a nested file (nesting: the structure files open).
int read_structure_entries(bool* unit_pushed, int mode, shape_typ** boundary_head, int nesting = 0);
// A session's structure after its keyword, up to its ")": its keepouts,
// the keepouts it deleted and its properties.  0, or 1 after the report.
int read_session_structure();
// The options of a grid item after its value, up to the item's ")": a
// direction (1 y, 2 x) and an offset.  0, 1 after a report, 2 when a token
// that is no option was left unread.
int read_grid_options(const char* context, int* direction, int32_t* offset);
// Reads the rest of (plant_via padstack x1 y1 x2 y2) after its keyword.
int read_plant_via(bool repaint);

// The layer counts of the design for the layer summary.
struct layer_counts {
  int signal = 0;
  int power = 0;
  int mixed = 0;
  int jumper = 0;
};
const layer_counts& structure_layer_counts();

// A via planted by the design: the via and the two points, on a special net.
struct planted_via {
  net_typ* net = nullptr;
  term_typ* via = nullptr;
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
const std::vector<planted_via>& planted_vias();
// The planted vias as they are now, for undo.
class state_snapshot;
state_snapshot* capture_planted_vias();
// The plane nets of the design (flagged power nets with a plane terminal).
const std::vector<net_typ*>& plane_nets();

// Forgets what the previous structure read made (a new load).
void reset_structure_reader();
