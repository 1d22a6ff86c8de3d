/*
 * Builds the engine's global connectivity model by hand: images first, then components naming an
 * image by index, then nets naming components by index. Each call that adds a record returns its
 * index, and later calls use it without a range check. The model is shared, so constructing a
 * second fixture empties what the first one built.
 */
#include "place/cost/fixture.h"

#include "place/engine/connectivity.h"
#include "place/engine/place_cost.h"

conn_fixture::conn_fixture() {
  plc_conn.clear();
  plc_cost = plc_cost_state{};
  plc_model_costs = plc_model_cost_hooks{};
}

// Puts back default costs and hooks, so a test's changes to these globals end with its fixture.
conn_fixture::~conn_fixture() {
  plc_conn.clear();
  plc_cost = plc_cost_state{};
  plc_model_costs = plc_model_cost_hooks{};
}

int conn_fixture::image(const char* name, double cell_w, double cell_h, int row_kind, bool through_hole) {
  plc_image_rec r;
  r.name = name;
  r.cell_w = cell_w;
  r.cell_h = cell_h;
  r.row_kind = row_kind;
  r.through_hole = through_hole;
  plc_conn.images.push_back(r);
  return static_cast<int>(plc_conn.images.size()) - 1;
}

int conn_fixture::comp(const char* name, int image, int row, int col, bool placed, int side) {
  plc_comp_rec c;
  c.name = name;
  c.image = image;
  c.side_image[0] = c.side_image[1] = image;
  c.grid_row = row;
  c.grid_col = col;
  c.placed = placed;
  c.side = side;
  // A negative index means no image, so there is no instance count to raise.
  if (image >= 0) ++plc_conn.images[static_cast<size_t>(image)].instances;
  plc_conn.comps.push_back(c);
  plc_number_components_and_nets();
  return static_cast<int>(plc_conn.comps.size()) - 1;
}

int conn_fixture::net(const char* name, std::initializer_list<plc_pin_at> pins, int pin_count) {
  const int ni = static_cast<int>(plc_conn.nets.size());
  plc_net_rec n;
  n.name = name;
  // Only the stated count changes: two pins with pin_count 36 still make two pin records.
  n.pin_count = pin_count > 0 ? pin_count : static_cast<int>(pins.size());
  plc_conn.nets.push_back(n);
  for (const plc_pin_at& at : pins) {
    plc_pin_rec p;
    p.comp = at.comp;
    p.net = ni;
    const plc_comp_rec& c = plc_conn.comps[static_cast<size_t>(at.comp)];
    // Taken from the component's cell at this moment: row 3 with drow 1 gives 4.
    p.row = c.grid_row + at.drow;
    p.col = c.grid_col + at.dcol;
    p.x = p.col;
    p.y = p.row;
    p.escape = at.escape;
    const int pi = static_cast<int>(plc_conn.pins.size());
    plc_conn.pins.push_back(p);
    plc_conn.nets.back().pins.push_back(pi);
    plc_conn.comps[static_cast<size_t>(at.comp)].pins.push_back(pi);
    plc_add_auto_net(at.comp, ni);
  }
  plc_number_components_and_nets();
  return ni;
}

int conn_fixture::pin(int comp, int net) const { return plc_conn.first_pin_on(comp, net); }
