/*
 * Prints the antenna rule report as text, section by section. report_antenna settles the format
 * and destination, then either hands itself to the report window as a callback or opens a file and
 * has write_antenna run the sections in order. The sections walk the program's lists of
 * components, nets, layers, padstacks and images, and those about pins share
 * print_pin_antenna_data. Penalty rules and framework output come through the hook table and are
 * left out when their hooks are unset. Headings for a component, net or image wait for its first
 * matching pin, so owners with nothing to show leave no trace.
 */
#include "checks/antenna_report.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "checks/antenna_hooks.h"
#include "checks/design_defaults.h"
#include "checks/report_output.h"
#include "database/component.h"
#include "database/ic/antenna_list.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/net.h"
#include "database/properties.h"
#include "database/term.h"
#include "runtime/output.h"
#include "runtime/token_reader.h"

namespace {

// A pin without a list and a pin whose list holds no values both count as having no data.
bool has_antenna_data(const term_typ* pin) {
  const antenna_list* list = term_antenna_list(pin);
  return list && !antenna_list_has_no_values(list, ANT_ALL);
}
// The mark is only read here, never worked out, so the report shows violations as they were last
// recorded on the pins.
bool violated(const term_typ* pin) {
  const antenna_list* list = term_antenna_list(pin);
  return list && list->violated;
}
// Null when the hook is unset or the design has no rules. The caller owns the result;
// print_antenna_pins deletes it.
antenna_penalty_rules* find_missing_antenna_rules() {
  return antenna_check_hook_table.penalty_rules ? antenna_check_hook_table.penalty_rules() : nullptr;
}
// The untyped context must be an antenna_penalty_rules or null, since it is cast without a check.
void print_model_pin_data(FILE* f, const term_typ* pin, void* context) {
  antenna_list_print(f, term_antenna_list(pin), static_cast<const antenna_penalty_rules*>(context));
}
void print_framework_output(FILE* f) {
  if (antenna_check_hook_table.framework_rules) antenna_check_hook_table.framework_rules(f);
}

// The code is an index into the table: 1 gives "metal" and 12 gives "cut". 0, negative codes and
// codes from 13 up give an empty name.
const char* layer_function_name(int code) {
  static const char* const names[] = {"",       "metal",  "local_interconnect", "polysilicon", "N-diffusion",
                                      "P-diffusion", "N-well", "P-well", "N-substrate", "P-substrate",
                                      "N-plus", "P-plus", "cut"};
  return code >= 0 && code < static_cast<int>(sizeof names / sizeof *names) ? names[code] : "";
}

// A property's value as a number; false when the object has none.
bool numeric_property(void* object, int kind, const char* name, double* out) {
  property_value_text value;
  int value_kind = 0;
  // Zero means found. On failure *out is left untouched, so callers must look at the result before
  // the value.
  if (find_object_property(object, &kind, name, &value, &value_kind, false) != 0) return false;
  if (value_kind == prop_kind::kInteger) *out = value.int_value;
  else if (value_kind == prop_kind::kReal) *out = value.real_value;
  else *out = std::atof(value.text.c_str());
  return true;
}

// The padstack's "antenna_capacity": on its via, else among the padstack's
// own properties; none when unset.
const double* via_antenna_capacity(padstack_typ* p) {
  // Static so that the returned pointer outlives the call. The next call may overwrite it, so use
  // the value before asking for another padstack.
  static double value;
  // A via that lacks the property falls through to the padstack's own list, so a value on the via
  // takes precedence.
  if (p->via && numeric_property(p->via, PROP_VIA, "antenna_capacity", &value)) return &value;
  const user_property_typ* prop = property_list_find(p->properties, "antenna_capacity");
  if (!prop) return nullptr;
  value = prop->kind() == prop_kind::kInteger ? prop->int_value
          : prop->kind() == prop_kind::kReal  ? prop->real_value
                                              : std::atof(prop->text ? prop->text : "");
  return &value;
}

void write_antenna(FILE* f, int format) {
  out_fprintf(f, "=== Antenna Rule Violations =============================================================\n");
  print_antenna_pins(f, true);
  out_fprintf(f, "=== Antenna Rule Output Data ============================================================\n");
  // Format 1 replaces the listing of ports and pins with the framework's syntax; the other
  // sections are the same in both formats.
  if (format == 1) print_framework_output(f);
  else print_io_port_antenna_output(f);
  out_fprintf(f, "=== Antenna Rule Parameter Values =======================================================\n");
  print_layer_antenna_parameters(f);
  print_via_antenna_parameters(f);
  out_fprintf(f, "=== Antenna Rule Input Data =============================================================\n");
  print_image_antenna_input(f);
  out_fprintf(f, "=========================================================================================\n");
}

// "( format yarb )": the format chosen; any other keyword takes one value.
int read_format_options() {
  // The caller has already consumed the opening parenthesis. Keywords and values are compared
  // without regard to case, unknown pairs are skipped, and the loop ends at ")" or when no token
  // can be read.
  int format = 0;
  char token[kTokenBuffer];
  int code;
  while (read_token(&code, token) == 0 && std::strcmp(token, ")") != 0) {
    char value[kTokenBuffer];
    if (read_token(&code, value) != 0) break;
    if (strcasecmp(token, "format") == 0 && strcasecmp(value, "yarb") == 0) format = 1;
  }
  return format;
}

}  // namespace

// A null context is normal: only the violations listing passes penalty rules.
void print_pin_antenna_data(FILE* f, const term_typ* pin, void* context) {
  if (!has_antenna_data(pin)) {
    out_fprintf(f, "\n     ** No Antenna Rule Data **\n\n");
    return;
  }
  print_model_pin_data(f, pin, context);
}

// Serves two listings. With violations_only it shows pins that are not IO pins, have data and are
// marked violated; otherwise it shows every IO pin, including those without data, which get the
// "No Antenna Rule Data" note.
void print_antenna_pins(FILE* f, bool violations_only) {
  antenna_penalty_rules* context = violations_only ? find_missing_antenna_rules() : nullptr;
  bool any = false;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    bool component_named = false;
    for (term_typ* p = c->pins; p; p = p->next_in_list) {
      const bool io = is_io_pin(p);
      if (violations_only ? (io || !has_antenna_data(p) || !violated(p)) : !io) continue;
      if (!any && !violations_only)
        out_fprintf(f, " ** Component Pin IO Port Antenna Rule Output Data ****************\n");
      any = true;
      if (!component_named) {
        out_fprintf(f, " Component= %s:", c->pname ? c->pname : "");
        if (c->pimage && c->pimage->name) out_fprintf(f, " (Image= %s)", c->pimage->name);
        out_fprintf(f, "\n");
        component_named = true;
      }
      out_fprintf(f, "   Pin id= %s", p->pname ? p->pname : "");
      if (const net_typ* n = p->net(); n && n->name) out_fprintf(f, "   Net id= %s", n->name);
      out_fprintf(f, "    Location= %.4f %.4f", report_length(p->x), report_length(p->y));
      print_pin_antenna_data(f, p, context);
    }
  }
  // With no rules the function stops here, so the "No Antenna Rule Violation" banner appears only
  // when there were rules to violate. The rules are deleted after the loop because each printed
  // pin uses them.
  if (!violations_only || !context) return;
  delete context;
  if (!any) {
    out_fprintf(f, "\n");
    out_fprintf(f, " *******************************\n");
    out_fprintf(f, " ** No Antenna Rule Violation **\n");
    out_fprintf(f, " *******************************\n");
    out_fprintf(f, "\n");
  }
}

// Covers ports stored as terminals on nets, then, through the last call, the IO pins of
// components.
void print_io_port_antenna_output(FILE* f) {
  bool any = false;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    bool net_named = false;
    for (term_typ* t = n->first_term; t; t = t->pterm) {
      // Only METAL terminals carrying the port flag count; other terminals on the net are passed
      // over.
      if (t->node() != METAL || !(t->flags2 & term_flags2::kPort)) continue;
      if (!any) out_fprintf(f, "\n ** IO Port Antenna Rule Output Data ******************************\n");
      any = true;
      if (!net_named) out_fprintf(f, " Net= %s:\n", n->name ? n->name : "");
      net_named = true;
      out_fprintf(f, "   Port id= %s", t->pname ? t->pname : "");
      out_fprintf(f, "    Location= %.4f %.4f", report_length(t->x), report_length(t->y));
      print_pin_antenna_data(f, t, nullptr);
    }
    if (net_named) out_fprintf(f, "\n");
  }
  print_antenna_pins(f, false);
}

void print_layer_antenna_parameters(FILE* f) {
  out_fprintf(f, "\n ** Layer Antenna Rule Parameter Values ************************************************\n\n");
  size_t longest = 0;
  for (int z = 1; z <= design_layer_count; ++z) longest = std::max(longest, std::strlen(report_layer_name(z)));
  char name_format[64];
  // The name column's width is built into a format used for both the heading and the rows. Doubled
  // percent signs survive this first pass: a longest name of 6 gives "   %-11s\t%-20s".
  std::snprintf(name_format, sizeof name_format, "   %%-%ds\t%%-20s", static_cast<int>(longest + 5));
  out_fprintf(f, name_format, "Layer", "Function");
  out_fprintf(f, "%-21s\t%-25s\n", "antenna_area_coeff", "antenna_perimeter_coeff");
  out_fprintf(f, " ---------------------------------------------------------------------------------------\n");
  for (int z = 1; z <= design_layer_count; ++z) {
    layer_typ* layer = layer_record(z);
    // A layer without a record is treated like one whose function is 0.
    const int function = layer ? layer->function : 0;
    out_fprintf(f, name_format, report_layer_name(z), layer_function_name(function));
    for (const char* name : {"antenna_area_coeff", "antenna_perimeter_coeff"}) {
      out_fprintf(f, "   ");
      double value = 0;
      const bool set = layer && numeric_property(layer, PROP_LAYER, name, &value);
      // A set value is printed plainly if the layer has a function and as "(not used)" if it has
      // none. An unset value shows 0.0000 as the default on a layer with a function, and N/A
      // otherwise.
      if (set) out_fprintf(f, function ? "%-21.4f\t" : "%.4f (not used)\t", value);
      else if (function) out_fprintf(f, "%.4f (default)\t\t", 0.0);
      else out_fprintf(f, "%-21s\t", "N/A");
    }
    out_fprintf(f, "\n");
  }
  out_fprintf(f, "\n");
}

void print_via_antenna_parameters(FILE* f) {
  out_fprintf(f, " ** Via Antenna Rule Parameter Values ***********************************\n\n");
  size_t longest = 0;
  for (padstack_typ* p = first_padstack(); p; p = p->next) longest = std::max(longest, std::strlen(p->name ? p->name : ""));
  char heading[64], row[64];
  // The heading holds all three columns and the newline; the row stops after two, because the
  // capacity or its default is appended separately.
  std::snprintf(heading, sizeof heading, "   %%-%ds\t%%-24s%%-26s\n", static_cast<int>(longest));
  std::snprintf(row, sizeof row, "   %%-%ds\t%%-24s", static_cast<int>(longest));
  out_fprintf(f, heading, "Via Name", "Via Type", "antenna_capacity (per cut)");
  out_fprintf(f, " ------------------------------------------------------------------------\n");
  for (padstack_typ* p = first_padstack(); p; p = p->next) {
    out_fprintf(f, row, p->name ? p->name : "", p->va_template ? "Via Array Template" : fanout_word(1));
    // The pointer tells an unset capacity from one set to 0: only the unset one is labelled as the
    // default.
    if (const double* capacity = via_antenna_capacity(p)) out_fprintf(f, "%.4f\n", *capacity);
    else out_fprintf(f, "0.0000 (default)\n");
  }
  out_fprintf(f, "\n");
}

void print_image_antenna_input(FILE* f) {
  out_fprintf(f, "\n ** Image Antenna Rule Input Data *********************************\n");
  for (image_typ* image = image_typ::firstImage(); image; image = image->next) {
    bool named = false;
    for (term_typ* p = image->pins; p; p = p->next_in_list) {
      // The reverse of the IO listing: IO pins are left out, and so are pins without data, so the
      // "no data" note never appears in this section.
      if (is_io_pin(p) || !has_antenna_data(p)) continue;
      if (!named) out_fprintf(f, " Image= %s:\n", image->name ? image->name : "");
      named = true;
      out_fprintf(f, "   Pin id= %s", p->pname ? p->pname : "");
      print_pin_antenna_data(f, p, nullptr);
    }
    if (named) out_fprintf(f, "\n");
  }
}

int report_antenna(const char* destination, void* format_argument) {
  // Static because its address goes to report_begin together with this function as the callback,
  // and must stay valid after this call returns. When called back, the argument points to this
  // same variable and the format is kept.
  static int format;
  format = format_argument ? *static_cast<int*>(format_argument) : 0;
  std::string chosen = destination ? destination : "";
  // "(" opens the option list, and the destination is the token after it. If that token cannot be
  // read, the destination is left empty. A format given in the options replaces the one from the
  // argument.
  if (chosen == "(") {
    format = read_format_options();
    char token[kTokenBuffer];
    int code;
    chosen = read_token(&code, token, TOKEN_FILE_NAME) == 0 ? token : "";
  }
  if (report_to_window(chosen.c_str())) return report_begin("antenna.tmp", "Antenna Rule", report_antenna, &format);
  FILE* f = report_open_file(chosen.c_str(), "$/antenna.rpt", "w");
  if (!f) return 1;
  write_antenna(f, format);
  report_info_file(chosen.c_str(), "$/antenna.rpt", "Antenna Rule", f);
  return 0;
}
