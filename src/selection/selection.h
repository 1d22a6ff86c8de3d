// The design's selection: flags on the nets, wires, terminals and components
// themselves, changed only through the undoable select primitives, with the
// per-command counters that other commands query and the yes/no question
// asked before sweeping changes.
#pragma once

#include <cstdint>
#include <vector>

class wire_base;
struct net_typ;
struct place_typ;
struct term_typ;
struct wire_typ;

// Select modes of every operation here.
enum select_mode { SELECT_ON = 0, SELECT_OFF = 1, SELECT_TOGGLE = 2 };

// Kinds of select_nets_by_kind.
enum select_net_kind { SELECT_NET_BY_NAME = 0, SELECT_ALL_NETS = 1, SELECT_ONE_NET = 3, SELECT_ALL_UNROUTES = 4 };

struct selection_counters {
  int32_t selected_nets = 0;
  int32_t selected_wires = 0;
  int32_t unselected_wires = 0;
  int32_t selected_unroutes = 0;
  int32_t selected_components = 0;
};
// Valid while selection_counts_current().
extern selection_counters selection_counts;

void update_selection_counts();
// For a step that changed the selection itself within the command: the
// counters are taken afresh.
void recount_selection();
bool selection_counts_current();
bool any_wire_selected();
int count_selected_unroutes();
int count_selected_nets();
bool any_net_selected();
bool all_wires_selected();
bool partial_wire_selection();
bool any_component_selected();

void set_wire_selection(wire_typ* wire, int mode, bool draw);
void wire_terminals_follow(wire_typ* wire, bool draw);
void set_term_selection(int mode, term_typ* term, bool draw);
// The pin and every wire run that leaves it follow (a run of a selected net
// stays selected).
void set_pin_selection_with_runs(term_typ* pin, bool select, bool draw);
void select_net(net_typ* net, int mode, bool draw, bool with_pair, bool with_polygon_terms);
// The nets a name picks: the net of that name, else every net whose name
// matches the wildcard pattern; the special nets are matched apart.
std::vector<net_typ*> nets_matching(const char* pattern);
std::vector<net_typ*> special_nets_matching(const char* pattern);
std::vector<place_typ*> matching_components(const char* pattern);
// The index of the net in the list "net" (-1 when absent).
int net_list_index(const net_typ* net);
// Kind 0 takes the name, kind 3 the net; word is "Select" or "Unselect" by
// the mode, name "Nets" or "Wires" for kind 1.
void select_nets_by_kind(net_typ* net, const char* name, int mode, int kind);
// The one connection of the net between the two terminals (the "pt_pt"
// clause of the fromto form): 0 when it was picked, or when it is routed
// already and nothing is picked; 1 when no connection joins them and no
// open connection on the way between them can give way to one.
int select_connection_between(net_typ* net, term_typ* a, term_typ* b, int mode);
// Two terminals of the net that no connection joins: the open connection
// on the way between them whose ends lie farthest apart goes, and a
// connection of the pair is made instead (undoably); that connection, or
// none when no open connection leads between them.
wire_typ* rewire_connection_between(net_typ* net, term_typ* a, term_typ* b);
void select_component_objects(place_typ* component, int mode, bool quiet, bool with_nets, bool draw);
// side 0 front only, 1 back only, other values both.
void select_components_by_kind(const char* pattern, int mode, bool all, int side, bool with_nets, bool draw);
// Marks the components matching the pattern and their pins selected without
// undo records (the "selectfit" marking); the number marked.
int mark_components_selected(const char* pattern);

// Widens the box by the shapes of the selected wiring that leaves the
// selected pins of selected components (the "viewfit" box).
void selected_component_wiring_box(int32_t* xlo, int32_t* ylo, int32_t* xhi, int32_t* yhi);
// Clears the attribute of the item of the old object and sets it on the
// new object's item, in a GUI list of records that starts at first (the
// index of an object is its position from first).
void move_list_item_attribute(const char* list, const char* attribute, const wire_base* old_object,
                              const wire_base* new_object, const wire_base* first);
// Refreshes the lists "net_selected" and "netpairs".
void refresh_selected_net_lists();

place_typ* get_last_component();
void set_last_component_raw(place_typ* component);

// Asks the catalogue question; 0 means yes.
int confirm_message(const char* key, const char* a1 = nullptr, const char* a2 = nullptr, const char* a3 = nullptr,
                    const char* a4 = nullptr, const char* a5 = nullptr, const char* a6 = nullptr,
                    const char* a7 = nullptr, const char* a8 = nullptr, const char* a9 = nullptr,
                    const char* a10 = nullptr);
// The key of the last question asked, with its first argument.
const char* last_confirm_question();
// Set while the companion-solver link answers questions itself.
extern bool companion_link_answering;

