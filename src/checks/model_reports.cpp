/*
 * Prints four small text reports. Three of them pass a body function to write_report together with
 * their titles and default file names, and the body only prints to the stream it is given. The GUI
 * list report builds its names from the list's name, so it chooses between window and file itself
 * and calls its body directly for a file.
 */
#include "checks/model_reports.h"

#include <cstdio>
#include <string>
#include <vector>

#include "checks/report_output.h"
#include "database/component.h"
#include "database/properties.h"
#include "database/term.h"
#include "runtime/display_hooks.h"
#include "runtime/output.h"

namespace {

const char kClosing[] = "\n===========================================================\n";
const char kModelProperty[] = "pin_model_name";

void models_body(FILE* f, void*) {
  out_fprintf(f, "== Pin Models Report ======================================\n");
  // The program keeps no pin-model library, so no model is ever defined.
  out_fprintf(f, "*************************************");
  out_fprintf(f, "\n** No Pin Models Currently Defined **");
  out_fprintf(f, "\n*************************************");
  out_fprintf(f, kClosing);
}

// The model a component or a pin is given (a component falls back to its
// image, a pin to its image pin); empty when none.
std::string model_of(void* object, int kind) {
  // The kind goes to the lookup by address, but it is this function's own copy, so the caller's
  // value cannot change. An empty text value looks the same to callers as no model at all.
  property_value_text value;
  int value_kind = 0;
  if (find_object_property(object, &kind, kModelProperty, &value, &value_kind, false) != 0) return {};
  if (value_kind == prop_kind::kText) return value.text;
  // Anything that is neither text nor integer is printed as a real with six decimals, so 2.5
  // becomes "2.500000".
  return value_kind == prop_kind::kInteger ? std::to_string(value.int_value) : std::to_string(value.real_value);
}

// Component U1 and pin 3 give "U1-3". A null name counts as empty, so the dash is still there.
std::string pin_name(const place_typ* c, const term_typ* p) {
  return std::string(c->pname ? c->pname : "") + "-" + (p->pname ? p->pname : "");
}

void cpmodels_body(FILE* f, void*) {
  out_fprintf(f, "== Component Pin Models Report ======================================\n\n");
  out_fprintf(f, "== Pins Missing Models =============================\n");
  out_fprintf(f, "The following component pins do not have a pin model property\n");
  out_fprintf(f, "assigned (or inherited) and will use the 'DEFAULT' pin model.\n");
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    // A component with a model of its own is passed over with all its pins, without asking the
    // pins.
    if (!model_of(c, PROP_COMPONENT).empty()) continue;
    // The component's heading waits for its first pin without a model, so a component whose pins
    // all have one is not listed.
    bool named = false;
    for (term_typ* p = c->pins; p; p = p->next_in_list) {
      if (!model_of(p, PROP_COMPONENT_PIN).empty()) continue;
      if (!named) out_fprintf(f, "Component %s\n", c->pname ? c->pname : "");
      named = true;
      out_fprintf(f, "    Pin: %s\n", pin_name(c, p).c_str());
    }
  }
  out_fprintf(f, kClosing);
  out_fprintf(f, "== Pin Model Assignment Details =============================\n");
  // The second pass names every component, with or without a model, but only those pins that have
  // one.
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    const char* name = c->pname ? c->pname : "";
    out_fprintf(f, "Component: %s\n", name);
    const std::string model = model_of(c, PROP_COMPONENT);
    if (!model.empty()) out_fprintf(f, "  Component: %s   Pin Model: %s\n", name, model.c_str());
    for (term_typ* p = c->pins; p; p = p->next_in_list) {
      const std::string pin_model = model_of(p, PROP_COMPONENT_PIN);
      if (!pin_model.empty()) out_fprintf(f, "    Pin: %s   Pin Model: %s\n", pin_name(c, p).c_str(), pin_model.c_str());
    }
  }
  out_fprintf(f, kClosing);
}

void emissions_body(FILE* f, void*) { out_fprintf(f, "Emission Report is not available.\n"); }

const char kListRule[] = "# =====================================================================\n";

void ui_list_body(FILE* f, void* name) {
  out_fprintf(f, kListRule);
  std::string titles;
  std::vector<std::string> rows;
  // When the list is not found, an error line between two rules takes the place of the rows. The
  // body has no result to return, so report_uilist still returns 0.
  if (!ui_list_lines(static_cast<const char*>(name), titles, rows)) {
    out_fprintf(f, "# ERROR: No %s list has been found!\n", static_cast<const char*>(name));
    out_fprintf(f, kListRule);
    return;
  }
  out_fprintf(f, "# %s\n", titles.c_str());
  out_fprintf(f, kListRule);
  for (const std::string& row : rows) out_fprintf(f, "  %s\n", row.c_str());
}

}  // namespace

int report_models(const char* destination, void* argument) {
  return write_report(destination, argument, report_models, "models.tmp", "Pin Models", "$/models.rpt", "Models",
                      models_body);
}

int report_cpmodels(const char* destination, void* argument) {
  return write_report(destination, argument, report_cpmodels, "cpmodels.tmp", "Component Pin Models",
                      "$/cpmodels.rpt", "Comp Pin Models", cpmodels_body);
}

int report_emissions(const char* destination, void* argument) {
  return write_report(destination, argument, report_emissions, "emissions.tmp", "Emissions", "$/emissions.rpt",
                      "Emissions", emissions_body);
}

// The list name shapes the file names and the title: "nets" gives nets_uilist.tmp, "nets List" and
// $/nets_uilist.rpt. An empty destination passes the check below, a null one does not.
int report_uilist(const char* destination, void* list_name) {
  const char* name = static_cast<const char*>(list_name);
  if (!destination || !name || !*name) return 1;
  // For the window nothing is printed here; report_begin is given this function and the list name
  // instead.
  if (report_to_window(destination)) {
    const std::string temp = std::string(name) + "_uilist.tmp";
    const std::string title = std::string(name) + " List";
    return report_begin(temp.c_str(), title.c_str(), report_uilist, list_name);
  }
  const std::string fallback = std::string("$/") + name + "_uilist.rpt";
  FILE* f = report_open_file(destination, fallback.c_str(), "w");
  if (!f) return 1;
  ui_list_body(f, list_name);
  report_info_file(destination, fallback.c_str(), "UI List", f);
  return 0;
}
