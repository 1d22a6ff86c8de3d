#include "shell/journal.h"

#include <cstdio>

#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/paths.h"
#include "runtime/startup_list.h"
#include "runtime/work_files.h"
#include "shell/shell_state.h"
#include "shell/start.h"
#include "shell/switches.h"

std::string default_journal_name() { return timestamp_file_name(startup.design_dir.c_str(), ".did"); }

void open_journal() {
  std::string name = startup.has_journal ? startup.journal_file : default_journal_name();
  std::string path = expand_file_name(name.c_str());
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) {
    emit_message("openfileFail", path.c_str());
    return;
  }
  journal_file = f;
  emit_message("didFileName", path.c_str());
  write_journal_header();
}

void write_journal_header() {
  FILE* j = journal_file;
  if (!j) return;
  out_fprintf(j, "# %s\n", maker_name());
  out_fprintf(j, "# %s Automatic Router\n", product_title());
  out_fprintf(j, "# %s\n", version_line());
  out_fprintf(j, "# Running on host %s\n", startup.host_name.c_str());
  out_fprintf(j, "# \n");
  out_fprintf(j, "#            Command Line Parameters\n");
  out_fprintf(j, "#            -----------------------\n");
  out_fprintf(j, "# Design File Name : %s\n", design_path().c_str());
  print_init_options(j);
  if (startup.has_output) out_fprintf(j, "# Output File Name : %s\n", startup.output_file.c_str());
  if (startup.has_status) out_fprintf(j, "# Status File Name : %s\n", startup.status_file.c_str());
  if (startup.has_placement && !startup.placement_file.empty())
    out_fprintf(j, "# Placement File Name : %s\n", startup.placement_file.c_str());
  if (startup.has_place_status)
    out_fprintf(j, "# Placement Status File Name : %s\n", startup.place_status_file.c_str());
  if (startup.has_wires && !startup.wires_file.empty())
    out_fprintf(j, "# Wires File Name : %s\n", startup.wires_file.c_str());
  if (startup.ignore_prewires) out_fprintf(j, "# Wires in design and default wires files ignored.\n");
  if (startup.keep_orphans) out_fprintf(j, "# -noclean specified . Orphan shapes not removed.\n");
  if (graphics_level <= 0) out_fprintf(j, "# -nog specified. Graphics not utilized.\n");
  if (startup.simplify_polygons) out_fprintf(j, "# -sim specified. Polygons simplified.\n");
  if (startup.big_screen) out_fprintf(j, "# -bigscr specified. Wide screen width attempted.\n");
  if (startup.demo) out_fprintf(j, "# -demo specified. Router in demo mode\n");
  if (startup.quit_after_startup) out_fprintf(j, "# -quit specified. Router will quit upon dofile completion.\n");
  std::fflush(j);
}

void flush_journal() {
  if (journal_file) std::fflush(journal_file);
}

void journal_quit() {
  if (journal_file) out_fprintf(journal_file, "quit -c\n");
}

void close_journal() {
  if (!journal_file) return;
  std::fclose(journal_file);
  journal_file = nullptr;
}
