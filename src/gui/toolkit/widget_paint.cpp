/*
 * Paints a widget tree onto a platform canvas and turns pointer presses, drags and Tab into
 * actions on those widgets. Painting also records where each live control landed, and press, at,
 * under and tab work from these places, so a paint must come before them and they describe the
 * last one. A table's open menu is painted in a second pass over everything else. Text focus,
 * table focus and a held scroll thumb persist between paints, while the recorded places are
 * rebuilt each time. The result of a press tells the caller whether to repaint and whether a
 * command ran that may have removed the form.
 */
#include "gui/toolkit/widget_paint.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "gui/draw/view_colours.h"
#include "gui/toolkit/bitmaps.h"
#include "gui/toolkit/control_paint.h"
#include "gui/toolkit/form.h"
#include "gui/toolkit/leaves.h"
#include "gui/toolkit/tab.h"
#include "gui/toolkit/table.h"
#include "gui/toolkit/text_metrics.h"
#include "platform/canvas.h"

using namespace control_paint;

// Draws only the lines from topLine that fit the window, each cut out of the text by its start
// offset. The clip keeps long rows off the two-pixel border; its size is held to at least 1 for
// windows smaller than that border.
void draw_text_window(platform::canvas& c, const ZORWTextWindow& t, int x, int y, int w, int h) {
  set_colour(c, kField);
  c.rect(x, y, w, h, true);
  edge(c, x, y, w, h, true);
  c.set_clip(x + 2, y + 2, std::max(w - 4, 1), std::max(h - 4, 1));
  const int line = std::max(toolkit_metrics().lineHeight(), 1);
  const std::string& text = t.text();
  const std::vector<size_t>& starts = t.lineStarts();
  const int last = std::min(t.lineCount(), t.topLine() + t.visibleLines());
  for (int k = t.topLine(); k < last; ++k) {
    const size_t b = starts[static_cast<size_t>(k)];
    // A line ends where the next starts, or at the end of the text for the last one. Its line
    // break characters are then trimmed so that they are neither drawn nor measured.
    size_t e = k + 1 < t.lineCount() ? starts[static_cast<size_t>(k) + 1] : text.size();
    while (e > b && (text[e - 1] == '\n' || text[e - 1] == '\r')) --e;
    const int ty = y + 2 + (k - t.topLine()) * line;
    const std::string row = text.substr(b, e - b);
    // The selected part of the line on the chosen colour.
    const size_t s0 = std::clamp(t.selectionStart(), b, e), s1 = std::clamp(t.selectionEnd(), b, e);
    // Clamping to the line leaves an empty range when the selection lies elsewhere. For a line
    // from 10 to 20 and a selection from 5 to 14, the range is 10 to 14, the first four
    // characters.
    if (s1 > s0) {
      int before = 0, chosen = 0, th = 0;
      c.text_size(row.substr(0, s0 - b), &before, &th);
      c.text_size(row.substr(s0 - b, s1 - s0), &chosen, &th);
      set_colour(c, kChosen);
      c.rect(x + 3 + before, ty, chosen, line, true);
    }
    set_colour(c, kText);
    c.text(x + 3, ty, row);
    // The whole row is drawn first and its selected part again on top in the other colour, placed
    // by the measured width of the text before it.
    if (s1 > s0) {
      int before = 0, th = 0;
      c.text_size(row.substr(0, s0 - b), &before, &th);
      set_colour(c, kChosenText);
      c.text(x + 3 + before, ty, row.substr(s0 - b, s1 - s0));
    }
  }
  c.clear_clip();
}

namespace {

// The stipples of the tile view, from none (0) to solid (10): rows of
// eight pixels, a set bit showing the background.
constexpr uint8_t kTileStipples[11][8] = {
    {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}, {0xbf, 0xfb, 0xff, 0xfe, 0xef, 0x7f, 0xff, 0xfd},
    {0xed, 0xbf, 0xee, 0x7b, 0xdf, 0xf6, 0xdf, 0x77}, {0xee, 0xb5, 0x5f, 0xea, 0xb7, 0x7a, 0xaf, 0xf6},
    {0xb6, 0x4d, 0xba, 0xd5, 0x6e, 0x9a, 0x75, 0xda}, {0x55, 0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55, 0xaa},
    {0x61, 0x8a, 0x35, 0x4a, 0xa1, 0x4a, 0xa5, 0x52}, {0x12, 0xa8, 0x42, 0x90, 0x45, 0x90, 0x4a, 0x05},
    {0x24, 0x80, 0x0a, 0x40, 0x12, 0x05, 0x40, 0x12}, {0x80, 0x04, 0x00, 0x01, 0x20, 0x00, 0x04, 0x20},
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}};

}  // namespace

int tile_stipple_of(double value) {
  return static_cast<int>((1.0 - std::clamp(value, 0.0, 1.0)) * 10 + 0.5);
}

// Lays each row out at fixed pixel offsets from its own top, so the size given to the widget plays
// no part. Stipples go down first, then the frame lines, then the figures, which stay readable on
// top.
void draw_tile_view(platform::canvas& c, const ZORWTileView& t, int x, int y) {
  using T = ZORWTileView;
  const uint32_t background = slot_rgb(0);
  for (int i = 0; i < t.rows(); ++i) {
    const int y0 = y + T::kRowHeight * i + T::kHeading;
    // The first band also covers the strip above the first boxes.
    const int band_top = i == 0 ? y : y0;
    set_colour(c, background);
    c.rect(x, band_top, T::kWidth, y0 + T::kRowHeight - band_top, true);
    // A row with -1 as its top value gets its background cleared and nothing more.
    if (t.value(i, T::kTop) == -1) continue;
    const uint32_t colour = slot_rgb(layer_range_slot(i + 1, i + 1));
    // Where each value is laid as a stipple and where its text stands.
    struct place {
      int x, y, w, h;
      int tx, ty, tw, th;
      const char* format;
    };
    // The first four numbers place the stipple and the next four the text, relative to the row's
    // origin. The entries follow the order of the value kinds, so a change in one needs the same
    // change in the other. The %c takes the percent sign: 0.256 under "h %.1f%c" reads "h 25.6%".
    const place places[T::kValueKinds] = {
        {56, 0, 240, 8, 48, -18, 256, 18, "%.1f%c"},      {56, 40, 240, 8, 48, 48, 256, 18, "%.1f%c"},
        {48, 8, 8, 32, 0, 0, 48, 48, "%.1f%c"},           {296, 8, 8, 32, 304, 0, 48, 48, "%.1f%c"},
        {56, 8, 80, 32, 56, 8, 80, 32, "h %.1f%c"},       {136, 8, 80, 32, 136, 8, 80, 32, "v %.1f%c"},
        {216, 8, 80, 32, 216, 8, 80, 32, "via %.1f%c"}};
    for (int k = 0; k < T::kValueKinds; ++k) {
      const int stipple = tile_stipple_of(t.value(i, k));
      // Index 0 is a value at or near 1, for which the background simply stays.
      if (stipple == 0) continue;
      platform::pen p;
      p.rgb = colour;
      p.tile.width = p.tile.height = 8;
      // The table's set bits stand for the background, so they are inverted for the pen, and the
      // eight pixels move to the top byte of the row: 0xbf becomes 0x40000000.
      for (int r = 0; r < 8; ++r) p.tile.rows[r] = static_cast<uint32_t>(~kTileStipples[stipple][r] & 0xffu) << 24;
      c.set_pen(p);
      const place& a = places[k];
      c.rect(x + a.x, y0 + a.y, a.w, a.h, true);
    }
    set_colour(c, colour);
    // An outer box of 256 by 48 and an inner one of 240 by 32; the two lines split the inner box
    // into three fields of 80 pixels, matching the last three places.
    c.rect(x + 48, y0, 256, 48, false);
    c.rect(x + 56, y0 + 8, 240, 32, false);
    c.line(x + 136, y0 + 8, x + 136, y0 + 39);
    c.line(x + 216, y0 + 8, x + 216, y0 + 39);
    for (int k = 0; k < T::kValueKinds; ++k) {
      const place& a = places[k];
      char text[40];
      std::snprintf(text, sizeof text, a.format, t.value(i, k) * 100, '%');
      centred_text(c, x + a.tx, y0 + a.ty, a.tw, a.th, text, colour);
    }
  }
}

namespace {

// Where the grid of a table drawn in the rectangle starts, inside its
// sunken edge.
int grid_inset() { return toolkit_metrics().edge(); }

// A table's bar along the rows (vertical) or the columns: the data rows or
// columns, those shown, along a trough of the length.
scroll_track table_track(const ZORFTable& g, bool vertical, int length) {
  // Positions count from the first data row or column. With 21 rows, 1 of them fixed, top row 4
  // and 8 rows shown, the track runs from 0 to 20 and shows 3 to 11. At least one row is assumed,
  // so a table of headings alone still has a track with some length.
  const int data = std::max(vertical ? g.rows() - g.fixedRows() : g.cols() - g.fixedCols(), 1);
  const int first = vertical ? g.topRow() - g.fixedRows() : g.leftCol() - g.fixedCols();
  const int shown = vertical ? g.visibleDataRows() : g.visibleDataCols();
  return {0, data, first, first + shown, length};
}

}  // namespace

// Paints the cells, the current cell or its editor, the bars and an open menu, in that order. When
// menu is given it must have room for four numbers: the left edge, the top of the first entry, the
// width and the height of one entry. They are written only if the menu is drawn, and press uses
// them to find the chosen entry.
void draw_table(platform::canvas& c, const ZORWTable& t, int x, int y, int w, int h, int* menu) {
  const ZORFTable& g = t.grid();
  set_colour(c, kField);
  c.rect(x, y, w, h, true);
  edge(c, x, y, w, h, true);
  const int gx = x + grid_inset(), gy = y + grid_inset();
  const int bar_w = g.verticalBar() ? toolkit_metrics().scrollBarWidth() : 0;
  const int bar_h = g.horizontalBar() ? toolkit_metrics().scrollBarHeight() : 0;
  // The cells get what the edge and the bars leave. press works out the same area for its hits, so
  // both must change together.
  const int inner_w = std::max(w - 2 * grid_inset() - bar_w, 1), inner_h = std::max(h - 2 * grid_inset() - bar_h, 1);
  c.set_clip(gx, gy, inner_w, inner_h);
  const int line_h = toolkit_metrics().lineHeight();
  // The heading row, then the data rows from the top row on.
  int visual = 0;
  // visual counts the rows drawn, as cellRect wants the place on screen and not the row's index.
  // With 1 fixed row and top row 5, rows 0, 5 and 6 are drawn at places 0, 1 and 2.
  for (int r = 0; r < g.rows(); ++r) {
    if (r >= g.fixedRows() && r < g.topRow()) continue;
    int left = 0, top = 0, right = 0, bottom = 0;
    g.cellRect(visual, 0, &left, &top, &right, &bottom);
    if (top >= inner_h) break;
    for (int col = 0; col < g.cols(); ++col) {
      // A negative left position marks a column that is not on screen; later columns may still be,
      // so the loop goes on.
      if (g.columnLeft(col) < 0) continue;
      g.cellRect(visual, col, &left, &top, &right, &bottom);
      if (left >= inner_w) break;
      // cellRect's right and bottom belong to the cell, hence the added 1.
      const int cx = gx + left, cy = gy + top, cw = right - left + 1, ch = bottom - top + 1;
      const bool fixed = r < g.fixedRows() || col < g.fixedCols();
      const int shade = g.cellColour(r, col);
      // Heading cells keep the face colour whatever their shade. For data cells a negative shade
      // gives the face, a positive one the highlight and zero the plain field.
      set_colour(c, fixed || shade < 0 ? kFace : shade > 0 ? kHighlight : kField);
      c.rect(cx, cy, cw, ch, true);
      set_colour(c, fixed ? kShadow : kGridLine);
      // The grid lines lie on the cell's own last column and row of pixels, so neighbouring cells
      // do not draw over them.
      c.line(cx + cw - 1, cy, cx + cw - 1, cy + ch - 1);
      c.line(cx, cy + ch - 1, cx + cw - 1, cy + ch - 1);
      const std::string& text = g.text(r, col);
      if (text.empty()) continue;
      int tw = 0, th = 0;
      c.text_size(text, &tw, &th);
      const char a = fixed ? g.fixedAlignment(col) : 'l';
      // In a cell 60 wide, a text of 20 starts 2 pixels in on the left, 20 in when centred and 37
      // in on the right, which is also the case for any other letter.
      const int tx = a == 'l' ? cx + 2 : a == 'c' ? cx + (cw - tw) / 2 : cx + cw - 3 - tw;
      set_colour(c, kText);
      c.text(tx, cy + (ch - line_h) / 2, text);
    }
    ++visual;
  }
  // The current cell: framed, or under its editor.
  const int current = g.row() < g.fixedRows() ? g.row() : g.row() - g.topRow() + g.fixedRows();
  // A data row above the top row, or a column off screen, has no place to frame. For one that has,
  // row 7 with top row 5 and 1 fixed row is drawn at place 3.
  if ((g.row() >= g.topRow() || g.row() < g.fixedRows()) && g.columnLeft(g.col()) >= 0) {
    int left = 0, top = 0, right = 0, bottom = 0;
    g.cellRect(current, g.col(), &left, &top, &right, &bottom);
    const int cx = gx + left, cy = gy + top, cw = right - left + 1, ch = bottom - top + 1;
    // While an editor is open its text replaces the cell's own. If the whole text is selected it
    // stands on the chosen colour; the caret follows the text in both cases.
    if (const ZORFTableCellEdit* e = g.editor()) {
      set_colour(c, kField);
      c.rect(cx, cy + 1, cw, ch - 2, true);
      set_colour(c, kText);
      c.rect(cx, cy + 1, cw, ch - 2, false);
      int tw = 0, th = 0;
      c.text_size(e->text, &tw, &th);
      const int ty = cy + (ch - line_h) / 2;
      if (e->whole && !e->text.empty()) {
        set_colour(c, kChosen);
        c.rect(cx + 2, ty, tw, line_h, true);
      }
      set_colour(c, e->whole ? kChosenText : kText);
      c.text(cx + 2, ty, e->text);
      set_colour(c, kText);
      c.line(cx + 2 + tw, cy + 3, cx + 2 + tw, cy + ch - 4);
    } else {
      set_colour(c, kText);
      c.rect(cx, cy, cw - 1, ch - 1, false);
    }
  }
  // The bars and the menu lie outside the cell area, so the clip has to go before they are drawn.
  c.clear_clip();
  if (g.verticalBar()) {
    // The trough beside the rows, its thumb standing for the rows shown.
    const int bx = gx + inner_w, by = gy, bh = inner_h;
    set_colour(c, kFace);
    c.rect(bx, by, bar_w, bh, true);
    int from = 0, thumb = 0;
    thumb_place(table_track(g, true, bh), &from, &thumb);
    edge(c, bx, by + from, bar_w, thumb, false);
  }
  if (const std::vector<std::string>* choices = g.menuChoices(); choices && g.columnLeft(g.col()) >= 0) {
    // A raised panel below the cell, an entry a line, the cell's choice
    // ticked.
    const int current = g.row() - g.topRow() + g.fixedRows();
    int left = 0, top = 0, right = 0, bottom = 0;
    g.cellRect(current, g.col(), &left, &top, &right, &bottom);
    int widest = right - left + 1;
    // The extra 20 pixels leave room for the tick, as each label starts 16 pixels from the panel's
    // edge. The panel is at least as wide as the cell.
    for (const std::string& label : *choices) widest = std::max(widest, toolkit_metrics().textWidth(label.c_str()) + 20);
    const int mx = gx + left, my = gy + bottom + 1, entry = line_h + 2;
    const int n = static_cast<int>(choices->size());
    set_colour(c, kFace);
    c.rect(mx, my, widest, n * entry + 4, true);
    edge(c, mx, my, widest, n * entry + 4, false);
    for (int i = 0; i < n; ++i) {
      const int ey = my + 2 + i * entry;
      set_colour(c, kText);
      if (i == g.menuChecked()) {
        c.line(mx + 4, ey + entry / 2, mx + 7, ey + entry - 4);
        c.line(mx + 7, ey + entry - 4, mx + 12, ey + 3);
      }
      c.text(mx + 16, ey + 1, (*choices)[static_cast<size_t>(i)]);
    }
    // The 2 added to the top is the offset the entries were drawn with, so that dividing by the
    // entry height gives the entry under a press.
    if (menu) menu[0] = mx, menu[1] = my + 2, menu[2] = widest, menu[3] = entry;
  }
  if (g.horizontalBar()) {
    // The trough below the columns, its thumb standing for those shown.
    const int by = gy + inner_h;
    set_colour(c, kFace);
    // The trough also fills the corner under the vertical bar, but the thumb moves along the width
    // of the cells only.
    c.rect(gx, by, inner_w + bar_w, bar_h, true);
    int from = 0, thumb = 0;
    thumb_place(table_track(g, false, inner_w), &from, &thumb);
    edge(c, gx + from, by, thumb, bar_h, false);
  }
}

// Draws one widget and whatever it contains; ox and oy are the origin its x and y count from. The
// first class that matches draws the widget and returns, so a class must be tested before any
// class it derives from. An unmanaged widget is skipped together with all it contains, which also
// keeps its controls out of the recorded places.
void widget_painter::draw(ZORWidgetObject* widget, int ox, int oy) {
  ZORWFormObject* f = widget->asWidget();
  if (!f || !f->managed) return;
  platform::canvas& c = *canvas_;
  const int x = ox + f->x + f->leftMargin, y = oy + f->y + f->topMargin;
  const int w = f->width - f->leftMargin - f->rightMargin, h = f->height - f->topMargin - f->bottomMargin;
  if (auto* area = dynamic_cast<ZORWActionArea*>(widget)) {
    // The area's buttons are placed relative to the area and drawn here, not by recursion. Each is
    // recorded with its area and index, which press turns into the command to dispatch.
    for (int i = 0; i < area->count(); ++i) {
      ZORWPushButton* b = area->button(i);
      const int bx = ox + f->x + b->x + b->leftMargin, by = oy + f->y + b->y + b->topMargin;
      const int bw = b->width - b->leftMargin - b->rightMargin, bh = b->height - b->topMargin - b->bottomMargin;
      edge(c, bx, by, bw, bh, false);
      centred_text(c, bx, by, bw, bh, b->getLabel() ? b->getLabel() : "");
      buttons.push_back({bx, by, bw, bh, b, area, i});
    }
    return;
  }
  // An insensitive widget is drawn greyed, or as it is, and takes no input.
  const bool live = f->isSensitive() != 0;
  if (auto* b = dynamic_cast<ZORWPixmapButton*>(widget); b && !b->hasCommand()) {
    // A picture, flat and in its own colours: nothing to press.
    if (b->pixmap()) {
      c.set_clip(x, y, std::max(w, 1), std::max(h, 1));
      draw_pixmap(c, *b->pixmap(), x + (w - b->pixmap()->width()) / 2, y + (h - b->pixmap()->height()) / 2);
      c.clear_clip();
    }
    return;
  }
  if (auto* b = dynamic_cast<ZORWPixmapButton*>(widget)) {
    edge(c, x, y, w, h, b->pressed());
    if (b->pixmap()) {
      const int pw = b->pixmap()->width(), ph = b->pixmap()->height();
      // A pressed button's picture moves one pixel right and down along with its sunken edge.
      const int shift = b->pressed() ? 1 : 0;
      draw_pixmap(c, *b->pixmap(), x + (w - pw) / 2 + shift, y + (h - ph) / 2 + shift,
                  live ? std::nullopt : std::optional<uint32_t>(kDisabledText));
    }
    if (live) buttons.push_back({x, y, w, h, b, nullptr, 0});
    return;
  }
  if (auto* b = dynamic_cast<ZORWPushButton*>(widget)) {
    edge(c, x, y, w, h, b->pressed());
    centred_text(c, x, y, w, h, b->getLabel() ? b->getLabel() : "", live ? kText : kDisabledText);
    if (live) buttons.push_back({x, y, w, h, b, nullptr, 0});
    return;
  }
  if (dynamic_cast<ZORWSeparator*>(widget)) {
    // A dark line with a light one right below it looks like a groove.
    set_colour(c, kShadow);
    c.line(x, y + h / 2, x + w - 1, y + h / 2);
    set_colour(c, kHighlight);
    c.line(x, y + h / 2 + 1, x + w - 1, y + h / 2 + 1);
    return;
  }
  if (auto* t = dynamic_cast<ZORWTextField*>(widget)) {
    set_colour(c, live ? kField : kFace);
    c.rect(x, y, w, h, true);
    edge(c, x, y, w, h, true);
    set_colour(c, live ? kText : kDisabledText);
    c.set_clip(x + 1, y + 1, std::max(w - 2, 1), std::max(h - 2, 1));
    c.text(x + 3, y + 2, t->getValue());
    if (!live) {
      // A field that became insensitive gives up the focus, so typing cannot reach it; the next
      // live field drawn without a focus set takes it.
      if (focus == t) focus = nullptr;
      c.clear_clip();
      return;
    }
    // Painting itself assigns the first focus: with none set, the first live field in drawing
    // order gets it.
    if (!focus) focus = t;
    if (focus == t) {
      // The caret after the text.
      int tw = 0, th = 0;
      c.text_size(t->getValue(), &tw, &th);
      c.line(x + 3 + tw, y + 2, x + 3 + tw, y + h - 3);
    }
    c.clear_clip();
    fields.push_back({x, y, w, h, t});
    // Tab order is drawing order, so it follows the order of the children in the tree.
    tab_stops_.push_back(t);
    return;
  }
  if (auto* l = dynamic_cast<ZORWLabel*>(widget)) {
    // The face is filled only for a label with a colour of its own; otherwise what lies beneath
    // shows through.
    if (l->faceColour) {
      set_colour(c, *l->faceColour);
      c.rect(x, y, w, h, true);
    }
    if (l->textColour) {
      // A coloured label reads from the left, as a list does.
      int tw = 0, th = 0;
      c.text_size(l->getValue(), &tw, &th);
      // Greyed, whatever its own colour.
      set_colour(c, live ? *l->textColour : kDisabledText);
      c.text(x + 2, y + (h - th) / 2, l->getValue());
    } else {
      centred_text(c, x, y, w, h, l->getValue());
    }
    if (live) clicks.push_back({x, y, w, h, l});
    return;
  }
  if (auto* t = dynamic_cast<ZORWColourToggle*>(widget)) {
    // The square is centred in the widget, but the recorded place covers the whole widget, so a
    // press beside the square counts too. When on, the square is filled and raised; when off, it
    // is an outline in a sunken edge.
    const int side = std::min(w, h);
    const int sx = x + (w - side) / 2, sy = y + (h - side) / 2;
    set_colour(c, t->rgb);
    c.rect(sx + 1, sy + 1, side - 2, side - 2, t->checked());
    edge(c, sx, sy, side, side, !t->checked());
    if (live) clicks.push_back({x, y, w, h, t});
    return;
  }
  if (auto* t = dynamic_cast<ZORWToggleButton*>(widget)) {
    // A box ticked while on, then the label.
    const int side = std::min(h, 13);
    const int by = y + (h - side) / 2;
    set_colour(c, kField);
    c.rect(x, by, side, side, true);
    edge(c, x, by, side, side, true);
    if (t->checked()) {
      set_colour(c, kText);
      c.line(x + 3, by + side / 2, x + side / 2, by + side - 4);
      c.line(x + side / 2, by + side - 4, x + side - 3, by + 3);
    }
    if (t->getLabel()) {
      int tw = 0, th = 0;
      c.text_size(t->getLabel(), &tw, &th);
      set_colour(c, kText);
      c.text(x + side + 4, y + (h - th) / 2, t->getLabel());
    }
    if (live) clicks.push_back({x, y, w, h, t});
    return;
  }
  if (auto* l = dynamic_cast<ZORWList*>(widget)) {
    set_colour(c, live ? kField : kFace);
    c.rect(x, y, w, h, true);
    edge(c, x, y, w, h, true);
    c.set_clip(x + 2, y + 2, std::max(w - 4, 1), std::max(h - 4, 1));
    const int line = std::max(toolkit_metrics().lineHeight(), 1);
    const int count = static_cast<int>(l->getItems().size());
    // Stops at the last item or the last visible row, whichever comes first. press_row relies on
    // the same 2 pixel offset and line height to turn a press back into a row.
    const int last = std::min(count, l->topIndex() + l->visibleItems());
    for (int k = l->topIndex(); k < last; ++k) {
      const int ty = y + 2 + (k - l->topIndex()) * line;
      const bool chosen = l->isSelected(k);
      if (chosen) {
        set_colour(c, kChosen);
        c.rect(x + 2, ty, w - 4, line, true);
      }
      set_colour(c, !live ? kDisabledText : chosen ? kChosenText : kText);
      c.text(x + 3, ty, l->getItems()[static_cast<size_t>(k)]);
    }
    c.clear_clip();
    if (live) clicks.push_back({x, y, w, h, l});
    return;
  }
  if (auto* o = dynamic_cast<ZORWOption*>(widget)) {
    edge(c, x, y, w, h, false);
    // With nothing selected the index is negative and the box stays blank.
    const std::string shown = o->selected() >= 0 ? o->entryLabel(o->selected()) : std::string();
    int tw = 0, th = 0;
    c.text_size(shown, &tw, &th);
    set_colour(c, kText);
    c.text(x + 4, y + (h - th) / 2, shown);
    // The mark of a choice: a small triangle at the right.
    const int mx = x + w - 10, my = y + h / 2 - 2;
    const int xs[3] = {mx, mx + 6, mx + 3}, ys[3] = {my, my, my + 4};
    c.polygon(xs, ys, 3, true);
    if (live) clicks.push_back({x, y, w, h, o});
    return;
  }
  if (auto* t = dynamic_cast<ZORWTextWindow*>(widget)) {
    draw_text_window(c, *t, x, y, w, h);
    if (live) clicks.push_back({x, y, w, h, t});
    return;
  }
  if (auto* t = dynamic_cast<ZORWTable*>(widget)) {
    // The menu is drawn over what follows the table: the table's turn
    // comes again once the rest is drawn.
    if (t->grid().menuOpen()) menu_table_ = t;
    draw_table(c, *t, x, y, w, h);
    // An insensitive table is painted but gets neither clicks nor a tab stop.
    if (live) clicks.push_back({x, y, w, h, t}), tab_stops_.push_back(t);
    return;
  }
  if (auto* t = dynamic_cast<ZORWTileView*>(widget)) {
    // The hook runs before the values are read, so changes it makes show in this same paint.
    if (t->beforePaint) t->beforePaint();
    draw_tile_view(c, *t, x, y);
    return;
  }
  if (auto* t = dynamic_cast<ZORWTab*>(widget)) {
    // The labels in a row along the top, the one shown standing higher
    // and open into the border round the page below.
    const int current = t->currentIndex(), header = ZORWTab::kHeader;
    edge(c, x, y + header, w, h - header, false);
    int lx = x;
    for (int i = 0; i < t->pageCount(); ++i) {
      const int lw = ZORWTab::labelWidth(t->label(i));
      const bool shown = i == current;
      const int top = y + (shown ? 0 : 2);
      set_colour(c, kFace);
      // The shown label reaches one pixel further down and so covers the border's top line, which
      // joins it to its page.
      c.rect(lx, top, lw, y + header - top + (shown ? 1 : 0), true);
      set_colour(c, kHighlight);
      c.line(lx, top, lx + lw - 1, top);
      c.line(lx, top, lx, y + header - 1);
      set_colour(c, kShadow);
      c.line(lx + lw - 1, top + 1, lx + lw - 1, y + header - 1);
      centred_text(c, lx, top, lw, y + header - top, t->label(i), live ? kText : kDisabledText);
      if (live) tab_labels.push_back({lx, top, lw, y + header - top, t, i});
      lx += lw;
    }
    // Only the current page is drawn, so controls on the other pages have no recorded place and
    // cannot be hit. The page's position counts from the tab's own corner, header included.
    if (current >= 0) draw(t->page(current), ox + f->x, oy + f->y);
    return;
  }
  // Anything else is a container without a look of its own. Children are placed from its outer
  // corner, and its margins are not added again.
  for (ZORWidgetObject* child : widget->getChildren()) draw(child, ox + f->x, oy + f->y);
}


// Letting go of a held thumb ends the drag and goes no further; any other release is passed to the
// table with the focus.
void widget_painter::release(int button) {
  if (held_thumb_.table && button == 1) {
    held_thumb_.drag.letGo();
    held_thumb_.table = nullptr;
    return;
  }
  if (table_focus) table_focus->grid().release(button);
}

// Moves the focus one stop on, or back, and wraps round at either end. Returns false when the last
// paint recorded no stop. A focused table counts before a focused field, as a field may stay
// remembered while a table takes the typing.
bool widget_painter::tab(bool back) {
  const int n = static_cast<int>(tab_stops_.size());
  if (n == 0) return false;
  ZORWFormObject* now = table_focus ? static_cast<ZORWFormObject*>(table_focus) : focus;
  const auto it = std::find(tab_stops_.begin(), tab_stops_.end(), now);
  // From none, Tab comes to the first and Shift-Tab to the last.
  const int at = it == tab_stops_.end() ? (back ? 0 : n - 1) : static_cast<int>(it - tab_stops_.begin());
  // Going back adds n - 1 so the remainder is never taken of a negative number. With 3 stops and
  // none focused, forward gives (2 + 1) % 3 = 0 and back gives (0 + 2) % 3 = 2.
  ZORWFormObject* next = tab_stops_[static_cast<size_t>((at + (back ? n - 1 : 1)) % n)];
  if (table_focus && table_focus != next) table_focus->grid().loseFocus();
  if (auto* t = dynamic_cast<ZORWTable*>(next)) {
    table_focus = t;
  } else {
    table_focus = nullptr;
    // The cast holds because draw puts only tables and text fields among the stops. A new kind of
    // stop needs its own branch here.
    focus = static_cast<ZORWTextField*>(next);
  }
  return true;
}

// Moves the table whose thumb is held; without one there is nothing to do. The track is rebuilt on
// each call because the shown rows change during the drag, while its origin and length stay those
// of the press.
widget_painter::press_result widget_painter::drag(int x, int y) {
  if (!held_thumb_.table) return nothing;
  ZORFTable& g = held_thumb_.table->grid();
  const bool vertical = held_thumb_.vertical;
  const scroll_track t = table_track(g, vertical, held_thumb_.length);
  const int64_t first = held_thumb_.drag.follow(t, (vertical ? y : x) - held_thumb_.origin);
  // Small movements often stay within the same row or column and need no repaint.
  if (first == t.shown_lo) return nothing;
  // The track counts data rows from 0, so the fixed ones are added back: position 3 with 1 fixed
  // row makes row 4 the top one.
  if (vertical) g.setTopRow(g.fixedRows() + static_cast<int>(first));
  else g.setLeftCol(g.fixedCols() + static_cast<int>(first));
  return repaint;
}

// Looks through buttons, then fields, then the other clickable widgets, and answers null when none
// is there. Right and bottom edges are exclusive: a place at 10 with width 5 covers 10 to 14.
const ZORWidgetObject* widget_painter::under(int px, int py) const {
  for (const button_place& b : buttons)
    if (px >= b.x && px < b.x + b.w && py >= b.y && py < b.y + b.h) return b.button;
  for (const field_place& f : fields)
    if (px >= f.x && px < f.x + f.w && py >= f.y && py < f.y + f.h) return f.field;
  return at(px, py);
}

ZORWidgetObject* widget_painter::at(int px, int py) const {
  // Searched from the last drawn, so the widget painted on top wins where places overlap.
  for (size_t i = clicks.size(); i-- > 0;) {
    const click_place& p = clicks[i];
    if (px >= p.x && px < p.x + p.w && py >= p.y && py < p.y + p.h) return p.widget;
  }
  return nullptr;
}



// Rebuilds every recorded place from the tree. The places hold bare widget pointers, so once
// widgets are deleted a new paint is needed before the next press. The canvas is kept only for the
// length of the call.
void widget_painter::paint(platform::canvas& c, ZORWidgetObject* root, int ox, int oy) {
  canvas_ = &c;
  buttons.clear();
  fields.clear();
  clicks.clear();
  tab_labels.clear();
  tab_stops_.clear();
  menu_table_ = nullptr;
  if (root) draw(root, ox, oy);
  if (menu_table_) {
    // Drawn last, over every widget below the table.
    const ZORWTable* t = menu_table_;
    int x = t->x + t->leftMargin, y = t->y + t->topMargin;
    // Adds up the offsets of the parents, root included, to reach the position draw gave the table
    // in the first pass. The root cannot be null here, as only draw sets menu_table_.
    for (const ZORWManager* p = t->getParent(); p && p != root->getParent(); p = p->getParent()) x += p->x, y += p->y;
    draw_table(c, *t, ox + x, oy + y, t->width - t->leftMargin - t->rightMargin,
               t->height - t->topMargin - t->bottomMargin, menu_);
  }
  canvas_ = nullptr;
}

// Turns a press into a row, then into a double click or a change of selection. top is the list's
// upper edge; with top 100, lines of 16 and top index 3, a press at 140 is (140 - 100 - 2) / 16 =
// 2 lines down, row 5.
widget_painter::press_result widget_painter::press_row(ZORWList* list, int top, int y, unsigned long time) {
  const int line = std::max(toolkit_metrics().lineHeight(), 1);
  const int row = list->topIndex() + (y - top - 2) / line;
  // The test on y is needed as well as the one on row: a press on the border just above the first
  // line divides to 0 and would pass for that line.
  if (y < top + 2 || row < 0 || row >= static_cast<int>(list->getItems().size())) return nothing;
  // Both presses must fall on the same row of the same list within the time limit.
  const bool twice = list == last_list_ && row == last_row_ && time - last_row_time_ < kDoubleClickMs;
  // A double click clears the memory, so a third quick press counts as a first one again.
  last_list_ = twice ? nullptr : list;
  last_row_ = twice ? -1 : row;
  last_row_time_ = time;
  if (twice) {
    // The default action may take the form, and this painter's window, away.
    list->handleCommand(ZORWList::kDoubleClick << 16, nullptr);
    return ran_button;
  }
  // A list of several selections turns the row over; one of a single
  // selection makes it the chosen one.
  if (list->extended() && list->isSelected(row)) list->deselect(row);
  else list->select(row);
  // Sent after the selection has changed, so the list's handler sees the new state. The
  // notification code goes in the high 16 bits.
  list->handleCommand(ZORWList::kSelectionChange << 16, nullptr);
  return repaint_if_current;
}

// Tries the targets in a fixed order: an open menu, a table, the wheel buttons 4 and 5, a list,
// tab labels, other clickable widgets, text fields and last the buttons. The first that applies
// returns, so a later step can count on the earlier ones not having taken the press.
widget_painter::press_result widget_painter::press(int x, int y, int button, unsigned long time, unsigned modifiers) {
  if (menu_table_ && menu_table_->grid().menuOpen()) {
    // The open menu takes the press: an entry is chosen, anywhere else
    // the menu closes.
    const int n = static_cast<int>(menu_table_->grid().menuChoices()->size());
    // Uses the numbers draw_table left in the last paint: with the first entry at 200 and entries
    // 18 high, a press at 240 is entry 2. Above the panel the index is -1, and the height check
    // guards the division.
    const int i = menu_[3] > 0 && y >= menu_[1] ? (y - menu_[1]) / menu_[3] : -1;
    const bool on = x >= menu_[0] && x < menu_[0] + menu_[2] && i >= 0 && i < n;
    menu_table_->grid().chooseFromMenu(on ? i : -1);
    return repaint;
  }
  for (size_t i = clicks.size(); i-- > 0;) {
    const click_place& p = clicks[i];
    if (x < p.x || x >= p.x + p.w || y < p.y || y >= p.y + p.h) continue;
    auto* table = dynamic_cast<ZORWTable*>(p.widget);
    // Only the topmost widget under the press matters. If it is not a table, the steps below deal
    // with it.
    if (!table) break;
    // The table takes what is typed from now on.
    table_focus = table;
    ZORFTable& g = table->grid();
    const int gx = p.x + grid_inset(), gy = p.y + grid_inset();
    const int inner_w = p.w - 2 * grid_inset() - (g.verticalBar() ? toolkit_metrics().scrollBarWidth() : 0);
    const int inner_h = p.h - 2 * grid_inset() - (g.horizontalBar() ? toolkit_metrics().scrollBarHeight() : 0);
    // The bar areas are what lies beyond the cells on one side only; beyond both is the corner.
    const bool on_vertical = g.verticalBar() && x >= gx + inner_w && y < gy + inner_h;
    const bool on_horizontal = g.horizontalBar() && y >= gy + inner_h && x < gx + inner_w;
    if ((on_vertical || on_horizontal) && (button == 1 || button == 3)) {
      // The left button takes the thumb; beside it either button pages a
      // trough's worth of rows or columns towards the press.
      const scroll_track t = table_track(g, on_vertical, on_vertical ? inner_h : inner_w);
      const int along = on_vertical ? y - gy : x - gx;
      // An edit in progress is committed before the table scrolls, so it is not left open on a
      // cell that moves away.
      g.commitEdit();
      // Holding the thumb needs the table, direction, origin and length kept, since drag and
      // release get no more than a point or a button.
      if (button == 1 && held_thumb_.drag.press(t, along)) {
        held_thumb_.table = table, held_thumb_.vertical = on_vertical;
        held_thumb_.origin = on_vertical ? gy : gx, held_thumb_.length = t.length;
        return repaint;
      }
      // A page is the number of rows or columns shown, 8 when the track shows 3 to 11, and
      // thumb_side gives its direction from the thumb.
      const int page = static_cast<int>(t.shown_hi - t.shown_lo) * thumb_side(t, along);
      if (on_vertical) g.setTopRow(g.topRow() + page);
      else g.setLeftCol(g.leftCol() + page);
      return repaint;
    }
    // The corner between two bars is neither.
    if (x >= gx + inner_w && y >= gy + inner_h) return nothing;
    // Positions are passed relative to the cell area. Wheel buttons over a table also come here
    // and do not reach the scrolling below.
    if (g.press(x - gx, y - gy, button, modifiers, time)) return repaint;
    return nothing;
  }
  if (button == 4 || button == 5) {
    ZORWidgetObject* hit = at(x, y);
    if (auto* text = dynamic_cast<ZORWTextWindow*>(hit)) {
      text->scrollBy(button == 4 ? -3 : 3);
      return repaint;
    }
    if (auto* list = dynamic_cast<ZORWList*>(hit)) {
      // The top index stops where the last items fill the list: 20 items with 8 visible stop at
      // 12, and a list that fits stays at 0.
      const int last = std::max(static_cast<int>(list->getItems().size()) - list->visibleItems(), 0);
      list->setTopIndex(std::min(list->topIndex() + (button == 4 ? -1 : 1), last));
      return repaint;
    }
    return nothing;
  }
  if (button == 1)
    for (size_t i = clicks.size(); i-- > 0;) {
      const click_place& p = clicks[i];
      if (x < p.x || x >= p.x + p.w || y < p.y || y >= p.y + p.h) continue;
      // Lists need the height of the press to find the row, so they are taken out before the
      // general click below, which carries no position.
      if (auto* list = dynamic_cast<ZORWList*>(p.widget)) return press_row(list, p.y, y, time);
      break;
    }
  if (button != 1 && button != 3) return nothing;
  for (const tab_place& p : tab_labels) {
    if (button != 1 || x < p.x || x >= p.x + p.w || y < p.y || y >= p.y + p.h) continue;
    p.tab->selectPage(p.tab->page(p.page)->name().c_str());
    return repaint_if_current;
  }
  if (ZORWidgetObject* hit = at(x, y)) {
    // A choice steps to its next entry (the right button: back); anything
    // else reacts as to a click.
    if (auto* o = dynamic_cast<ZORWOption*>(hit)) {
      // The remainder wraps at both ends: of 3 entries, left from entry 2 gives 0 and right from
      // entry 0 gives (0 + 2) % 3 = 2. An empty choice is skipped, as there would be nothing to
      // divide by.
      if (o->count() > 0) o->choose((o->selected() + (button == 3 ? o->count() - 1 : 1)) % o->count());
    } else if (button == 1) {
      hit->handleCommand(0, nullptr);
    }
    return repaint_if_current;
  }
  if (button != 1) return nothing;
  for (const field_place& f : fields)
    if (x >= f.x && x < f.x + f.w && y >= f.y && y < f.y + f.h) {
      focus = f.field;
      // The table gives up its focus before the field takes over, because tab and release look at
      // table_focus first.
      if (table_focus) table_focus->grid().loseFocus();
      table_focus = nullptr;
      return repaint;
    }
  for (const button_place& b : buttons) {
    if (x < b.x || x >= b.x + b.w || y < b.y || y >= b.y + b.h) continue;
    // What the button runs may take the form, and the painter's window,
    // away: nothing of the places is read afterwards.
    if (b.area) b.area->dispatchCommand(static_cast<uint32_t>(90 + b.index), nullptr);
    else b.button->handleCommand(0, nullptr);
    return ran_button;
  }
  return nothing;
}
