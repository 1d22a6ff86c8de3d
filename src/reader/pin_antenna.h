// Two small readers of the library and of the pin commands: the antenna
// data of a pin or an IC port (per layer: gate area, perimeter, capacitance
// and whether the area is active, optionally for a group of pins), and the
// padstack that a pin given by its own shapes gets, named after the pin.
#pragma once

#include <cstdint>

struct antenna_list;
struct image_typ;
struct net_typ;
struct shape_typ;
struct term_typ;

// "(" image ")" pin, or "(" io_port_net net ")" port: the image (or the
// net) and the pin (or port) terminal.  0, or 1 after the report.
int read_antenna_target(image_typ** image, net_typ** net, term_typ** pin);

// When the keyword is one of antenna_area, antenna_perimeter,
// antenna_capacity or antenna_active (their first 12 letters), reads its
// body into the list (made on the first entry) and answers 0 or 1; any
// other keyword answers -1 and reads nothing.  Without full, the body is
// the forget form: layers without values.
int read_antenna_entry(antenna_list** list, const char* keyword, bool full);

// A pin's shapes while its padstack is built from them: the shapes in
// order, their first part (the pin's reference shape), and for a pin of a
// single polygon the centre of its box when that centre lies inside it.
struct pin_shapes {
  shape_typ* head = nullptr;
  shape_typ* tail = nullptr;
  shape_typ* reference = nullptr;
  bool centre_given = false;
  int32_t centre_x = 0, centre_y = 0;
};
// Decomposes the shape into simple parts and appends them.
void add_pin_shape(shape_typ* shape, pin_shapes* pin);

// The padstack "<pin>_<n>" (n counted per image) takes the shapes, moved so
// that the origin (given, else the centre of the first shape's box) is at
// (0, 0), and the pin (the existing one, or a new pin of the image at the
// origin) takes the padstack.  The pin, or none.
term_typ* make_pin_padstack(image_typ* image, const char* pin_name, shape_typ* shapes, term_typ* existing,
                            term_typ* via, bool origin_given, int32_t origin_x, int32_t origin_y);
