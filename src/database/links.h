// The list operations on ad-hoc lists of wires, terminals, nets and shapes
// that know those records; the cell and its untyped operations are in
// runtime/links.h.
#pragma once

#include <cstdint>

#include "runtime/links.h"

struct shape_typ;
struct term_typ;
struct wire_typ;
struct net_typ;

bool slink_up(link_typ** list, shape_typ* item, bool skip_check);
bool tlink_up(link_typ** list, term_typ* item, bool skip_check);
bool term_link_at_end(link_typ** list, term_typ* item);
link_typ* push_wire_link(link_typ** list, wire_typ* wire);
link_typ* push_net_link(link_typ** list, net_typ* net);
link_typ* links_from_shape_chain(shape_typ* first);
link_typ* prepend_shape_chain(shape_typ* first, link_typ* list);
// Reverses the list and inverts every wire through the undoable primitive.
link_typ* reverse_and_invert_wires(link_typ* list);
bool wire_in_llist(const wire_typ* item, const link_typ* list);
bool term_in_llist(const term_typ* item, const link_typ* list);
bool term_in_list(const link_typ* list, const term_typ* item);
bool net_in_list(const link_typ* list, const net_typ* item);
// The shapes of the zone index of that object kind meeting the box on the
// layer (every layer for 0), probe and fixed terminal shapes left out.
link_typ* shapes_in_box(int obj_kind, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int layer);
// The live wires ending on the terminal that own a routed shape meeting the
// terminal's area on its layers; each wire once.
link_typ* wires_at_term_area(term_typ* t);
