// The drawing context of a design canvas: the pens and fills the view
// draws with, over a platform canvas, in pixels (y downwards).  Drawing
// state 0 paints; states 1 to 3 exclusive-or their colour into the picture
// (2 dashed, 3 dotted), so a rubber band drawn twice leaves the picture as
// it was.
#pragma once

#include <cstdint>
#include <string>

#include "platform/canvas.h"


// One graphics context: pen and fill.
struct cgc {
  uint32_t rgb = 0;
  int width = 0;     // 1 counts as 0
  int style = 0;     // 0 solid, 1 dash, 2 dot
  int fill = 0;      // 0 solid, 19 none, other numbers patterns
  bool xor_mode = false;
};

class cgc_dc {
 public:
  explicit cgc_dc(platform::canvas* canvas);
  platform::canvas* canvas() const { return canvas_; }

  // The background every exclusive-or state draws against; rebuilds the
  // contexts.
  void updateBackground(uint32_t rgb);
  uint32_t background() const { return background_; }
  // -1 leaves a value unchanged; a state outside 0 to 3 is ignored.
  void setDrawState(int state, int64_t rgb, int fill, int width);
  const cgc& drawState(int state) const { return states_[state & 3]; }
  // The line context: what the world primitives draw with.
  cgc& lineContext() { return line_; }
  void setLineColour(uint32_t rgb) { line_.rgb = rgb; }
  void setLineFill(int fill);
  // The fill drawn by drawBox while solid is asked for (the world fill).
  void setWorldFill(int fill) { world_fill_ = fill; }

  void moveTo(int x, int y) { cur_x_ = x, cur_y_ = y; }
  void lineTo(int x, int y, int style);
  void drawLine(int x1, int y1, int x2, int y2, bool use_xor);
  void drawWideLine(int x1, int y1, int x2, int y2, bool dashed, int width);
  void drawThickLine(const cgc& gc, int x1, int y1, int x2, int y2);
  void drawPoint(const cgc& gc, int x, int y);
  void drawRect(const cgc& gc, int x, int y, int w, int h);
  void fillRect(const cgc& gc, int x, int y, int w, int h);
  void drawBox(int x1, int y1, int x2, int y2);
  // Radius 0 and 1 paint the single pixel at the centre.
  void drawCircle(const cgc& gc, int x, int y, int r);
  void fillCircle(const cgc& gc, int x, int y, int r);
  void fillPolygon(const cgc& gc, const int* xs, const int* ys, int n);
  void drawPolygon(const cgc& gc, const int* xs, const int* ys, int n);
  // Text with its top left corner at the point; centred moves the point to
  // the text's centre.  Kind 0 draws in the line context over what is there;
  // the text contexts paint their own background behind the text: kind 1 the
  // one that stands out against the design's background (light on dark,
  // dark on light), 2 the other, any other kind plain text.
  void drawText(int x, int y, const std::string& text, int kind, bool centred);
  // Text placed by its alignment to the point: hAlign 0 starts it at x, 1
  // centres it on x, 2 ends it there; vAlign 0 puts its bottom at y, 1 its
  // middle, 2 its top.  It is drawn in the drawing state (states from 4 on
  // draw in state 0), which takes the colour of the colour table's number
  // colourNumber (-1 keeps the state's own), so that text drawn twice in an
  // exclusive-or state is gone.  The canvas has one font: fontIndex (0 the
  // main frame's, 1 the canvas's) chooses between two of the same.
  void drawAlignedText(int x, int y, const std::string& text, int state, int colourNumber, int fontIndex,
                       int hAlign, int vAlign);
  // Text fitted into a box: 1 when the box is under 10 pixels either way
  // (nothing is drawn), else 0.
  int drawTextBox(const std::string& text, int x, int y, int w, int h);

 private:
  // Makes the canvas pen the context's; xor contexts draw their colour
  // exclusive-ored with the background.
  void use(const cgc& gc, bool for_fill);
  platform::canvas* canvas_;
  cgc line_, xor_;
  // A text context: its text colour and the background painted behind it.
  struct text_context {
    uint32_t text = 0, back = 0;
  };
  text_context plain_text_, dark_on_light_, light_on_dark_;
  // 0 while the design's background is light.
  int contrast_ = 0;
  cgc states_[4];
  uint32_t background_ = 0;
  int world_fill_ = 0;
  int cur_x_ = 0, cur_y_ = 0;
};

// The tile of a built-in fill pattern (1 to 20; 0 solid and 19 empty give
// none).
platform::fill_tile fill_pattern_tile(int fill);

// The nearest offered point size (ties to the smaller; 148 and up give 140).
int snap_point_size(int points);

// The context of the view's canvas; none while no canvas is attached.
cgc_dc* current_dc();
