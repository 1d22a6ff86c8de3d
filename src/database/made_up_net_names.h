// The names of the nets the system makes up: must-join nets for identical
// pins that have none, and in IC mode serial-node nets.  Readers, checks
// and writers recognise such a net by its name's prefix.
#pragma once

#include <string>

struct net_typ;

// Whether the name (the net's when none is given) starts with the prefix
// less its last character, ignoring case.
bool is_must_join_net(const net_typ* net, const char* name = nullptr);
bool is_serial_node_net(const net_typ* net, const char* name = nullptr);
// Settle the prefixes against the nets the design declared: a declared
// net that already starts with one makes it longer by "new_".  Once per
// design (reset_made_up_net_names starts them afresh).
void init_must_join_prefix();
void init_serial_node_prefix();
const std::string& must_join_prefix();
const std::string& serial_node_prefix();
// The next name of that prefix that no net has yet (settling it first).
std::string next_must_join_name();
std::string next_serial_node_name();
// A new design: the prefixes are settled again and the counts start at 1.
void reset_made_up_net_names();
