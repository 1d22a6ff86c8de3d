// Electrical properties of pins and vias, the names under which terminals
// appear in netlists, the end points of a connection, the effective wire
// width of a net on a layer, and a width change of a wire that is taken
// back when it causes a conflict.  Also the conversion of rule values into
// the units they are shown in.
#pragma once

#include <cstdint>
#include <string>

struct layer_typ;
struct net_typ;
struct term_typ;
struct wire_typ;

bool is_output_pin(const term_typ* term);
bool is_input_pin(const term_typ* term);
// In internal resistance units; 0 for anything but a via with a padstack.
double via_resistance(const term_typ* term);
double via_resistance_in_units(const term_typ* term);
// The "current" property in internal current units; 1 when found.
int pin_current(const term_typ* term, double* value);
bool is_multi_layer_via(const term_typ* term);

struct connection_point {
  int32_t x = 0, y = 0;
  int layer = 0;
};
connection_point connection_start(const wire_typ* connection);
connection_point connection_end(const wire_typ* connection);

// "U1-3", "Virt Pin V1", "Port P1".
std::string terminal_label(const term_typ* term);
// The component, the separator and the pin name; a port's net name; a
// virtual pin's name.
std::string terminal_netlist_name(const term_typ* term, const char* separator);

// The PCB rule's width, the layer rule's, the widest of the net's classes,
// then of its groups, then the net's own.
int32_t net_width_on_layer(const net_typ* net, int layer);

// Changes the width of a wire's path; a wider width that makes a conflict
// (while conflict checks are on) is taken back.  0 on success.
int set_wire_width(wire_typ* wire, int32_t width, bool* changed);
// Whether widening checks for conflicts.
extern bool wire_width_conflict_check;

// A rule value in its display unit: -1 thousandths, -2 the current user
// unit, -3 the sign, 0 to 6 the quantity units.
double convert_value_units(double value, int unit_code);
