// Identical pins of data preparation: per image, pairs of image elements
// (pins or conductors) that are electrically one pin, with a model (1
// must_join, 2 strong, 3 weak), shown on every component of the image as a
// connection of that join type between the corresponding terminals.  The
// relations are brought to pairs once between changes; every change is
// made on all components of the image and goes through undoable
// primitives (the groups themselves are recorded by the caller).
#pragma once

#include <vector>

class state_snapshot;
struct image_typ;
struct net_typ;
struct place_typ;
struct term_typ;
struct wire_typ;

// The normalisation marks and the net-name counter, for undo.
state_snapshot* capture_identical_relation_state();

// The component's terminal that comes from the image element: a pin whose
// image pin it is, or a conductor made from it; none otherwise.
term_typ* component_terminal_of(const term_typ* image_element, const place_typ* component);
// For every component of the terminal's image, in component order, its
// terminal from the same image element (none where it has none).
std::vector<term_typ*> component_terminals_of_image_element(const term_typ* terminal);

// Brings the relations to pairs: the first time in a run the same-name
// pins of each image are grouped and every pin is given a net; every time
// groups of more than two members are split into joined pairs.
void normalize_identical_pins();
// Joins the terminals (of one component) into one identical set of the
// model: touching terminals and terminals already joined by a connection
// with a join type form clusters; the clusters are chained to the first,
// their nets merged, and their pairs recorded on the image.
void connect_identical_set(const std::vector<term_typ*>& terminals, int model, bool update);
// The connection of the model between a and b on a's net (b must be on it).
void connect_identical(term_typ* a, term_typ* b, int model, bool mark);
// The live connection with a join type between the two terminals, if any.
wire_typ* identical_connection(const term_typ* a, const term_typ* b);
// Gives the pair of the two image elements the model, adding the pair when
// the image has none.
void add_identical_pair(image_typ* image, term_typ* a, term_typ* b, int model);
// The session writes the image's identical pins.
void mark_identical_pins_changed(image_typ* image);
// A new net "ZORNET_IP_<n>" for identical pins.
net_typ* new_identical_net();
// Whether the net is one new_identical_net made.
bool made_for_identical_pins(const net_typ* net);
// Moves every terminal and wire of `from` onto `into`; the emptied net goes.
void merge_identical_nets(net_typ* into, net_typ* from);

// The commands on the selected pins: 0, or 1 when the selection does not
// qualify (reported).
int define_identical_pins(int model);
int forget_identical_pins();
// The selected connections with a join type, their pairs and the same
// connections on every other component of the image take the model: 0, or
// 1 when no such connection is selected (reported).
int change_identical_pin_model(int model);
// The images of the components; with none given those of the selected
// components, with none selected every image.  With mark, each of them
// is marked for the session.
std::vector<image_typ*> images_of_components(const std::vector<place_typ*>& components, bool mark);

// Every must_join pair of named pins is shown on every component of its
// image by one must_join connection: a direct connection takes that join
// type; pins already joined by a chain lose its longest open connection
// to it.
void apply_must_join_pairs();
// Selects (or unselects, by select mode) the connections of the join type;
// only those starting at the components when any are given, else at the
// selected components when any are.  0.
int select_unroutes_by_model(int mode, int model, const std::vector<place_typ*>& components);
// Merges pairs that share a member and a model; a member that a group of
// same-name pins shares with a pair of another model has its name's later
// pins renamed "<name>_IP_<n>" (asking first when ask is on).  0, or 1 when
// the renaming is refused.  Runs only on normalised relations.
int check_same_identical_pin_names(const std::vector<place_typ*>& components, bool ask, bool mark);
// Rates every pair of the components' images by the copper that joins the
// two pins on the image's first component: metal strong, copper with a
// layer of another function weak, no copper must_join; pins joined by
// copper become pairs first.
void extract_identical_pin_model(const std::vector<place_typ*>& components);

// Drops every pair of the pin's image element (pairs of two pins of one
// name are kept and reported) and the connections with a join type at the
// corresponding terminal of every component of the image.
void drop_pin_identical_relations(term_typ* pin);
