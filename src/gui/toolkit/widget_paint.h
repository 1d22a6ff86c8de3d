// Widgets the toolkit draws wherever they stand: in a form's window and in
// the main frame's bars alike.
#pragma once

#include <vector>

#include "gui/toolkit/scroll_thumb.h"

class ZORWActionArea;
class ZORWFormObject;
class ZORWList;
class ZORWPushButton;
class ZORWTab;
class ZORWTextField;
class ZORWTextWindow;
class ZORWidgetObject;
namespace platform {
class canvas;
}

// A double click: the second left press this soon after the first.
constexpr unsigned long kDoubleClickMs = 400;

// The text window in the rectangle (inside its margins): a sunken white
// field with the lines from its top line on, the selection on the chosen
// colour.
void draw_text_window(platform::canvas& c, const ZORWTextWindow& t, int x, int y, int w, int h);

class ZORWTable;
// The table in the rectangle (inside its margins): a sunken field with
// the heading row and the data rows from the top row on, fixed cells on
// the face colour, the current cell framed or under its editor, and a
// scroll bar when not every row is shown.
// With its choice menu open, the menu below the current cell; menu (x, y,
// width, height of an entry) tells where.
void draw_table(platform::canvas& c, const ZORWTable& t, int x, int y, int w, int h, int* menu = nullptr);

class ZORWTileView;
// The stipple (0 none to 10 solid) that shows a free share of a capacity.
int tile_stipple_of(double value);
// The tile view with its top left corner at (x, y): per row its band on the
// background and, unless the row shows nothing, its boxes in the layer's
// colour.
void draw_tile_view(platform::canvas& c, const ZORWTileView& t, int x, int y);

// Draws a widget tree as laid out, and remembers where its buttons, fields,
// tab labels and the other widgets a click reaches were drawn, so that a
// press finds what it fell on.
class widget_painter {
 public:
  // The tree with its origin at (ox, oy); the places of the last paint
  // are forgotten.
  void paint(platform::canvas& c, ZORWidgetObject* root, int ox, int oy);
  enum press_result { nothing, repaint, repaint_if_current, ran_button };
  // A press of the button at the point (at the server's time in ms): the
  // wheel scrolls a text window or a list, a tab label turns the page, a
  // choice steps on (the right button back), a list's row is chosen and a
  // second press on it soon after is a double click, a field takes the
  // focus, a button or any other widget acts as clicked.
  // A press on a table goes to its grid (with the modifiers held) and
  // makes it the one that takes the keys.
  press_result press(int x, int y, int button, unsigned long time = 0, unsigned modifiers = 0);
  // A button let go: a held thumb goes, else the table that took its
  // press hears of it.
  void release(int button);
  // The pointer moved with the left button down: a held thumb follows it
  // and its table scrolls with it.
  press_result drag(int x, int y);
  // Tab (back with Shift-Tab): the keys go to the next field or table
  // drawn (the previous one), round to the first (the last); insensitive
  // ones are passed by. False when the form has none.
  bool tab(bool back);
  // The widget a click at the point reaches (the innermost), or none.
  ZORWidgetObject* at(int x, int y) const;
  // The widget drawn under the point that the pointer can rest on (a
  // button, a field or what a click reaches), or none: what a tip is for.
  const ZORWidgetObject* under(int x, int y) const;

  // The field that takes what is typed: the one clicked last, else the
  // first drawn.
  ZORWTextField* focus = nullptr;
  // The table pressed last, which takes the keys before any field; none
  // once a field is pressed.
  ZORWTable* table_focus = nullptr;

 private:
  void draw(ZORWidgetObject* w, int ox, int oy);
  press_result press_row(ZORWList* list, int top, int y, unsigned long time);
  // The table whose scroll bar's thumb the pointer holds, the bar, and
  // where its trough starts and how long it is.
  struct held_thumb {
    ZORWTable* table = nullptr;
    bool vertical = false;
    int origin = 0, length = 0;
    thumb_drag drag;
  } held_thumb_;
  // What Tab steps through, in the order drawn: a field or a table.
  std::vector<ZORWFormObject*> tab_stops_;
  // The row pressed last, for a double click.
  ZORWList* last_list_ = nullptr;
  int last_row_ = -1;
  unsigned long last_row_time_ = 0;
  platform::canvas* canvas_ = nullptr;
  struct button_place {
    int x, y, w, h;
    ZORWPushButton* button;
    ZORWActionArea* area;  // the area that binds it, or none
    int index;
  };
  std::vector<button_place> buttons;
  struct field_place {
    int x, y, w, h;
    ZORWTextField* field;
  };
  std::vector<field_place> fields;
  // The other widgets a click reaches (toggles, choices, labels, text
  // windows), the innermost last.
  struct click_place {
    int x, y, w, h;
    ZORWidgetObject* widget;
  };
  std::vector<click_place> clicks;
  struct tab_place {
    int x, y, w, h;
    ZORWTab* tab;
    int page;
  };
  std::vector<tab_place> tab_labels;
  // The open choice menu of a table: its entries' left, top, width and
  // height each.
  ZORWTable* menu_table_ = nullptr;
  int menu_[4] = {0, 0, 0, 0};
};
