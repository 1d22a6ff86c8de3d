// Making terminals of every kind: image and component pins while images and
// components are built, pseudo pins where wiring must end, the lookup of a
// terminal at a point, merging one terminal into another, and deletion with
// the steps that keep nets, wires and guides consistent.
#pragma once

#include <cstdint>

struct image_typ;
struct net_typ;
struct place_typ;
struct term_typ;
struct wire_typ;

term_typ* new_terminal_template(int kind, int32_t x, int32_t y, int low, int high, double rotation);
term_typ* new_terminal_plain(int kind, int32_t x, int32_t y, int low, int high, double rotation);

// The pin chain under construction (linked through next_in_list).
term_typ* pin_chain_head();
void set_pin_chain_head(term_typ* head);
void append_pin(term_typ* pin, const char* name, term_typ** last_pin_slot);
// A pin of the image; null, after dupPinImage, when the image already has a
// different pin of that name.
term_typ* new_image_pin(image_typ* image, const char* name, int32_t x, int32_t y, int low, int high, double rotation,
                        term_typ** last_pin_slot);
term_typ* new_component_pin(const char* name, int32_t x, int32_t y, int low, int high, double rotation,
                            place_typ* component, term_typ** last_pin_slot);
term_typ* find_image_pin(const image_typ* image, const char* name);
term_typ* find_component_pin(const place_typ* component, const char* name);
void forget_image_pin(term_typ* pin);
void forget_component_pin(term_typ* pin);
// Takes every pin of the image out of the image-pin table, before its pins
// are replaced or freed.
void unregister_image_pins(const image_typ* image);
// Empties both pin tables (the pins themselves are not touched).
void clear_pin_tables();
// Enters a pin that already has its name and component in the component-pin table.
void register_component_pin(term_typ* pin);
// The same for an image pin that already has its name and image.
void register_image_pin(term_typ* pin);

// The terminal at the point, or a new pseudo pin there.  kind_filter: 0 any,
// 2 XYZ only, 3 VIA only, 4 VIA or XYZ.
term_typ* get_terminal(int32_t x, int32_t y, int layer, int kind_filter, net_typ* net, bool* found, bool* created,
                       int subnet);
term_typ* get_pseudo_pin(int32_t x, int32_t y, int layer, int kind_filter, net_typ* net, bool* created, int subnet);
term_typ* create_pseudo_term(int32_t x, int32_t y, int layer, net_typ* net, bool keep_marks);
term_typ* new_pseudo_term(int32_t x, int32_t y, int layer, net_typ* net, uint32_t undo_id);
term_typ* find_term_near(net_typ* net, int32_t x, int32_t y, int layer, int32_t distance);
void destroy_term_chain(term_typ* first);
void del_term(term_typ* t, bool detach_only, bool unlink_from_net);
// A pin or conductor of a component goes: off its net, with the wires and
// guides at it, its shapes unzoned and freed.
void discard_component_terminal(term_typ* terminal);
bool find_term_in_net(term_typ* t, net_typ* net);
// wires: an extra list chained through run_link.
void merge_terminal_into(term_typ* t, term_typ* target, wire_typ* extra_wires);
void print_term(const term_typ* t);
// Catalogue texts of direction and side codes (the caller frees them).
char* hv_name(int flags);
char* side_name(int side);
bool comp_smd_side_mismatch(const place_typ* component);
