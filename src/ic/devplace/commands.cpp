// The command words of device-level placement that reach the rules of rows,
// columns and their clusters, of component types, its controls, the
// placement runs and the unplacing of the devices.  A rule refused is
// reported by its reader; the definitions answer success all the same, so a
// do file goes on.
#include "ic/devplace/comp_types.h"
#include "ic/devplace/controls.h"
#include "ic/devplace/place_run.h"
#include "ic/devplace/rows.h"
#include "ic/devplace/unplace.h"
#include "runtime/command_registry.h"
#include "runtime/layout_mode.h"
#include "runtime/token_reader.h"

namespace {

// The reader stops at an error; what it left of the line is not a command.
int finish_line(int result) {
  skip_rest_of_line();
  return result;
}

int define_row_word(const char*) { return finish_line(dlp_define_row_col(0)), 0; }
int define_col_word(const char*) { return finish_line(dlp_define_row_col(1)), 0; }
int edit_row_word(const char*) { return finish_line(dlp_edit_row_col(0)), 0; }
int edit_col_word(const char*) { return finish_line(dlp_edit_row_col(1)), 0; }
int delete_row_word(const char*) { return finish_line(dlp_delete_row_col(0)); }
int delete_col_word(const char*) { return finish_line(dlp_delete_row_col(1)); }
int define_cluster_word(const char*) { return finish_line(dlp_define_row_col_pair()), 0; }
int delete_cluster_word(const char*) { return finish_line(dlp_delete_clusters()); }
int define_spacing_word(const char*) { return finish_line(dlp_define_spacing()); }
int define_port_type_word(const char*) { return finish_line(dlp_define_port_type()); }
int define_fold_thresh_word(const char*) { return finish_line(dlp_define_fold_thresh()); }

void register_device_place_commands() {
  if (!is_ic_mode()) return;
  struct entry {
    const char* name;
    cmd_parser_fn parser;
  };
  // Full names only: the camelCase names are aliases of the others.
  static constexpr entry kCommands[] = {
      {"define_row", define_row_word},       {"defineRow", define_row_word},
      {"define_col", define_col_word},       {"defineCol", define_col_word},
      {"edit_row", edit_row_word},           {"editRow", edit_row_word},
      {"edit_col", edit_col_word},           {"editCol", edit_col_word},
      {"delete_row", delete_row_word},       {"deleteRow", delete_row_word},
      {"delete_col", delete_col_word},       {"deleteCol", delete_col_word},
      {"defineRowColPair", define_cluster_word}, {"deleteRowPair", delete_cluster_word},
      {"define_spacing", define_spacing_word}, {"defineSpacing", define_spacing_word},
      {"define_port_type", define_port_type_word}, {"definePortType", define_port_type_word},
      {"define_fold_thresh", define_fold_thresh_word}, {"defineFoldThresh", define_fold_thresh_word},
      {"dlp_set", dlp_set_word},             {"dlpSet", dlp_set_word},
      {"dlp_reset", dlp_reset_word},         {"dlpReset", dlp_reset_word},
      {"dlp_print", dlp_print_word},         {"dlpPrint", dlp_print_word},
      {"move_attached_comp", dlp_move_attached_comp_word},
      {"device_unplace", dlp_unplace_word},
      {"device_place", dlp_device_place_word}, {"devicePlace", dlp_device_place_word},
      {"device_gplace", dlp_device_gplace_word}, {"device_dplace", dlp_device_dplace_word},
      {"device_iplace", dlp_device_iplace_word}, {"device_optimizer", dlp_device_optimizer_word},
      {"device_eco_place", dlp_device_eco_place_word},
      {"device_align_component", dlp_device_align_component_word},
      {"device_shift_component", dlp_device_shift_component_word},
      {"device_compact_channel", dlp_device_compact_channel_word},
      {"device_compact_design", dlp_device_compact_design_word},
      {"device_gen_row", dlp_device_gen_row_word}, {"device_check", dlp_device_check_word},
      {"device_density_analysis", dlp_device_density_analysis_word},
  };
  for (const entry& e : kCommands) add_cmd(e.name, 0, e.parser, 0);
}

}  // namespace

void install_device_place_commands() { add_command_family(register_device_place_commands); }
