/*
 * Writes the text of each violation into the open conflict report and keeps the running count of
 * violations. The checkers call one report function per finding, which prints a numbered title and
 * then, for each shape involved, its shape line and, where it has one, its net or component line.
 * All of them share the open report file and the count. The jumper total and the testpoint lines
 * are counted even with no report open; the other kinds are counted only when they are written.
 */
#include "checks/violation_lines.h"

#include "checks/check_types.h"
#include "checks/conflict_check.h"
#include "checks/report_output.h"
#include "checks/violation_display.h"
#include "database/component.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "database/summary.h"
#include "database/term.h"
#include "database/units.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "database/rules.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/work_files.h"

int report_violation_count = 0;

namespace {

// Never reset here, so the note about a missing image appears at most ten times in a run.
int missing_image_notes = 0;

}  // namespace

void print_violation_net_line(const shape_typ* s) {
  FILE* f = report_file;
  if (!f || (s->objKind() != OBJ_WIRE && s->objKind() != OBJ_TERM)) return;
  // A wire or terminal shape without an owning object skips the net lookup and gets the fallback
  // text.
  const net_typ* n = s->p_object ? s->getNet() : nullptr;
  if (n && n->name && *n->name) {
    out_fprintf(f, " Net: %s.  ", n->name);
    for (const link_typ* l = n->classes; l; l = l->next)
      if (const auto* c = static_cast<const net_class_typ*>(l->item); c && c->name) out_fprintf(f, "Class: %s. ", c->name);
    out_fprintf(f, "\n");
  } else {
    out_fprintf(f, " No Net Name Available.  \n");
  }
}

void print_violation_component_line(const shape_typ* s) {
  FILE* f = report_file;
  if (!f || s->objKind() != OBJ_COMPONENT || !s->p_object) return;
  const place_typ* c = s->component();
  const image_typ* image = c->pimage;
  if (!image) {
    if (view_engr && missing_image_notes < 10) {
      ++missing_image_notes;
      out_printf("## returning NULL from place_typ::image()\n");
    }
    return;
  }
  out_fprintf(f, " Component %s, Image %s\n", c->pname ? c->pname : "", image->name ? image->name : "");
}

void report_jumper_length_total(int count) {
  // Adds the whole batch at once: with 5 counted and 3 jumpers, the count becomes 8 and a
  // testpoint reported next is #9.
  report_violation_count += count;
  if (report_file) out_fprintf(report_file, " Total Jumper Length Violations Detected: %d\n", count);
}

void report_testpoint_clearance(const shape_typ* a, const shape_typ* b, const char* text, int layer, int32_t minimum) {
  ++report_violation_count;
  if (!report_file) return;
  out_fprintf(report_file, " #%d: Testpoint %s Clearance on Layer %s, Minimum=%s\n", report_violation_count, text,
              report_layer_name(layer), format_dbu(minimum));
  for (const shape_typ* s : {a, b}) {
    print_shape_line(s, false, "");
    // A wire gets its shape line alone here, with no net line.
    if (s->objKind() == OBJ_TERM) print_violation_net_line(s);
    else if (s->objKind() == OBJ_COMPONENT) print_violation_component_line(s);
  }
}

void report_clearance_violation(const shape_typ* a, const shape_typ* b, int number, bool crossover, int layer,
                                int32_t minimum) {
  if (!report_file) return;
  // The printed number is the caller's own, so it can differ from this count once other kinds have
  // been added.
  ++report_violation_count;
  if (crossover) out_fprintf(report_file, " #%d: Crossover on Layer %s \n", number, report_layer_name(layer));
  else out_fprintf(report_file, " #%d: Clearance on Layer %s Minimum=%8.4f\n", number, report_layer_name(layer), report_length(minimum));
  for (const shape_typ* s : {a, b}) {
    print_shape_line(s, false, "");
    // Prints nothing for a shape that is neither wire nor terminal, such as a keepout.
    print_violation_net_line(s);
  }
}

void report_reentrant_violation(const shape_typ* a, const shape_typ* b, int number) {
  if (!report_file) return;
  // A report that lists a violation must not also say it found none.
  ++report_violation_count;
  // The layer named is the first shape's lowest.
  out_fprintf(report_file, " #%d: Re-entrant path violation on Layer %s\n", number, report_layer_name(a->zlo));
  for (const shape_typ* s : {a, b}) {
    print_shape_line(s, false, "");
    print_violation_net_line(s);
  }
}

void report_pin_violation(const term_typ* pin, const char* title) {
  // A pin without a shape is neither counted nor listed.
  if (!report_file || !pin || !pin->shape) return;
  ++report_violation_count;
  out_fprintf(report_file, " #%d: %s\n", report_violation_count, title);
  out_fprintf(report_file, " Pin: %s\n", describe_object_text(pin).c_str());
  print_shape_line(pin->shape, false, "");
  print_violation_net_line(pin->shape);
}
