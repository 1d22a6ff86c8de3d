// Bridges between pins of one component that are electrically one (pins
// that share a name, and the identical pins of an image's groups): fixed,
// protected wires without shapes whose join type records how firm the
// joint is (2 strong, 3 weak).  Must-join pins (type 1) are joined only
// through the component's own metal and get no bridge.  Every change goes
// through the undoable primitives of the command that makes it.
#pragma once

#include <vector>

struct identical_group;
struct image_typ;
struct net_typ;
struct place_typ;
struct term_typ;
struct wire_typ;

// Whether a copper shape of one terminal meets one of the other's on a
// layer they share.
bool plc_terminals_touch(const term_typ* a, const term_typ* b);
// The components of the image, in component order.
std::vector<place_typ*> plc_components_of_image(const image_typ* image);
// Takes a connection without shapes away (a routed wire stays).
void plc_remove_bridge(wire_typ* wire);
// Chains consecutive pins of the list by bridges of the type (2 or 3); two
// pins already joined by a live bridge of that type keep it.
void plc_chain_bridges(const std::vector<term_typ*>& pins, int type);

// Joins the same-name pins of the net's components again with the
// requested type: a group whose present type differs loses its wires
// between same-name pins, and strong and weak groups are chained by
// bridges.
void plc_apply_same_name_type(net_typ* net, int type);
// The same-name pins of the net go back to the join type of their images
// (the type of the image's one-member group of that name, else the
// default join type).
void plc_restore_same_name_join(net_typ* net);

// Re-bridges the pins of every component of the image whose names are
// members of the groups: the wires between two such pins of different
// names go (with all_wires off only strong and weak ones), and with type 2
// or 3 the pins of each net are chained by bridges of the type.
void plc_rebridge_groups(image_typ* image, const std::vector<identical_group>& groups, int type, bool all_wires);
// Re-bridges the pins of that name on every component of the image with
// the type.
void plc_rebridge_same_name(image_typ* image, const term_typ* image_pin, int type);

// A conductor of a component that has just taken a net: the component's
// pins and conductors its copper touches (and on from those) join the net,
// each bridged; with skip_wired, pairs a wire already joins are passed
// over.  A netless terminal or one that is no conductor is left alone.
void join_component_conductors(term_typ* conductor, bool skip_wired);

// Whether a live routed wire ends on a pin of one of the nets: join changes
// are refused then.
bool plc_nets_have_routed_pin_wire(const std::vector<net_typ*>& nets);
// Regroups and breaks up the nets again after their joints changed.
void plc_break_up_joined_nets(const std::vector<net_typ*>& nets);
