#include "shell/define_io_ports.h"

#include "reader/keywords.h"
#include "route/cleanup/io_ports.h"
#include "shell/value_snapshot.h"

namespace {
// The queued ports are never changed once queued, so the copies share them.
using pending_ports_snapshot = value_snapshot<io_port_lists, pending_io_ports, set_pending_io_ports>;
}  // namespace

int define_io_port_keyword(const char* keyword) {
  if (!word_is(keyword, "io_port")) return -2;
  auto* saved = new pending_ports_snapshot("pending io ports");
  const int result = parse_define_io_port();
  if (result == 0) record_state_snapshot(saved);
  else delete saved;
  return result;
}
