/*
 * Writes the live palette as one "(colors ...)" block of text: the named colours, then the colour
 * of each object, then the fill patterns. write_colormap leaves the file handling to
 * write_named_file and passes it a callback that runs write_body. The display tables are only
 * read; slot_name and colour_name_of turn their numbers into the names the file uses. A write
 * error is picked up from the writer's failed flag, which becomes the result at the end.
 */
#include "gui/toolkit/colour_map.h"

#include <string>

#include "database/display/colour_table.h"
#include "output/output_files.h"
#include "runtime/layout_mode.h"
#include "runtime/product.h"

namespace {

namespace cc = colour_category;

// The objects as the file names them, in slot order; the signal and power
// layers are named with their numbers.
struct object_name {
  int slot;
  const char* name;
};
// Serves only as a lookup by slot; the order of the lines in the file comes from the loops in
// write_body. A slot missing here gets no set_color line, unless it is a signal or power layer.
constexpr object_name kNamedObjects[] = {
    {cc::kBackground, "background"},
    {cc::kVias, "vias"},
    {cc::kPin, "pin"},
    {cc::kSelect, "select"},
    {cc::kHighlight, "highlight"},
    {cc::kGuide, "guide"},
    {cc::kGridWiring, "grid wiring"},
    {cc::kGridVia, "grid via"},
    {cc::kProtect, "protect"},
    {cc::kErrorClearance, "error clearance"},
    {cc::kAntipad, "antipad"},
    {cc::kHistogramGrid, "histogram grid"},
    {cc::kHistogramPeak, "histogram peak"},
    {cc::kRoutabilityMin, "routability min"},
    {cc::kRoutabilityMax, "routability max"},
    {cc::kHistogramSegment, "histogram segment"},
    {cc::kIrouteTarget, "iroute target"},
    {cc::kErrorPlacement, "error placement"},
    {cc::kFixComponent, "fix component"},
    {cc::kComponentFront, "component front"},
    {cc::kComponentBack, "component back"},
    {cc::kErrorLength, "error length"},
    {cc::kErrorCrosstalk, "error crosstalk"},
    {cc::kErrorBalance, "error balance"},
    {cc::kTestpoint, "testpoint"},
    {cc::kGridPlace, "grid place"},
    {cc::kSite, "site"},
    {cc::kViaKeepouts, "viakeepouts"},
    {cc::kKeepouts, "keepouts"},
    {cc::kRuler, "ruler"},
    {cc::kRowColumn, "rowcolumn"},
    {cc::kGridManuf, "grid manuf"},
    {cc::kPolyWire, "poly_wire"},
    {cc::kGridMajorRoute, "grid major route"},
    {cc::kGridMajorPlace, "grid major place"},
};

// The slot's name in the file, "" for a slot without one.
std::string slot_name(int slot) {
  // The 15 signal slots follow one another and are numbered from 1: kSignal1 + 2 becomes "signal
  // 3".
  if (slot >= cc::kSignal1 && slot < cc::kSignal1 + 15) return "signal " + std::to_string(slot - cc::kSignal1 + 1);
  if (slot >= cc::kPower1 && slot < cc::kPower1 + 15) return "power " + std::to_string(slot - cc::kPower1 + 1);
  for (const object_name& o : kNamedObjects)
    if (o.slot == slot) return o.name;
  return "";
}

const std::string* colour_name_of(int colour) {
  // Null for a number out of range, an undefined colour or one without a name. write_body leaves
  // out color lines by the same test, so a set_color line never names a colour that the file has
  // not listed above it.
  if (colour < 0 || colour >= kColourCount) return nullptr;
  const named_colour& c = named_colour_at(colour);
  return c.defined && !c.name.empty() ? &c.name : nullptr;
}

int write_body(file_writer& w) {
  const bool ic = is_ic_mode();
  w.put("(colors\n# Color-map file created by %s\n", version_line());
  if (!pattern_dir().empty()) w.put("   (pattern_dirs %s)\n#\n", pattern_dir().c_str());
  for (int n = 0; n < kColourCount; ++n) {
    const named_colour& c = named_colour_at(n);
    if (!c.defined || c.name.empty()) continue;
    w.put("   (color %3d  %-20s  %3d %3d %3d)\n", n, c.name.c_str(), c.red, c.green, c.blue);
  }
  w.put("#\n");
  for (int slot = 0; slot < kColourCategories; ++slot) {
    // Keepouts and poly wires have a pattern only.
    if (slot == cc::kKeepouts || slot == cc::kPolyWire) continue;
    if (ic && (slot == cc::kPin || slot == cc::kComponentBack)) continue;
    std::string name = slot_name(slot);
    const std::string* colour = colour_name_of(category_colour(slot));
    if (name.empty() || !colour) continue;
    // In IC mode the back side was skipped above, so the front goes out as plain "component".
    if (ic && slot == cc::kComponentFront) name = "component";
    w.put("   (set_color %-20s  %s)\n", name.c_str(), colour->c_str());
  }
  w.put("#\n");
  auto pattern_line = [&](const std::string& object, int slot) {
    const std::string& pattern = pattern_name(category_pattern(slot));
    // The name column is 18 wide against 20 for set_color because the keyword is two letters
    // longer; the values of both kinds of line thus start in the same column.
    if (!pattern.empty()) w.put("   (set_pattern %-18s  %s)\n", object.c_str(), pattern.c_str());
  };
  for (int i = 0; i < 15; ++i) pattern_line(slot_name(cc::kSignal1 + i), cc::kSignal1 + i);
  pattern_line("vias", cc::kVias);
  pattern_line("pin", cc::kPin);
  for (int i = 0; i < 15; ++i) pattern_line(slot_name(cc::kPower1 + i), cc::kPower1 + i);
  if (ic) {
    pattern_line("component", cc::kComponentFront);
  } else {
    pattern_line("component front", cc::kComponentFront);
    pattern_line("component back", cc::kComponentBack);
  }
  pattern_line("keepouts", cc::kKeepouts);
  pattern_line("poly_wire", cc::kPolyWire);
  w.put(")\n");
  return w.failed ? 1 : 0;
}

}  // namespace

// Stand-in until the Color Palette form keeps working copies: with "(form)"
// the live palette is written, as the form shows it when opened.
int write_colormap(const char* name, bool) {
  return write_named_file(
      name, "$/color.std", false,
      [](FILE* f) {
        file_writer w{f};
        return write_body(w);
      },
      "infoWriteFile", "Colormap");
}
