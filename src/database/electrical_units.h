// The units of the electrical quantities: for each of time (0), voltage,
// current, resistance, conductance, capacitance and inductance (6) the unit
// the design declared and its resolution, counts per unit.
#pragma once

// The place (0 to 5) of the unit name in the quantity's list (with regard to
// case); -1 when absent.
int electrical_unit_place(const char* name, int quantity);
// 0 when set; 1 after unknownObjectType for a name outside the list, or for
// a negative resolution.
int set_electrical_unit(const char* name, int resolution, int quantity);
// The value, in the first unit of the quantity's list, of one count.
double unit_scale_factor(int quantity);
// A count in the display unit of the quantity.
double convert_to_unit(int count, int quantity);
// Counts per unit of the quantity (its display resolution).
int electrical_resolution(int quantity);
const char* electrical_unit_name(int quantity);
// The units a design starts with.
void set_default_electrical_units();
