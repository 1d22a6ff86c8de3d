#include "shell/define_io_ports.h"

#include <vector>

#include "database/net.h"
#include "gui/draw/repaint.h"
#include "database/keywords.h"
#include "route/cleanup/io_ports.h"
#include "database/rule_record.h"
#include "runtime/messages.h"
#include "reader/command_words.h"
#include "shell/undoable_command.h"
#include "undo/value_snapshot.h"
#include "undo/state_snapshot.h"
#include "undo/undo.h"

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

int forget_io_ports_kind(const char* kind) {
  if (!word_is(kind, "all")) return -2;
  undoable_command command("forget all");
  char word[kTokenBuffer] = "";
  if (!next_word(word) || !word_prefix(word, "io_ports", 4)) {
    emit_message("unknownOption", "forget all io_ports", word);
    return command.finish(1);
  }
  // The nets broken up without their ports keep the records of the
  // connections dropped and made.
  const recorded_breakups breakups;
  // The ports still waiting for assignment go with the terminals.
  record_state_snapshot(new pending_ports_snapshot("pending io ports"));
  set_pending_io_ports(io_port_lists());
  for (net_typ* net = net_typ::firstNet(); net; net = net->next) remove_io_ports(net, nullptr, false);
  repaint_view(2);
  invalidate_rule_cache();
  return command.finish(0);
}

int cmd_assign_io_port() {
  undoable_command command("assign_io_port");
  // The nets broken up with their new ports keep the records of the
  // connections dropped and made.
  const recorded_breakups breakups;
  record_state_snapshot(new pending_ports_snapshot("pending io ports"));
  std::vector<net_typ*> nets;
  const int result = assign_io_ports(&nets);
  repaint_view(2);
  return command.finish(result);
}
