// The reports the report forms offer by their display names, and the row
// that runs the report of the name the user picked.
#include <strings.h>

#include <string>

#include "database/design.h"
#include "database/term.h"
#include "gui/shell/command_line.h"
#include "gui/shell/listvar.h"
#include "gui/shell/setup_form.h"
#include "runtime/run_flags.h"
#include "runtime/strings.h"
#include "runtime/token_reader.h"
#include "runtime/variables.h"
#include "runtime/work_files.h"

namespace {

// Only bit 0 of flags and bit 0 of modes are tested in this file. The other bits in the table,
// such as the 2 in flags or the 6 in modes, change nothing here.
struct report_kind {
  const char* display_name;
  const char* keyword;  // the words of the report command
  int flags;            // bit 0: offered in data preparation
  int modes;            // bit 0: offered in PCB mode
};

// The list is filled in the order of these rows. setup_exec_rptobj compares the two conflict
// keywords letter for letter, so a change to their spelling must be made there too.
constexpr report_kind kReportKinds[] = {
    {"Antenna Rules", "antenna_rule", 0, 6},
    {"Associations", "associations", 0, 1},
    {"Classes", "class", 0, 7},
    {"Clusters", "cluster", 2, 7},
    {"Conduits", "conduits", 0, 2},
    {"Conflicts - Placement", "conflict (type place)", 0, 7},
    {"Conflicts - Route", "conflict (type route)", 0, 7},
    {"Corners", "corners", 0, 1},
    {"Crosstalk", "crosstalk", 0, 7},
    {"Diodes", "diodes", 0, 6},
    {"Ecl", "ecl", 0, 1},
    {"Emissions", "emissions", 0, 1},
    {"End Cap Rule Violations", "end_cap_violation", 0, 6},
    {"Families", "family", 0, 1},
    {"Folding Thresholds", "folding_threshold", 0, 6},
    {"Groups", "group", 0, 7},
    {"Group Sets", "group_set", 0, 7},
    {"Groute Blocked Pins", "groute_blocked_pins", 0, 2},
    {"Interchanges", "interchange", 0, 1},
    {"IO Ports", "io_port", 0, 6},
    {"IR Drop", "irdrop", 0, 6},
    {"Keepouts", "keepout", 1, 7},
    {"Length", "length", 0, 7},
    {"Net Bundles", "bundle", 0, 7},
    {"Order Violations", "order_violations", 0, 7},
    {"Padstacks", "padstack", 0, 1},
    {"Pairs", "pair", 0, 7},
    {"Pairs Rules", "pair_rules", 0, 7},
    {"Pin Models", "pin_models", 0, 1},
    {"Pin Statistics", "pin_stat", 0, 6},
    {"Pins Without Fanout Vias", "no_fanout", 0, 1},
    {"Pin Model Assignments", "pin_model_assignments", 0, 1},
    {"Placement", "placement", 0, 7},
    {"Place Length", "place_length", 0, 7},
    {"Port Texting", "port_texting", 0, 6},
    {"Power Dissipation", "power_dissipation", 0, 1},
    {"Power Fanout Violations", "power_fanout_order_violations", 0, 1},
    {"Regions", "region", 0, 7},
    {"Rooms", "room", 2, 7},
    {"Rows/Columns", "RowColumn", 2, 7},
    {"Selected", "selected_objects", 1, 7},
    {"Stack Via Depth", "stack_via_depth", 0, 1},
    {"Startup Errors", "invocation", 1, 7},
    {"Swaps", "swap", 0, 7},
    {"Testpoints", "testpoint", 0, 7},
    {"Ties", "ties", 0, 6},
    {"Unconnects", "unconnects", 1, 7},
    {"Utilization", "utilization", 2, 6},
    {"Vias", "vias", 0, 7},
};

// In PCB mode bit 0 of modes decides; in IC mode every row passes, except in data preparation,
// where bit 0 of flags decides. Antenna Rules has modes 6, and 6 & 1 is 0, so PCB mode leaves it
// out; Clusters has flags 2, so data preparation leaves it out.
bool report_offered(const report_kind& k) {
  if (!is_ic_mode()) return (k.modes & 1) != 0;
  if (!data_preparation_mode()) return true;
  return (k.flags & 1) != 0;
}

// Copies the value and frees the original, so callers own nothing. A null value becomes an empty
// string, which lets them test with empty() alone.
std::string variable_text(const char* name) {
  char* text = gui_get_variable_string(name, 1);
  std::string s = text ? text : "";
  free_string(text);
  return s;
}

// The reports the report form lists: those offered in this mode, less the
// ones whose report is not there for this run.
bool report_listed(const report_kind& k) {
  if (!report_offered(k)) return false;
  const std::string name = k.display_name;
  // These names are kept out of the list only: report_keyword_for asks report_offered, not this
  // function, and so still finds their keywords.
  if (name == "Emissions" || name == "Pin Models" || name == "Pins - Unassigned Models") return false;
  if (is_ic_mode()) {
    if (name == "Folding Thresholds" && !trace_output_on) return false;
    if ((name == "Diodes" || name == "Ties") && variable_text("meta_mode").empty()) return false;
  } else if (name == "Stack Via Depth") {
    // Reached outside IC mode only. An empty value hides the row just as "off" does.
    const std::string microvia = variable_text("microvia");
    if (microvia.empty() || microvia == "off") return false;
  }
  return true;
}

void list_source_rep_specify(const char* name) {
  // Cleared first, since the rows depend on the current mode and a refill would otherwise add to
  // the old ones.
  gui_list_clear_items(name);
  for (const report_kind& k : kReportKinds)
    if (report_listed(k)) gui_list_insert_item(name, k.display_name, -1);
}

// False means that no further word could be read; the token code itself is dropped.
bool next_report_word(std::string& word) {
  int code = 0;
  return read_token_text(&code, word, TOKEN_STRIP_QUOTES) == 0;
}

}  // namespace

void register_report_list() { gui_register_list("rep_specify", list_source_rep_specify); }

// Compares without regard to case and returns null for a null, empty or unknown name, or one not
// offered in this mode. The result points into the static table, so the caller must not free it.
const char* report_keyword_for(const char* display_name) {
  if (!display_name || !*display_name) return nullptr;
  for (const report_kind& k : kReportKinds)
    if (report_offered(k) && strcasecmp(k.display_name, display_name) == 0) return k.keyword;
  return nullptr;
}

// Reads "(", the words of the display name, ")" and an optional target, "window" by default. "(
// Net Bundles )" gives the name "Net Bundles", the keyword "bundle" and the command "report bundle
// window". A missing "(" or an unknown name runs nothing and gives no message.
void setup_exec_rptobj() {
  std::string token;
  if (!next_report_word(token) || token != "(") return;
  std::string name;
  while (next_report_word(token) && token != ")") name += (name.empty() ? "" : " ") + token;
  const char* words = report_keyword_for(name.c_str());
  if (!words) return;
  std::string target = "window";
  // The target (a file name, say) goes into the report line as one word.
  if (next_report_word(token)) target = command_word(token.c_str());
  const std::string keyword = words;
  // For the conflict reports the target goes between the keyword and its type clause, as in
  // "report conflict window (type route)"; the general form below would put it last.
  if (keyword == "conflict (type route)") run_command(("report conflict " + target + " (type route)").c_str());
  else if (keyword == "conflict (type place)") run_command(("report conflict " + target + " (type place)").c_str());
  else run_command(("report " + keyword + " " + target).c_str());
}
