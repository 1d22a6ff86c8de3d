#include "shell/do_files.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "database/net.h"
#include "runtime/controls.h"
#include "gui/draw/repaint.h"
#include "gui/toolkit/toolkit_start.h"
#include "messaging/board_link.h"
#include "place/model/place_reports.h"
#include "database/net.h"
#include "runtime/messages.h"
#include "database/net.h"
#include "runtime/paths.h"
#include "database/net.h"
#include "runtime/termination.h"
#include "database/net.h"
#include "runtime/token_reader.h"
#include "database/net.h"
#include "runtime/work_files.h"
#include "shell/command_step.h"
#include "shell/journal.h"
#include "shell/route_status.h"
#include "database/net.h"
#include "runtime/shell_state.h"
#include "undo/undo_commands.h"

bool do_file_abort = false;
bool demo_switch = false;

namespace {
int saved_repaint = 0;
bool repaint_saved = false;
int repaint_mode = 0;
}  // namespace

void set_repaint_mode(int value) {
  repaint_mode = value;
  set_ctrl_value("no_repaint", value);
}

void replace_remembered_repaint(int value) {
  if (repaint_saved) saved_repaint = value;
}

void restore_do_file_repaint() {
  if (do_file_depth > 0 && repaint_saved) set_repaint_mode(saved_repaint);
}

void reload_repaint_mode() { repaint_mode = get_ctrl_value("no_repaint"); }

int current_repaint_mode() { return repaint_mode; }

void abort_do_file(const char* path) {
  // The host framework hears of it; without one the failing command has
  // already been reported.
  char* text = message_text("doFileAbort", path);
  delete[] text;
}

int run_do_file(const char* name) {
  if (repaint_skip_requested) {
    flush_pending_repaint();
    return 0;
  }
  std::string path = expand_file_name(name);
  emit_message("loadingDoFile", path.c_str());
  if (do_file_depth >= kMaxDoFiles) {
    emit_message("tooManyDoFile");
    do_file_abort = true;
    abort_do_file(path.c_str());
    return 1;
  }
  FILE* f = std::fopen(path.c_str(), "r");
  if (!f) {
    emit_message("openfileFail", path.c_str());
    return 1;
  }
  run_command_file(path.c_str(), f, "# ();");
  flush_pending_repaint();
  ++do_file_depth;
  recompute_repaint_deferral();
  if (!repaint_saved) {
    saved_repaint = get_ctrl_value("no_repaint");
    repaint_saved = true;
  }
  set_repaint_mode(do_file_repaint ? 0 : 2);
  do_file_abort = false;
  set_command_syntax(SINGLE_STATEMENT | SEMICOLON_SEPARATES | COMMAND_MODE, global_quote_char, '#', "# ();",
                     nullptr);
  int depth = work_file_depth();
  while (source_has_more() && !do_file_abort && !stop_requested) {
    process_pending_events();
    if (stop_requested) break;
    if (execute_next_command() != 0) {
      do_file_abort = true;
      abort_do_file(path.c_str());
      break;
    }
    // Fewer files: quit unwound this one.  More: an #include of the file
    // is being read, which ends by itself and the file goes on after it.
    if (work_file_depth() < depth) break;
    // Words the command did not take are reported, not silently dropped: a
    // mistyped option must not pass for one the command understood.
    end_command_line(true);
  }
  if (work_file_depth() == depth && active_source_hit_nul() && !do_file_abort) {
    do_file_abort = true;
    abort_do_file(path.c_str());
  }
  // An inclusion still open when the file stops (a failing command in it)
  // is closed with the file.
  while (work_file_depth() > depth) pop_work_file();
  bool failed = do_file_abort;
  flush_pending_repaint();
  update_status_counts();
  flush_journal();
  if (work_file_depth() == depth) {
    --do_file_depth;
    pop_work_file();
  }
  if (do_file_depth == 0 && repaint_saved) {
    set_repaint_mode(saved_repaint);
    repaint_saved = false;
  }
  return failed ? 1 : 0;
}

void unwind_do_files() {
  while (do_file_depth > 0) {
    pop_work_file();
    --do_file_depth;
  }
}

int cmd_quit(bool ask_first) {
  if (ask_first && graphics_level > 0) {
    // The forms ask; their buttons issue "quit".
    return run_command(design_modified_flag ? "popup_form save_quit" : "popup_form quit");
  }
  quit_run(0);
}

void quit_run(int code) {
  // An open swap report would otherwise never take its name.
  close_swap_report();
  journal_quit();
  close_journal();
  unwind_do_files();
  throw ZORTerminationReason(code);
}

std::string read_console_command() {
  std::fputs(pause_mode ? "# Pause command <<" : "# Enter command <", stderr);
  std::fflush(stderr);
  std::string line;
  int c;
  bool any = false;
  while ((c = std::fgetc(stdin)) != EOF) {
    any = true;
    if (c == '\n') break;
    line += static_cast<char>(c);
  }
  if (!any) return "quit";
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

void run_console_step() {
  flush_pending_repaint();
  stop_deferring_repaints();
  stop_requested = false;
  std::string line = read_console_command();
  if (!line.empty() && !stop_requested) run_command(line.c_str());
  recompute_repaint_deferral();
}

namespace {
// Pending events are dispatched inside an undo-neutral group.
void dispatch_pending_events() {
  begin_undo_neutral_group();
  // A messaging session's console lines and requests are served between
  // the steps of a long operation, as pause commands.
  const bool saved = pause_mode;
  pause_mode = true;
  skmps_process_events();
  gui_flush_messages();
  pause_mode = saved;
  end_undo_neutral_group();
}
}  // namespace

void install_event_hooks() {
  event_hooks.dispatch_pending = dispatch_pending_events;
  event_hooks.stop_requested = [] { return stop_requested; };
}
