#include "ic/pinopt/pin_opt_command.h"

#include <cstdio>
#include <string>
#include <unordered_set>

#include "database/component.h"
#include "database/ic/pin_opt_records.h"
#include "database/net.h"
#include "database/session/switches.h"
#include "database/term.h"
#include "database/zones/design_zoning.h"
#include "ic/pinopt/pin_opt_edge_ranges.h"
#include "ic/pinopt/pin_opt_feedthrough.h"
#include "ic/pinopt/pin_opt_groute.h"
#include "ic/pinopt/pin_opt_options.h"
#include "ic/pinopt/pin_opt_rounds.h"
#include "ic/pinopt/pin_opt_setup.h"
#include "ic/pinopt/pin_opt_sides.h"
#include "route/control/pin_opt_hooks.h"
#include "route/control/routing_params.h"
#include "route/global/groute_model.h"
#include "runtime/messages.h"
#include "selection/selection.h"

namespace {

constexpr int32_t kSoftMacro = 0;
constexpr int32_t kIoMacro = 2;
constexpr int32_t kCutKeepoutImage = 1;

bool running = false;

// The rule a component follows: its own, else its image's.
PinAssignment* block_rule(const place_typ* c) {
  PinAssignment* rule = component_pin_assignment(c);
  if (!rule && c->pimage) rule = image_pin_assignment(c->pimage);
  return rule;
}

bool net_selected(const net_typ* n) { return n && (n->flags & net_flags::kSelected) != 0; }

// The pin's own record (block pins and surface pins), else its image pin's.
const PinOptPin* pin_record(const term_typ* t) {
  if (const PinOptPin* own = term_pin_opt(t)) return own;
  if (t->node() != PIN && t->node() != SMD) return term_pin_opt(t->imagePin());
  return nullptr;
}

// Supply pins, and the pins of power nets, stay where they are unless the
// block asks for them: they leave the selection.  True when they do.
bool release_supply_pin(net_typ* net, term_typ* t, const PinAssignment* rule) {
  const PinOptPin* record = pin_record(t);
  const bool supply = net->isPower() || (record && record->constraint && record->constraint->pin_type == 0);
  if (!supply || (rule && !rule->skip_supply)) return false;
  if (net_selected(net)) select_net(net, SELECT_OFF, false, false, false);
  if (t->isSelected()) set_term_selection(SELECT_OFF, t, false);
  return true;
}

// A run that names nets and pins works on pins; one that names only
// blocks works on the pins of their nets.
void narrow_scope(pin_opt_options& o) {
  auto select_net_pins = [&] {
    // The nets as selected before any of their pins is released.
    std::unordered_set<const net_typ*> selected;
    for (net_typ* n = net_typ::firstNet(); n; n = n->next)
      if (net_selected(n)) selected.insert(n);
    for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
      for (term_typ* t = c->pins; t; t = t->next_in_list)
        if (net_typ* n = t->net();
            n && selected.count(n) && !release_supply_pin(n, t, block_rule(c)) && !t->isSelected())
          set_term_selection(SELECT_ON, t, false);
    o.scope &= ~2u;
  };
  auto select_component_nets = [&] {
    for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
      if (!c->isSelected()) continue;
      for (term_typ* t = c->pins; t; t = t->next_in_list)
        if (net_typ* n = t->net(); n && !release_supply_pin(n, t, block_rule(c)) && !net_selected(n))
          select_net(n, SELECT_ON, false, false, false);
    }
    o.scope &= ~1u;
  };
  if (o.scope & 4) {
    select_net_pins();
    select_component_nets();
  } else if (o.scope == 1 || o.scope == 3) {
    if (o.scope & 2) {
      select_net_pins();
      o.scope &= ~3u;
      o.scope |= 4;
    }
    select_component_nets();
  }
}

void end_run() {
  current_pin_opt_options().design_assignment.reset();
  running = false;
  groute.pin_opt_active = false;
}

}  // namespace

bool pinopt_running() { return running; }

PinAssignment* pinopt_begin() {
  pin_opt_options& options = current_pin_opt_options();
  options.reset();
  return options.design_assignment.get();
}

bool pinopt_collect_scope(PinAssignment& design) {
  pin_opt_options& o = current_pin_opt_options();
  o.scope = 0;
  o.component_count = 0;
  bool any_rule = false;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    PinAssignment* rule = block_rule(c);
    if (rule && rule->macro_type == kSoftMacro) {
      rule->inheritFrom(design);
      any_rule = true;
      if (c->isSelected()) o.scope |= 1;
    }
    for (term_typ* t = c->pins; t; t = t->next_in_list) {
      net_typ* n = t->net();
      if (!n) continue;
      release_supply_pin(n, t, rule);
      if (net_selected(n)) o.scope |= 2;
      if (!c->isSelected() && t->isSelected()) o.scope |= 4;
    }
    ++o.component_count;
  }
  if (!any_rule) return true;
  narrow_scope(o);
  return false;
}

void pinopt_preprocess_phase() {
  pin_opt_options& o = current_pin_opt_options();
  emit_message(o.cut_keepout ? "pinOptCutKeepout" : "pinOptPreProcess");
  o.aborted = false;
  if (!o.cut_keepout) {
    if (prepare_pin_opt_components(*o.design_assignment) != 0 || assign_pin_sides(*o.design_assignment) != 0) {
      o.aborted = true;
      return;
    }
    // A net that crosses a block allowing feedthroughs gets a pin in it.
    bool feedthroughs = (o.design_assignment->feedthrough_sides & 15) != 0;
    for (place_typ* c = place_typ::firstPlace(); c && !feedthroughs; c = c->next)
      if (const PinAssignment* a = component_pin_assignment(c); a && a->macro_type == kSoftMacro)
        feedthroughs = (a->feedthrough_sides & 15) != 0;
    if (feedthroughs) pinopt_insert_feedthroughs(*o.design_assignment);
    // Stand-in until the nets are refreshed after pins were taken out of
    // them or added as copies and feedthroughs: such a net keeps its
    // connections as they are, and a feedthrough's copies are joined to the
    // net by the fixed join of its copies and the net's rebuilt connections.
    o.nets_changed = false;
    if (o.groute_count > 0)
      for (net_typ* n = net_typ::firstNet(); n; n = n->next) widen_net_guides(n);
  }
  pinopt_prepare_components();
  emit_message("pinOptDone");
}

void pinopt_assign_phase() {
  pin_opt_options& o = current_pin_opt_options();
  if (o.mode != 0 && o.mode != 3 && o.mode != 4) return;
  if (o.iterations <= 0) o.post_kind = 0;
  if (o.mode != 0) emit_message("pinOptPostProcess");
  // The position search keeps clear of the keep-outs of the design and of
  // the components through the zone index, which a design read leaves
  // them out of until a route or a check zones them.
  if (o.iterations > 0) zone_design(false);
  int total = 0;
  if (o.iterations > 0) {
    if (o.post_kind == 6) {
      if (o.use_groute) total += pinopt_run_rounds(1);
      for (int kind = 2; kind <= 4; ++kind) total += pinopt_run_rounds(kind);
      if (o.free_pins != 0) total += pinopt_run_rounds(5);
      pinopt_finish_assignment();
    } else if (o.post_kind == 5 && o.free_pins != 0) {
      total += pinopt_run_rounds(5);
      pinopt_finish_assignment();
    }
  }
  pinopt_write_back_images();
  emit_message("pinOptTotalCount", std::to_string(total).c_str());
  if (o.post_kind != 0) pinopt_check_results();
  std::fflush(stdout);
  std::fflush(stderr);
  emit_message("pinOptDone");
}

bool pinopt_is_io_macro_pin(const term_typ* terminal) {
  const place_typ* c = terminal ? terminal->component() : nullptr;
  const PinAssignment* rule = c ? component_pin_assignment(c) : nullptr;
  return rule && rule->macro_type == kIoMacro;
}

bool pinopt_cut_keepout_image(const term_typ* terminal) {
  if (!running) return false;
  const place_typ* c = terminal ? terminal->component() : nullptr;
  const PinAssignment* rule = c ? component_pin_assignment(c) : current_pin_opt_options().design_assignment.get();
  return rule && rule->cut_keepout == kCutKeepoutImage;
}

bool pinopt_own_cut_only(const term_typ* terminal) { return pinopt_cut_keepout_image(terminal); }

int pin_optimization_command(int (*run_kind)(int kind)) {
  pin_opt_options& o = current_pin_opt_options();
  PinAssignment* design = pinopt_begin();
  running = true;
  // The global router allows coarser tiles while pins are optimised.
  groute.pin_opt_active = true;
  if (parse_pin_optimization_options() != 0) {
    end_run();
    return 1;
  }
  // Cutting keepouts works on every block; placing pins needs a soft one.
  if (!o.cut_keepout && pinopt_collect_scope(*design)) {
    emit_message("pinOpt0PinCount");
    end_run();
    return 0;
  }
  int result = 0;
  if (o.mode == 0 || o.mode == 1 || o.mode == 4) result = run_kind(kKindPinConstraints);
  if (!o.aborted) {
    if (o.mode == 0 || o.mode == 2) pinopt_route_globally(run_kind);
    if ((o.mode == 0 || o.mode == 3 || o.mode == 4) && result == 0)
      result = run_kind(kKindPinAssignment);
  }
  // The fast start-up left the checks off for pin optimisation only.
  if (startup.pin_opt) startup.no_check = false;
  end_run();
  return result;
}

void install_pin_opt_phase_hooks() {
  pin_opt_phase_hooks.preprocess = pinopt_preprocess_phase;
  pin_opt_phase_hooks.assign = pinopt_assign_phase;
  install_pin_edge_source();
}
