// Pins that must end up joined: the identical-pin groups of an image put
// on each placed component into one net and bridged, and the nets the
// system makes up for pins that have none (must-join nets, and in IC mode
// serial-node nets), recognised elsewhere by their name prefix.
#pragma once

#include <string>
#include <vector>

#include "database/made_up_net_names.h"

struct identical_typ;
struct net_typ;
struct place_typ;
struct term_typ;

// The next made-up net of that prefix (names that exist are skipped),
// marked as generated for this assignment.
net_typ* new_must_join_net();
net_typ* new_serial_node_net();
// IC mode: every netless component pin with the property "serial_node"
// gets a net of its own.
void create_serial_node_nets();

// A collected pin of a group and the group's join type (0 plain bridges,
// 1 shared net only, 2 strong and 3 weak bridges).
struct group_pin {
  term_typ* pin = nullptr;
  int type = 0;
};

// Design-wide, once until reset_must_join_nets: every component's groups.
void assign_must_join_nets();
// The next assignment runs again; a new design also settles the prefixes
// and counts the made-up names from 1 again.
void reset_must_join_nets(bool new_design);
void assign_component_must_join(place_typ* component, std::vector<net_typ*>& spare);
// The component's pins of the group, in the group's order.
std::vector<group_pin> collect_group_pins(place_typ* component, const identical_typ* group);
// Joins the pins of a group: their nets become one where one of them was
// made up, and each pin is bridged to the next one of its net.  *net is
// the group's net and follows a merge.
void join_group_pins(std::vector<group_pin>& pins, net_typ** net, std::vector<net_typ*>& spare, int type);
// Moves the terminals, wires and guides of source into target; the emptied
// source leaves the net list.
void append_net_into(net_typ* source, net_typ* target);
// Made-up nets that nothing kept lose their terminals and wires and go.
void delete_spare_generated_nets();
// Forgets the generated and kept marks of the nets (all nets when empty).
void clear_net_wiring_marks(const std::vector<net_typ*>& nets = {});
bool is_generated_net(const net_typ* net);
// The placement unit answers whether it lists the net among the nets whose
// same-name pins join by that type (1 must-join, 2 strong, 3 weak).
void set_net_join_type_lister(bool (*listed)(const net_typ* net, int type));
