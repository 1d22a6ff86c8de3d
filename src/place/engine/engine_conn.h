// The engine's side of its connectivity model and cost kernels: the model
// is built from the design at the first run, its cells follow the engine's
// grid, and every commit and every trial position is written into it so
// that the cost kernels see what the engine sees.
#pragma once

struct place_typ;

// Rebuilds the connectivity model from the design (net lists, counted pins,
// numbering); the cells stay in database units until the grid exists.
void plc_reset_auto_nets();
// With the grid built: moves the model's cells onto the grid, copies the
// engine's settings, and derives the net-size limits, the block counts and
// the connectivity groups.
void plc_conn_grid_setup();
// Copies the engine's run settings into the model and the cost state.
void plc_conn_copy_settings();
// Writes the component's placed flag, side, rotation and the cells of its
// origin and pins (from where it stands in the design) into the model.
void plc_conn_sync_component(place_typ* component);
// The engine's cost of the component on the side where it stands now, by
// the requested cost kind (1 writes target_row, target_col and connected
// instead and returns 0).  *has_connections: the component has a net the
// model costs.  A component the model does not know costs 0.
double plc_engine_cost(place_typ* component, int kind, int side, int* has_connections);
// Whether one of the component's nets is a member of a differential pair.
bool plc_comp_has_paired_net(const place_typ* component);
