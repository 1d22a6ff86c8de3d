// The global router's initialisation: the tile size and the layer sizes,
// the tile grid with its wire and via capacities, the net graph, the
// preferred directions, the pin access, the charging of paths it will not
// route itself, and the driver that runs these stages in their order.
#pragma once

#include <cstdint>
#include <vector>

struct gnet_typ;
struct gpin_shape_typ;
struct gterm_typ;
struct gtile_typ;
struct gwire_typ;
struct net_typ;
struct term_typ;
struct wire_typ;

// -- tile size and layer sizes ----------------------------------------------------

// The "gtile_size" option (DBU; 0 or less: automatic); may lower it after asking.
void groute_check_tile_size(int32_t size);
int32_t groute_get_user_tile_size();
void groute_set_tile_scale(double scale);
int32_t groute_choose_tile_size();
void groute_alloc_layer_tables();
void groute_init_layer_sizes(bool print_and_base, bool keep_width, bool use_current, int32_t default_cost,
                             const gwire_typ* gwire);
void groute_init_via_spans();
// A layer's wire width, rule and scaled rule clearance between two object
// kinds (RULE_WIRE, RULE_VIA, ...), as the current rules give them.
int32_t groute_layer_wire_width(int z);
int32_t groute_rule_clearance(int z, int a, int b);
bool groute_routing_layer(int z);
// The 0..100 cost scale of a layer cost and the cost factor it gives.
int32_t groute_layer_cost_factor(int cost, int32_t default_cost);
// True when z lies in the via span from layer i to layer j.
bool via_span_has_layer(int i, int j, int z);

// -- tiles -------------------------------------------------------------------------

// Whether the connection is one the global router must route.
bool conn_open_for_groute(const wire_typ* conn);
// Free points, and vias all of whose wires are still to be routed.
bool term_is_ignorable(const term_typ* term);
void groute_build_gtiles(bool rebuild);
// Measures one tile's six wire capacities into the scratch tile; true when
// wiring was seen.
bool gtile_wire_capacity(int c, int r, int layer, gtile_typ* scratch);
void groute_count_design();
void groute_init_via_capacity(const std::vector<uint8_t>& skip_marks);

// -- net graph ---------------------------------------------------------------------

void groute_build_connectivity(bool bundle);

// -- directions and pin access -----------------------------------------------------

void groute_mark_directions(bool apply, bool block_pins_only);
void groute_apply_layer_directions();
void set_tile_direction(int c, int r, int layer, int kind, int weight);
void groute_check_pin_access(const std::vector<uint8_t>& pin_layer_marks);
bool pin_access_by_wire(gpin_shape_typ* s);
bool pin_access_simple(gpin_shape_typ* s);

// -- usage charging ----------------------------------------------------------------

// Edge kinds of the charge marks.
namespace gedge {
constexpr int kHighY = 1, kLowY = 2, kHighX = 4, kLowX = 8, kAcrossV = 16, kAcrossH = 32, kVia = 64;
}
void gtile_add_usage(gtile_typ* t, int kind, int32_t amount, bool add);
void gtile_reserve_via(int c, int r, int a, int b, bool add);
// Charges (or releases) the saved global path of the connection; true when
// anything was charged.
bool conn_reserve_saved_path(wire_typ* conn, bool add);
void groute_reserve_saved_paths();
bool gnet_release_saved_paths(net_typ* net, bool skip);
void groute_reserve_routed_paths();
// Charges a gwire's path into the tiles it crosses (nothing with skip).
void gwire_charge_path(gwire_typ* w, bool add, bool skip);

// -- driver ------------------------------------------------------------------------

// Runs the initialisation stages in their order; false when stopped.
bool groute_init();
// Frees the net graph and the work data of one global-routing command.
void release_groute_pass_data();
// Frees the cells themselves once the design has changed under them ("delete
// gcells"): the connections' gpaths, the block-pin marks, the conduits and
// the analysis views go with them.  Nothing without cells.
void groute_free_data();
// Sets global routing up again after a pass changed the design under it
// (compaction moved components, wires or the boundary): everything
// groute_free_data frees goes, and the next global-routing run builds its
// cells anew; until then its reports ask for one.
void groute_reinit();
// The pins the last run found blocked are forgotten ("delete
// groute_block_pin") and the view repainted.
void free_block_pin_marks();

// -- view and debug output ----------------------------------------------------------

void global_view_settings();
uint32_t global_view_flags();
void groute_debug_gwires(wire_typ* conn, const char* caption);
struct shape_typ;
void groute_debug_gwire_shape(const shape_typ* s);
