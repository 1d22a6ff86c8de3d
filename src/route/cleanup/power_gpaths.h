// Corridors of power connections left to the router: boxes on layer ranges
// in the connection's global path, which the router's search follows, and
// their release once the router has used them.
#pragma once
#include <cstdint>

struct box_typ;
struct gpath_typ;
struct shape_typ;
struct wire_typ;

// Appends a box on the layers low..high to the wire's global path; it runs
// along its longer side.  The box, or none for an empty box or no wire.
gpath_typ* add_gpath_box(wire_typ* wire, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int low, int high);

// Gives up the wire's global path before it is given a new one.
void drop_wire_gpath(wire_typ* wire);

// The direction class of a corridor box on a layer: with layer 0 the box's
// own (1 wider than high, 2 higher than wide, 0 square); else the layer's
// routing direction (1 horizontal, 2 vertical, 0 neither).
int corridor_direction_class(const box_typ& box, int layer);

// The corridor of a pin's connection to a trunk on the layers low..high:
// on the layers of that range whose class fits the corridor, the corridor
// box widened across its run to five times the width around its centre;
// where the pin's or the trunk's own layers lie outside them, a box over
// the pin (or the trunk's end of the corridor) on the layers between and the
// via step of that bridge recorded with adjust_wire_via.  along_x: the
// corridor runs in x.  The boxes added.
int add_pin_trunk_gpath(wire_typ* wire, const box_typ& corridor, bool along_x, int32_t width, int low, int high,
                        const shape_typ* pin_shape, const shape_typ* trunk);

// After the router's completion: the global paths given by add_gpath_box
// go from every connection that still holds one, and their boxes are freed.
void release_power_gpaths();
