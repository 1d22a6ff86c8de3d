/*
 * Writes the text reports on routing state. Apart from the conflict report, the public functions
 * hand write_report the destination, the caller's argument, their own address, the file names and
 * titles, and a body that receives the open stream. The bodies walk the global net list or call
 * printers kept elsewhere, and those that gather their own lines print a note when nothing was
 * found. The conflict report opens its stream itself, because report_file and
 * report_violation_count have to be set up before the recheck that uses them.
 */
#include "reports/route_reports.h"

#include <cstring>
#include <string>
#include <vector>

#include "checks/check_types.h"
#include "checks/conflict_check.h"
#include "checks/corner_geometry.h"
#include "checks/report_output.h"
#include "checks/violation_display.h"
#include "checks/violation_lines.h"
#include "database/component.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/net.h"
#include "database/summary.h"
#include "database/term.h"
#include "database/units.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "output/corners_conflicts_files.h"
#include "place/model/place_checks.h"
#include "route/cleanup/io_ports.h"
#include "route/global/conduits.h"
#include "route/global/groute_length.h"
#include "route/global/groute_model.h"
#include "route/global/groute_output.h"
#include "route/global/layer_directions.h"
#include "runtime/links.h"
#include "checks/optimize_queries.h"
#include "database/rules.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/work_files.h"
#include "selection/ports.h"

namespace {

// The star rows take their length from the note, so the 24 characters of "** No IO Port Defined
// **" get 24 stars above and below. The length is counted in bytes, so a note should stay plain
// ASCII to line up.
void frame_note(FILE* f, const char* note) {
  std::string stars(std::strlen(note), '*');
  out_fprintf(f, " %s\n %s\n %s\n", stars.c_str(), note, stars.c_str());
}

}  // namespace

// -- the reports ----------------------------------------------------------------------------

namespace {

// A net's ports in the order they were defined or read (the list keeps the
// newest first), so the report follows the user's own order.
std::vector<const port_typ*> ports_in_order(const net_typ* n) {
  std::vector<const port_typ*> ports;
  for (const port_typ* p = net_ports(n); p; p = p->next) ports.push_back(p);
  // The braces pick the vector's range constructor, since a reverse iterator cannot turn into a
  // port pointer. A net without ports gives an empty vector and so adds no lines. The pointers
  // still belong to the net's list.
  return {ports.rbegin(), ports.rend()};
}

void write_port_texting(FILE* f, void*) {
  out_fprintf(f, "\n == Port Texting Information ==========================\n");
  bool any = false;
  for (const net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (const port_typ* p : ports_in_order(n)) {
      // Set inside the port loop, so a design full of nets but without a single port still gets
      // the note at the end.
      any = true;
      out_fprintf(f, " Net= %s \tText= %s \tx= %7.3f \ty= %7.3f \tLayer= %s", n->name ? n->name : "",
                  p->name ? p->name : "", to_user_units(p->x), to_user_units(p->y), report_layer_name(p->zlo));
      // A port on one layer names it once. A port that spans several names the two ends of the
      // span and not the layers between.
      if (p->zhi != p->zlo) out_fprintf(f, " %s", report_layer_name(p->zhi));
      out_fprintf(f, "\n");
    }
  if (!any) frame_note(f, "** No Port Texting Defined **");
}

}  // namespace

int report_port(const char* destination, void* argument) {
  return write_report(destination, argument, report_port, "port.tmp", "Port Texting", "$/port.rpt", "Port",
                      write_port_texting);
}

int report_ioport(const char* destination, void* argument) {
  return write_report(destination, argument, report_ioport, "ioport.tmp", "IO Port", "$/ioport.rpt", "IO Port",
                      [](FILE* f, void*) {
                        out_fprintf(f, " == IO Port Information ==========================\n");
                        bool any = false;
                        for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
                          // The net heading waits for the first port terminal, so a net without
                          // one leaves no trace. The same flag later decides whether the net's
                          // block is closed with a blank line.
                          bool first = true;
                          for (term_typ* t = n->first_term; t; t = t->pterm) {
                            if (!(t->flags2 & term_flags2::kPort)) continue;
                            if (first) out_fprintf(f, " Net= %s:\n", n->name ? n->name : "");
                            first = false;
                            any = true;
                            out_fprintf(f, "   Port id= %-25s", t->pname ? t->pname : "");
                            out_fprintf(f, "Location= %10.4f %10.4f\t", report_length(t->x), report_length(t->y));
                            out_fprintf(f, "Type= normal\t");
                            out_fprintf(f, t->fixed() ? "Place Type= locked\n" : "Place Type= unlocked\n");
                          }
                          if (!first) out_fprintf(f, "\n");
                        }
                        // Ports that belong to no net are printed after the nets. They count as
                        // content too, so the note appears only when both searches came back with
                        // nothing.
                        if (report_unassigned_io_ports(f)) any = true;
                        if (!any) frame_note(f, "** No IO Port Defined **");
                      });
}

int report_conduit(const char* destination, void* argument) {
  return write_report(destination, argument, report_conduit, "conduit.tmp", "Conduit", "$/conduit.rpt", "Conduit",
                      [](FILE* f, void*) { print_conduit_tracks(f); });
}

int report_gr_blk_pin(const char* destination, void* argument) {
  return write_report(destination, argument, report_gr_blk_pin, "gr_blk_pin.tmp", "Groute Blocked Pins",
                      "$/gr_blk_pin.rpt", "Groute Blocked Pins",
                      [](FILE* f, void*) {
                        // Tested before the heading goes out, so an empty list gives the framed
                        // note alone.
                        if (!groute.blocked_pins) {
                          frame_note(f, "** No Groute Blocked Pins **");
                          return;
                        }
                        out_fprintf(f, "\n == Groute Blocked Pins Information ==========================\n");
                        for (const link_typ* l = groute.blocked_pins; l; l = l->next) {
                          // The link holds an untyped item. The cast relies on this list carrying
                          // terminals and nothing else.
                          const term_typ* t = static_cast<const term_typ*>(l->item);
                          const place_typ* c = t->component();
                          const char* name = t->name() ? t->name() : "";
                          // A terminal without a component, or with one that has no name, is
                          // listed by its own name and position. Both branches stop after "Layer=
                          // ", which the loop below completes.
                          if (c && c->name())
                            out_fprintf(f, " Component= %s \tTerminal= %s \tx= %7.3f \ty= %7.3f \tLayer= ", c->name(), name,
                                        to_user_units(t->x), to_user_units(t->y));
                          else
                            out_fprintf(f, " Terminal= %s \tx= %7.3f \ty= %7.3f \tLayer= ", name, to_user_units(t->x),
                                        to_user_units(t->y));
                          // Both ends of the span are included: a terminal from layer 1 to layer 3
                          // names up to three layers. A number without a layer record is passed
                          // over.
                          for (int z = t->zlo; z <= t->zhi; ++z)
                            if (const layer_typ* layer = layer_record(z)) out_fprintf(f, "%s ", layer->name ? layer->name : "");
                          out_fprintf(f, "\n");
                        }
                      });
}

int report_groute_layer_direction(const char* destination, void* argument) {
  return write_report(destination, argument, report_groute_layer_direction, "groute_layer_direction.tmp",
                      "Groute Layer Direction", "$/groute_layer_direction.rpt", "Groute Layer Direction",
                      [](FILE* f, void*) { print_groute_layer_direction(f); });
}

int report_groute_failure(const char* destination, void* argument) {
  return write_report(destination, argument, report_groute_failure, "groute_failure.tmp", "Groute Failures",
                      "$/groute_failure.rpt", "Groute Failures",
                      [](FILE* f, void*) { print_groute_failures(f); });
}

int report_groute_length(const char* destination, void* argument) {
  return write_report(destination, argument, report_groute_length, "groute_length.tmp", "Groute Length",
                      "$/groute_length.rpt", "Groute Length", [](FILE* f, void* selected_only) {
                        // The argument serves as a flag. The pointer is not followed, so any
                        // non-null value means the selected nets only.
                        print_groute_length(f, selected_only != nullptr);
                      });
}

int report_conflict(const char* destination, void* argument) {
  // In pause mode the report is refused with a message, before any file is opened or any conflict
  // rechecked, and the refusal still returns 0.
  if (pause_mode) {
    emit_message("NoReportPauseMode", "conflicts");
    return 0;
  }
  // A window destination is handed over together with this function's address, and the call ends
  // here without checking anything itself.
  if (report_to_window(destination)) return report_begin("conflict.tmp", "Conflict", report_conflict, argument);
  FILE* f = report_open_file(destination, "$/conflict.rpt", "w");
  if (!f) return 1;
  int result = 0;
  // The return value comes from the placement check alone. Routing conflicts are listed and
  // counted but do not change it, and it stays 0 when the placement check is off.
  if (check_types.place & check_bit::kPlace) result = plc_report_violations(f);
  if (check_types.route != 0) {
    out_fprintf(f, "== Routing Conflict Report ============================ \n");
    // The recheck is given no stream, so report_file has to point here before it starts, or its
    // lines would go to whatever stream was current.
    report_file = f;
    out_fprintf(f, "======================================================\n");
    // Cleared before the recheck so that the test after it sees this run's violations and none
    // left over from an earlier check.
    report_violation_count = 0;
    set_rules_for_wire(nullptr);
    recheck_all_conflicts(1);
    // Set again because the recheck runs a lot of code that shares this global. From here on it
    // names this report's stream, whatever was left in it.
    report_file = f;
    if (report_violation_count == 0) out_fprintf(f, "No Routing Conflicts Detected\n");
    out_fprintf(f, "======================================================\n");
  }
  report_info_file(destination, "$/conflict.rpt", "Conflict", f);
  return result;
}

namespace {
// While debugging, the corners the corners file would list are marked in
// the design view, on each wire and at each junction of every net.
void mark_recognised_corners() {
  // The terminal links are rebuilt for each net before its corners are looked up. Deleted wires
  // can still be on the net's list and are skipped, and only terminals whose node is XYZ are tried
  // as junctions.
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    n->rebuildTermLinks();
    for (const wire_typ* w = n->first_wire; w; w = w->next_in_net)
      if (w->state() != WIRE_DELETED) wire_corners(nullptr, w, draw_debug_marker);
    for (const term_typ* t = n->first_term; t; t = t->pterm)
      if (t->node() == XYZ) junction_corners(nullptr, t, draw_debug_marker);
  }
}
}  // namespace

int report_corners(const char* destination, void* argument) {
  return write_report(destination, argument, report_corners, "corners.tmp", "Corner", "$/corners.rpt", "Corners",
                      [](FILE* f, void*) {
                        long c135 = 0, c90 = 0, arcs = 0, other = 0;
                        // The four counters are all long pointers, so the compiler cannot catch a
                        // swap. The 135 degree count comes first here, although the 90 degree line
                        // is printed first.
                        count_wire_corners(&c135, &c90, &arcs, &other);
                        if (debug_output_on()) mark_recognised_corners();
                        out_fprintf(f, "== Wire Cornering Report ==========================\n\n");
                        out_fprintf(f, "   90 Degree = %7ld\n", c90);
                        out_fprintf(f, "  135 Degree = %7ld\n", c135);
                        out_fprintf(f, "         Arc = %7ld\n", arcs);
                        out_fprintf(f, " Other Angle = %7ld\n", other);
                        out_fprintf(f, "               -------\n");
                        // Sums the four classes: 12 right angles, 30 at 135 degrees, 4 arcs and 1
                        // other give 47.
                        out_fprintf(f, "       Total = %7ld\n\n", c90 + c135 + arcs + other);
                        out_fprintf(f, "===================================================\n");
                      });
}

int report_histgram(const char* destination, void* argument) {
  return write_report(destination, argument, report_histgram, "histgram.tmp", "Histogram", "$/histgram.rpt",
                      "Histogram", [](FILE* f, void*) { print_demand_histogram(f); });
}

namespace {

// A connection is listed when routing still owes it: a guide of a net the
// user left free, with both ends known, counted as the routing summary
// counts its unroutes.  A power anchor (a guide from a pin to itself) is
// owed too: it stands for the pin's way to its plane, so the list and the
// "Unconnections" figure name the same connections.
bool owed_connection(const wire_typ* w) {
  // Both ends are tested before the count question is asked. The listing relies on this, as it
  // follows both pointers without a test of its own.
  return w->from && w->to && is_counted_unroute(w);
}

void print_connection_end(FILE* f, const term_typ* t) {
  print_object_line(f, t);
  out_fprintf(f, " <%0.4f, %0.4f>", report_length(t->x), report_length(t->y));
}

void write_unconnections(FILE* f, void*) {
  out_fprintf(f, "== Connections Not Routed =================================\n");
  // Gathered before printing because the number of connections stands above the list, and an empty
  // result takes a different text.
  std::vector<const wire_typ*> owed;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    // A fixed net, or one without terminals, is left out whole, whatever guides it holds.
    if (n->fixed() || !n->first_term) continue;
    for (const wire_typ* w = n->first_wire; w; w = w->next_in_net)
      if (owed_connection(w)) owed.push_back(w);
  }
  const char* rule = "----------------------------------------\n";
  if (owed.empty()) {
    out_fprintf(f, "****************************\n** No unrouted connections *\n****************************\n");
  } else {
    out_fprintf(f, "\n %d unrouted connections\n\n%s", static_cast<int>(owed.size()), rule);
    const net_typ* previous = nullptr;
    for (const wire_typ* w : owed) {
      const net_typ* n = w->net();
      // The connections were gathered net by net, so a change of net is enough to start a new
      // group. Two connections of one net followed by one of another give two headings and three
      // rules: one under the count, one between the groups and one at the end.
      if (n != previous) {
        if (previous) out_fprintf(f, "%s", rule);
        out_fprintf(f, "  Net %s :\n", n && n->name ? n->name : "");
        previous = n;
      }
      out_fprintf(f, "    From ");
      print_connection_end(f, w->from);
      out_fprintf(f, " To ");
      print_connection_end(f, w->to);
      out_fprintf(f, "\n");
    }
    out_fprintf(f, "%s", rule);
  }
  out_fprintf(f, "===========================================================\n");
}

}  // namespace

int report_unconn(const char* destination, void* argument) {
  return write_report(destination, argument, report_unconn, "unconn.tmp", "Unconnection", "$/unconn.rpt",
                      "Unconnection", write_unconnections);
}
