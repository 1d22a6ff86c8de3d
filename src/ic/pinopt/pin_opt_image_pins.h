// The places pin optimisation gives image pins: the pin's position in its
// image and the padstack its components build their pins from.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/box.h"

struct term_typ;

// One rectangle of a pin on a layer, in image coordinates.
struct image_pin_rect {
  int layer = 0;
  box_typ box;
};

// Puts the image pin at (x, y) of its image with the rectangles as its
// pads, so that a component built from the image afterwards has its pin
// there.  A padstack that other terminals or vias use is left as it is:
// the pin gets a copy named after it.  Nothing changes when the pin already
// has exactly these pads at that place.  False when there is nothing to
// give (no rectangle on a layer).
bool pinopt_reshape_image_pin(term_typ* pin, int32_t x, int32_t y, const std::vector<image_pin_rect>& rects);

// The image pin's "exit_direction" becomes the one side of the mask (1 top,
// 2 bottom, 4 right, 8 left), so that routing leaves every component pin
// built from it by the side it was given; any other mask takes the value
// away, as a pin without one side may leave by every side.
void pinopt_set_image_pin_exit(term_typ* pin, uint8_t sides);
