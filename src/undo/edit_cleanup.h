// The clean-up of vias and pseudo pins after an interactive edit, the
// removal of one shape out of a wire and the tidying of a net after a
// deletion.  Everything goes through the undoable primitives, so that it is
// undone with the edit.
#pragma once

struct net_typ;
struct shape_typ;
struct term_typ;
struct wire_typ;

// Cleans one via or pseudo pin (not fixed) that an edit may have left with
// nothing to do: one without wires goes, two wires across it that agree in
// layer, width, marks and shielding are joined into one, a via goes through
// the via-usage test and a pseudo pin that only guides reach is merged
// away.  With rebuild its links are rebuilt first.  Returns 0.
int cleanup_term_after_edit(term_typ* term, bool rebuild, bool maintain, bool keep_super);
// Removes a pseudo pin that only unrouted connections reach: its
// connections are re-ended at the terminal it merges into, or deleted when
// they would loop there.
void remove_dangling_pseudo_pin(term_typ* term, bool rebuild, bool allow_template_search, bool maintain,
                                bool keep_super);
// After an interactive deletion: redundant loops, then (unless skip_terms)
// the net's terminals, then a special net's unrouted wires.  Returns 0.
int cleanup_net_after_delete(net_typ* net, bool keep_routed, bool flag, bool only_flagged, bool skip_terms);
// Cleans every terminal of the net, or only those asking for it.
void cleanup_net_terms(net_typ* net, bool only_flagged);
// Deletes the unrouted, unfixed, undeleted wires of a special net; whether
// any went.
bool delete_unrouted_special_wires(net_typ* net);
// The first wire linked to the terminal other than the wire, or none.
wire_typ* other_wire_at_term(term_typ* term, wire_typ* wire, bool rebuild);
// Removes one shape from its wire, splitting the wire; a guide bridges the
// gap unless the wire is on a path list.  False when the shape is not in
// its wire.
bool delete_shape_from_wire(shape_typ* shape);

// Whether the shield kinds of a and b allow joining b into a; a takes b's
// kind and shield partners where the table says so.
bool merge_shield_kinds(wire_typ* a, wire_typ* b);
// The two shield lists hold the same wires.
bool same_shield_lists(const wire_typ* a, const wire_typ* b);
// Attaches a to every wire of b's shield list that a's list lacks.
void merge_shield_lists(wire_typ* b, wire_typ* a);
// The clean-up requests of terminals (bit 13 of the second flag word).
bool term_cleanup_requested(const term_typ* term);
void set_term_cleanup_request(term_typ* term, bool on);

// Two wires joined at a terminal are unspiked as a zoned chain by the
// checker a floor above, which hands its unspike over here; unset, the
// joined chain stays as it is.
void set_zoned_unspiker(void (*unspike)(shape_typ* first));
