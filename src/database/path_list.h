// Path lists: the wires that realise a guide, in order from its first
// terminal to its second, and the depth-first search that finds a chain of
// wires between two terminals.  A path may hold temporary no-link wires made
// for it alone: dummy power links (a plane-connected terminal to itself) and
// short links (two terminals of one short ring).
#pragma once

#include <cstdint>

struct guide_typ;
struct link_typ;
struct shape_typ;
struct term_typ;
struct wire_typ;

// The guide's path, rebuilt first when stale or when the guide is direct.
link_typ* get_path_list(guide_typ* guide);
// Rebuilds the path: over the terminal links with use_links, else over the
// net's wire list; strict first, then loose.
void rebuild_guide(guide_typ* guide, bool use_links);
// True when the path joins more pins than its fixed connections account for.
bool path_joins_pins(const link_typ* list);
// A new path from a to b (or from a to a power plane when b is none) over
// the terminal links; none when there is no path.
link_typ* wires_between_terms(term_typ* a, term_typ* b, bool strict);
// The same over the net's wire list at each terminal.
link_typ* find_path_by_net_wires(term_typ* a, term_typ* b, bool strict);
link_typ* copy_path_list(const link_typ* list);
using path_visit_fn = void (*)(wire_typ* wire, bool reversed, void* data);
// Calls the visitor with each wire up to the stop cell and its direction.
void walk_path_list(link_typ* list, term_typ* end, link_typ* stop, path_visit_fn visitor, void* data);
void print_path_list(link_typ* list, link_typ* stop);
void describe_wire(wire_typ* wire, bool reversed);
// The terminals met along the loose path from a to b, newest first.
link_typ* terms_along_path(term_typ* a, term_typ* b);
// The shapes of every routed wire of that path, wire after wire.
link_typ* shapes_along_path(term_typ* a, term_typ* b);
// The end of wire 1 that is also an end of wire 2 (its second end tried first).
term_typ* common_term(const wire_typ* w1, const wire_typ* w2);
// The end of wire 1 that is not an end of wire 2.
term_typ* far_term(const wire_typ* w1, const wire_typ* w2);
void verify_single_common_term(const wire_typ* w1, const wire_typ* w2);
bool list_has_fixed_wire(const link_typ* list);
// The terminal when it is plane-connected (a METAL, PIN or VIA terminal
// with the plane-connection mark), else none.
term_typ* is_plane_terminal(term_typ* t);
// The temporary wires of paths.
wire_typ* make_dummy_power_link(term_typ* t);
wire_typ* make_short_link(term_typ* a, term_typ* b);

// The plane-connection mark of a terminal's contact byte.
constexpr uint8_t kTermPlaneConnected = 1u << 6;
// Net flag bit 27: a net whose wires may share both ends.
constexpr uint32_t kNetParallelWires = 1u << 27;
