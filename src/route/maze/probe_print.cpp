/*
 * Prints probes for the trace output: one probe with its noise entries, a probe with its nearest
 * ancestors, or the whole chain back to its start. Ancestors are found through parentProbe(), and
 * log_level decides how much of them is shown.
 */
#include <cstdint>

#include "database/net.h"
#include "database/routing/probe.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

namespace {

// Keeps the low 32 bits to suit %x, so on a 64-bit platform the value labels a record but is not
// its full address.
unsigned short_address(const void* p) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p)); }

int pipe_number(const probe_typ* p) { return (p->sflags & probe_side::kPipe) ? 1 : 0; }

}  // namespace

const char* probe_kind_name(const probe_typ* p) {
  // Names are padded to five characters so that the columns line up. A slant's stroke shows which
  // way it leans.
  switch (p->kind()) {
    case RECT: return "RECT ";
    case POLY: return "POLY ";
    case TRNGL: return "TRNGL";
    case TZOID: return "TZOID";
    case SLNT: return (p->pflags & (probe_flags::SPP45Dir | probe_flags::TPBaseP45)) ? "SLNT/" : "SLNT\\";
    case WEDGE: return "WEDGE";
    default: return "?????";
  }
}

void rtrprb_print_probe(const char* label, const probe_typ* p) {
  out_printf("%s cost %d dir %d z %d %s (%d %d) (%d %d) pt (%d %d)\n", label, p->cost, p->dir(), p->zlo,
             probe_kind_name(p), p->xlo, p->ylo, p->xhi, p->yhi, p->xpt, p->ypt);
  for (const probe_noise_typ* e = p->noise; e; e = e->next)
    out_printf("         net %s budget=%7.3f rate=%7.3f cord=%7.3f\n", e->net && e->net->name ? e->net->name : "",
               e->budget, e->rate, static_cast<double>(e->coupled_length));
}

void rtrprb_print_parents(const probe_typ* p) {
  // Dead probes are printed only from log level 5 up.
  if (p->dead() && log_level < 5) return;
  out_printf("## ** %x cost %d direct %d z %d %d pipe %d\n", short_address(p), p->cost, p->dir(), p->zlo, p->zhi,
             pipe_number(p));
  const probe_typ* parent = p->parentProbe();
  if (!parent) {
    // With no parent probe, psource may still name the object the search started from.
    if (p->psource) out_printf("## source %x  z %d %d\n", short_address(p->psource), p->psource->zlo, p->psource->zhi);
    return;
  }
  out_printf("## p1 %x cost %d direct %d z %d %d pipe %d\n", short_address(parent), parent->cost, parent->dir(),
             parent->zlo, parent->zhi, pipe_number(parent));
  // The grandparent, or the parent's own source, needs level 3.
  if (log_level < 3) return;
  if (const probe_typ* grand = parent->parentProbe())
    out_printf("## p2 %x cost %d direct %d z %d %d\n", short_address(grand), grand->cost, grand->dir(), grand->zlo,
               grand->zhi);
  else if (parent->psource)
    out_printf("## source %x  z %d %d\n", short_address(parent->psource), parent->psource->zlo, parent->psource->zhi);
}

void rtrprb_print_chain(const probe_typ* p) {
  // The guard ends the walk after 10,000 probes, so a chain that loops back on itself cannot print
  // forever.
  for (int guard = 0; p && guard < 10000; p = p->parentProbe(), ++guard) rtrprb_print_probe("$", p);
}
