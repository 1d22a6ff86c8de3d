#include "route/fanout/fanout_rule.h"

#include <cstring>

#include "database/cliques.h"
#include "database/component.h"
#include "database/figures/fences.h"
#include "database/net.h"
#include "database/term.h"
#include "route/cleanup/net_islands.h"
#include "route/cleanup/netless_wiring.h"
#include "runtime/controls.h"
#include "runtime/layout_mode.h"
#include "runtime/messages.h"

fanout_rule_record fanout_rule;

namespace {

void echo_rule(const fanout_rule_record& r) {
  const bool ic = is_ic_mode();
  static const char* const kDirection[2][4] = {
      {nullptr, "dirInsideFanout", "dirOutsideFanout", "twoDirectFanout"},
      {nullptr, "dirInsidePinEscape", "dirOutsidePinEscape", "twoDirectPinEscape"}};
  static const char* const kLocation[2][3] = {{"locAnywhereFanout", "locInsideFanout", "locOutsideFanout"},
                                              {"locAnywherePinEscape", "locInsidePinEscape", "locOutsidePinEscape"}};
  if (r.direction >= 1 && r.direction <= 3) emit_message(kDirection[ic][r.direction]);
  if (r.location >= 0 && r.location <= 2) emit_message(kLocation[ic][r.location]);
  if (r.pin_types & fanout_pins::kSignal) emit_message(ic ? "sigNetPinEscape" : "sigNetFanout");
  if ((r.pin_types & fanout_pins::kPower) && !ic) emit_message("powerNetFanout");
  if (r.pin_types & (fanout_pins::kUnusedSmd | fanout_pins::kUnusedThrough))
    emit_message(ic ? "unusePinPinEscape" : "unusePinFanout");
  if (r.pin_types & fanout_pins::kSinglePin) emit_message(ic ? "pinNetPinEscape" : "pinNetFanout");
}

}  // namespace

int derived_share_limit(bool smd_share, int smd_max, bool via_share, int via_max) {
  if (smd_share && via_share) {
    // A zero maximum is no limit, so the other one rules.
    if (via_max == 0 || (smd_max != 0 && smd_max < via_max)) return smd_max;
    return via_max;
  }
  if (smd_share) return smd_max;
  if (via_share) return via_max;
  return 2;
}

int pin_escape_direction_rule(const fanout_options& o, bool report) {
  fanout_rule_record& r = fanout_rule;
  r.direction = o.direction;
  r.location = o.location;
  r.pin_types = o.pin_types == 0 ? fanout_pins::kActive : o.pin_types;
  r.max_len = o.max_len;
  r.pin_share = o.pin_share;
  r.pin_share_max = o.pin_share_max;
  r.smd_share = o.smd_share;
  r.smd_share_max = o.smd_share_max;
  r.via_share = o.via_share;
  r.via_share_max = o.via_share_max;
  r.any_share = o.smd_share || o.via_share;
  r.share_limit = derived_share_limit(o.smd_share, o.smd_share_max, o.via_share, o.via_share_max);
  r.depth = o.depth;
  r.share_len = o.share_len;
  r.radial_wires = o.radial_wires;
  r.from_layers = o.from_layers;
  r.to_layers = o.to_layers;
  // The nets that hold the pins these kinds name exist before any pin is
  // tested, so that a pass finds them whole.
  if (r.pin_types & (fanout_pins::kUnusedSmd | fanout_pins::kUnusedThrough)) get_unused_pins_net();
  if (r.pin_types & fanout_pins::kSinglePin) get_single_pin_nets_net();
  if (report && !(r.pin_types & (fanout_pins::kPaired | fanout_pins::kRegion))) echo_rule(r);
  return 1;
}

int set_auto_fanout_rule(int direction, uint8_t pin_types) {
  fanout_options o;
  o.direction = direction;
  o.pin_types = pin_types;
  return pin_escape_direction_rule(o, true);
}

void restrict_fanout_target_layers(const std::vector<int>& to_layers) {
  fanout_options o = fanout_rule;
  o.to_layers = to_layers;
  pin_escape_direction_rule(o, false);
}

bool share_count_allowed(const term_typ* target, int count) {
  if (count == 0) return true;
  const fanout_rule_record& r = fanout_rule;
  const int kind = target ? target->node() : VIA;
  if (kind == PIN) {
    if (!r.pin_share && count > 0) return false;
    return !(r.pin_share_max > 0 && r.pin_share_max < count);
  }
  if (kind == SMD) {
    if (r.share_limit > 0 && r.share_limit < count) return false;
    return r.any_share || count <= 1;
  }
  if (kind == VIA) {
    if (!r.any_share && count > 1) return false;
    return !(r.share_limit > 0 && r.share_limit < count);
  }
  return true;
}

bool is_unused_pins_net(const net_typ* net) {
  return net && is_unused_pins_net_name(net->name);
}

bool is_single_pin_net(const net_typ* net) { return net && net->pinCount() == 1; }

net_typ* get_single_pin_nets_net() {
  net_typ* net = get_net("Single_Pin_Nets");
  // A single pin has no partner to reach: it is fanned like a power pin.
  if (net) net->flags |= net_flags::kPowerNet;
  return net;
}

bool pin_on_from_layers(const term_typ* pin) {
  const fanout_rule_record& r = fanout_rule;
  if (r.from_layers.empty()) return r.to_layers.empty();
  auto spans = [](const term_typ* t, const std::vector<int>& layers) {
    for (int l : layers)
      if (t->zlo <= l && l <= t->zhi) return true;
    return false;
  };
  clique_set joined;
  collect_connected_terms(const_cast<term_typ*>(pin), &joined);
  bool from = false;
  for (term_typ* t = joined.first(); t; t = joined.next()) {
    if (spans(t, r.to_layers)) return false;
    from = from || spans(t, r.from_layers);
  }
  return from;
}

namespace {

// The unused-pins net of the design, by either of its names; none when
// the design has none yet.
net_typ* existing_unused_pins_net() {
  net_typ* net = find_net("+UNUSED_PINS+");
  return net ? net : find_net("*UNUSED_PINS*");
}

}  // namespace

net_typ* get_unused_pins_net() {
  // A design that names the net the older way keeps its one net.
  net_typ* net = existing_unused_pins_net();
  if (!net) net = get_net("+UNUSED_PINS+");
  // Its pins reach nothing but their escape vias: they are fanned out as
  // power pins, which need no partner.
  if (net) net->flags |= net_flags::kPowerNet;
  return net;
}

bool attach_unused_pin(term_typ* pin) {
  if (!pin || pin->net() || is_ic_mode()) return false;
  int area = 0;
  if (!term_fence_area(pin, &area)) return false;
  net_typ* net = get_unused_pins_net();
  if (!net) return false;
  net->addTerm(pin);
  net->rebuildTermLinks();
  return true;
}

int attach_all_unused_pins() {
  // A design that has no unused-pins net is left as it was read: its
  // unconnected pins join one only when a fanout asks for them.
  net_typ* net = is_ic_mode() ? nullptr : existing_unused_pins_net();
  if (!net) return 0;
  int attached = 0;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
    for (term_typ* p = c->pins; p; p = p->next_in_list)
      if (p->isPinOrSmd() && !p->net() && attach_unused_pin(p)) ++attached;
  if (attached) {
    // The escapes read with the net ended at points on the pads, which had
    // no net then: the points give their wires to the pads now on it.
    net->rebuildTermLinks();
    repair_wire_end_terms(net, false);
    get_contact(net);
    net->rebuildTermLinks();
  }
  return attached;
}

bool is_fanout_candidate(const term_typ* pin, bool pins_selected) {
  if (!pin || !pin->isPinOrSmd() || !pin->component()) return false;
  if (pins_selected && !pin->isSelected()) return false;
  const net_typ* net = pin->net();
  const uint8_t types = fanout_rule.pin_types;
  const bool unused = !net || is_unused_pins_net(net);
  if (unused && !(types & (fanout_pins::kUnusedSmd | fanout_pins::kUnusedThrough))) return false;
  if (get_ctrl_value("soft_fence") <= 0 && !term_fence_area(pin, nullptr)) return false;
  if (net && net->fixed()) return false;
  if (!pin_on_from_layers(pin)) return false;
  if (unused) {
    const uint8_t wanted = pin->node() == SMD ? fanout_pins::kUnusedSmd : fanout_pins::kUnusedThrough;
    if (!(types & wanted)) return false;
    // An unconnected pin first joins the net of unused pins, which its
    // escape then belongs to.
    return net || attach_unused_pin(const_cast<term_typ*>(pin));
  }
  // Stand-in until terminals keep the designer's escape mark: a power pad
  // joined to its plane would need the mark as well, and a through pin of
  // a signal net would qualify by the mark alone.  With nothing to set it,
  // a power pad qualifies by its net and a signal through pin never.
  if (pin->node() == SMD) {
    if (is_single_pin_net(net)) return (types & fanout_pins::kSinglePin) != 0;
    if (net->isPower()) return (types & fanout_pins::kPower) != 0;
    return (types & (fanout_pins::kSignal | fanout_pins::kPaired | fanout_pins::kRegion)) != 0;
  }
  // A through pin reaches every layer already; only a power pin is escaped.
  return net->isPower() && (types & fanout_pins::kPower) != 0;
}
