// The setup_form command: forms never read the design, so their initialize
// templates and many of their buttons name a setup handler that fills the
// form's GUI variables from the design and the program's settings.
#pragma once

#include <string>

using setup_form_handler = void (*)();

struct rule_typ;

struct setup_form_row {
  const char* name;
  setup_form_handler handler;
};

// The handler of the first row whose name equals the name exactly (case
// matters), or none; a null name finds nothing.
setup_form_handler find_setup_form_handler(const setup_form_row* rows, int count, const char* name);

// The table forms (table_forms.cpp): runs the handler of the name, which
// reads its own arguments; 0, or 1 for an empty name or one that is no
// table form.
int find_table_form_handler(const char* name);

// True while a setup_form command runs, so that the widgets' own reactions
// to variable changes stay quiet while a handler fills a form.
bool setup_form_in_progress();

// Reads the form name from the command line and runs its handler: 1 when
// the line holds no name, else 0 (an unknown name is reported).
int setup_form_command();

// Length fields of the forms: "-1" for a negative length, "0" for zero,
// else the length in user units with at most four significant decimals.
// Returns buffer (at least 64 bytes).
char* format_length_field(int length, char* buffer);

// The router's and the interactive tools' option forms (option_forms.cpp).
void setup_costs();
void setup_form_bus_override();
void setup_int_move_copy();
void setup_check_rules_type();
// One switch per check type of the set, named by the prefix, "_" and the
// type ("s_chk_conflict").
struct check_type_set;
void write_check_type_switches(const check_type_set& set, const char* prefix);
void setup_time_rule_mode();
void setup_interactive_groute();
// The change-via form: its parameters, and whether the chosen via (the
// "change_via_on" one, or "via NAME") is a via array across layers.
void setup_changevia();
// The via pattern form: the pattern and the bus direction of interactive
// routing.
void setup_set_via_pattern();

// The forms of the run: files, settings directory, generic rows (run_forms.cpp).
void setup_startup();
void setup_autosave();
void setup_bestsave();
void setup_status_file();
void setup_did_file();
void setup_user_home_zor();
void setup_basic_file();
void setup_guivar();
void setup_set_tab();
void setup_quenlos();
void setup_shadow_mode();
void setup_get_umask();
void setup_space_debug();

// Records and shows the write permissions (bit sets: 4 read, 2 write) of
// the group and the public; a negative side keeps what was remembered.
// The first get_umask without a "set write_permission" before it shows
// none.
void write_permission_fields(int group, int other);

// The grid fields (grid_forms.cpp): the PCB wire grid ("pcb_wire_grid_x",
// "wireGridX", the offsets, "pcb_major_grid_factor", "enable_route_major")
// and the measure grid ("measure_grid_x" ... "measure_cursor") in user
// units, "-1" for none; the grid display form's row.
void write_wire_grid();
void write_measure_grid();
void setup_major_grid();

// The single forms of the PCB setup (pcb_forms.cpp), and the PCB level
// with the design-wide settings of the PCB rule, grid, route and
// interactive routing forms ("pcb_rules").
void setup_pcb_rules();
void setup_limits();
void setup_seedvia();
void setup_split_views();
void setup_force_via();
void setup_changewire();

// The new-object forms' names (name_forms.cpp): the highest number of the
// names made from the kind's word ("class", "LS", "group", "grpset",
// "comp", "user_net", "region" ...), 0 when there is none; the row that
// offers the kind's word with the next number.
unsigned next_free_number(const char* kind);
void setup_generate();
void setup_list();

// The test-point section of a level's rule forms (testpoint_forms.cpp):
// the variables named by the level, "_" and the key, from the rule's
// test-point record (every switch "off" and every distance "-1" without
// one), and the lists "comp_tp_<level>" and "via_tp_<level>" of the design's
// components and vias with the rows the record names marked "testpt".
void write_testpoint_section(const char* level, const rule_typ* rule);
void register_testpoint_lists();
// The level's "_switch_start", "_switch_stop", "_sample_start" and
// "_sample_stop": the rule's first window of each kind, "-1" without one.
void write_switch_sample(const char* level, const rule_typ* rule);
// The IC tie (or diode) and strapping sections of a level (nothing outside
// IC mode): the switches and the tie grid of the rule's tie or diode
// record, the strapping amount and kind, and the lists
// "via_tp_tie_<level>" and "via_tp_strapping_<level>" with the vias the
// rule names marked "tie_strapping".
void write_tie_section(const char* level, const rule_typ* rule);
void write_strapping_section(const char* level, const rule_typ* rule);

// The layer-width part of a level's forms (rule_tables.cpp):
// "<level>_use_layer_width" is on when the rule or the rule it inherits
// from routes by width-by-pin tables, and the table "<level>_layer_width_tbl"
// is refilled: one cell per signal layer for every table of the rule, one
// empty row without any.  The first call of a run sets the tables' column
// width and titles ("layer_width_colwidth", "layer_width_coltitle_array").
void write_layer_width_flag(const char* level, const rule_typ* rule, const rule_typ* inherited);
// The tables of the rule forms as named GUI lists: "<prefix>_layer_width_tbl"
// and the crosstalk and noise tables "<prefix>_parallel_xtalk_tbl",
// "_tandem_xtalk_tbl", "_parallel_noise_tbl" and "_tandem_noise_tbl", each
// filled from the rule of the level its prefix names.
void register_rule_tables();

// The rule sections of one level's forms, the shown rule's fields (the
// inherited rule's where the shown one leaves a field unset).
void write_rule_sections(const char* level, const rule_typ* shown, const rule_typ* inherited);

// The rule level handlers (rule_level_forms.cpp).
void setup_class_rules();
void setup_class_class_rules();
void setup_secondary_class();
void setup_layer_rules();
void setup_layerset_rules();
void setup_secondary_layer();
// "setup_form ilayer_rules": the inter-layer clearance forms.
void setup_ilayer_rules();
void setup_group_rules();
void setup_groupset_rules();
void setup_net_rules();
void setup_pad_rules();
void setup_class_layer_rules();
void setup_class_class_layer_rules();
void setup_net_layer_rules();
void setup_group_layer_rules();
void setup_grpset_layer_rules();
void setup_active_comp();
void setup_selected_rules();
void setup_region_rules();
void setup_fromto_rules();
void setup_fromto_layer_rules();
// The selected-net level: the one selected net's rules, else the blank
// rule (with a message when reporting and nothing at all is selected).
void write_selected_rules(bool reporting);

// The padstack form's via sites (pad_sites.cpp): the item of an offset
// pair (texts in user units) in the list "via_site_xy", whose columns
// widen to the widest offset yet and retitle "pad_via_title" as they do.
std::string format_via_site(const char* x, const char* y);
void register_via_site_list();
void setup_add_coord_list();

// The report forms (report_kinds.cpp): the words of the report command of
// an offered report, by its display name (case ignored), none for a name
// not offered in this mode; the row that runs the picked report.
const char* report_keyword_for(const char* display_name);
void setup_exec_rptobj();
// The list "rep_specify": the display names of the reports the report form
// offers, in the order of the report kinds.
void register_report_list();

// The component form's active component ("active_comp"): kept while it
// names a component, else the first component (or nothing).
void refresh_active_comp();

namespace gui_display {
// The active-object form of the kind after objects of it were deleted.
void setup_active_object_kind(const char* kind);
}  // namespace gui_display
