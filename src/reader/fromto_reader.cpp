/*
 * Turns "fromto" descriptors into guides of a net. Reading and creating are separate steps:
 * read_fromto parses the text into a fromto_descriptor, and create_fromto resolves its two ends to
 * terminals, finds or makes the guide between them and puts rule and wire state on it. Order links
 * and from-tos given by two terminals share the same guide building. Guides and wires point at
 * each other, so both sides are set together. A return of 0 can also mean that the from-to was
 * reported and skipped, so a caller who needs the guide must look at the out parameter.
 */
#include "reader/fromto_reader.h"

#include <vector>

#include "checks/pair_rule_text.h"
#include "checks/pair_rule_table.h"
#include "database/component.h"
#include "database/guide.h"
#include "database/links.h"
#include "database/net.h"
#include "database/path_list.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/units.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "database/shapes/shape_chains.h"
#include "reader/circuit_descriptor.h"
#include "database/keywords.h"
#include "reader/net_rule_checks.h"
#include "reader/network_section.h"
#include "reader/reader_services.h"
#include "database/reader_state.h"
#include "reader/rule_descriptor.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "runtime/memory_groups.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/strings.h"
#include "runtime/token_reader.h"

// Raised as soon as a (virtual_pin ...) end is parsed, before the pin itself is looked up or made.
bool design_has_virtual_pins = false;

// The descriptor owns its rule. create_fromto only merges from it into the guide's rule, so it can
// be freed here whether or not a guide was made.
fromto_descriptor::~fromto_descriptor() {
  if (rule) {
    rule_typ::free_segment_lists(rule);
    destroy_rule(rule);
  }
}

namespace {

// An endpoint: a word (a pin reference when it holds "-" outside quotes,
// not first; else a component), (virtual_pin ...) or (port ...).
int read_end(fromto_end* end) {
  std::string text;
  int code;
  // Read with its quotes on, since the dash test below must tell a dash inside quotes from one
  // that parts component and pin.
  if (read_token_text(&code, text) != 0) return report_unexpected_eof("fromto");
  if (text != "(") {
    end->text = text;
    // "U1-3" has its dash at position 2 and is a pin; "-U1" has it at 0 and is a component.
    end->kind = pin_reference_dash(text.c_str()) > 0 ? FROMTO_PIN : FROMTO_COMPONENT;
    if (end->kind == FROMTO_COMPONENT) end->text = strip_reference_quotes(text);
    return 0;
  }
  char token[kTokenBuffer];
  if (read_token(&code, token) != 0) return report_unexpected_eof("fromto");
  const bool virtual_pin = word_is(token, "virtual_pin");
  if (!virtual_pin && !word_is(token, "port")) return report_unrecognized_token(token, "fromto");
  if (read_token_text(&code, text, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("fromto");
  end->text = text;
  end->kind = virtual_pin ? FROMTO_VIRTUAL_PIN : FROMTO_PORT;
  if (!virtual_pin) return expect_close("port");
  design_has_virtual_pins = true;
  // The default when no (radius ...) is given.
  end->radius = pseudo_inch / 2;
  if (read_token(&code, token) != 0) return report_unexpected_eof("virtual_pin");
  if (is_close(token)) return 0;
  // The tests run left to right and each read replaces the token, so the report names the word
  // that did not fit.
  if (!is_open(token) || read_token(&code, token) != 0 || !word_is(token, "position"))
    return report_expected_parens(token, "virtual_pin");
  if (read_point_checked(&end->x, &end->y, "position") != 0) return 1;
  end->positioned = true;
  if (read_token(&code, token) != 0) return report_unexpected_eof("position");
  // The radius sits inside the position, as in (virtual_pin V1 (position 100 200 (radius 50))).
  // After it one more token is read, so that both forms arrive at the same test for the ")" of the
  // position.
  if (is_open(token)) {
    if (read_token(&code, token) != 0 || !word_is(token, "radius")) return report_expected_parens(token, "position");
    if (read_coord_checked(&end->radius, "radius") != 0 || expect_close("radius") != 0) return 1;
    if (read_token(&code, token) != 0) return report_unexpected_eof("position");
  }
  if (!is_close(token)) return report_expected_parens(token, "position");
  return expect_close("virtual_pin");
}

std::string fromto_text(const fromto_descriptor* d) { return "fromto " + d->from.text + " " + d->to.text; }

// The net's pins of the component.
std::vector<term_typ*> component_pins_on(const place_typ* c, const net_typ* net) {
  // A null component gives an empty list, which callers report as having no pin on the net.
  std::vector<term_typ*> pins;
  for (term_typ* t = c ? c->pins : nullptr; t; t = t->next_in_list)
    if (t->net() == net) pins.push_back(t);
  return pins;
}

term_typ* port_of(net_typ* net, const char* name) {
  for (term_typ* t = net ? net->first_term : nullptr; t; t = t->pterm)
    if ((t->flags2 & term_flags2::kPort) && compare_term_name(t, name)) return t;
  return nullptr;
}

const char* term_net_name(const term_typ* t) { return t && t->net() ? net_name(t->net()) : ""; }

// One endpoint resolved against the net (which may still be unknown); 1 on
// a failure that fails the from-to, 2 on one that only ends it.
int resolve_end(fromto_descriptor* d, const fromto_end& end, net_typ** net, term_typ* other, term_typ** out) {
  *out = nullptr;
  // The net is only read here; the caller takes it over from the first end that resolves.
  switch (end.kind) {
    case FROMTO_PIN: {
      place_typ* c = nullptr;
      std::string comp, pin_name;
      term_typ* pin = find_referenced_pin(end.text.c_str(), &comp, &pin_name, &c);
      // A pin that exists but lies on another net than the known one is reported as not found too.
      if (!pin || (*net && pin->net() != *net)) {
        emit_message("pinNotFound", end.text.c_str());
        return is_ic_mode() ? 2 : 1;
      }
      *out = pin;
      return 0;
    }
    case FROMTO_COMPONENT: {
      place_typ* c = find_component(end.text.c_str());
      // A component name alone does not tell which pin is meant; only the net can pick it out.
      if (!*net) {
        emit_message("fromToByCompReqNet");
        return 2;
      }
      const std::vector<term_typ*> pins = component_pins_on(c, *net);
      if (pins.empty()) {
        emit_message("compHasNoPinInNet", end.text.c_str(), net_name(*net), fromto_text(d).c_str());
        return 2;
      }
      // The name must lead to exactly one pin. Two pins of one component are joined by naming it
      // at both ends, which create_fromto handles before it comes here.
      if (pins.size() > 1) {
        emit_message("compHasMultPinInNet", end.text.c_str(), net_name(*net), fromto_text(d).c_str());
        return 2;
      }
      *out = pins.front();
      return 0;
    }
    case FROMTO_VIRTUAL_PIN:
      *out = find_or_make_virtual_pin(end.text.c_str(), end.positioned, end.x, end.y, end.radius, other, 1);
      return *out ? 0 : 2;
    default: {
      // Ports are searched on one net only: the known one, or else that of the end already
      // resolved.
      net_typ* port_net = *net ? *net : other ? other->net() : nullptr;
      if (!port_net) {
        emit_message("noNetForPort", end.text.c_str());
        return 2;
      }
      *out = port_of(port_net, end.text.c_str());
      if (!*out) {
        emit_message("noPortByName", end.text.c_str(), net_name(port_net));
        return 2;
      }
      return 0;
    }
  }
}

bool resolvable_first(const fromto_end& end, const net_typ* net) {
  // A virtual pin or port without a net has to wait for the other end. A component does not wait:
  // without a net it ends in resolve_end with a message.
  return net || end.kind == FROMTO_PIN || end.kind == FROMTO_COMPONENT;
}

}  // namespace

// The guide between a and b.  Where the net's wiring already joins them
// without passing another pin, the guide is that wiring: a second, unrouted
// wire beside it would be a connection the net does not need, and the next
// breakup would keep it as a guide of its own with the same ends.
guide_typ* make_guide(net_typ* net, term_typ* a, term_typ* b) {
  // Added before the wiring is looked at, because the wires found or made below are pointed back
  // to it.
  guide_typ* g = add_guide(net, a, b);
  if (link_typ* joining = wires_between_terms(a, b, true)) {
    g->path = joining;
    g->flags |= guide_flags::kPathValid;
    // Each wire of the chain gets the guide and the mark, so that the path and the wires' own
    // pointers agree.
    for (link_typ* l = joining; l; l = l->next) {
      auto* w = static_cast<wire_typ*>(l->item);
      w->guide = g;
      w->marks |= wire_marks::kGuideWire;
    }
    // The guides built from the wiring no longer tell its connections.
    net->flags &= ~net_flags::kSuperValid;
    return g;
  }
  wire_typ* w = add_wire(a, b, 0, 0, net, nullptr, nullptr, true);
  // Without a wire the guide stays in the net with no valid path, which is why users of guide_wire
  // test its result for null.
  if (w) {
    g->path = new_link_cell(w);
    g->flags |= guide_flags::kPathValid;
    w->guide = g;
    w->marks |= wire_marks::kGuideWire;
  }
  return g;
}

// The first wire of the path stands for the guide where one wire is marked or changed. A null
// guide or an empty path gives null.
wire_typ* guide_wire(const guide_typ* g) {
  for (link_typ* l = g ? g->path : nullptr; l; l = l->next)
    if (l->item) return static_cast<wire_typ*>(l->item);
  return nullptr;
}

namespace {

// Returns 1 so that callers can pass it straight on as their failure.
int loop_report(net_typ* net, const char* a, const char* b) {
  emit_message("addFromtoLoop", net_name(net), a, b);
  net->rebuildTermLinks();
  return 1;
}

std::string term_label(const term_typ* t) {
  // The text is copied into the returned string before this buffer goes, so two labels can be used
  // in one message.
  char buffer[2 * kTokenBuffer + 2];
  return term_full_name(t, buffer, sizeof buffer);
}

}  // namespace

// Only parses: no guide or pin is made here. Both ends come first, then option lists in any order
// up to the closing parenthesis. A failure at the ends returns before the scratch rule exists, so
// there is nothing to free.
int read_fromto(fromto_descriptor* d, const char* net_name_text) {
  if (read_end(&d->from) != 0 || read_end(&d->to) != 0) return 1;
  // All rule lists of the from-to gather in this one rule. It passes to the descriptor only at the
  // very end; until then fail() frees it and d->rule stays null, so the destructor does not free
  // it a second time.
  rule_typ* scratch = clone_rule(nullptr);
  bool rule_read = false;
  char token[kTokenBuffer];
  int code;
  auto fail = [&]() {
    rule_typ::free_segment_lists(scratch);
    destroy_rule(scratch);
    return 1;
  };
  for (;;) {
    // Negative means the list has ended, positive an error; at 0 the keyword is in token.
    const int next = next_list_keyword(token, "fromto");
    if (next < 0) break;
    if (next > 0) return fail();
    int result = 0;
    if (word_prefix(token, "circuit", 4)) {
      result = read_circuit_descriptor(scratch, circuit_context::kFromTo, nullptr);
      rule_read = true;
    } else if (word_is(token, "rule") && dp_is_pair_rule_text(current_line_text())) {
      // The pair-rule branches must be tested before the plain "rule" and "layer_rule" ones, which
      // match the same keywords. The scope offers scratch as the place for ordinary rules met in
      // such text, and its read() tells whether there were any.
      const pair_entry_rule_scope ordinary([&] { return scratch; });
      result = pair_rule_translator::instance().fromto_rule(net_name_text, d->from.text.c_str(), d->to.text.c_str());
      rule_read = rule_read || ordinary.read();
    } else if (word_is(token, "layer_rule") && dp_is_pair_rule_text(current_line_text())) {
      const pair_entry_rule_scope ordinary([&] { return scratch; });
      result = pair_rule_translator::instance().fromto_layer_rule(net_name_text, d->from.text.c_str(), d->to.text.c_str());
      if (ordinary.read()) rule_marks.fromto_layer_rules = rule_read = true;
    } else if (word_is(token, "rule")) {
      bool reorder_given = false;
      result = read_rule_descriptor(scratch, &reorder_given);
      rule_read = true;
    } else if (word_is(token, "layer_rule")) {
      result = read_layer_rule(scratch);
      rule_marks.fromto_layer_rules = true;
      rule_read = true;
    } else if (word_is(token, "type")) {
      // "normal" leaves the descriptor as it is. "soft" is a flag apart from the wire state, so
      // separate type lists can set both, while of fix, route and protect the last one read wins.
      if (read_token(&code, token) != 0) return fail();
      if (word_is(token, "fix")) d->wire_state = term_type::kFix;
      else if (word_is(token, "route")) d->wire_state = term_type::kRoute;
      else if (word_is(token, "protect")) d->wire_state = term_type::kProtect;
      else if (word_is(token, "soft")) d->soft = true;
      else if (!word_is(token, "normal")) {
        report_unrecognized_token(token, "type");
        return fail();
      }
      result = expect_close("type");
    } else if (word_is(token, "net")) {
      std::string name;
      if (read_token_text(&code, name, TOKEN_STRIP_QUOTES) != 0) return fail();
      // A net named here takes precedence over the caller's net in create_fromto.
      d->use_net = get_net(name.c_str());
      if (!d->use_net) {
        emit_message("netNotFound", name.c_str());
        return fail();
      }
      // Compared only when the caller gave a net name; a from-to read outside a net may name any
      // existing one.
      if (net_name_text && *net_name_text && !compare_names_by_rule(net_name_text, name.c_str())) {
        emit_message("netFromToNotMatch", net_name_text, name.c_str());
        return fail();
      }
      result = expect_close("net");
    } else {
      report_unrecognized_token(token, "fromto");
      return fail();
    }
    if (result != 0) return fail();
  }
  // Without a rule list d->rule stays null, and create_fromto then leaves the guide's rule alone.
  if (rule_read) {
    d->rule = scratch;
    rule_kind_marks.design |= rule_kind_bits::kFromTo;
  } else {
    destroy_rule(scratch);
  }
  return 0;
}

// Returns 1 on a failure and 0 both when the guide stands and when the from-to was reported and
// skipped; *out is non-null only in the first of these. Mode 2 makes no new guide and returns 1
// when none exists between the ends.
int create_fromto(fromto_descriptor* d, net_typ* net, int mode, guide_typ** out) {
  if (out) *out = nullptr;
  if (d->use_net && d->use_net != net) {
    if (trace_output_on) out_printf("## Reset use_net from %s to %s\n", net_name(net), net_name(d->use_net));
    net = d->use_net;
  }
  if (net) set_current_net(net);
  // Tested ahead of the resolving, because there a missing component would merely look like one
  // without pins on the net and end with 0 instead of failing.
  for (const fromto_end* e : {&d->from, &d->to})
    if (e->kind == FROMTO_COMPONENT && !find_component(e->text.c_str())) {
      emit_message("compNotFound", e->text.c_str());
      return 1;
    }
  term_typ* a = nullptr;
  term_typ* b = nullptr;
  // The same component at both ends stands for its two pins on the net. With 1 or 3 such pins the
  // choice is not clear, so the from-to is reported and skipped.
  if (d->from.kind == FROMTO_COMPONENT && d->to.kind == FROMTO_COMPONENT &&
      compare_component_names(d->from.text.c_str(), d->to.text.c_str())) {
    const std::vector<term_typ*> pins = component_pins_on(find_component(d->from.text.c_str()), net);
    if (pins.size() > 2) {
      emit_message("moreThan2PinsInComp", d->from.text.c_str(), net_name(net), fromto_text(d).c_str());
      return 0;
    }
    if (pins.size() < 2) {
      emit_message("onlyXPinsInComp", d->from.text.c_str(), format_int(static_cast<int>(pins.size())), net_name(net));
      return 0;
    }
    a = pins[0];
    b = pins[1];
  } else {
    // The end that needs no net first; virtual pins and ports take the net
    // of the other end.
    bool from_done = false, to_done = false;
    auto resolve = [&](const fromto_end& e, term_typ* other, term_typ** t) {
      const int r = resolve_end(d, e, &net, other, t);
      // The first end that resolves settles the net for the other one when none was known.
      if (r == 0 && !net && *t) net = (*t)->net();
      return r;
    };
    int r;
    if (resolvable_first(d->from, net)) {
      // A 2 from resolve_end becomes 0 here: the message is out, but the reader goes on.
      if ((r = resolve(d->from, nullptr, &a)) != 0) return r == 1 ? 1 : 0;
      from_done = true;
    }
    // Once the first end is done, even a virtual pin or port can be resolved, since a brings its
    // net along.
    if (resolvable_first(d->to, net) || from_done) {
      if ((r = resolve(d->to, a, &b)) != 0) return r == 1 ? 1 : 0;
      to_done = true;
    }
    // Takes the end that had to wait. For (fromto (virtual_pin V1) U1-3) without a current net,
    // U1-3 is resolved first and gives the net, then V1 is found or made on it.
    if (!from_done && (r = resolve(d->from, b, &a)) != 0) return r == 1 ? 1 : 0;
    if (!to_done && (r = resolve(d->to, a, &b)) != 0) return r == 1 ? 1 : 0;
  }
  // Both pointers are set from here on: each path above returns unless it found two terminals.
  for (term_typ* t : {a, b})
    if (!t->net()) {
      emit_message("pinHasNoNet", term_label(t).c_str());
      return 1;
    }
  if (!net) net = a->net();
  for (term_typ* t : {a, b})
    if (t->net() != net) {
      // The message names the end that lies on the net first, then the one that does not.
      term_typ* first = t == a ? b : a;
      emit_message("badFromTo", term_label(first).c_str(), term_net_name(first), term_label(t).c_str(),
                   term_net_name(t));
      return 1;
    }
  if (net->isPower()) {
    emit_message("powerNetFromTo", net_name(net));
    return 0;
  }
  guide_typ* g = find_guide(net, a, b);
  // A soft from-to gets by with a guide: it skips the loop test, the marks on wires and the net's
  // from-to flag, and takes an existing guide from either list as it is.
  if (d->soft) {
    if (!g) g = find_guide_second_list(net, a, b);
    if (!g) {
      if (mode == 2) return 1;
      g = add_direct_guide(net, a, b);
    }
    g->flags |= guide_flags::kFromTo;
  } else {
    // A firm from-to replaces a soft one between the same terminals.
    if (guide_typ* soft = find_guide_second_list(net, a, b)) remove_second_list_guide(net, soft);
    if (!g) {
      if (mode == 2) return 1;
      // With guides A-B and B-C in place, a new A-C would close a ring and is refused.
      if (guides_join(net, a, b)) return loop_report(net, d->from.text.c_str(), d->to.text.c_str());
      g = make_guide(net, a, b);
    } else if (!(g->flags & guide_flags::kFromTo)) {
      // The guide itself joins a and b, so it is taken out while the others are tested, or the
      // test would find a loop each time. It goes back to the head of the list before the result
      // is acted on, so a refusal does not lose it.
      unlink_guide(g, net);
      const bool joined = guides_join(net, a, b);
      g->next = net->first_guides;
      net->first_guides = g;
      if (joined) return loop_report(net, d->from.text.c_str(), d->to.text.c_str());
      // The guide may have been made in the other direction. Ends and wire are turned together so
      // that both run from a to b.
      if (g->from != a) {
        set_guide_ends(g, a, b);
        if (wire_typ* w = guide_wire(g)) w->invert();
      }
    }
    // A from-to takes over an order link and clears its flag; an order link laid on an existing
    // from-to leaves kFromTo set.
    g->flags |= d->order_link ? guide_flags::kOrderLink : guide_flags::kFromTo;
    if (!d->order_link) g->flags &= ~guide_flags::kOrderLink;
    // A connection the user draws to a virtual pin is one the net must keep:
    // the pin's tree is rebuilt around it, never re-chosen by the breakup.
    if (!d->order_link && (a->isVirtualMember() || b->isVirtualMember()))
      g->flags = (g->flags | guide_flags::kComponentOrder) & ~guide_flags::kPending;
    net->flags |= net_flags::kHasFromTos;
    if (wire_typ* w = guide_wire(g)) {
      w->marks |= wire_marks::kFromToWire;
      if (net->flags & net_flags::kSelected) w->setSelectedMark(true);
    }
  }
  if (d->rule) {
    // The guide keeps a rule of its own, and a repeated from-to is laid over what is there. Layer
    // rules are merged in a separate step after the overlay.
    if (!g->own_rule) g->own_rule = clone_rule(nullptr);
    overlay_rule(g->own_rule, d->rule, &default_rule(), true, true);
    g->own_rule->layer_rules = merge_layer_rule_lists(g->own_rule->layer_rules, d->rule->layer_rules);
    normalise_segment_lists(g->own_rule);
    // The wire shares the guide's rule by pointer, so it must not be freed through the wire while
    // the guide still uses it.
    if (wire_typ* w = guide_wire(g)) w->own_rule = g->own_rule;
    // The wires the connection is rebuilt into later take the rule too.
    g->flags |= guide_flags::kInheritRule;
    // Comes after the last change to the rule, since results cached before it would be out of
    // date.
    invalidate_rule_cache();
  }
  // Zero means that no state was asked for, and the wire keeps the one it has.
  if (d->wire_state)
    if (wire_typ* w = guide_wire(g)) {
      // The old state is cleared first, so that fix followed by route leaves just route. The mask
      // is applied to both words, which relies on the term_type values having the same bits as the
      // wire_attr ones.
      constexpr uint16_t kStates = wire_attr::kFix | wire_attr::kRoute | wire_attr::kProtect;
      w->attributes = static_cast<uint16_t>((w->attributes & ~kStates) | (d->wire_state & kStates));
    }
  if (out) *out = g;
  check_net_rules(nullptr, net, net_check::kAll);
  return 0;
}

int read_and_create_fromto(int mode, guide_typ** out) {
  // Lives until create_fromto has returned; its destructor then frees the parsed rule.
  fromto_descriptor d;
  if (read_fromto(&d, reader_current_net_name()) != 0) return 1;
  return create_fromto(&d, reader_current_net(), mode, out);
}

guide_typ* fromto_between_terms(term_typ* a, term_typ* b) {
  if (!a || !b) return nullptr;
  fromto_descriptor d;
  d.from.text = term_label(a);
  d.to.text = term_label(b);
  d.from.kind = d.to.kind = FROMTO_PIN;
  net_typ* net = a->net() ? a->net() : b->net();
  if (!net) return nullptr;
  // Ends that are not component pins are named by the terminals themselves.
  guide_typ* g = nullptr;
  // Component pins go through create_fromto by name, with its checks and messages. When it fails
  // or skips, g stays null and so does the result.
  if (a->component() && b->component()) {
    create_fromto(&d, net, 1, &g);
    return g;
  }
  g = find_guide(net, a, b);
  // Other terminals are joined directly. If other guides already join them, the result is null and
  // no loop is reported.
  if (!g && !guides_join(net, a, b)) g = make_guide(net, a, b);
  if (g) g->flags |= guide_flags::kFromTo;
  return g;
}

// Looks the connection up again by its ends, so the guide returned need not be the one passed in.
guide_typ* fromto_of_guide(guide_typ* guide) { return guide ? fromto_between_terms(guide->from, guide->to) : nullptr; }

int make_order_link(net_typ* net, term_typ* a, term_typ* b) {
  if (!net || net->isPower() || !a || !b || a == b) return 0;
  guide_typ* g = find_guide(net, a, b);
  // Any guide already between the two satisfies the order, and it is left without the kOrderLink
  // flag. Of all the outcomes only a loop returns 1.
  if (g) return 0;
  if (guides_join(net, a, b)) return loop_report(net, term_label(a).c_str(), term_label(b).c_str());
  g = make_guide(net, a, b);
  g->flags |= guide_flags::kOrderLink;
  net->flags |= net_flags::kHasFromTos;
  return 0;
}

term_typ* find_or_make_virtual_pin(const char* name, bool positioned, int32_t x, int32_t y, int32_t radius,
                                   term_typ* other_end, int layer) {
  net_typ* current = reader_current_net();
  if (current && current->isPower()) {
    emit_message("virtPinNoPower", net_name(current));
    return nullptr;
  }
  auto is_virtual_named = [&](const term_typ* t) {
    return (t->kind_word & term_kind::kVirtualMember) && compare_term_name(t, name);
  };
  term_typ* remembered = nullptr;
  net_iter it;
  // With a current net the loop runs once, for that net; without one it goes through the nets of
  // the design.
  for (net_typ* n = current ? current : it.first(false); n; n = current ? nullptr : it.next()) {
    for (term_typ* t = n->first_term; t; t = t->pterm) {
      if (!is_virtual_named(t)) continue;
      // A position given for a known pin moves it: coordinates, radius and shape change together,
      // and the pin counts as placed.
      if (positioned) {
        t->x = x;
        t->y = y;
        t->setRadius(radius);
        t->kind_word |= term_kind::kVirtualPlaced;
        move_xyz_term_shape(t, 0, x, y);
      }
      if (current) return t;
      // Without a current net, a pin on the other end's net is the one wanted. A namesake on
      // another net is only remembered, the last one found winning.
      if (other_end && other_end->net() == n) return t;
      remembered = t;
    }
  }
  if (!current) {
    net_typ* net = other_end ? other_end->net() : nullptr;
    if (!net) {
      // Used only when the other end gives no net. If it does give one, a namesake elsewhere is
      // passed over and the pin is made on that net.
      if (remembered) return remembered;
      emit_message("noNetForVirtPin", name);
      return nullptr;
    }
    current = net;
    // The reader's current net changes as well, so what is read next refers to this net.
    set_current_net(net);
  }
  // An unnamed free terminal already wired to the other end becomes it.  An
  // end that holds guide links (a virtual pin named by an earlier from-to)
  // has no wires to look through.
  if (other_end && !positioned && other_end->linkStorage() == 0) {
    for (link_typ* l = other_end->wireLinks(); l; l = l->next) {
      auto* w = static_cast<wire_typ*>(l->item);
      term_typ* t = w ? w->otherEnd(other_end) : nullptr;
      // Passes over terminals that have a name, are fixed or are neither XYZ nor VIA, since giving
      // those the pin's name would change something already in use.
      if (!t || t->pname || t->fixed() || (t->node() != XYZ && t->node() != VIA)) continue;
      t->pname = memInternName(name);
      t->kind_word |= term_kind::kVirtualMember;
      return t;
    }
  }
  // Without a position kVirtualPlaced stays off, so these coordinates are not taken for ones the
  // user gave.
  term_typ* t = new_terminal(XYZ, x, y, layer, layer, 0.0);
  if (!t) return nullptr;
  t->pname = memInternName(name);
  t->kind_word |= term_kind::kVirtualMember;
  if (positioned) {
    t->kind_word |= term_kind::kVirtualPlaced;
    t->setRadius(radius);
  }
  current->addTerm(t);
  shape_typ* s = create_xyz_term_shape(t);
  (void)s;
  if (trace_output_on) out_printf("## virtual_pin %s added to net %s\n", name, net_name(current));
  return t;
}
