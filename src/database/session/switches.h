// The command-line switches and the start-up settings they make.
#pragma once

#include <string>
#include <vector>

struct startup_settings {
  std::string design_dir = ".";
  std::string design_name = "design";
  std::string do_file;
  std::string wires_file = "design.w";
  std::string placement_file = "design.plc";
  std::string color_file = "color.std";
  std::string output_file, status_file, place_status_file, pe_setup_file, journal_file;
  std::string route_file_wanted, wires_output_name, host_name, marker_file, boundary_file, file_format;
  // The -docmd text and the -eco file, as given (the start-up form shows them).
  std::string start_command, eco_file;
  // Which file switches appeared.
  bool has_design = false, has_do = false, has_wires = false, has_placement = false, has_color = false,
       has_output = false, has_status = false, has_journal = false, has_place_status = false,
       has_pe_setup = false, has_markers = false, has_boundary = false;
  bool quit_after_startup = false;
  bool ignore_prewires = false, keep_io_port_wires = false;
  bool keep_orphans = false, remove_orphans = false;
  bool rotate_first = false, simplify_polygons = false;
  bool no_journal = false, no_init = false, no_check = false, pin_opt = false, no_repaint = false;
  bool no_startup_form = false, demo = false, help_printed = false, echo_startup_do = false;
  bool krd_mode = false, big_screen = false, dataprep = false, image_sampler = false;
  bool merge_strong_same_name_pins = false, merge_conductors_and_keepouts = false;
  bool always_link_conductors = false, ignore_net = false, no_unpair_net = false, translation_mode = false;
  bool turbo_lexer = false, load_all_images = false, remove_unused_images = false;
  bool encompass_component_pins = false, no_cutout = false, cut_by_clearance = false, cut_to_edge = false;
  bool ignore_cut_layer = false, mark_orientation = false, old_poly = false, trapezoid = false;
  int path2twire = 0;
  int companion_mode = 0;  // 0 none, 1 master, 2 remote
  std::vector<std::string> companion_names;
  bool companion_synthesis = false;
  bool gather_wires = true;
  double decompose_circle = 0.0;
  int place_zone_multiplier = 1;
  std::vector<std::string> fixed_nets;
  // The host-framework library, cell and view of the design, and whether
  // the design comes from the host database.
  std::string host_library, host_cell, host_view;
  bool host_library_mode = false;
};

extern startup_settings startup;
// The status file's name (-s or "status_file"), expanded.
extern std::string status_file_name;
// Set by the writers when a route file was written (-quit waits for it).
extern bool route_file_written;

void reset_startup_settings();
// Splits ZOR_OPTIONS at blanks and tabs and inserts its words after the
// first count arguments; the returned vector owns the words.
std::vector<std::string> insert_environment_switches(const std::vector<std::string>& args, int count);
int parse_command_switches(const std::vector<std::string>& args);
void print_switch_help();
// At the end of the parse: the host-framework library, cell and view names
// all given or none; a missing one ends the run with code 16, a host system
// that cannot be reported with 18, a design that cannot be opened in the
// host database with 16.
void check_host_library();
// The text of the GUI variable "startup_message" set by the parse and the
// start-up checks.
const char* startup_message_text();
void set_startup_message(const char* text);
// The design file: the design directory joined with the design name.
std::string design_path();
// The "-pe_setup" file where the start-up check and the reader both look:
// "$/" names the design's folder, a plain name is where the program runs.
std::string pe_setup_path();
