/*
 * Turns drawing requests in pixels into a pen setting followed by a canvas call. The canvas keeps
 * one current pen, so the drawing methods go through use() just before they draw, and nothing
 * relies on the pen left by an earlier call. Colours, widths and fills live in the line context
 * and the four drawing states, which updateBackground resets together. While the view is in
 * motion, some fills are reduced to outlines or left out.
 */
#include "gui/draw/draw_context.h"

#include <cstdlib>

#include <memory>

#include "gui/draw/motion_state.h"
#include "gui/draw/view_colours.h"
#include "gui/draw/view_transform.h"
#include "platform/canvas.h"

// One context for the view's canvas, made again when the canvas changes.
cgc_dc* current_dc() {
  // The holder is never deleted, so the context outlives static destruction. A change of canvas
  // destroys the old context: pointers returned earlier then dangle, and the new one starts with a
  // black background and default pens.
  static auto* context = new std::unique_ptr<cgc_dc>;
  platform::canvas* canvas = view_canvas();
  if (!canvas) return nullptr;
  if (!*context || (*context)->canvas() != canvas) *context = std::make_unique<cgc_dc>(canvas);
  return context->get();
}

cgc_dc::cgc_dc(platform::canvas* canvas) : canvas_(canvas) { updateBackground(0); }

// Colours, fills and widths set earlier in the line context and the drawing states are lost here,
// so set them after this call. The world fill and the current point survive.
void cgc_dc::updateBackground(uint32_t rgb) {
  background_ = rgb & 0xFFFFFFu;
  line_ = cgc{};
  xor_ = cgc{};
  xor_.xor_mode = true;
  for (int s = 0; s < 4; ++s) {
    states_[s] = cgc{};
    states_[s].xor_mode = s > 0;
  }
  states_[2].style = 1;
  states_[3].style = 2;
  constexpr uint32_t kDark = 0x000000u, kLight = 0xFFFFFFu;
  plain_text_ = {kDark, kLight};
  dark_on_light_ = {kDark, kLight};
  light_on_dark_ = {kLight, kDark};
  const uint32_t r = background_ >> 16, g = (background_ >> 8) & 0xFFu, b = background_ & 0xFFu;
  // Weighted brightness from 0 to 255, light from 128 on. Pure green gives 255 * 587 / 1000 = 149
  // and counts as light; pure red gives 76 and counts as dark.
  contrast_ = (r * 299 + g * 587 + b * 114) / 1000 >= 128 ? 0 : 1;
}

// The values stay in the state for later drawing, until they are set again or the background is
// updated.
void cgc_dc::setDrawState(int state, int64_t rgb, int fill, int width) {
  if (state < 0 || state > 3) return;
  cgc& gc = states_[state];
  if (rgb >= 0) gc.rgb = static_cast<uint32_t>(rgb) & 0xFFFFFFu;
  if (fill >= 0) gc.fill = fill;
  if (width >= 0) gc.width = width == 1 ? 0 : width;
}

void cgc_dc::setLineFill(int fill) {
  // Numbers from 21 to 79 are kept, but fill_pattern_tile gives them the same empty tile as solid.
  if (fill < 0 || fill > 79) return;
  line_.fill = fill;
}

namespace {

// A row is a 32-bit word and there are 16 of them, so a tile is at most 32 wide and 16 high.
struct pattern_def {
  int width, height;
  uint32_t rows[16];
};

// The built-in fill patterns by number (0 solid and 19 empty paint no
// tile): each repeating tile, its rows top first, the leftmost pixel in the
// highest bit of its width.
const pattern_def kPatterns[21] = {
    {4, 1, {0xF}},
    {4, 4, {0xF, 0, 0, 0}},
    {4, 1, {0x8}},
    {8, 8, {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}},
    {8, 8, {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}},
    {4, 4, {0xF, 0x8, 0x8, 0x8}},
    {8, 8, {0x80, 0x41, 0x22, 0x14, 0x08, 0x14, 0x22, 0x41}},
    {32, 16, {0x00038003, 0x00038003, 0xFFFFFFFF, 0xFFFFFFFF, 0x03800380, 0x03800380, 0x03800380, 0x03800380,
              0x03800380, 0x03800380, 0xFFFFFFFF, 0xFFFFFFFF, 0x00038003, 0x00038003, 0x00038003, 0x00038003}},
    {16, 16, {0xFFFF, 0x9819, 0x9819, 0x9FF9, 0x9FF9, 0x9819, 0x9819, 0xFFFF, 0xFFFF, 0x1998, 0x1998, 0xF99F,
              0xF99F, 0x1998, 0x1998, 0xFFFF}},
    {8, 8, {0xC3, 0xC3, 0x3C, 0x3C, 0x3C, 0x3C, 0xC3, 0xC3}},
    {4, 4, {0x8, 0, 0x2, 0}},
    {4, 4, {0x3, 0x3, 0, 0}},
    {16, 8, {0, 0, 0x0F00, 0, 0, 0, 0x000F, 0}},
    {4, 8, {0, 0, 0x8, 0x5, 0x2, 0, 0, 0}},
    {16, 16, {0x2000, 0x7000, 0xF800, 0, 0, 0, 0, 0, 0x0020, 0x0070, 0x00F8, 0, 0, 0, 0, 0}},
    {16, 16, {0xCC00, 0xCC00, 0x3000, 0x3000, 0xCC00, 0xCC00, 0x0303, 0x0303, 0x00CC, 0x00CC, 0x0030, 0x0030,
              0x00CC, 0x00CC, 0x0303, 0x0303}},
    {16, 16, {0, 0, 0x0020, 0x0020, 0x00F8, 0x0020, 0x0020, 0, 0, 0, 0x2000, 0x2000, 0xF800, 0x2000, 0x2000, 0}},
    {8, 16, {0, 0, 0, 0, 0x08, 0x08, 0x08, 0x08, 0, 0, 0, 0, 0x80, 0x80, 0x80, 0x80}},
    {8, 4, {0x20, 0x10, 0x08, 0x10}},
    {4, 1, {0}},
    {4, 4, {0, 0x6, 0x6, 0}},
};

}  // namespace

platform::fill_tile fill_pattern_tile(int fill) {
  platform::fill_tile t;
  if (fill <= 0 || fill == 19 || fill > 20) return t;
  const pattern_def& d = kPatterns[fill];
  t.width = d.width, t.height = d.height;
  // Moves the leftmost pixel to bit 31 whatever the tile's width: in a tile 4 wide, 0x8 is shifted
  // by 28 to 0x80000000. A width of 0 would make the shift undefined.
  for (int y = 0; y < d.height; ++y) t.rows[y] = d.rows[y] << (32 - d.width);
  return t;
}

// Fills take the tile and ignore width and style; lines take width and style and get no tile.
void cgc_dc::use(const cgc& gc, bool for_fill) {
  platform::pen p;
  if (for_fill) p.tile = fill_pattern_tile(gc.fill);
  p.width = for_fill ? 0 : gc.width;
  p.dashed = !for_fill && gc.style != 0;
  if (gc.xor_mode) {
    // Against the background the drawing shows its own colour; drawn again
    // it is gone.
    p.mode = platform::pen_mode::xor_bits;
    // With a white background 0xFFFFFF and red 0xFF0000 the pen is 0x00FFFF; exclusive-or with
    // white then shows 0xFF0000. Over other colours the result differs, but a second drawing still
    // restores them.
    p.rgb = (gc.rgb ^ background_) & 0xFFFFFFu;
  } else {
    p.rgb = gc.rgb;
  }
  canvas_->set_pen(p);
}

void cgc_dc::lineTo(int x, int y, int style) {
  // Works on a copy, so the line context keeps its own width and style. The end point becomes the
  // start of the next call, which lets a path be drawn by one moveTo and several lineTo calls.
  cgc gc = line_;
  gc.width = 0;
  gc.style = style == 1 ? 1 : 0;
  use(gc, false);
  canvas_->line(cur_x_, cur_y_, x, y);
  cur_x_ = x, cur_y_ = y;
}

void cgc_dc::drawLine(int x1, int y1, int x2, int y2, bool use_xor) {
  use(use_xor ? xor_ : line_, false);
  canvas_->line(x1, y1, x2, y2);
}

void cgc_dc::drawWideLine(int x1, int y1, int x2, int y2, bool dashed, int width) {
  cgc gc = line_;
  gc.width = width == 1 ? 0 : width;
  gc.style = dashed ? 1 : 0;
  use(gc, false);
  canvas_->line(x1, y1, x2, y2);
}

void cgc_dc::drawThickLine(const cgc& gc, int x1, int y1, int x2, int y2) {
  if (gc.fill == 19 && gc.width > 1) {
    // A hollow wide line: its outline only.
    use(gc, false);
    canvas_->line(x1, y1, x2, y2);
    return;
  }
  use(gc, false);
  canvas_->line(x1, y1, x2, y2);
}

void cgc_dc::drawPoint(const cgc& gc, int x, int y) {
  use(gc, true);
  canvas_->point(x, y);
}

void cgc_dc::drawRect(const cgc& gc, int x, int y, int w, int h) {
  if (w < 1 || h < 1) return;
  use(gc, false);
  canvas_->rect(x, y, w, h, false);
}

void cgc_dc::fillRect(const cgc& gc, int x, int y, int w, int h) {
  // Sizes below 2 draw nothing here, whereas drawRect accepts 1; drawBox handles thin boxes itself
  // for this reason.
  if (gc.fill == 19 || w < 2 || h < 2) return;
  use(gc, true);
  canvas_->rect(x, y, w, h, true);
}

void cgc_dc::drawBox(int x1, int y1, int x2, int y2) {
  int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  if (dx > 1 && dy > 1) {
    // The difference of the corners leaves out the last pixel: from 10 to 20 is 10, and a solid
    // world fill makes it 11 so that both ends count.
    if (world_fill_ == 0) ++dx, ++dy;
    // In motion, only a box whose line context fill is solid is painted; a patterned one is
    // skipped, not outlined.
    if (!(view_motion_state() != 0 && line_.fill != 0)) fillRect(line_, x1, y1, dx, dy);
    return;
  }
  // A box a pixel thin: a line when it is solid, nothing otherwise.
  if (world_fill_ != 0) return;
  // The longer side decides the direction. When both are at most 1, the vertical branch draws the
  // dot or short line.
  if (dx > 1)
    drawWideLine(x1, y1, x2, y1, false, 0);
  else
    drawWideLine(x1, y1, x1, y2, false, 0);
}

void cgc_dc::drawCircle(const cgc& gc, int x, int y, int r) {
  if (r <= 1) {
    drawPoint(gc, x, y);
    return;
  }
  use(gc, false);
  canvas_->circle(x, y, r, false);
}

void cgc_dc::fillCircle(const cgc& gc, int x, int y, int r) {
  if (r <= 1) {
    drawPoint(gc, x, y);
    return;
  }
  // In motion even a solid circle becomes an outline, unlike a polygon, which stays filled when
  // solid.
  if (gc.fill == 19 || view_motion_state() != 0) {
    drawCircle(gc, x, y, r);
    return;
  }
  use(gc, true);
  canvas_->circle(x, y, r, true);
}

void cgc_dc::fillPolygon(const cgc& gc, const int* xs, const int* ys, int n) {
  // Two points give nothing here, not even the outline drawPolygon would draw for them.
  if (n < 3) return;
  if (gc.fill == 19 || (view_motion_state() != 0 && gc.fill != 0)) {
    drawPolygon(gc, xs, ys, n);
    return;
  }
  use(gc, true);
  canvas_->polygon(xs, ys, n, true);
}

void cgc_dc::drawPolygon(const cgc& gc, const int* xs, const int* ys, int n) {
  if (n < 2) return;
  cgc outline = gc;
  outline.width = 0;
  use(outline, false);
  canvas_->polygon(xs, ys, n, false);
}

void cgc_dc::drawText(int x, int y, const std::string& text, int kind, bool centred) {
  int w = 0, h = 0;
  canvas_->text_size(text, &w, &h);
  if (centred) {
    int cw = 0, ch = 0;
    canvas_->text_size("x", &cw, &ch);
    // Shifts by half an "x" more than half the text: a text 30 wide with an "x" of 6 moves left by
    // 18, not 15.
    x -= (w + cw) / 2;
    y -= h / 2;
  }
  if (kind == 0) {
    use(line_, false);
    canvas_->text(x, y, text);
    return;
  }
  const text_context& standing_out = contrast_ == 0 ? dark_on_light_ : light_on_dark_;
  const text_context& other = contrast_ == 0 ? light_on_dark_ : dark_on_light_;
  const text_context& t = kind == 1 ? standing_out : kind == 2 ? other : plain_text_;
  // A fresh context keeps the line context's fill and width out of the text. The background must
  // be painted first, or it would cover the letters.
  cgc gc;
  gc.rgb = t.back;
  use(gc, true);
  canvas_->rect(x, y, w, h, true);
  gc.rgb = t.text;
  use(gc, false);
  canvas_->text(x, y, text);
}

void cgc_dc::drawAlignedText(int x, int y, const std::string& text, int state, int colourNumber, int fontIndex,
                             int hAlign, int vAlign) {
  (void)fontIndex;
  int w = 0, h = 0;
  canvas_->text_size(text, &w, &h);
  if (hAlign == 1) x -= w >> 1;
  else if (hAlign == 2) x -= w;
  // The canvas places text by its top.
  if (vAlign == 0) y -= h;
  else if (vAlign == 1) y -= h >> 1;
  const int used = state >= 0 && state < 4 ? state : 0;
  const int64_t rgb = colourNumber < 0 ? -1 : static_cast<int64_t>(colour_number_rgb(colourNumber));
  // A state outside 0 to 3 draws with state 0 as it stands, and the colour number is then ignored.
  // Otherwise the state keeps the new colour, a solid fill and the thinnest width after the call.
  if (used == state) setDrawState(state, rgb, 0, 1);
  use(states_[used], false);
  canvas_->text(x, y, text);
}

int cgc_dc::drawTextBox(const std::string& text, int x, int y, int w, int h) {
  if (w < 10 || h < 10) return 1;
  int tw = 0, th = 0;
  canvas_->text_size(text, &tw, &th);
  use(line_, false);
  // The text is neither clipped nor shrunk: one 40 wide in a box 20 wide starts 10 pixels left of
  // the box.
  canvas_->text(x + (w - tw) / 2, y + (h - th) / 2, text);
  return 0;
}

int snap_point_size(int points) {
  static const int sizes[] = {8, 9, 10, 12, 14, 18, 21, 24, 30, 36, 44, 52, 62, 72, 84, 96, 110, 124, 140};
  int best = 140, best_d = 140;
  for (int s : sizes) {
    const int d = std::abs(s - points);
    // The sizes ascend, so once the distance stops shrinking no later size can be nearer. For 16,
    // size 14 is 2 away and 18 is also 2 away, so the loop stops and gives 14.
    if (d >= best_d) break;
    best = s, best_d = d;
  }
  return best;
}
