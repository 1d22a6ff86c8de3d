#include "shell/define_io_ports.h"

#include "reader/keywords.h"
#include "route/cleanup/io_ports.h"
#include "undo/state_snapshot.h"

namespace {

// The queued ports; they are never changed once queued, so the lists
// share them.
class pending_ports_snapshot : public state_snapshot {
 public:
  pending_ports_snapshot() : saved_(pending_io_ports()) {}
  state_snapshot* capture_live() const override { return new pending_ports_snapshot; }
  void restore() const override { set_pending_io_ports(saved_); }
  const char* describe() const override { return "pending io ports"; }

 private:
  io_port_lists saved_;
};

}  // namespace

int define_io_port_keyword(const char* keyword) {
  if (!word_is(keyword, "io_port")) return -2;
  auto* saved = new pending_ports_snapshot;
  const int result = parse_define_io_port();
  if (result == 0) record_state_snapshot(saved);
  else delete saved;
  return result;
}
