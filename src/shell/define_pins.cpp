#include "shell/define_pins.h"

#include <memory>

#include "place/commands/forget_keepouts.h"
#include "reader/keywords.h"
#include "rules/noise_tables.h"
#include "rules/rule_record.h"
#include "shell/define_io_ports.h"
#include "shell/define_objects.h"
#include "shell/undoable_command.h"
#include "undo/state_snapshot.h"

namespace {

class noise_tables_snapshot : public state_snapshot {
 public:
  noise_tables_snapshot() : saved_(copy_noise_tables()) {}
  state_snapshot* capture_live() const override { return new noise_tables_snapshot; }
  void restore() const override { restore_noise_tables(*saved_); }
  const char* describe() const override { return "noise tables"; }

 private:
  std::shared_ptr<const noise_table_set> saved_;
};

bool is_keepout_kind(const char* kind) {
  return word_is(kind, "keepout") || word_prefix(kind, "via_keepout", 8) || word_prefix(kind, "wire_keepout", 9) ||
         word_prefix(kind, "bend_keepout", 9) || word_prefix(kind, "place_keepout", 10);
}

}  // namespace

int define_pin_keyword(const char*) { return -2; }

int forget_pin_kind(const char* kind) {
  if (is_keepout_kind(kind)) {
    undoable_command command("forget keepout");
    return command.finish(plc_forget_keepouts(kind));
  }
  if (const int r = forget_io_ports_kind(kind); r != -2) return r;
  if (const int r = forget_ic_kind(kind); r != -2) return r;
  if (word_prefix(kind, "noise_tables", 5)) {
    undoable_command command("forget noise_tables");
    record_state_snapshot(new noise_tables_snapshot);
    forget_noise_tables();
    invalidate_rule_cache();
    return command.finish(0);
  }
  return -2;
}
