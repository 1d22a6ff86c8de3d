#include "database/reader_state.h"

#include <string>

#include "database/net.h"

bool tandem_pair_flag = false;
bool quick_read_active = false;
box_typ quick_read_box;
const char* host_cad_name = nullptr;
bool ic_interlayer_rules_byte = false;
int pins_in_two_nets = 0;
int reader_error_count = 0;
int reader_term_count = 0;
bool reader_quiet = false;
int design_read_stage = 0;
int32_t precision_grid = 1;
int32_t precision_offset = 0;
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

void set_current_net(net_typ* net) {
  current().net = net;
  current().name = net && net->name ? net->name : "";
}

void reset_reader_state() {
  design_read_stage = 0;
  set_current_net(nullptr);
  reader_nets().clear();
  precision_grid = 1;
  precision_offset = 0;
  circle_tolerance = 0;
  sp_net_count = 0;
  rule_kind_marks.design = 0;
  reader_error_count = reader_term_count = 0;
  reader_quiet = false;
  identical_pins_changed = false;
}

rule_kind_marks_typ rule_kind_marks;
