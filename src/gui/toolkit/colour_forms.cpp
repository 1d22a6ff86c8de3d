#include "gui/toolkit/colour_forms.h"

#include <cstring>
#include <string>

#include "runtime/paths.h"
#include "runtime/token_reader.h"
#include "runtime/variables.h"

namespace {

void set_colour_variable(const char* name, const char* value) { gui_set_variable(name, value, nullptr, 2); }

// A chip of the form names the colour (or pattern) the next assignment
// gives the selected rows.
void choose_chip(const char* variable) {
  int code = 0;
  std::string chip;
  if (read_token_text(&code, chip, TOKEN_STRIP_QUOTES) != 0) return;
  set_colour_variable(variable, chip.c_str());
}

void colour_button() { choose_chip("color_mode"); }
void pattern_button() { choose_chip("pattern_mode"); }

// The form starts with no chip chosen and offers the user's own colour map
// when the settings folder holds one.
void colour_palette() {
  set_colour_variable("pattern_mode", "none");
  set_colour_variable("color_mode", "none");
  const std::string dir = user_settings_dir(false);
  const std::string path = dir.empty() ? std::string() : dir + "/colors";
  const bool exists = !path.empty() && file_exists(path.c_str());
  set_colour_variable("user_colormap_exist", exists ? "on" : "off");
  set_colour_variable("user_clrmap_name", exists ? path.c_str() : "");
}

struct colour_form_row {
  const char* name;
  void (*handler)();
};

// Stand-in until the Color Palette form keeps its working colours: the
// keywords color_pattern and define_color, which act on them, are not
// rows yet.
constexpr colour_form_row kColourForms[] = {
    {"clrbtn", colour_button},
    {"clrpalette", colour_palette},
    {"palbtn", pattern_button},
};

}  // namespace

int colour_form_lookup(const char* name) {
  if (!name) return 1;
  for (const colour_form_row& r : kColourForms)
    if (std::strcmp(r.name, name) == 0) {
      r.handler();
      return 0;
    }
  return 1;
}
