// The display colours: named colours (numbers 0 to 99, 99 reserved), the
// colour and fill pattern of each display category of the design view, the
// known fill patterns and the directory of pattern files.  The design file
// defines them; the view reads them.
#pragma once

#include <string>

// The view's refreshes after new definitions (apply_color_definitions,
// init_color_ramp, layer_panel_refresh) are in the display hooks.
#include "runtime/display_hooks.h"

constexpr int kColourCount = 100;
constexpr int kColourCategories = 80;
constexpr int kMaxAddedPatterns = 99;

struct named_colour {
  std::string name;
  int red = 0, green = 0, blue = 0;
  bool defined = false;
};

// Display categories of the view, as the colour-map writer names them.
namespace colour_category {
constexpr int kBackground = 0, kSignal1 = 1, kVias = 16, kPin = 17, kSelect = 18, kHighlight = 20, kGuide = 21,
              kGridWiring = 22, kGridVia = 23, kProtect = 24, kErrorClearance = 25, kAntipad = 26,
              kHistogramGrid = 27, kHistogramPeak = 28, kRoutabilityMin = 29, kRoutabilityMax = 30,
              kHistogramSegment = 31, kPower1 = 32, kIrouteTarget = 47, kErrorPlacement = 51, kFixComponent = 52,
              kComponentFront = 53, kComponentBack = 54, kErrorLength = 55, kErrorCrosstalk = 56,
              kErrorBalance = 57, kTestpoint = 58, kGridPlace = 59, kSite = 60, kViaKeepouts = 67, kKeepouts = 68,
              kRuler = 69, kRowColumn = 70, kGridManuf = 71, kPolyWire = 72, kGridMajorRoute = 78,
              kGridMajorPlace = 79;
}

// Defines colour number n; false (after tooManyColorDef) outside 0 to 99.
bool set_named_color(int number, const char* name, int red, int green, int blue);
// The number of a defined colour by name, -1 when none.
int color_index_by_name(const char* name);
const named_colour& named_colour_at(int number);
// The number of a fill pattern by name, added when new; -1 when the list
// of added names is full.
int pattern_index_by_name(const char* name);
int fill_pattern_index(const char* name);
// The name of pattern number n, "" when there is none.
const std::string& pattern_name(int index);
void set_pattern_dir(const char* dir);
const std::string& pattern_dir();

// The colour (-1 unset) and pattern (-1 unset) of a category.
int category_colour(int category);
int category_pattern(int category);
void set_category_colour(int category, int colour);
void set_category_pattern(int category, int pattern);
// The category of signal layer n (the last signal layer uses slot 15) and
// of power layer n.
int signal_layer_category(int layer);
int power_layer_category(int layer);

// Whether the design defined colours (the palette shows them).
void palette_define_colors(bool defined);
bool palette_colours_defined();

// Forgets every definition and assignment.
void reset_colour_table();
