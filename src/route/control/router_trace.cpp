/*
 * Keeps one trace record for the whole router and writes text traces of nets, wires and probes
 * from it. The debug command fills the record, trace_start_pass opens a file when the pass is in
 * the chosen range, and trace_end_pass dumps the nets and closes it. In between, the writers nest:
 * net listings go through trace_net to trace_wire, and the bucket and backtrace dumps go through
 * trace_probe. A failed write travels up as false and stops the listing under way.
 */
#include "route/control/router_trace.h"

#include <strings.h>

#include <cstring>

#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "route/maze/maze_state.h"
#include "database/routing/probe.h"
#include "runtime/hash_table.h"
#include "runtime/direction_names.h"
#include "runtime/messages.h"
#include "runtime/run_flags.h"
#include "runtime/strings.h"
#include "runtime/token_reader.h"

namespace {

router_trace_record record;

// Accepts an abbreviation of name, ignoring case, if it has at least n letters. With "nets" and 3,
// "net" and "NETS" match, "ne" is too short, and "netsx" fails because the comparison runs over
// the word's full length.
bool first_letters(const char* word, const char* name, size_t n) {
  return std::strlen(word) >= n && strncasecmp(word, name, std::strlen(word)) == 0;
}

bool file_ok(int written) { return written >= 0; }

// Reads the pass number of "start_pass" or "stop_pass".
bool read_pass(const char* word, int* out) {
  return read_int_or_report(out, word) == 0;
}

}  // namespace

const router_trace_record& router_trace_state() { return record; }

void reset_router_trace() {
  // The list and the file must go before the record is overwritten, which would lose the only
  // pointers to them. The counter also returns to 0, so file numbering starts again.
  trace_free_nets();
  if (record.file) std::fclose(record.file);
  record = router_trace_record();
  cost_trace_on = false;
}

void close_router_trace() {
  trace_free_nets();
  if (record.file) std::fclose(record.file);
  // Only the file and the net list are given up; the pass range, the switch and the counter stay
  // as they were.
  record.file = nullptr;
}

bool trace_enabled() { return record.enabled; }

bool trace_pass_selected(int pass) {
  // With only start_pass 3 set, last_pass stays -1 and passes from 3 up are selected; with only
  // stop_pass 5, first_pass stays -1 and passes up to 5 are.
  return record.enabled && pass >= record.first_pass && (record.last_pass == -1 || record.last_pass >= pass);
}

bool trace_add_net(net_typ* net) {
  link_typ* cell = new_link_to(net);
  if (!cell) return false;
  // Appends at the tail to keep the order of choice; an empty list has no last cell, so the new
  // cell becomes the head.
  if (link_typ* last = final_slink(record.nets)) last->next = cell;
  else record.nets = cell;
  return true;
}

bool trace_add_nets_by_pattern(const char* name) {
  link_typ* matches = match_names(name, reinterpret_cast<name_record*>(net_typ::firstNet()), names_case_sensitive,
                                  nullptr);
  if (!matches) {
    emit_message("unrecognizedToken", name, "net");
    return false;
  }
  // A failed add is remembered but does not stop the loop, so the remaining matches are still
  // tried.
  bool ok = true;
  for (link_typ* l = matches; l; l = l->next)
    if (!trace_add_net(static_cast<net_typ*>(l->item))) ok = false;
  // These cells belong to the match result; trace_add_net has made its own cells for the record.
  free_links(matches);
  return ok;
}

void trace_free_nets() {
  free_links(record.nets);
  // Clearing the head lets a later add start a new list instead of appending to freed cells.
  record.nets = nullptr;
}

bool trace_switch_off() {
  // The counter is left alone, so files begun after tracing is switched on again get new numbers.
  record.enabled = false;
  record.first_pass = record.last_pass = -1;
  record.probes = -1;
  trace_free_nets();
  return true;
}

// Returns 0 when the line was accepted. The pass and probes settings run on to the end, where
// tracing is switched on; nets, cost_trace and off return earlier and do not switch it on.
int debug_command(const char* word) {
  // Outside the engineering mode the whole line is passed over.
  if (!view_engr) {
    skip_rest_of_line();
    return 0;
  }
  char what[kTokenBuffer];
  int code = 0;
  if (read_token(&code, what, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof(word);
  int value = 0;
  if (strcasecmp(what, "start_pass") == 0) {
    if (!read_pass(what, &value)) return 1;
    record.first_pass = value;
  } else if (strcasecmp(what, "stop_pass") == 0) {
    if (!read_pass(what, &value)) return 1;
    record.last_pass = value;
  } else if (first_letters(what, "all_passes", 3)) {
    record.first_pass = 1;
    record.last_pass = 2147483647;
  } else if (first_letters(what, "nets", 3)) {
    // A name that matches nothing ends the list; "off" forgets the list.
    char name[kTokenBuffer];
    while (read_token(&code, name, TOKEN_STRIP_QUOTES) == 0) {
      if (strcasecmp(name, "off") == 0) {
        trace_free_nets();
        break;
      }
      if (!trace_add_nets_by_pattern(name)) break;
    }
    skip_rest_of_line();
    return 0;
  } else if (first_letters(what, "probes", 5)) {
    char setting[kTokenBuffer];
    if (read_token(&code, setting, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("probes");
    if (strcasecmp(setting, "on") == 0) record.probes = 1;
    else if (strcasecmp(setting, "off") == 0) record.probes = 0;
    else return report_unrecognized_token(setting, "probes");
  } else if (first_letters(what, "cost_trace", 4)) {
    // The probes' cost components and the fanout's own traces; a switch of
    // its own, as it changes no trace file.
    char setting[kTokenBuffer];
    if (read_token(&code, setting, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("cost_trace");
    if (strcasecmp(setting, "on") == 0) cost_trace_on = true;
    else if (strcasecmp(setting, "off") == 0) cost_trace_on = false;
    else return report_unrecognized_token(setting, "cost_trace");
    return 0;
  } else if (strcasecmp(what, "off") == 0) {
    // Must return here, since falling through would enable the trace again.
    return trace_switch_off() ? 0 : 1;
  } else {
    return report_unrecognized_token(what, word);
  }
  // Even "probes off" arrives here and enables the trace.
  record.enabled = true;
  return 0;
}

// -- the traces ----------------------------------------------------------------------------

bool trace_start_pass(int pass) {
  if (!trace_pass_selected(pass)) return false;
  // A file already open is kept, so a repeated call neither truncates it nor uses up a number.
  if (record.file) return true;
  ++record.counter;
  char name[64];
  // The fourth file, begun in pass 7, is named "file004.pass07".
  std::snprintf(name, sizeof name, "file%03d.pass%02d", record.counter, pass);
  record.file = std::fopen(name, "w");
  if (!record.file) return false;
  std::fprintf(record.file, "Pass=%02d, Total Pass=%03d\n", pass, record.counter);
  return true;
}

bool trace_end_pass() {
  if (!record.enabled || !record.file) return false;
  bool ok = file_ok(std::fprintf(record.file, "end of pass...\n"));
  // Lists the wires of all nets, not just the chosen ones. A failed write ends the loop, yet the
  // file is still closed below.
  for (net_typ* n = net_typ::firstNet(); n && ok; n = n->next) ok = trace_net(n, nullptr);
  std::fclose(record.file);
  // The null pointer is what lets the next trace_start_pass open a new file.
  record.file = nullptr;
  return ok;
}

bool trace_line(const char* text) {
  if (!record.enabled || !record.file) return false;
  return file_ok(std::fprintf(record.file, "%s\n", text ? text : ""));
}

bool trace_selected_nets(const char* text) {
  // Without chosen nets not even the text is written.
  if (!record.enabled || !record.file || !record.nets) return false;
  if (!file_ok(std::fprintf(record.file, "%s\n", text ? text : ""))) return false;
  for (link_typ* l = record.nets; l; l = l->next)
    if (!trace_net(static_cast<net_typ*>(l->item), nullptr)) return false;
  return true;
}

bool trace_all_nets(const char* text) {
  if (!record.enabled || !record.file) return false;
  // A null text writes nothing here, whereas trace_selected_nets writes an empty line for it.
  if (text && !file_ok(std::fprintf(record.file, "%s\n", text))) return false;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    if (!trace_net(n, nullptr)) return false;
  return true;
}

bool trace_net(const net_typ* net, const char* text) {
  if (!record.enabled || !record.file || !net) return false;
  bool ok = file_ok(std::fprintf(record.file, "Net=%s", net->name ? net->name : ""));
  if (ok && text) ok = file_ok(std::fprintf(record.file, ", %s", text));
  if (ok) ok = file_ok(std::fprintf(record.file, "\n"));
  // The heading line is complete before the wires follow, one line each.
  for (const wire_typ* w = net->first_wire; w && ok; w = w->next_in_net) ok = trace_wire(w, nullptr);
  return ok;
}

bool trace_wire(const wire_typ* wire, const char* text) {
  if (!record.enabled || !record.file || !wire) return false;
  if (text && !file_ok(std::fprintf(record.file, "%s\n", text))) return false;
  // A deleted wire keeps the column layout with zeros, and its terminals are not looked up.
  if (wire->state() == WIRE_DELETED)
    return file_ok(std::fprintf(record.file, " wire=%8ld %8ld %d %d %8ld %8ld %d %d (DELETEMARK)\n", 0L, 0L, 0, 0,
                                0L, 0L, 0, 0));
  const term_typ* f = wire->termFrom();
  const term_typ* t = wire->termTo();
  // Each end gives x, y, lowest and highest layer; a missing terminal prints as zeros.
  return file_ok(std::fprintf(record.file, " wire=%8ld %8ld %d %d %8ld %8ld %d %d\n", f ? static_cast<long>(f->x) : 0L,
                              f ? static_cast<long>(f->y) : 0L, f ? f->zlo : 0, f ? f->zhi : 0,
                              t ? static_cast<long>(t->x) : 0L, t ? static_cast<long>(t->y) : 0L, t ? t->zlo : 0,
                              t ? t->zhi : 0));
}

bool trace_probe(const shape_typ* shape, const char* text) {
  // Probes must be explicitly on, as the unset value -1 also stops here. The kind test has to
  // precede the downcast to probe_typ.
  if (!record.enabled || !record.file || record.probes != 1 || !shape || shape->objKind() != OBJ_PROBE) return false;
  const probe_typ* p = static_cast<const probe_typ*>(shape);
  // No newline follows the text, so it stands on the same line as the probe.
  if (text && !file_ok(std::fprintf(record.file, "%s", text))) return false;
  return file_ok(std::fprintf(record.file, " probe=%8ld %8ld %8ld %8ld %u %u %03d %s\n", static_cast<long>(p->xlo),
                              static_cast<long>(p->ylo), static_cast<long>(p->xhi), static_cast<long>(p->yhi),
                              static_cast<unsigned>(p->zlo), static_cast<unsigned>(p->zhi), static_cast<int>(p->cost),
                              direction_name(p->dir())));
}

bool trace_cost_buckets(const char* text) {
  if (!record.enabled || !record.file || record.probes != 1) return false;
  bool ok = file_ok(std::fprintf(record.file, "## maze.str_cost[] data"));
  if (ok && text) ok = file_ok(std::fprintf(record.file, ", %s", text));
  if (ok) ok = file_ok(std::fprintf(record.file, "\n"));
  // Walks both sides in order of rising bucket index; a shape that is not a probe makes
  // trace_probe return false and ends the dump.
  for (int side = 0; side < 2 && ok; ++side)
    for (int cost = 0; cost < kCostBuckets && ok; ++cost)
      for (const shape_typ* p = maze.head(side, cost); p && ok; p = p->next) ok = trace_probe(p, nullptr);
  return ok;
}

bool trace_target_backtrace(const char* text) {
  if (!record.enabled || !record.file || record.probes != 1) return false;
  bool ok = file_ok(std::fprintf(record.file, "## maze.target_probe backtrace"));
  if (ok && text) ok = file_ok(std::fprintf(record.file, ", %s", text));
  if (ok) ok = file_ok(std::fprintf(record.file, "\n"));
  const shape_typ* p = maze.target_probe;
  // Follows psource back from the target probe until the chain ends or reaches something other
  // than a probe. With no target probe only the heading is written, and the result is still true.
  while (ok && p && p->objKind() == OBJ_PROBE) {
    ok = trace_probe(p, nullptr);
    p = static_cast<const probe_typ*>(p)->psource;
  }
  return ok;
}
