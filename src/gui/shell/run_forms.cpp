// The forms of the run itself rather than of the design's rules: the
// autosave, bestsave and status file names, the file-name browser, the
// user's settings directory, and the generic rows that set one variable or
// open a form at one of its tabs.
#include <string>

#include <cstdio>
#include <cstdlib>

#include "database/design.h"
#include "database/session/switches.h"
#include "geometry/tiling/space_tile_holder.h"
#include "gui/shell/command_line.h"
#include "gui/shell/setup_form.h"
#include "gui/toolkit/form.h"
#include "route/control/route_words.h"
#include "runtime/command_hooks.h"
#include "runtime/controls.h"
#include "runtime/display_hooks.h"
#include "runtime/messages.h"
#include "runtime/paths.h"
#include "runtime/product.h"
#include "runtime/run_flags.h"
#include "runtime/shell_state.h"
#include "runtime/strings.h"
#include "runtime/token_reader.h"
#include "runtime/variables.h"
#include "runtime/work_files.h"

namespace {

void set_form_variable(const char* name, const std::string& value) {
  gui_set_variable(name, value.c_str(), nullptr, 2);
}

// The next word of the setup_form line, quotes taken off; false at its end.
bool read_word(std::string& word) {
  int code = 0;
  return read_token_text(&code, word, TOKEN_STRIP_QUOTES) == 0;
}

void set_switch(const char* name, bool on) { set_form_variable(name, on ? "on" : "off"); }

// The write permissions the forms show, for the run: unset until the first
// get_umask or "set write_permission".
int remembered_group = -1, remembered_public = -1;
bool permissions_initialised = false;

bool permission_value(int bits) { return bits == 0 || bits == 2 || bits == 4 || bits == 6; }
const char* read_word_of(int bits) { return bits & 4 ? "read" : "noread"; }
const char* write_word_of(int bits) { return bits & 2 ? "write" : "nowrite"; }

// A file switch of the command line shows its name and turns its check box
// on; a switch not given leaves both as they were.
void show_file_switch(bool given, const char* file_variable, const std::string& file, const char* use_variable) {
  if (!given) return;
  set_form_variable(file_variable, file);
  set_switch(use_variable, true);
}

}  // namespace

// The start-up form: the design and the files and switches the command line
// gave, so that the form starts from the run as it is.
void setup_startup() {
  set_form_variable("product_name", product_title());
  set_form_variable("version_name", is_ic_mode() ? "notused" : "15.0");
  set_form_variable("short_product_name", "KESTROVE");
  set_form_variable("dd", "/");
  set_form_variable("designDirectory", startup.design_dir);
  set_form_variable("designFile", startup.design_name);
  const std::string path = design_path();
  if (path != "./design" || startup.has_design || file_exists(path.c_str()))
    set_form_variable("design_filename", path);
  show_file_switch(startup.has_wires, "read_wires_filename", startup.wires_file, "use_wires");
  show_file_switch(startup.has_placement, "read_place_filename", startup.placement_file, "use_place");
  show_file_switch(startup.has_output, "output_filename", startup.output_file, "use_outfile");
  show_file_switch(startup.has_status, "status_filename", startup.status_file, "use_status");
  show_file_switch(startup.has_do, "do_filename", startup.do_file, "use_do");
  set_form_variable("docmd", startup.start_command);
  set_form_variable("did_filename", startup.has_journal ? startup.journal_file : std::string());
  set_switch("didfile", startup.has_journal);
  set_switch("difdid", !startup.has_journal && !startup.no_journal);
  set_switch("no_did", startup.no_journal);
  set_form_variable("eco_filename", startup.eco_file);
  show_file_switch(startup.has_color, "color_filename", startup.color_file, "use_color");
  set_switch("layout_mode", is_ic_mode() && !startup.dataprep);
  set_switch("vidadido_mode", is_ic_mode() && startup.dataprep);
  set_switch("graph", graphics_level > 0);
  set_switch("envfile", !startup.no_init);
  set_switch("quit", startup.quit_after_startup);
  set_switch("clean_oshp", !startup.keep_orphans);
  set_switch("simplify", startup.simplify_polygons);
  set_switch("usewire", !startup.ignore_prewires);
  set_switch("invoke_check", !(startup.no_check || startup.pin_opt || startup.image_sampler));
}

void setup_autosave() {
  set_form_variable("autosave_filename", route_words.autosave_name);
  set_form_variable("autosave_enable", route_words.autosave ? "on" : "off");
}

void setup_bestsave() {
  set_form_variable("bestsave_filename", route_words.bestsave_name);
  set_form_variable("bestsave_enable", route_words.bestsave ? "on" : "off");
}

// The did-file form: which of its buttons apply, and a note of the state.
// Without a did file a time-stamped name is offered, never created.
void setup_did_file() {
  for (const char* name : {"did_file_on", "did_file_off", "did_file_suspend", "did_file_resume"})
    set_switch(name, false);
  std::string path;
  const bool open = runner::did_file_open(&path);
  char* note = nullptr;
  if (!open) {
    path = timestamp_file_name(startup.design_dir.c_str(), ".did");
    set_switch("did_file_on", true);
    note = message_text_if_defined("noDidFileSpec");
  } else if (journal_file) {
    note = message_text_if_defined("didFileActive", path.c_str());
    set_switch("did_file_suspend", true);
  } else {
    note = message_text_if_defined("didFileInactive", path.c_str());
    set_switch("did_file_resume", true);
  }
  set_form_variable("didfile_status_msg", note ? note : "");
  free_string(note);
  set_form_variable("did_filename", path);
  set_form_variable("delete_did_filename", open ? path : std::string());
}

void setup_status_file() { set_form_variable("status_filename", status_file_name); }

void setup_user_home_zor() { set_form_variable("user_zor_dir", user_settings_dir(true)); }

// The browse button of a file field: the browser starts where the field's
// path lies, or in the current directory when that folder does not exist.
void setup_basic_file() {
  std::string variable, path;
  if (!read_word(variable)) return;
  set_form_variable("current_file_id", variable);
  if (!read_word(path)) return;
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
  if (!folder.empty() && is_directory(folder.c_str())) set_form_variable("basic_filename", path);
  else set_form_variable("basic_filename", "./" + (slash == std::string::npos ? path : path.substr(slash + 1)));
}

void setup_guivar() {
  std::string variable, value;
  if (!read_word(variable) || !read_word(value)) return;
  set_form_variable(variable.c_str(), value);
}

// Opens the form (its initialize template runs) and then sets the variable
// that selects the tab.
void setup_set_tab() {
  std::string form, variable, value;
  if (!read_word(form) || !read_word(variable) || !read_word(value)) return;
  run_command(("popup_form " + command_word(form.c_str()) + "\n").c_str());
  set_form_variable(variable.c_str(), value);
}

// The permission fields of the file_permission form and of the write
// commands' forms, whose templates send "fpermission" back with the command.
void write_permission_fields(int group, int other) {
  if (group >= 0) remembered_group = group;
  else group = remembered_group;
  if (other >= 0) remembered_public = other;
  else other = remembered_public;
  // Set by the command before any look: the form shows what was set.
  if (group >= 0 || other >= 0) permissions_initialised = true;
  if (!permission_value(group) && !permission_value(other)) return;
  // A side still unset shows no permission rather than every bit.
  if (!permission_value(group)) group = 0;
  if (!permission_value(other)) other = 0;
  char text[128];
  std::snprintf(text, sizeof text, "(permission (group %s %s) (public %s %s))", read_word_of(group),
                write_word_of(group), read_word_of(other), write_word_of(other));
  set_form_variable("fpermission", text);
  std::snprintf(text, sizeof text, "((group %s %s) (public %s %s))", read_word_of(group), write_word_of(group),
                read_word_of(other), write_word_of(other));
  set_form_variable("write_permission", text);
  set_switch("gread", group & 4);
  set_switch("gwrite", group & 2);
  set_switch("pread", other & 4);
  set_switch("pwrite", other & 2);
}

// The first look shows no permission at all; later ones what was set.
void setup_get_umask() {
  if (!permissions_initialised) {
    permissions_initialised = true;
    write_permission_fields(0, 0);
  } else {
    write_permission_fields(-1, -1);
  }
}

// The position-import form opens only once the import reported success.
void setup_quenlos() {
  char* status = gui_get_variable_string("sh_status", 1);
  const std::string text = status ? status : "";
  free_string(status);
  if (text.empty()) return;
  if (std::atoi(text.c_str()) != 0) gui_beep();
  else run_command("popup vinca_import_pos");
}

// The shadow form: its switch follows the "shadow_mode" control, from which
// the drawing takes its shadow state at every full redraw.
void setup_shadow_mode() {
  set_switch("shadow_color", get_ctrl_value("shadow_mode") > 0);
  set_brightness_variable(runner::shadow_ratio());
}

// The space-tile router's debug window: opened in engineering mode it
// enables the view, whose fields then reach the window's variables.
void setup_space_debug() {
  if (view_engr) space_tile_holder().enabled = true;
  space_debug_view_update(true);
}
