/*
 * Holds the globals and the current net that the design reader's sections share, and makes the
 * special nets that stand in for shapes without a net. reset_reader_state comes first in a new
 * read: it restarts the counters and numbering and advances the serial. After that,
 * set_current_net moves the readers from net to net.
 */
#include "database/reader_state.h"

#include <cstdio>
#include <string>

#include "database/net.h"
#include "database/term.h"
#include "geometry/shape.h"

bool tandem_pair_flag = false;
bool quick_read_active = false;
box_typ quick_read_box;
const char* host_cad_name = nullptr;
bool ic_interlayer_rules_byte = false;
int pins_in_two_nets = 0;
int reader_error_count = 0;
unsigned design_read_serial = 0;
int reader_term_count = 0;
bool reader_quiet = false;
int design_read_stage = 0;
int32_t precision_grid = 1;
int32_t precision_offset = 0;
// Not cleared by the reset, since it waits for a read that has yet to start.
double pending_circle_tolerance = 0.0;
int32_t circle_tolerance = 0;
int sp_net_count = 0;
bool read_non_path_in_wires_file = true;
bool identical_pins_changed = false;

namespace {
struct current_net_state {
  net_typ* net = nullptr;
  std::string name;
};
current_net_state& current() {
  static current_net_state* s = new current_net_state;
  return *s;
}
}  // namespace

net_typ* reader_current_net() { return current().net; }
const char* reader_current_net_name() { return current().name.c_str(); }

std::vector<net_typ*>& reader_nets() {
  static auto* v = new std::vector<net_typ*>;
  return *v;
}

// Copies the name, so a pointer from reader_current_net_name lasts only until the next call.
void set_current_net(net_typ* net) {
  current().net = net;
  current().name = net && net->name ? net->name : "";
}

void reset_reader_state() {
  design_read_stage = 0;
  set_current_net(nullptr);
  // Drops the pointers only; the nets themselves are not freed here.
  reader_nets().clear();
  precision_grid = 1;
  precision_offset = 0;
  circle_tolerance = 0;
  sp_net_count = 0;
  // Moves the marks from unknown (-1) to none found; the command marks are kept.
  rule_kind_marks.design = 0;
  reader_error_count = reader_term_count = 0;
  reader_quiet = false;
  identical_pins_changed = false;
  ++design_read_serial;
}

rule_kind_marks_typ rule_kind_marks;

net_typ* create_sp_net(bool append) {
  char name[32];
  // Incremented before use, so the first net after a reset is "sp_net1".
  std::snprintf(name, sizeof name, "sp_net%d", ++sp_net_count);
  if (!append) return new_special_net(name, true, true, false);
  net_typ* net = get_net(name);
  if (net) net->flags |= net_flags::kSpecial;
  return net;
}

term_typ* make_centre_terminal(const shape_typ* shape, int owner_kind, net_typ** out_net) {
  // Made before the checks, so out_net can receive a net even when no terminal is returned.
  net_typ* net = create_sp_net();
  if (out_net) *out_net = net;
  if (!shape || (owner_kind != OBJ_TERM && owner_kind != OBJ_KEEPOUT)) return nullptr;
  // Added in 64 bits: 2000000000 and 2100000000 would overflow 32 bits, but give 2050000000 here.
  const int32_t x = static_cast<int32_t>((static_cast<int64_t>(shape->xlo) + shape->xhi) >> 1);
  const int32_t y = static_cast<int32_t>((static_cast<int64_t>(shape->ylo) + shape->yhi) >> 1);
  term_typ* t = new_terminal(owner_kind == OBJ_TERM ? METAL : AREA, x, y, shape->zlo, shape->zhi, 0.0);
  if (t) net->addTerm(t);
  return t;
}
