// Whether a via is still needed: one whose wires all run on one layer and
// that nothing else pins down becomes a plain junction point on that layer
// ("unvia").  check_via_usage itself is declared with the net-level tidying
// in net_wiring.h, where the database reaches it.
#pragma once

struct net_typ;
struct term_typ;

// Set by the delete commands and interactive edits while they remove or
// rebuild wiring: attribute protections do not apply, wires without a
// layer are ignored and a via with fewer than two wires is still examined.
extern bool wiring_edit_mode;
// Raises wiring_edit_mode for its lifetime.
class wiring_edit_scope {
 public:
  wiring_edit_scope() : was_(wiring_edit_mode) { wiring_edit_mode = true; }
  ~wiring_edit_scope() { wiring_edit_mode = was_; }
  wiring_edit_scope(const wiring_edit_scope&) = delete;
  wiring_edit_scope& operator=(const wiring_edit_scope&) = delete;

 private:
  bool was_;
};

// The "fanout" (or "pin_escape") attribute the via was read with.
bool via_has_fanout_attribute(const term_typ* via);

// check_via_usage for every via of the net in terminal order; power nets
// and skipped nets are left alone.
void check_net_via_usage(net_typ* net, int strictness);
// The same for every net: the "unvia" command.
void check_all_via_usage(int strictness);
