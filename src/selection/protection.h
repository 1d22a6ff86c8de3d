// Protecting and unprotecting wiring, fixing and unfixing nets and groups,
// deleting the wiring of nets or of the selection, and forgetting what was
// defined on a net interactively.  Every sweeping form asks its question
// first and answers -1, changing nothing, when the answer is no.
#pragma once

#include <cstdint>
#include <vector>

struct link_typ;
struct shape_typ;
struct net_typ;
struct term_typ;
struct wire_typ;

// Actions.
enum protect_action { PROTECT_ON = 0, PROTECT_OFF = 1 };
// Scopes of protect_all_of_kind.
enum protect_scope {
  PROTECT_BY_NAME = 0,     // nets matching a name pattern
  PROTECT_ALL = 1,         // all of the kind: "Nets", "Wires", "Vias" or "PolyWires"
  PROTECT_SELECTED = 2,    // "PolyWires" for selected polygon wires, else selected wires
  PROTECT_SHAPE_NETS = 3,  // the nets of a list of shapes
  PROTECT_NET_LIST = 4,    // a list of nets, with their polygon wires
  PROTECT_UNROUTES = 5,    // all unrouted connections
  PROTECT_LAYER_WIRES = 6  // the wires on each layer of a list of layers
};
// The attribute filter; an empty filter takes every object.
namespace protect_filter {
constexpr unsigned kSoft = 1;  // soft protection instead of protect
constexpr unsigned kFanout = 2;
constexpr unsigned kBus = 4;
constexpr unsigned kTestpoint = 8;
}  // namespace protect_filter

// items: nets (scope 4), shapes (scope 3) or layer records (scope 6).
int protect_all_of_kind(link_typ* items, const char* name, int action, int scope, unsigned filter, bool repaint);
void protect_net_wires(net_typ* net, int action, int scope, unsigned filter, int layer);
void protect_net_vias(net_typ* net, int action, int scope, unsigned filter);
void protect_poly_wires(net_typ* net, int action, int scope);
// The selected IO ports of every net.
int protect_selected_io_ports(int action);
int protect_test_points(int action);
// which: 0 diodes, 1 well ties.
int protect_diodes_or_ties(int action, int which);

// Scopes 0 by name, 1 all, 2 selected nets, 3 the nets of a list of shapes.
int fix_nets(link_typ* shapes, const char* name, int action, int scope);
void fix_net(net_typ* net, int action);
// The guides of the selected groups (selected wires only); 1 when a guide
// is missing.
int fix_group_guides(int action);
int fix_guides(link_typ* guides, int action, bool selected_only);

// Flags: 0 by name; 1 all (4 without the question, 8 with polygons); 2 the
// selection.
namespace delete_flags {
constexpr int kAll = 1;
constexpr int kSelected = 2;
constexpr int kNoQuestion = 4;
constexpr int kPolygons = 8;
}  // namespace delete_flags
int delete_wiring(const char* name, int flags);
// Scope 0 all, 1 all-command, 2 selected, 3 marked wires.  1 when no net of
// the group changed, else 0.
int delete_net_wiring(net_typ* net, int scope);
// A shielded wire about to go loses its loops and their tie-downs, with
// their undo records inside an undoable command: the recorded deletion of
// a wire only detaches its shields, which would leave them as plain copper
// of the shield net.
void drop_recorded_shield(struct wire_typ* w);
// The routed wires of the net that reach no pin through its wiring and are
// joined to terminals at both ends (undo could not make again a wire that
// is not); fixed ones only with with_fixed: a selection shows them, a
// delete leaves them.  Shield wires and their tie-downs serve the wire they
// shield, not a connection of their own net: a shield that is not tied
// down reaches no pin, yet it goes only with the wire it surrounds.  Leaves
// the net's wires marked by mark_reaching_wires.
std::vector<wire_typ*> incomplete_wires(net_typ* net, bool with_fixed = false);
// The wire mark that scope 3 of delete_net_wiring deletes.
bool wire_delete_marked(const struct wire_typ* wire);
void set_wire_delete_mark(struct wire_typ* wire, bool on);

// The wiring polygons of the terminal go, and the terminal with them, each
// with its undo record: its connections go, a routed wire that ended on it
// ends on a point of its own.  Nothing when a locked guide ends on it.  The
// number of polygons deleted.
int delete_term_polygons(term_typ* term);
// Whether every shape of the unprotected terminal is fixed: plane copper,
// which the polygon edits leave alone.
bool has_fixed_shapes(const term_typ* term);
// Every wiring polygon of the net (the selected ones only when asked) that
// is not protected; a protected one is reported.  The number of terminals
// changed.
int delete_unprotected_polygons(net_typ* net, bool selected_only);

// A shape of copper drawn or read as a polygon wire (not an IO port).
bool is_wiring_polygon_shape(const shape_typ* shape);
// The polygon that the shape belongs to goes from its wiring terminal, with
// its undo record, as delete_term_polygons takes it; refused (reported)
// when a locked guide ends on the terminal.  A keepout's shape takes its
// area from the keepout, and the keepout goes with its last area.  The
// number of polygons deleted.
int delete_polygon_shape(shape_typ* shape, bool redraw);
// The picked wiring polygons and keepout areas, each once, as one undoable
// command of the given name, "edit_delete_polygon" when none is given
// (undo-neutral when none may go); a protected one is reported once per
// call and left.  The number of polygons deleted.
int edit_delete_polygon(const std::vector<shape_typ*>& picked, const char* command);

void forget_nets(link_typ* nets, bool order_only);

// The run's counts of the capped messages back to 0 (tests).
void reset_protection_message_counts();
