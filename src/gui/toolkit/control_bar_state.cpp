/*
 * Turns a control bar's state into text values of one profile section and back again. Saving
 * writes the version number last. Restoring checks it first and then fills the caller's placement
 * and bar value by value, with nothing rolled back, so an early return keeps what was already
 * stored. Number pairs share the "a,b" form, which one helper writes and another parses.
 */
#include "gui/toolkit/control_bar_state.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/profile.h"

namespace {

constexpr int kStateVersion = 5;

// "a,b" as two numbers; false without a comma.
bool number_pair(const std::string& text, int* a, int* b) {
  // Without a comma neither number is touched. atoi gives 0 for text that is no number, so ",40"
  // yields 0 and 40.
  const size_t comma = text.find(',');
  if (comma == std::string::npos) return false;
  *a = std::atoi(text.substr(0, comma).c_str());
  *b = std::atoi(text.substr(comma + 1).c_str());
  return true;
}

void write_pair(const char* section, const char* key, int a, int b) {
  char text[48];
  std::snprintf(text, sizeof text, "%d,%d", a, b);
  profile_write_string(section, key, text);
}

bool same_word(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

}  // namespace

void save_control_bar_state(const char* section, const control_bar_state& bar) {
  profile_write_string(section, "Float", bar.floats ? "1" : "0");
  // 0 and 12 both become "any", which is read back as 0; 4 is "horizontal" and every other value
  // is written as "vertical".
  const char* orientation = bar.orientation == 0 || bar.orientation == 12 ? "any"
                            : bar.orientation == 4                        ? "horizontal"
                                                                          : "vertical";
  profile_write_string(section, "Orientation", orientation);
  profile_write_string(section, "DockStyle", std::to_string(bar.dock_style).c_str());
  write_pair(section, "WhereToFloat", bar.float_x, bar.float_y);
  // A bar that never docked says "left".
  const char* side = bar.alignment == -1 || (bar.alignment & 0x1000) ? "left"
                     : bar.alignment & 0x8000                       ? "bottom"
                     : bar.alignment & 0x4000                       ? "right"
                                                                    : "top";
  profile_write_string(section, "WhereToDock", side);
  if (bar.resizable) write_pair(section, "DockedExtents", bar.docked_width, bar.docked_height);
  // A zero in either direction means there is no floating size to keep; deleting the key stops a
  // later restore from picking up a size saved earlier.
  if (bar.float_width != 0 && bar.float_height != 0) write_pair(section, "FloatSize", bar.float_width, bar.float_height);
  else profile_delete_key(section, "FloatSize");
  profile_write_string(section, "Ver", std::to_string(kStateVersion).c_str());
}

void restore_control_bar_state(const char* section, control_bar_state& bar, bar_placement& place) {
  // A section without "Ver" counts as version 1, so an empty section leaves both the bar and the
  // placement as they were.
  if (profile_get_int(section, "Ver", 1) < kStateVersion) return;
  const int floats = profile_get_int(section, "Float", -1);
  if (floats != 0 && floats != 1) return;
  place.placement = floats == 1 ? 32 : 16;
  const std::string orientation = profile_get_string(section, "Orientation", "");
  if (same_word(orientation, "any")) place.orientation = 0;
  else if (same_word(orientation, "horizontal")) place.orientation = 4;
  else if (same_word(orientation, "vertical")) place.orientation = 8;
  else return;
  // -1 stands for a missing key here, and the placement then keeps the style it came with.
  if (const int style = profile_get_int(section, "DockStyle", -1); style != -1) place.dock_style = style;
  int a = 0, b = 0;
  if (number_pair(profile_get_string(section, "WhereToFloat", ""), &a, &b)) {
    place.float_x = bar.float_x = a;
    place.float_y = bar.float_y = b;
  }
  // The numbers are the side codes of dock::side; an unknown or missing word leaves the
  // placement's own side.
  const std::string side = profile_get_string(section, "WhereToDock", "");
  if (same_word(side, "top")) place.side = 1;
  else if (same_word(side, "left")) place.side = 0;
  else if (same_word(side, "bottom")) place.side = 3;
  else if (same_word(side, "right")) place.side = 2;
  if (number_pair(profile_get_string(section, "DockedExtents", ""), &a, &b)) {
    // Extents are raised to at least 7 each: "3,200" is taken as 7 by 200.
    bar.docked_width = std::max(a, 7);
    bar.docked_height = std::max(b, 7);
  }
  if (number_pair(profile_get_string(section, "FloatSize", ""), &a, &b)) {
    // A restored floating size is at least 6 each way: "0,120" becomes 6 by 120.
    bar.float_width = a <= 5 ? 6 : a;
    bar.float_height = b <= 5 ? 6 : b;
  }
}
