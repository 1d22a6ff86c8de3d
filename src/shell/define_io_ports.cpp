#include "shell/define_io_ports.h"

#include "reader/keywords.h"
#include "rules/rule_record.h"
#include "runtime/messages.h"
#include "shell/command_words.h"
#include "shell/undoable_command.h"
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

int forget_io_ports_kind(const char* kind) {
  if (!word_is(kind, "all")) return -2;
  undoable_command command("forget all");
  char word[kTokenBuffer] = "";
  if (!next_word(word) || !word_prefix(word, "io_ports", 4)) {
    emit_message("unknownOption", "forget all io_ports", word);
    return command.finish(1);
  }
  // Stand-in until IO-port terminals can be removed with their wiring:
  // the ports still waiting for assignment are the ones dropped.
  record_state_snapshot(new pending_ports_snapshot("pending io ports"));
  set_pending_io_ports(io_port_lists());
  invalidate_rule_cache();
  return command.finish(0);
}
