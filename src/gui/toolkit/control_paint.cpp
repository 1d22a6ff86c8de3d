/*
 * Draws the toolkit's edges and centred texts on a canvas, choosing the pen colour through one
 * helper before each group of lines or text.
 */
#include "gui/toolkit/control_paint.h"

#include "platform/canvas.h"

namespace control_paint {

void set_colour(platform::canvas& c, uint32_t rgb) {
  platform::pen p;
  p.rgb = rgb;
  c.set_pen(p);
}

void edge(platform::canvas& c, int x, int y, int w, int h, bool sunken) {
  set_colour(c, sunken ? kShadow : kHighlight);
  c.line(x, y, x + w - 1, y);
  c.line(x, y, x, y + h - 1);
  set_colour(c, sunken ? kHighlight : kShadow);
  c.line(x, y + h - 1, x + w - 1, y + h - 1);
  c.line(x + w - 1, y, x + w - 1, y + h - 1);
}

void centred_text(platform::canvas& c, int x, int y, int w, int h, const std::string& text, uint32_t rgb) {
  int tw = 0, th = 0;
  c.text_size(text, &tw, &th);
  set_colour(c, rgb);
  // A text larger than the rectangle overhangs both sides: 30 wide in 20 starts 5 left of x.
  c.text(x + (w - tw) / 2, y + (h - th) / 2, text);
}

}  // namespace control_paint
