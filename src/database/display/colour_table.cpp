/*
 * Keeps colour definitions, category assignments and fill pattern names in one state object, made
 * on first use and reached through the_colour_state(). Categories store plain numbers that index
 * the colour and pattern tables, and an assignment checks the category but not the number. A
 * pattern number is a position in a list that only grows until a reset, so it stays valid until
 * then.
 */
#include "database/display/colour_table.h"

#include <algorithm>
#include <vector>

#include "database/layers.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/strings.h"

namespace {

struct colour_state {
  named_colour colours[kColourCount];
  int category_colour[kColourCategories];
  int category_pattern[kColourCategories];
  std::vector<std::string> patterns;  // built-in names first, then the added ones
  int builtin_patterns = 0;
  std::string pattern_dir;
  bool defined = false;
  // Categories start at -1 because 0 is a valid colour and pattern number.
  colour_state() {
    std::fill(std::begin(category_colour), std::end(category_colour), -1);
    std::fill(std::begin(category_pattern), std::end(category_pattern), -1);
    for (const char* p : {"solid", "hollow", "hatch", "cross", "dots"}) patterns.push_back(p);
    builtin_patterns = static_cast<int>(patterns.size());
  }
};

colour_state& the_colour_state() {
  static auto* s = new colour_state;
  return *s;
}

bool in_range(int category) { return category >= 0 && category < kColourCategories; }

}  // namespace

bool set_named_color(int number, const char* name, int red, int green, int blue) {
  if (number < 0 || number >= kColourCount) {
    emit_message("tooManyColorDef", format_int(number));
    return false;
  }
  // A component out of range is pulled to the nearer end, so 300 is stored as 255, while a bad
  // colour number is refused.
  auto clamp = [](int v) { return std::clamp(v, 0, 255); };
  named_colour& c = the_colour_state().colours[number];
  c.name = name ? name : "";
  c.red = clamp(red), c.green = clamp(green), c.blue = clamp(blue);
  c.defined = true;
  return true;
}

int color_index_by_name(const char* name) {
  if (!name) return -1;
  const colour_state& s = the_colour_state();
  for (int i = 0; i < kColourCount; ++i)
    if (s.colours[i].defined && strings_equal(s.colours[i].name.c_str(), name, false)) return i;
  return -1;
}

// An out-of-range number reads the nearest entry, so the -1 of color_index_by_name would show
// colour 0 unless tested first.
const named_colour& named_colour_at(int number) { return the_colour_state().colours[std::clamp(number, 0, kColourCount - 1)]; }

int pattern_index_by_name(const char* name) {
  colour_state& s = the_colour_state();
  for (size_t i = 0; i < s.patterns.size(); ++i)
    if (strings_equal(s.patterns[i].c_str(), name, false)) return static_cast<int>(i);
  // The limit counts added names only: with five built in, the list stops at 104 entries, and
  // names already in it are still found.
  if (static_cast<int>(s.patterns.size()) - s.builtin_patterns >= kMaxAddedPatterns) return -1;
  s.patterns.push_back(name);
  return static_cast<int>(s.patterns.size()) - 1;
}

int fill_pattern_index(const char* name) { return pattern_index_by_name(name); }

// The reference points into the pattern list, so adding a pattern or resetting the table can
// invalidate it.
const std::string& pattern_name(int index) {
  static const std::string none;
  const colour_state& s = the_colour_state();
  return index >= 0 && index < static_cast<int>(s.patterns.size()) ? s.patterns[index] : none;
}
void set_pattern_dir(const char* dir) { the_colour_state().pattern_dir = dir ? dir : ""; }
const std::string& pattern_dir() { return the_colour_state().pattern_dir; }

int category_colour(int category) { return in_range(category) ? the_colour_state().category_colour[category] : -1; }
int category_pattern(int category) { return in_range(category) ? the_colour_state().category_pattern[category] : -1; }
void set_category_colour(int category, int colour) {
  if (in_range(category)) the_colour_state().category_colour[category] = colour;
}
void set_category_pattern(int category, int pattern) {
  if (in_range(category)) the_colour_state().category_pattern[category] = pattern;
}

int signal_layer_category(int layer) {
  // With four layers, layer 3 gives 3 and layer 4 gives 15; while no layers are known the number
  // is only clamped.
  if (layer >= design_layer_count && design_layer_count >= 1) return 15;
  return std::clamp(layer, 1, 15);
}

// Layers 1 to 15 take categories 32 to 46; the clamp keeps a higher layer from running into
// kIrouteTarget at 47.
int power_layer_category(int layer) { return colour_category::kPower1 + std::clamp(layer, 1, 15) - 1; }

void palette_define_colors(bool defined) { the_colour_state().defined = defined; }
bool palette_colours_defined() { return the_colour_state().defined; }

void reset_colour_table() { the_colour_state() = colour_state(); }
