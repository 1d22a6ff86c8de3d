/*
 * Walks the wires of every net, passes over the deleted ones and counts those that run reversed or
 * carry the disconnected mark. Findings are printed through one helper that holds the line limit,
 * while the count itself is returned to the caller or, once the hook is installed, to the checker.
 */
#include "route/cleanup/wire_orientation.h"

#include <cstdint>

#include "database/net.h"
#include "database/routing/net_wiring.h"
#include "database/wire.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

namespace {

// The two kinds of lines share one limit over the run.
int lines_printed = 0;
constexpr int kLineLimit = 100;
// The wire's mark that its shapes do not reach its terminals.
constexpr uint32_t kDisconnected = 2u;

void note(const char* format, const net_typ* net, const wire_typ* w) {
  // Past the limit only the printing stops: the caller goes on counting.
  if (lines_printed >= kLineLimit) return;
  ++lines_printed;
  out_printf(format, net->name ? net->name : "", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(w)));
}

}  // namespace

int report_wire_orientation_errors() {
  if (!view_engr) return 0;
  int found = 0;
  for (net_typ* net = net_typ::firstNet(); net; net = net->next)
    for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
      if (w->state() == WIRE_DELETED) continue;
      const bool reversed = check_wire_ends(w);
      const bool disconnected = (w->end_marks & kDisconnected) != 0;
      if (reversed) note("## net %s wire 0x%lx reversed\n", net, w);
      if (disconnected) note("## net %s wire 0x%lx disconnected\n", net, w);
      // A wire with both faults prints two lines but counts once.
      if (reversed || disconnected) ++found;
    }
  return found;
}

void install_wire_orientation_hook() { set_wire_orientation_counter(report_wire_orientation_errors); }
