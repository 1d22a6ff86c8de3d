/*
 * Turns highlights on and off by marking shapes and by setting flags on nets, components, pins and
 * wires that have no shape. The two entry points that take a code dispatch to searches that walk
 * the nets or components and mark what meets a test. Some codes depend on functions registered at
 * run time and do nothing, or use a fallback, until then. Changes to whole nets, components and
 * named pins are also reported to the host and counted, whereas searches that only mark shapes
 * send no notice from here.
 */
#include "rules/select/highlight.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "database/shape_marks.h"
#include "database/component.h"
#include "runtime/controls.h"
#include "database/links.h"
#include "database/net.h"
#include "database/net_loops.h"
#include "database/term.h"
#include "database/units.h"
#include "database/wire.h"
#include "database/wire_chains.h"
#include "database/wire_length.h"
#include "database/zones/design_zoning.h"
#include "geometry/shape.h"
#include "runtime/display_hooks.h"
#include "rules/grid_tests.h"
#include "database/routing/wire_grid.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/strings.h"
#include "runtime/token_reader.h"
#include "rules/select/select_filters.h"
#include "selection/selection.h"
#include "runtime/host_requests.h"

namespace {

int host_notices = 0;

// A highlight change goes to the host framework of a messaging session (if
// one is connected); it is counted either way.
void notify_host(const char* kind, const char* name, const char* colour) {
  host_highlight(kind, name, colour);
  ++host_notices;
}

// The name of a colour table entry, as the host is told it.
std::string colour_name(int index) { return "color" + std::to_string(index); }

bool highlight_live(const wire_typ* w) { return w && w->state() != WIRE_DELETED; }

void mark_shape(shape_typ* s, bool on) { s->setSelectMark(on); }

// A null chain is a no-op, so callers pass an object's shape pointer without testing it.
void mark_chain(shape_typ* first, bool on) {
  for (shape_typ* s = first; s; s = s->next) mark_shape(s, on);
}

std::string itoa_text(long v) { return std::to_string(v); }

// Virtual members count as pins here, alongside metal pins and SMD pads, in both the routing-grid
// and the manufacturing-grid searches.
bool pin_like(const term_typ* t) { return t->isVirtualMember() || t->isMetalPinOrSmd(); }
std::vector<net_typ*> all_nets() {
  std::vector<net_typ*> v;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) v.push_back(n);
  return v;
}

void highlight_wire(wire_typ* w, bool with_ends) {
  mark_chain(w->shape, true);
  // A wire without shapes has nothing to carry the mark, so the highlight is kept as a bit on the
  // wire itself. Taking the highlight off its net clears that bit.
  if (!w->shape) w->kind |= wire_flags::kHighlighted;
  if (with_ends) {
    if (w->from) mark_chain(w->from->shape, true);
    if (w->to) mark_chain(w->to->shape, true);
  }
}

void highlight_join_terms(int join) {
  for (net_typ* n : all_nets())
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
      if (highlight_live(w) && w->joinType() == join) {
        if (w->from) highlight_terminal_shapes(w->from);
        if (w->to) highlight_terminal_shapes(w->to);
      }
}

term_typ* first_pin_named(const place_typ* c, const char* name) {
  for (term_typ* p = c->pins; p; p = p->next_in_list)
    if (compare_term_name(p, name)) return p;
  return nullptr;
}

// Reads the terminal's wire links, so these must be current; code 103 rebuilds them first. A wire
// counts as routed when it is not deleted and has at least one shape.
bool has_routed_wire(term_typ* t) {
  for (link_typ* l = t->wireLinks(); l; l = l->next)
    if (highlight_live(static_cast<wire_typ*>(l->item)) && static_cast<wire_typ*>(l->item)->shape) return true;
  return false;
}

// The code is a mask: 1 for wires, 2 for pins, 4 for vias and 8 for components. Code 5, for
// example, searches wires and vias, and 15 searches all four. Components do not enter the totals
// in the message.
void highlight_off_grid(int code) {
  if (code & 8)
    for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
      if (c->placement_extra & (1u << 13)) highlight_component(c, true);
  long wires = 0, pins = 0, vias = 0;
  for (net_typ* n : all_nets()) {
    if (code & 1)
      for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
        if (!highlight_live(w)) continue;
        // Each shape is tested at both ends, xpt, ypt and xsize, ysize, but counted once even if
        // both are off. The total is one of shapes: a single wire with three offending shapes adds
        // 3. Pins and vias are counted once per terminal.
        for (shape_typ* s = w->shape; s; s = s->next)
          if (path_end_off_wire_grid(s->xpt, s->ypt, s->zlo, s->diameter, s->dir()) ||
              path_end_off_wire_grid(s->xsize, s->ysize, s->zlo, s->diameter, s->dir())) {
            mark_shape(s, true);
            ++wires;
          }
      }
    for (term_typ* t = n->first_term; t; t = t->pterm) {
      if ((code & 2) && pin_like(t) && pin_off_grid(t)) {
        highlight_terminal_shapes(t);
        ++pins;
      }
      if ((code & 4) && t->isVia() && via_off_grid(t)) {
        highlight_terminal_shapes(t);
        ++vias;
      }
    }
  }
  if (wires || vias || pins)
    emit_message("totalOffGrid", itoa_text(wires).c_str(), itoa_text(vias).c_str(), itoa_text(pins).c_str());
}

// The placement model's highlight of a component's nets, once registered.
void (*component_nets_highlighter)(place_typ*, bool) = nullptr;

void highlight_components_matching(const char* pattern, int colour, bool nets_only) {
  for (place_typ* c : matching_components(pattern ? pattern : "*")) {
    // In this form the components themselves are not highlighted; the work is left wholly to the
    // registered function, and without one nothing happens.
    if (nets_only) {
      if (component_nets_highlighter) component_nets_highlighter(c, true);
      continue;
    }
    // The colour must be in place before highlight_component runs, because that call reads it for
    // the notice to the host.
    if (colour >= 0) {
      c->colour = static_cast<uint8_t>(colour);
      c->state_word |= place_state::kOwnColour;
    }
    highlight_component(c, true);
  }
}

// Code 27: shielded wiring, with the shields and tie-downs of each wire.
void highlight_shields() {
  for (net_typ* n : all_nets())
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
      if (!highlight_live(w) || !w->shape) continue;
      // A wire qualifies either by being a shield or tie-down itself or by having shields listed.
      // A shield may thus be marked twice, once on its own account and once through the wire it
      // guards, which changes nothing.
      const bool shield = w->shieldKind() == ShieldLoop || w->shieldKind() == StubWire || has_tie_down_mark(w);
      if (!w->shield_list && !shield) continue;
      highlight_wire(w, true);
      for (link_typ* l = w->shield_list; l; l = l->next)
        if (auto* other = static_cast<wire_typ*>(l->item)) highlight_wire(other, true);
    }
}

// Wires whose nets ask for a shield but have none, and long enough for a
// shield to be worth its room.
void highlight_unshielded() {
  // A negative control value selects the default of an eighth of pseudo_inch, so a pseudo_inch of
  // 10000 would give 1250. A value of 0 is taken as given and sets no lower limit.
  const int control = get_ctrl_value("min_shield");
  const int64_t min_length = control >= 0 ? control : pseudo_inch / 8;
  for (net_typ* n : all_nets()) {
    if (!net_asks_for_shield(n)) continue;
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
      if (highlight_live(w) && !w->shield_list && wire_weighted_length(w) >= min_length) highlight_wire(w, true);
  }
}

void highlight_dangling(net_typ* n, bool follow_unrouted) {
  // The walk must come first: it marks the wires it reaches, and the routed wires left without a
  // mark are the dangling ones.
  mark_reaching_wires(n, follow_unrouted);
  for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
    if (highlight_live(w) && w->shape && !wire_walk_marked(w)) highlight_wire(w, false);
}

void highlight_redundant(net_typ* n) {
  // Here the walk mark means that a wire lies on a loop, the opposite use to that in
  // highlight_dangling. The loop marks are therefore read in full before the dangling pass at the
  // end runs its own walk.
  mark_net_loops(n, true);
  for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
    if (highlight_live(w) && wire_walk_marked(w)) highlight_wire(w, false);
  for (term_typ* t = n->first_term; t; t = t->pterm)
    if (term_on_loop(t)) highlight_terminal_shapes(t);
  highlight_dangling(n, false);
}

void report_pin_counts(int unfanned, int order_violations) {
  if (unfanned) emit_message(is_ic_mode() ? "pinNoPinEscape" : "pinNoFanout", itoa_text(unfanned).c_str());
  if (order_violations)
    emit_message(is_ic_mode() ? "pinPwrEscOrderViol" : "pinPwrFanOrderViol", itoa_text(order_violations).c_str());
}

// The fanout's power order check in its highlight form, once the fanout
// has registered it; it answers the number of pins out of order.
int (*power_order_highlighter)() = nullptr;
// The fanout's report of unfanned pins in its highlight form.
int (*unfanned_pin_highlighter)() = nullptr;

int (*testpoint_highlighter)(int) = nullptr;

}  // namespace

// These four functions replace whatever was registered before. Passing null withdraws it, since
// each use tests the pointer first.
void set_power_order_highlighter(int (*highlight)()) { power_order_highlighter = highlight; }
void set_unfanned_pin_highlighter(int (*highlight)()) { unfanned_pin_highlighter = highlight; }
void set_testpoint_highlighter(int (*highlight)(int)) { testpoint_highlighter = highlight; }
void set_component_nets_highlighter(void (*highlight)(place_typ*, bool)) { component_nets_highlighter = highlight; }

int host_highlight_notice_count() { return host_notices; }

// The four queries answer false for null. Each reads only the object's own flag, so a net whose
// wires were marked one by one by a search does not count as highlighted.
bool net_highlighted(const net_typ* n) { return n && (n->flags & net_flags::kHighlighted) != 0; }
bool shape_highlighted(const shape_typ* s) { return s && s->stateBit(shape_state::kSelectMark); }
bool pin_highlighted(const term_typ* t) { return t && (t->flag_byte & term_flag_byte::kHighlighted) != 0; }
bool component_highlighted(const place_typ* c) { return c && (c->flag_byte & place_flags::kHighlighted) != 0; }

void highlight_shape_chain(shape_typ* first, bool on) { mark_chain(first, on); }
void highlight_terminal_shapes(term_typ* t) { mark_term_shapes(t); }

void highlight_net(net_typ* net, bool on) {
  if (!net) return;
  // The old state has to be read before the flag changes. The shapes are marked or cleared in
  // either case, but the host hears only of a real change.
  const bool was = net_highlighted(net);
  if (on) net->flags |= net_flags::kHighlighted;
  else net->flags &= ~(net_flags::kHighlighted | net_flags::kOwnColour);
  if (on) {
    mark_net_shapes(net);
  } else {
    clear_net_shapes(net);
    // Deleted wires are included on purpose of clearing: the bit is removed from every wire in the
    // net's chain, whatever its state.
    for (wire_typ* w = net->first_wire; w; w = w->next_in_net) w->kind &= ~wire_flags::kHighlighted;
  }
  if (was == on) return;
  const int colour = (net->flags & net_flags::kOwnColour) ? net->colour : kDefaultHighlightColour;
  notify_host("net", net_name(net), on ? colour_name(colour).c_str() : "none");
}

void highlight_component(place_typ* c, bool on) {
  if (!c) return;
  const bool was = component_highlighted(c);
  if (on) c->flag_byte |= place_flags::kHighlighted;
  else {
    c->flag_byte &= ~place_flags::kHighlighted;
    c->state_word &= ~place_state::kOwnColour;
  }
  mark_chain(c->shapes, on);
  // The pins' shapes follow the component, but their own flag is cleared in both directions. A pin
  // highlighted by name thus becomes part of the component's highlight, and pin_highlighted
  // answers false for it afterwards.
  for (term_typ* p = c->pins; p; p = p->next_in_list) {
    mark_chain(p->shape, on);
    p->setFlagBit(term_flag_byte::kHighlighted, false);
  }
  if (was == on) return;
  const int colour = (c->state_word & place_state::kOwnColour) ? c->colour : kDefaultHighlightColour;
  notify_host("component", c->name(), on ? colour_name(colour).c_str() : "none");
}

void highlight_pins(bool on, bool draw) {
  char word[kTokenBuffer];
  int code = 0;
  // Words are consumed until the reader reports a non-zero status. A word that matches nothing
  // does not stop the ones after it.
  while (read_token(&code, word, 0) == 0) {
    std::vector<std::pair<term_typ*, std::string>> pins;
    // Splitting at the last unquoted dash lets component names contain dashes: "U-1-7" gives
    // component "U-1" and pin "7". A word with no dash, or with its only one at the front, is
    // taken as a bare pin name and looked up on every component.
    const int dash = last_unquoted_char(word, '-');
    if (dash > 0) {
      std::string component(word, static_cast<size_t>(dash));
      const std::string pin(word + dash + 1);
      strip_quote_chars(component.data(), current_quote_char());
      // The quotes are stripped in place in the character buffer, which leaves the string's length
      // as it was. Assigning from the C string cuts it at the terminator.
      component = component.c_str();
      place_typ* c = find_component(component.c_str());
      if (!c) {
        emit_message("compNotFound", component.c_str());
        continue;
      }
      if (term_typ* p = first_pin_named(c, pin.c_str())) pins.emplace_back(p, word);
    } else {
      for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
        if (term_typ* p = first_pin_named(c, word)) pins.emplace_back(p, std::string(c->name()) + "-" + word);
    }
    // Pins are gathered first with the name the host should see. For a bare pin name this is built
    // as component, dash and word, so the host gets a full reference either way.
    for (auto& [p, name] : pins) {
      const bool was = pin_highlighted(p);
      mark_chain(p->shape, on);
      p->setFlagBit(term_flag_byte::kHighlighted, on);
      if (draw) redraw_terminal(p);
      if (was != on) notify_host("pin", name.c_str(), on ? colour_name(kDefaultHighlightColour).c_str() : "none");
    }
  }
}

void highlight_reported_pin(term_typ* p, const char* reference, bool on) {
  mark_chain(p->shape, on);
  p->setFlagBit(term_flag_byte::kHighlighted, on);
  if (reference && *reference) notify_host("pin", reference, on ? colour_name(kDefaultHighlightColour).c_str() : "none");
}

void highlight_off_manufacturing_shapes(term_typ* t) {
  for (shape_typ* s = t ? t->shape : nullptr; s; s = s->next)
    if ((shape_off_grid(s, true) != 0)) mark_shape(s, true);
}

int highlight_off_manufacturing_pins(bool report) {
  int count = 0;
  for (net_typ* n : all_nets())
    for (term_typ* t = n->first_term; t; t = t->pterm) {
      if (!pin_like(t)) continue;
      bool off = false;
      // All shapes of the pin are visited, not just up to the first offender, so that each one off
      // the grid is marked; the pin still counts once.
      for (shape_typ* s = t->shape; s; s = s->next)
        if ((shape_off_grid(s, true) != 0)) mark_shape(s, true), off = true;
      if (off) ++count;
    }
  if (report) emit_message("dispOffManufGridPins", itoa_text(count).c_str());
  return count;
}

int highlight_manufacturing_off_grid(int which, bool query) {
  if (!any_layer_pitch_set()) {
    if (query) return 0;
    emit_message("noManuGridDefined");
  }
  long wires = 0, vias = 0, pins = 0;
  for (net_typ* n : all_nets()) {
    // The selector is compared for equality, not as a mask, so a sum such as 5 selects neither
    // wires nor vias. Only 15 combines the kinds.
    if (which == 1 || which == 15)
      for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
        if (!highlight_live(w)) continue;
        for (shape_typ* s = w->shape; s; s = s->next) {
          if (s->dir() > DIR_W || !(shape_off_grid(s, true) != 0)) continue;
          // The query form leaves at the first offender, before any mark is set, so asking does
          // not change what is highlighted.
          if (query) return 1;
          mark_shape(s, true);
          ++wires;
        }
      }
    if (which == 4 || which == 15)
      for (term_typ* t = n->first_term; t; t = t->pterm) {
        if (!t->isVia()) continue;
        bool off = false;
        for (shape_typ* s = t->shape; s; s = s->next) {
          if (!(shape_off_grid(s, true) != 0)) continue;
          if (query) return 1;
          mark_shape(s, true);
          off = true;
        }
        if (off) ++vias;
      }
  }
  if (query) return 0;
  // Reporting is switched off in this call because the totals go out in the single message below.
  // The wire figure counts shapes, while those for vias and pins count terminals.
  if (which == 2 || which == 15) pins = highlight_off_manufacturing_pins(false);
  emit_message("totalOffGrid", itoa_text(wires).c_str(), itoa_text(vias).c_str(), itoa_text(pins).c_str());
  return static_cast<int>(wires + vias + pins);
}

void highlight_by_code(const char* name, int code, int colour) {
  // Code 0 removes the highlight from every net and component and ignores the name and colour.
  if (code == 0) {
    for (net_typ* n : all_nets()) {
      highlight_net(n, false);
      n->flags &= ~net_flags::kOwnColour;
    }
    for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
      highlight_component(c, false);
      c->state_word &= ~place_state::kNetsHighlighted;
    }
    return;
  }
  if (code >= 1 && code <= 15) {
    highlight_off_grid(code);
    return;
  }
  switch (code) {
    // Codes 16 and 17 use one reporting function, passing 0 for the count that does not concern
    // them; a zero count produces no message.
    case 16:
      // Without the fanout unit, the count of its last pass.
      report_pin_counts(unfanned_pin_highlighter ? unfanned_pin_highlighter() : nofanout_pin_count, 0);
      break;
    case 17:
      report_pin_counts(0, power_order_highlighter ? power_order_highlighter() : 0);
      break;
    case 23:
      if (testpoint_highlighter) testpoint_highlighter(0);
      break;
    case 18:
    case 19:
    case 22:
    case 42:
      // Stand-in until the net order and elongation checks, the polygon
      // decomposition display and the placement model's last-load record
      // exist: these codes find nothing to highlight.
      break;
    case 25: highlight_components_matching(name, -1, true); break;
    case 27: highlight_shields(); break;
    case 28: highlight_unshielded(); break;
    case 31: {
      const std::vector<net_typ*> nets = nets_matching(name);
      if (nets.empty()) emit_message("netNotFound", name ? name : "");
      for (net_typ* n : nets) {
        // A negative colour leaves the net's present colour setting alone. A given colour is
        // stored before the highlight, so that the host is told the right one.
        if (colour >= 0) {
          n->colour = static_cast<uint8_t>(colour);
          n->flags |= net_flags::kOwnColour;
        }
        highlight_net(n, true);
      }
      break;
    }
    // Unlike the dangling pass inside code 33, this one asks the walk to follow unrouted
    // connections as well.
    case 32:
      for (net_typ* n : all_nets()) highlight_dangling(n, true);
      break;
    case 33:
      for (net_typ* n : all_nets()) highlight_redundant(n);
      break;
    case 41: highlight_components_matching(name, colour, false); break;
    // The pins come from the remaining words of the command, so the name and colour are not used.
    case 43: highlight_pins(true, false); break;
    case 45:
    case 90:
    case 92: {
      long off = 0;
      for (net_typ* n : all_nets())
        for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
          if (!highlight_live(w)) continue;
          for (shape_typ* s = w->shape; s; s = s->next) {
            if (code == 45 && diagonal_direction(s->dir())) mark_shape(s, true);
            // Marks both shapes wherever two orthogonal ones follow each other in the chain. A run
            // of three is fully marked, the middle one twice, while a wire made of a single
            // orthogonal shape is left alone.
            if (code == 90 && s->next && orthogonal_direction(s->dir()) && orthogonal_direction(s->next->dir()))
              mark_shape(s, true), mark_shape(s->next, true);
            if (code == 92 && shape_off_angle(s)) mark_shape(s, true), ++off;
          }
        }
      if (code == 92 && off) emit_message("allAngleWireFound", itoa_text(off).c_str());
      break;
    }
    case 100: highlight_join_terms(JOIN_STRONG); break;
    case 101:
      // Every wire of must-join type joins its ends; a net of such wires
      // alone counts as a must-join net, whose SMD pads are all joined.
      for (net_typ* n : all_nets()) {
        // A net without wires is not a must-join net. One live wire of another type is enough to
        // rule a net out: with two must-join wires and one strong wire, only the ends of the first
        // two are marked.
        bool must_join_net = n->first_wire != nullptr;
        for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
          if (highlight_live(w) && w->joinType() != MUST_JOIN) must_join_net = false;
        if (must_join_net) {
          for (term_typ* t = n->first_term; t; t = t->pterm)
            if (t->node() == SMD) highlight_terminal_shapes(t);
          continue;
        }
        for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
          if (highlight_live(w) && w->joinType() == MUST_JOIN) highlight_terminal_shapes(w->from), highlight_terminal_shapes(w->to);
      }
      break;
    case 102: highlight_join_terms(JOIN_WEAK); break;
    case 103:
      for (net_typ* n : all_nets()) {
        bool weak = false;
        // Screens the net first, so the term links are rebuilt only where a live weak join exists.
        for (wire_typ* w = n->first_wire; w && !weak; w = w->next_in_net) weak = highlight_live(w) && w->joinType() == JOIN_WEAK;
        if (!weak) continue;
        // has_routed_wire reads these links, so they have to be rebuilt before the loop below. A
        // weak join is shown only when routed wiring already reaches both of its ends.
        n->rebuildTermLinks();
        for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
          if (highlight_live(w) && w->joinType() == JOIN_WEAK && w->from && w->to && has_routed_wire(w->from) &&
              has_routed_wire(w->to))
            highlight_terminal_shapes(w->from), highlight_terminal_shapes(w->to);
      }
      break;
    // An unknown code changes nothing and is mentioned only when trace output is on.
    default:
      if (trace_output_on) out_printf("## Error: invalid highlight code %d\n", code);
      break;
  }
}

// Codes without a case here are ignored silently. The branches for nets, components and pins also
// redraw what they clear, which their highlighting counterparts do not do here.
void unhighlight_by_code(const char* name, int code) {
  switch (code) {
    case 25:
      if (component_nets_highlighter)
        for (place_typ* c : matching_components(name ? name : "*")) component_nets_highlighter(c, false);
      break;
    case 31:
      for (net_typ* n : nets_matching(name)) {
        n->flags &= ~net_flags::kOwnColour;
        highlight_net(n, false);
        if (n->first_term) redraw_terminal(n->first_term);
        draw_net_guides(n, true);
      }
      break;
    case 41:
      for (place_typ* c : matching_components(name ? name : "*")) {
        highlight_component(c, false);
        for (term_typ* p = c->pins; p; p = p->next_in_list) redraw_terminal(p);
      }
      break;
    case 43: highlight_pins(false, true); break;
    default: break;
  }
}

int highlight_area(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const int32_t xlo = std::min(x1, x2), xhi = std::max(x1, x2);
  const int32_t ylo = std::min(y1, y2), yhi = std::max(y1, y2);
  // The index is brought up to date as a route or a check does it, so that
  // a highlight before a route leaves the route's wires as they are.
  zone_whole_design();
  // The whole wire or terminal is marked, as a pick of one of its shapes
  // marks it.
  std::vector<shape_typ*> chains;
  // Wires and terminals are searched separately, since the kind decides how the owning object
  // behind each shape is read.
  for (int kind : {OBJ_WIRE, OBJ_TERM}) {
    link_typ* found = shapes_in_box(kind, xlo, ylo, xhi, yhi, 0);
    for (link_typ* l = found; l; l = l->next) {
      const auto* s = static_cast<const shape_typ*>(l->item);
      if (!s || !s->p_object || (kind == OBJ_WIRE && !highlight_live(static_cast<wire_typ*>(s->p_object)))) continue;
      shape_typ* first = kind == OBJ_WIRE ? static_cast<wire_typ*>(s->p_object)->shape
                                          : static_cast<term_typ*>(s->p_object)->shape;
      // The first shape of the chain stands for its object, so a wire with five shapes in the box
      // is entered once. This keeps the returned number a count of objects.
      if (first && std::find(chains.begin(), chains.end(), first) == chains.end()) chains.push_back(first);
    }
    // The list from the search belongs to this function and is released on each pass; the shapes
    // it refers to stay in place for the marking below.
    free_links(found);
  }
  for (shape_typ* first : chains) mark_chain(first, true);
  if (!chains.empty()) repaint_view(2);
  return static_cast<int>(chains.size());
}
