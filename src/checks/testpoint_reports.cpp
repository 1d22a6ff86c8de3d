/*
 * Prints the test-point report and the diode or well-tie report as text tables. Both bodies walk
 * the net list, sort terminals and nets into vectors by flags and by the net's test-point rule,
 * then print a summary followed by rows. The public entry points pass their bodies to
 * write_report, with an untyped argument that carries the kind for the second report. The
 * test-point table is narrow or wide depending on the grids of the nets' rules. Gates without
 * protection come from a callback that has to be registered beforehand.
 */
#include "checks/testpoint_reports.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <strings.h>
#include <vector>

#include "checks/conflict_pair.h"
#include "checks/report_output.h"
#include "database/component.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/net.h"
#include "database/pair_access.h"
#include "database/term.h"
#include "database/units.h"
#include "database/wire.h"
#include "checks/optimize_queries.h"
#include "database/rule_record.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

namespace {

const char* name_of(const net_typ* net) { return net && net->name ? net->name : ""; }

// The x and y grid and offset of a rule, 0 where its grid is not set.
struct grid_values {
  int32_t x = 0, y = 0, x_offset = 0, y_offset = 0;
  explicit grid_values(const testpoint_rule_typ* r) {
    // A negative grid means unset, and its offset is then ignored: a grid_x of -1 with an offset
    // of 50 leaves both x values at 0. A grid of 0 counts as set.
    if (r && r->grid_x >= 0) x = r->grid_x, x_offset = r->grid_x_offset;
    if (r && r->grid_y >= 0) y = r->grid_y, y_offset = r->grid_y_offset;
  }
};

void print_net_list(FILE* f, const char* head, const std::vector<const net_typ*>& nets, const char* rule) {
  out_fprintf(f, "%s", head);
  for (const net_typ* n : nets) out_fprintf(f, "      %s\n", name_of(n));
  out_fprintf(f, "%s", rule);
}

// The PCB test-point rule inserts test points while the report runs, so
// that every net without a rule of its own is judged; the PCB rule is put
// back as it was afterwards, a record made for the time being included.
class insertion_on {
 public:
  insertion_on() {
    rule_typ& pcb = design_default_rule();
    // Remembers whether the record was created here, because the destructor frees it in that case
    // and otherwise puts back the saved insert value.
    made_ = !pcb.testpoint_rule;
    if (made_) pcb.testpoint_rule = new_testpoint_rule(nullptr);
    auto* t = static_cast<testpoint_rule_typ*>(pcb.testpoint_rule);
    previous_ = t->insert;
    t->insert = 2;
  }
  // The record is looked up again rather than kept as a pointer. One made here is freed and the
  // field set back to null, so a rule pointer obtained during the report must not be used after
  // this point; the report's vectors hold nets and terminals, not rules.
  ~insertion_on() {
    rule_typ& pcb = design_default_rule();
    auto* t = static_cast<testpoint_rule_typ*>(pcb.testpoint_rule);
    if (made_) {
      free_testpoint_rule(t);
      pcb.testpoint_rule = nullptr;
    } else if (t) {
      t->insert = previous_;
    }
  }
  insertion_on(const insertion_on&) = delete;
  insertion_on& operator=(const insertion_on&) = delete;

 private:
  bool made_ = false;
  uint8_t previous_ = 0;
};

// The rule is looked up again for each row, so the caller's insertion_on object must still be
// alive for nets that rely on the PCB rule. A pin prints as component-pin, such as U1-3, and as *
// NONE * unless both names exist; a via prints its pad name.
void print_testpoint_rows(FILE* f, const std::vector<const term_typ*>& terms, int layer, bool wide) {
  for (const term_typ* t : terms) {
    const net_typ* net = t->net();
    const testpoint_rule_typ* r = get_net_testpoint_rule(net);
    if (!r) continue;
    std::string text = "* NONE *";
    const char* type = "via";
    if (t->isPinOrSmd()) {
      type = "pin";
      const place_typ* c = t->component();
      if (c && c->pname && t->pname) text = std::string(c->pname) + "-" + t->pname;
    } else if (t->p_pads && t->p_pads->name) {
      text = t->p_pads->name;
    }
    const grid_values g(r);
    if (wide)
      out_fprintf(f, " %-11s %10.4f %10.4f %-4s %-11s %10.4f %10.4f %10.4f %10.4f %-s\n", name_of(net),
                  report_length(t->x), report_length(t->y), type, text.c_str(), report_length(g.x), report_length(g.y),
                  report_length(g.x_offset), report_length(g.y_offset), report_layer_name(layer));
    else
      out_fprintf(f, " %-11s %10.4f %10.4f %-4s %-11s %10.4f %-s\n", name_of(net), report_length(t->x),
                  report_length(t->y), type, text.c_str(), report_length(g.x), report_layer_name(layer));
  }
}

void write_testpoints(FILE* f, void*) {
  out_fprintf(f, "== Testpoint Report ===========================================\n");
  // Has to exist before the first rule lookup and live to the end of the function, since the rows
  // look rules up too. An unnamed temporary would undo the change at once.
  const insertion_on insertion;
  std::vector<const term_typ*> front, back;
  std::vector<const net_typ*> wrong_side, failed, not_required;
  for (const net_typ* net = net_typ::firstNet(); net; net = net->next) {
    const testpoint_rule_typ* r = get_net_testpoint_rule(net);
    if (!r) continue;
    bool any = false, wrong = false;
    for (const term_typ* t = net->first_term; t; t = t->pterm) {
      if (!(t->flags2 & term_flags2::kTestpoint)) continue;
      any = true;
      const bool on_back = term_back_side(t);
      (on_back ? back : front).push_back(t);
      // Side 1 objects to a test point at the back and side 2 to one in front; other values accept
      // both. One misplaced test point among three puts the net in the list once, while all three
      // still get rows.
      wrong = wrong || (on_back && r->side == 1) || (!on_back && r->side == 2);
    }
    if (wrong) wrong_side.push_back(net);
    // A net with even one test point is finished here, so it cannot appear among the failed or not
    // required nets, whatever its insert value.
    if (any) continue;
    // A net of a pair gets its test points through its partner.  A net with
    // wiring and no test point is listed as failing even where its rule
    // turns insertion off: only a net with nothing to probe "does not
    // require" one.
    if (testpoint_report_eligible(net)) failed.push_back(net);
    else if (r->insert == 1) not_required.push_back(net);
  }
  out_fprintf(f, "\n Report Unit = %s\n", current_unit_name());
  out_fprintf(f, "\n --------------- Summary ----------------\n\n");
  if (!not_required.empty()) out_fprintf(f, " %d nets do not require testpoints\n\n", static_cast<int>(not_required.size()));
  // With no failed net and no test point at all, neither sentence is printed, so an empty design
  // does not claim that its nets are served.
  if (!failed.empty() || !front.empty() || !back.empty()) {
    if (!failed.empty())
      out_fprintf(f, " %d nets failed to have testpoints assigned\n\n", static_cast<int>(failed.size()));
    else
      out_fprintf(f, " All nets have testpoints assigned\n\n");
    if (!front.empty()) out_fprintf(f, " Testpoints assigned on the front side = %3d\n", static_cast<int>(front.size()));
    if (!back.empty()) out_fprintf(f, " Testpoints assigned on the back side  = %3d\n\n", static_cast<int>(back.size()));
  }
  if (!not_required.empty())
    print_net_list(f, " ---- Nets Not Requiring a Testpoint -----\n\n", not_required,
                   "\n -----------------------------------------\n\n");
  if (!failed.empty())
    print_net_list(f, " -- Nets Failing to Receive a Testpoint --\n\n", failed,
                   "\n ----------------------------------------\n\n");
  const bool wide = testpoint_grids_differ();
  const struct {
    const char* label;
    int layer;
    const std::vector<const term_typ*>& terms;
  } sides[] = {{"Front Side -----", 1, front}, {"Back Side ------", design_layer_count, back}};
  for (const auto& side : sides) {
    if (side.terms.empty()) continue;
    out_fprintf(f, " ----- Testpoints on the %s\n\n", side.label);
    if (wide) {
      out_fprintf(f, " Net                 X          Y  Type Image/Pin        XGrid      YGrid    Xoffset    YOffset Layer\n");
      out_fprintf(f, " ---                ---        --- ---- ---------        -----      -----    -------    ------- -----\n");
    } else {
      out_fprintf(f, " Net                 X          Y  Type Image/Pin         Grid Layer\n");
      out_fprintf(f, " ---                ---        --- ---- ---------         ---- -----\n");
    }
    print_testpoint_rows(f, side.terms, side.layer, wide);
    out_fprintf(f, "\n ----------------------------------------\n\n");
  }
  if (!wrong_side.empty())
    print_net_list(f, " -- Nets with Testpoints on the Wrong Side --\n\n", wrong_side,
                   "\n ----------------------------------------\n\n");
  out_fprintf(f, "===============================================================\n");
}

unprotected_terminal_lister unprotected_lister = nullptr;

// Called back by the lister, with the report's stream passed through data. A terminal without a
// named component prints its bare name. The row shows the x grid alone, and the lowest and highest
// layer of the terminal.
void write_unprotected_row(const term_typ* t, void* data) {
  FILE* f = static_cast<FILE*>(data);
  const net_typ* net = t->net();
  const grid_values g(get_net_testpoint_rule(net));
  const place_typ* c = t->component();
  std::string name = t->pname ? t->pname : "";
  if (c && c->name()) name = std::string(c->name()) + "-" + name;
  out_fprintf(f, " %-11s %9.3f %9.3f %-6s %-23s %9.3f %-s %-s\n", name_of(net), report_length(t->x),
              report_length(t->y), t->isVia() ? "via" : "pin", name.c_str(), report_length(g.x),
              report_layer_name(t->zlo), report_layer_name(t->zhi));
}

// Without a registered lister the section stays empty under its headings. Otherwise the lister
// gets the row printer as a callback and returns a count, which is printed when trace_output_on is
// set.
void list_gates_without_diode_or_tie(FILE* f, bool tie) {
  if (!unprotected_lister) return;
  const int count = unprotected_lister(tie ? 1 : 0, write_unprotected_row, f);
  if (trace_output_on)
    out_fprintf(f, tie ? " %d gate(s) found with no well ties inserted within a radius\n"
                       : " %d gate(s) found without diode discharge path\n",
                count);
}

// Carries the kind through the untyped argument of write_report. The text is not copied, so it
// must outlive the report.
struct diode_tie_request {
  const char* kind;
};

void write_diode_tie(FILE* f, void* argument) {
  const char* kind = static_cast<const diode_tie_request*>(argument)->kind;
  // Anything other than "tie", in upper or lower case, selects the diode flag, while the headings
  // print the word as given. The kind must not be null.
  const bool tie = strcasecmp(kind, "tie") == 0;
  const uint32_t mark = tie ? term_flags2::kWelltie : term_flags2::kDiode;
  out_fprintf(f, "== %s Report ===========================================\n", kind);
  std::vector<const term_typ*> terms;
  std::vector<const net_typ*> not_required;
  int without = 0;
  for (const net_typ* net = net_typ::firstNet(); net; net = net->next) {
    const testpoint_rule_typ* r = get_net_testpoint_rule(net);
    if (!r) {
      // Unlike in the test-point report, a net without a rule is listed here as not requiring one.
      not_required.push_back(net);
      continue;
    }
    bool added = false;
    for (const term_typ* t = net->first_term; t; t = t->pterm) {
      // The search keeps a terminal from being listed twice, and a repeated one does not count as
      // added for its net. It runs through the terminals gathered so far, so the cost grows with
      // the square of their number.
      if (!(t->flags2 & mark) || std::find(terms.begin(), terms.end(), t) != terms.end()) continue;
      terms.push_back(t);
      added = true;
    }
    if (!added) ++without;
    if (r->insert == 1) not_required.push_back(net);
  }
  out_fprintf(f, "\n Report Unit = %s\n", current_unit_name());
  out_fprintf(f, "\n --------------- Summary ----------------\n\n");
  if (!not_required.empty()) {
    out_fprintf(f, " %d nets do not require %s\n\n", static_cast<int>(not_required.size()), kind);
    const std::string head = std::string(" ---- Nets Not Requiring a ") + kind + " -----\n\n";
    print_net_list(f, head.c_str(), not_required, "\n -----------------------------------------\n\n");
  } else if (without == 0 && !terms.empty()) {
    // Reached when no net lacks a rule or has insert 1, and when each net contributed a terminal;
    // a single entry in not_required suppresses this line.
    out_fprintf(f, " All nets have %s assigned\n\n", kind);
  }
  if (!terms.empty()) {
    out_fprintf(f, " --------------- %s ----------------\n\n", kind);
    out_fprintf(f, " Net                X         Y  Type   Via Name               Grid Layer\n");
    out_fprintf(f, " ---               ---       --- ----   ---------              ---- -----\n");
    for (const term_typ* t : terms) print_diode_tie_line(f, t);
    out_fprintf(f, "\n ----------------------------------------\n\n");
  }
  out_fprintf(f, tie ? "\n --------------- Report Gates Without Wellties ----------------\n"
                     : "\n --------------- Report Gates Without Diodes ----------------\n");
  out_fprintf(f, " Net                X         Y  Type   Terminal Name           Grid Layer\n");
  out_fprintf(f, " ---               ---       --- ----   ---------               ---- -----\n");
  list_gates_without_diode_or_tie(f, tie);
  out_fprintf(f, "===============================================================\n");
}

}  // namespace

void set_unprotected_terminal_lister(unprotected_terminal_lister lister) { unprotected_lister = lister; }

// True as soon as one rule has unequal grids or an offset. When false, the x and y grids agree and
// the offsets are 0 in every rule found, which is what lets the narrow table print the x grid
// alone.
bool testpoint_grids_differ() {
  for (const net_typ* net = net_typ::firstNet(); net; net = net->next) {
    const testpoint_rule_typ* r = get_net_testpoint_rule(net);
    if (r && (r->grid_x != r->grid_y || r->grid_x_offset != 0 || r->grid_y_offset != 0))
      return true;
  }
  return false;
}

void print_diode_tie_line(FILE* f, const term_typ* t) {
  const net_typ* net = t->net();
  const grid_values g(get_net_testpoint_rule(net));
  const char* kind = (t->flags2 & term_flags2::kDiode) ? "diode" : (t->flags2 & term_flags2::kWelltie) ? "tie" : "-";
  const char* via = t->p_pads && t->p_pads->name ? t->p_pads->name : "* NONE *";
  const double x_grid = report_length(g.x), y_grid = report_length(g.y);
  const double x_offset = report_length(g.x_offset), y_offset = report_length(g.y_offset);
  // The comparison is made on values converted to report units. Grids of 25 and 25 without offsets
  // give the short row; a y grid of 50 or an offset gives the long one with four grid columns.
  if (x_grid == y_grid && x_offset == y_offset && y_offset == 0.0)
    out_fprintf(f, " %-11s %9.3f %9.3f %-6s %-18s %9.3f %-s %-s\n", name_of(net), report_length(t->x),
                report_length(t->y), kind, via, x_grid, report_layer_name(t->zlo), report_layer_name(t->zhi));
  else
    out_fprintf(f, " %-11s %9.3f %9.3f %-6s %-18s %9.3f %9.3f %9.3f %9.3f %-s %-s\n", name_of(net),
                report_length(t->x), report_length(t->y), kind, via, x_grid, y_grid, x_offset, y_offset,
                report_layer_name(t->zlo), report_layer_name(t->zhi));
}

int report_tstpt(const char* destination, void* argument) {
  return write_report(destination, argument, report_tstpt, "testpt.tmp", "Testpoint", "$/tstpt.rpt", "Testpoint",
                      write_testpoints);
}

namespace {
int report_diode_tie_writer(const char* destination, void* argument) {
  return write_report(destination, argument, report_diode_tie_writer, "diode_tie.tmp", "Diode_OR_Tie",
                      "$/diode_tie.rpt", "Diode_OR_Tie", write_diode_tie);
}
}  // namespace

int report_diode_tie(const char* destination, const char* kind) {
  // The request lives in this stack frame, so its address is valid until the call below returns.
  diode_tie_request request{kind};
  return report_diode_tie_writer(destination, &request);
}
