// The table forms of "setup_form": the forms whose tables show the grids
// of every layer, via and image; consulted before every other setup table.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "database/layers.h"
#include "database/routing/wire_grid.h"
#include "gui/shell/command_line.h"
#include "gui/shell/listvar.h"
#include "gui/shell/setup_form.h"
#include "gui/toolkit/command_template.h"
#include "runtime/display_hooks.h"
#include "runtime/strings.h"
#include "runtime/token_reader.h"
#include "runtime/variables.h"
#include "runtime/work_files.h"

namespace {

void set_table_variable(const char* name, const char* value) { gui_set_variable(name, value, nullptr, 2); }

// The manufacturing form: the design's manufacturing grid and mode, and
// the width its layer column needs.
void setup_manuf_layer_tbl() {
  int32_t pitch = -1;
  int by_centre = 0;
  get_layer_pitch(&pitch, &by_centre, 0);
  char text[64];
  set_table_variable("manuf_grid", format_length_field(pitch, text));
  set_table_variable("layerManufOpt", by_centre == 1 ? "by_center" : "by_edge");
  size_t longest = 0;
  for (int z = 1; z <= design_layer_count; ++z)
    if (const layer_typ* l = layer_record(z); l && l->name) longest = std::max(longest, std::strlen(l->name));
  set_table_variable("maxLayerLen", std::to_string(longest).c_str());
  gui_update_listvar("layer_manuf_tbl");
}

// Opens the design grid form at a tab: the tab variable is emptied first,
// so that the tab control switches even when it held that tab already.
void setup_popup_dsn_grid_tbls() {
  int code = 0;
  std::string form, tab;
  if (read_token_text(&code, form, TOKEN_STRIP_QUOTES) != 0 || read_token_text(&code, tab, TOKEN_STRIP_QUOTES) != 0)
    return;
  run_command(("popup_form " + command_word(form.c_str())).c_str());
  set_table_variable("design_grid_tab", "");
  set_table_variable("design_grid_tab", tab.c_str());
}

std::string read_word(int* code) {
  std::string word;
  if (read_token_text(code, word, TOKEN_STRIP_QUOTES) != 0) word.clear();
  return word;
}

// One row of a level's layer width table sent back as one width table of
// that level, named "table" and the row number.  The row's cells are those
// the form's table shows: the list the form's name and "_tbl" name (the
// list the layer width fill keeps), one cell per signal layer, each layer
// named by the column titles the table was shown with.  A row without a
// width on every layer is not sent, as the reader would refuse it.
void setup_form_layer_width_tbl() {
  int code = 0;
  const std::string form = read_word(&code), table = read_word(&code), row_text = read_word(&code);
  if (form.empty() || table.empty() || row_text.empty()) return;
  char* end = nullptr;
  const long row = std::strtol(row_text.c_str(), &end, 10);
  if (*end || row < 0) return;
  const std::string level = read_word(&code), object = read_word(&code);
  const std::vector<std::string>& cells = gui_list_items((form + "_tbl").c_str());
  const int layers = design_layer_count;
  if (layers <= 0 || (row + 1) * layers > static_cast<long>(cells.size())) return;
  char* titles = gui_get_variable_string("layer_width_coltitle_array", 1);
  const std::string columns = titles ? titles : "";
  free_string(titles);
  std::string command = "rule " + command_word(level.c_str()) + " " +
                        (object.empty() ? std::string() : command_word(object.c_str())) +
                        " (width_by_pin add (layer_width_table table" + std::to_string(row) + " ";
  for (int i = 1; i <= layers; ++i) {
    const std::string& cell = cells[static_cast<size_t>(row * layers + i - 1)];
    const std::optional<std::string> layer = nth_word(columns.c_str(), i);
    if (cell.empty() || !layer) return;
    command += command_word(layer->c_str()) + " " + command_word(cell.c_str()) + " ";
  }
  command += "))";
  run_command(command.c_str());
}

// Stand-in until the table widgets take their data from named tables: the
// table forms that fill tables (design_grid_tbls, timing_delta_rule,
// groute_dirs, property_tbl, proute_net_order_tbl) are not rows yet.
const setup_form_row kTableForms[] = {
    {"layer_width_tbl", setup_form_layer_width_tbl},
    {"manuf_layer_tbl", setup_manuf_layer_tbl},
    {"popup_dsn_grid_tbls", setup_popup_dsn_grid_tbls},
};

}  // namespace

int find_table_form_handler(const char* name) {
  if (!name || !*name) return 1;
  setup_form_handler handler =
      find_setup_form_handler(kTableForms, static_cast<int>(sizeof kTableForms / sizeof kTableForms[0]), name);
  if (!handler) return 1;
  handler();
  return 0;
}
