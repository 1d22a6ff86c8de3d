/*
 * Builds the report of selected objects as up to six sections, and leaves out a section that has
 * nothing to show. Each printer walks the global lists of nets, components or images, filters by
 * selection, and calls the section helper before each row, so that the frame appears with the
 * first hit and the total with the last. The row layouts come from shared column formats, which
 * must be built before a section prints. The entry point opens the file, runs the sections in a
 * fixed order and merges their 0 or 1 results to tell an empty selection from a printed one.
 */
#include "checks/selection_reports.h"

#include <cmath>
#include <cstring>
#include <string>

#include "checks/design_defaults.h"
#include "checks/report_columns.h"
#include "checks/report_output.h"
#include "database/component.h"
#include "database/design.h"
#include "database/library.h"
#include "database/net.h"
#include "database/placement/place_data.h"
#include "database/term.h"
#include "database/wire.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/work_files.h"

namespace {

// Passed to out_fprintf as the format itself, as is the dash rule below, so neither text may hold
// a percent sign.
const char kEqualsRule[] =
    "# =================================================================================================\n";
const char kDashRule[] =
    "# -------------------------------------------------------------------------------------------------\n";
// First argument of the row formats: titles and rows share one format, so their columns line up
// and this character alone marks a title line.
constexpr char kTitle = '#';
constexpr char kRow = ' ';

// Prints the section's frame before its first object.
struct section {
  FILE* f;
  const char* head;
  // A plain function pointer, so the lambdas given here can capture nothing and get the stream as
  // their argument.
  void (*titles)(FILE*);
  int count = 0;
  // Call once per object, before its row: the first call finds count 0 and prints the frame, later
  // ones just count. The total is right only if no filtered object reaches this call.
  void object() {
    if (count++ > 0) return;
    out_fprintf(f, kEqualsRule);
    out_fprintf(f, "%s", head);
    out_fprintf(f, kEqualsRule);
    titles(f);
    out_fprintf(f, kDashRule);
  }
  // The total text is a format and must take exactly one int. With no object nothing is written,
  // not even a head, and the 0 tells the caller so.
  int close(const char* total) {
    if (count == 0) return 0;
    out_fprintf(f, total, count);
    return 1;
  }
};

// A wire with no shape is listed as a guide, one with a shape as a wire, so no wire falls into
// both sections.
bool routed(const wire_typ* w) { return w->shape != nullptr; }
bool live(const wire_typ* w) { return w->state() != WIRE_DELETED; }

// Codes outside 1 to 4 give an empty text, which leaves the column blank.
const char* mirror_text(int code) {
  switch (code) {
    case 1: return "Y";
    case 2: return "X";
    case 3: return "XY";
    case 4: return "OFF";
    default: return "";
  }
}

// May return null, with or without the diagnostic line; the caller has to cope with it.
const image_typ* component_image(const place_typ* c) {
  if (!c->pimage && view_engr && c->interactive) out_printf("## returning NULL from place_typ::image()\n");
  return c->pimage;
}

// The type its image gives the component: on a board one word, the first
// of discrete, capacitor, resistor and small that the image is, else large;
// on a chip the IO kinds it has, joined by commas.
std::string component_type_text(const place_typ* c) {
  const image_typ* image = component_image(c);
  // An image the placement model has given no data has no type to tell.
  if (!image || !image->electrical) return {};
  const uint8_t type = image->electrical->type;
  struct kind {
    uint8_t bit;
    const char* name;
  };
  // The table order decides when several bits are set: a part that is both capacitor and small
  // prints "Capacitor", and one with none of the four bits prints "Large".
  if (!is_ic_mode()) {
    static const kind kBoard[] = {{elec_type::kDiscrete, "Discrete"},
                                  {elec_type::kCapacitor, "Capacitor"},
                                  {elec_type::kResistor, "Resistor"},
                                  {elec_type::kSmall, "Small"}};
    for (const kind& k : kBoard)
      if (type & k.bit) return k.name;
    return "Large";
  }
  static const kind kChip[] = {
      {elec_type::kIoFrame, "I/O Frame"}, {elec_type::kIoPad, "I/O Pad"}, {elec_type::kStdCell, "Standard Cell"}};
  // All matching kinds are kept here: frame and pad bits together give "I/O Frame,I/O Pad", and no
  // bit gives an empty text.
  std::string text;
  for (const kind& k : kChip) {
    if (!(type & k.bit)) continue;
    if (!text.empty()) text += ",";
    text += k.name;
  }
  return text;
}

}  // namespace

void print_component_line(FILE* f, const place_typ* c) {
  if (!f || !c) return;
  const report_column_formats& cf = report_columns();
  // Rotation is held in hundredths of a degree: 9000 prints as the integer "90", while 4550 gives
  // 45.5 and takes the user number format.
  const double degrees = c->rotation * 0.01;
  std::string r;
  if (degrees != std::floor(degrees)) r = format_user_value(degrees);
  else r = std::to_string(static_cast<int>(degrees));
  const char* mirror = is_ic_mode() ? mirror_text(c->mirror) : "";
  out_fprintf(f, cf.row[COMPONENT_ROW], kRow, c->pname ? c->pname : "", r.c_str(), mirror,
              c->side == 0 ? "front" : "back", format_user_value(report_length(c->x)).c_str(),
              format_user_value(report_length(c->y)).c_str(), c->part_number ? c->part_number : "",
              component_type_text(c).c_str());
}

// The image row ends without a line break, so that component names can follow in the last column.
void print_image_line(FILE* f, const image_typ* image) {
  if (!f || !image) return;
  const report_column_formats& cf = report_columns();
  int pins = 0;
  for (const term_typ* p = image->pins; p; p = p->next_in_list) ++pins;
  out_fprintf(f, cf.row[IMAGE_ROW], kRow, image->name ? image->name : "", format_count(pins).c_str());
  bool printed = false;
  // Runs over every component for each image printed, so the cost is images times components. The
  // match is on what base_image returns, not on the component's own image pointer.
  for (const place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    if (base_image(component_image(c)) != image || !c->pname || !*c->pname) continue;
    // The first name shares the image's line; each later one gets a blank row in front, to stand
    // in the same column.
    if (printed) out_fprintf(f, cf.row[IMAGE_ROW], kRow, "", "");
    out_fprintf(f, "%s\n", c->pname);
    printed = true;
  }
  // Ends the open line when no named component uses the image.
  if (!printed) out_fprintf(f, "\n");
}

int print_selected_nets(FILE* f) {
  section s{f, "# === Selected Net(s) =============================================================================\n",
            [](FILE* out) {
              const char* row = report_columns().row[NET_ROW];
              out_fprintf(out, row, kTitle, "", "No.", "No.", "No.", "No.", "Manhattan", "Actual", "", "Extra");
              out_fprintf(out, row, kTitle, "Nets", "Pins", "Vias", "Wires", "T-Joints", "Length", "Length", "Ratio",
                          "Length");
              // A third title line on a chip, placing its note under the "Manhattan" column.
              if (is_ic_mode()) out_fprintf(out, row, kTitle, "", "", "", "", "", "(Edge - Edge)", "", "", "");
            }};
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    if (!(n->flags & net_flags::kSelected)) continue;
    s.object();
    print_net_wiring_summary(f, n, false);
  }
  return s.close("\n# Total Net Selected: %d\n\n\n");
}

int print_selected_components(FILE* f) {
  section s{f, "# === Selected Component(s) =======================================================================\n",
            [](FILE* out) {
              out_fprintf(out, report_columns().row[COMPONENT_ROW], kTitle, "Component", "Rotate",
                          is_ic_mode() ? "Mirror" : "", "Placed On", "X", "Y", "Part No.", "Type");
            }};
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    if (!c->isSelected()) continue;
    s.object();
    print_component_line(f, c);
  }
  return s.close("\n# Total Component Selected: %d\n\n\n");
}

int print_selected_images(FILE* f) {
  section s{f, "# === Selected Images =============================================================================\n",
            [](FILE* out) {
              const char* row = report_columns().row[IMAGE_ROW];
              out_fprintf(out, row, kTitle, "", "No.");
              out_fprintf(out, "Instantiated\n");
              out_fprintf(out, row, kTitle, "Image", "Pins");
              out_fprintf(out, "Components\n");
            }};
  for (image_typ* i = image_typ::firstImage(); i; i = i->next) {
    if (!i->selected) continue;
    s.object();
    print_image_line(f, i);
  }
  return s.close("\n# Total Image Selected: %d\n\n\n");
}

int print_selected_guides(FILE* f) {
  section s{f, "# === Selected Guide(s) ===========================================================================\n",
            [](FILE* out) {
              const char* row = report_columns().row[CONNECTION_ROW];
              out_fprintf(out, row, kTitle, "", "", "", "", "Manhattan", "Actual");
              out_fprintf(out, row, kTitle, "From", "Type", "To", "Type", "Length", "Length");
            }};
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
      // A guide's row names both its ends, so one lacking either is passed over and not counted.
      if (!w->isSelected() || routed(w) || !live(w) || !w->from || !w->to) continue;
      s.object();
      print_connection_line(f, w, n, false, false);
    }
  return s.close("\n# Total Guide Selected: %d\n\n\n");
}

int print_selected_wires(FILE* f) {
  section s{f, "# === Selected Wire(s) ============================================================================\n",
            [](FILE* out) {
              out_fprintf(out, report_columns().row[WIRE_ROW], kTitle, "From", "Type", "X", "Y", "To", "Type", "X",
                          "Y", "Layer");
            }};
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
      if (!w->isSelected() || !routed(w) || !live(w)) continue;
      s.object();
      print_wire_line(f, w, false);
    }
  return s.close("\n# Total Wire Selected: %d\n\n\n");
}

// Checks the stream and builds the column formats itself, so unlike the other sections it needs no
// preparation by the caller.
int write_selected_pins(FILE* f) {
  if (!f) return 0;
  build_report_column_formats();
  section s{f, "# === Selected Pin(s) =============================================================================\n",
            [](FILE* out) {
              out_fprintf(out, report_columns().row[TERMINAL_ROW], kTitle, "Pin", "Type", "Net", "X", "Y",
                          fanout_word(1));
              // The terminal row format leaves its line open; the last title goes outside the
              // columns and ends it.
              out_fprintf(out, "Layers\n");
            }};
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (term_typ* t = n->first_term; t; t = t->pterm) {
      const int node = t->node();
      // The tests from here to the component check come before the count, so the total covers just
      // the terminals printed.
      if (node == METAL && !(t->flags2 & (1u << 9))) continue;
      if (!t->isSelected()) continue;
      if ((node == VIA || node == XYZ) && !(t->kind_word & (1u << 24))) continue;
      // On a chip, a via that belongs to a component is not listed; on a board it is.
      if (is_ic_mode() && node == VIA && t->component()) continue;
      s.object();
      print_terminal_line(f, n, t, false);
    }
  return s.close("\n# Total Pin Selected: %d\n\n\n");
}

// For the window the function passes itself and its argument to report_begin and writes nothing on
// that path. A named file is written directly.
int report_select_object(const char* destination, void* argument) {
  // Only the lower-case word names the window here; "WINDOW" is a file.
  if (!destination || !*destination || std::strcmp(destination, "window") == 0)
    return report_begin("select_object.tmp", "Selected Objects", report_select_object, argument);
  FILE* f = report_open_file(destination, "$/select_object.rpt", "w");
  if (!f) return 1;
  const char* closing = kEqualsRule;
  // Pause mode replaces the sections with a notice; the lists are not walked, and the result is
  // still 0.
  if (pause_mode) {
    out_fprintf(f, closing);
    out_fprintf(f, "\n  * Selected information cannot be displayed during pause mode *\n\n");
    out_fprintf(f, closing);
  } else {
    build_report_column_formats();
    // The results are joined with |= because every section must run: a short-circuit || would stop
    // after the first one that printed.
    int printed = print_selected_nets(f);
    printed |= print_selected_components(f);
    printed |= print_selected_images(f);
    printed |= print_selected_guides(f);
    printed |= print_selected_wires(f);
    printed |= write_selected_pins(f);
    if (printed) {
      out_fprintf(f, closing);
    } else {
      // An empty selection is told twice, as a message to the user and as a line in the file, and
      // does not count as a failure.
      emit_message("noObjSelected");
      out_fprintf(f, "# No objects have been selected.\n");
    }
  }
  // Reached from the pause notice and the normal report alike, so the stream is handed on
  // whichever was written.
  report_info_file(destination, "$/select_object.rpt", "Selected Objects", f);
  return 0;
}
