/*
 * Network entries are read here and turned into nets, rules, pin marks, order links and from-tos.
 * The entry loop dispatches on the keyword and re-enters itself for nested files, with the depth
 * kept in a shared state object. For a net, read_net picks the target nets, read_net_body collects
 * the statement into a net_statement, and complete_net applies that to one net at a time, so a
 * wildcard definition can serve many nets. The pin reference functions resolve component-pin text
 * for these steps. Nets of type protect are remembered until their wires have been read.
 */
#include "reader/network_section.h"
#include "database/made_up_net_names.h"

#include "database/placement_hook_table.h"
#include "checks/component_lookup.h"
#include "checks/pair_rule_text.h"
#include "checks/pair_rule_table.h"
#include "reader/method_rule_reader.h"

#include <memory>
#include <string>
#include <vector>

#include "database/comp_order.h"
#include "database/component.h"
#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "database/properties.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/wire.h"
#include "database/routing/bus_links.h"
#include "reader/circuit_descriptor.h"
#include "reader/design_reader.h"
#include "reader/fromto_reader.h"
#include "database/keywords.h"
#include "reader/net_rule_checks.h"
#include "reader/network_rules.h"
#include "reader/reader_services.h"
#include "database/reader_state.h"
#include "reader/rule_descriptor.h"
#include "rules/class_pair_rules.h"
#include "database/rule_holders.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/strings.h"
#include "runtime/token_reader.h"
#include "runtime/wildcard.h"
#include "database/session/switches.h"

namespace {

// The message comes above this count: a design net that is neither power nor fixed passes with 99
// pins and is reported with 100.
constexpr int kSignalNetPinLimit = 99;

struct network_reader_state {
  // Depth of nested network files being read. Above 0 the end of input is a normal end of the
  // entry loop.
  int nesting = 0;
  // Nets of type protect: their wires, read after the network, are
  // protected when the design has been read.
  std::vector<net_typ*> protected_nets;
};

// The state is made on first use and never deleted, so no order of static destruction can
// invalidate it.
network_reader_state& the_network_reader_state() {
  static auto* s = new network_reader_state;
  return *s;
}

// The string quote of the file being read (0 when quotes are not special).
char quote_char() { return current_quote_char(); }

// Names up to ")", as written (quotes kept).
int read_name_list(std::vector<std::string>* out, const char* keyword) {
  // Names are appended, so a keyword repeated within one statement extends its list: (pins A-1)
  // (pins A-2) gives both pins.
  for (;;) {
    std::string text;
    int code;
    if (read_token_text(&code, text) != 0) return report_unexpected_eof(keyword);
    if (text == ")") return 0;
    if (text == "(") return report_expected_parens(text.c_str(), keyword);
    out->push_back(text);
  }
}

// -- the net statement ---------------------------------------------------------------------

// What one net statement holds until its ")".
struct net_statement {
  // References stay as written, quotes included, because pin_reference_dash needs the quotes to
  // tell a dash inside a name from the separator.
  std::vector<std::string> pins, order, comp_order;
  // Indexed by mark_kind, so the size and the order must follow that enum.
  std::vector<std::string> marks[6];  // expose, noexpose, source, load, terminator, unconnect
  std::vector<std::unique_ptr<fromto_descriptor>> fromtos;
  user_property_typ* properties = nullptr;
  // The statement's rules collect here, apart from a net's own rule, so they can be overlaid onto
  // several nets and are dropped when the body fails.
  rule_typ* scratch = nullptr;
  bool rule_read = false;
  bool circuit_read = false;
  // In this and the next two fields -1 means not given. A missing supply or number leaves the net
  // as it is, while a missing type can still clear the fixed flag of a design net.
  int type = -1;    // 1 fix, 0 normal, 2 protect
  int supply = -1;  // 1 power, 2 ground
  int net_number = -1;
  bool add_pins = false;
  // The pins a definition's or a session's add_pins names, and a
  // session's delete_pins ("component-pin").
  std::vector<std::string> added_pins;
  std::vector<std::string> deleted_pins;
  // The first add_pins or add_pin_pair element, by its keyword.
  std::string pin_change;
  // The pin pair a definition or a session puts into the net.
  std::unique_ptr<pin_pair_request> pin_pair;

  net_statement() : scratch(clone_rule(nullptr)) {}
  ~net_statement() {
    // This runs on early returns too. The segment lists go before the rule, since they are reached
    // through it.
    free_user_properties(properties);
    rule_typ::free_segment_lists(scratch);
    destroy_rule(scratch);
  }
};

enum mark_kind { MARK_EXPOSE, MARK_NOEXPOSE, MARK_SOURCE, MARK_LOAD, MARK_TERMINATOR, MARK_UNCONNECT };

struct mark_keyword {
  const char* keyword;
  int letters;
  mark_kind kind;
};
// With letters 0 a keyword is matched by word_is, otherwise by word_prefix with that count. There
// is no row for unconnect because read_net_body tests it in a branch of its own.
const mark_keyword kMarkKeywords[] = {
    {"expose", 0, MARK_EXPOSE},         {"noexpose", 0, MARK_NOEXPOSE}, {"source", 0, MARK_SOURCE},
    {"load", 0, MARK_LOAD},             {"terminator", 4, MARK_TERMINATOR},
};

// Just the word is read here. Both callers pass a buffer of kTokenBuffer characters and consume
// the ")" themselves once they accept the word.
int read_word_then_close(char* word, const char* keyword) {
  int code;
  if (read_token(&code, word, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof(keyword);
  return 0;
}

// The body of a net statement, element by element, up to its ")".
int read_net_body(net_statement& st, net_typ* net, const char* name, bool change, bool from_command) {
  char token[kTokenBuffer];
  int code;
  for (;;) {
    if (read_token(&code, token) != 0) return report_unexpected_eof("net");
    if (is_close(token)) return 0;
    if (!is_open(token)) return report_expected_parens(token, "net");
    if (read_token(&code, token) != 0) return report_unexpected_eof("net");
    const char* k = token;
    int result = 0;
    const bool design = !change && !from_command;
    if (word_is(k, "pins")) {
      // A change skips its pins list; pins are altered there through add_pins and delete_pins.
      result = change ? skip_sexpr() : read_name_list(&st.pins, "pins");
    } else if (word_prefix(k, "add_pin_pair", 10) || word_prefix(k, "add_pins", 7) ||
               word_prefix(k, "delete_pins", 10)) {
      // A design file's net changes nothing of this kind; a definition and
      // a session read add_pins and add_pin_pair, a session delete_pins.
      const bool deleting = word_prefix(k, "delete_pins", 10);
      // Both keywords begin with add_pin, so the pair form is ruled out before the element counts
      // as add_pins.
      const bool pins = word_prefix(k, "add_pins", 7) && !word_prefix(k, "add_pin_pair", 10);
      if (pins) st.add_pins = true;
      // The keyword is kept even when no hook can read the pair. read_net then refuses a
      // definition that has pin_change set but no pin_pair.
      if (!deleting && !pins) st.pin_change = k;
      if (pins && !design) {
        result = read_name_list(&st.added_pins, "add_pins");
      } else if (deleting && change) {
        result = read_name_list(&st.deleted_pins, "delete_pins");
      } else if (!deleting && !pins && !design && placement_hooks.plc_read_pin_pair) {
        st.pin_pair = std::make_unique<pin_pair_request>();
        result = placement_hooks.plc_read_pin_pair(st.pin_pair.get());
      } else {
        // Reached by these elements in a design file, by delete_pins in a definition and by
        // add_pin_pair without its hook. The element must still be consumed so that the loop
        // resumes at the next one.
        result = skip_sexpr();
      }
    } else if (word_prefix(k, "property", 6)) {
      result = read_user_properties(&st.properties, "net property");
    } else if (word_is(k, "order")) {
      result = read_name_list(&st.order, "order");
    } else if (word_is(k, "fromto")) {
      auto d = std::make_unique<fromto_descriptor>();
      result = read_fromto(d.get(), name);
      if (result == 0) st.fromtos.push_back(std::move(d));
    } else if (word_is(k, "comp_order")) {
      result = read_name_list(&st.comp_order, "comp_order");
    } else if (word_prefix(k, "net_number", 4)) {
      int n;
      if (read_int_or_report(&n, "net_number") != 0) return 1;
      // A negative number is accepted and ignored, which keeps -1 free to mean not given.
      if (n >= 0) st.net_number = n;
      result = expect_close("net_number");
    } else if (word_prefix(k, "circuit", 4)) {
      result = read_circuit_descriptor(st.scratch, circuit_context::kNet, net);
      st.rule_read = st.circuit_read = true;
    } else if (word_is(k, "rule") && dp_is_pair_rule_text(current_line_text())) {
      const method_rule_object_scope object_scope(8);
      // This branch has to stand before the plain rule branch, as both match the same keyword and
      // the text of the current line decides. The scope is offered the scratch rule, and rule_read
      // is set just when ordinary.read() is true.
      const pair_entry_rule_scope ordinary([&] { return st.scratch; });
      result = pair_rule_translator::instance().net_rule(name);
      if (ordinary.read()) {
        st.rule_read = true;
        rule_kind_marks.design |= rule_kind_bits::kNet;
      }
    } else if (word_is(k, "layer_rule") && dp_is_pair_rule_text(current_line_text())) {
      const pair_entry_rule_scope ordinary([&] { return st.scratch; });
      result = pair_rule_translator::instance().net_layer_rule(name);
      if (ordinary.read()) st.rule_read = rule_marks.net_layer_rules = true;
    } else if (word_is(k, "rule")) {
      bool reorder_given = false;
      const method_rule_object_scope object_scope(8);
      result = read_rule_descriptor(st.scratch, &reorder_given);
      st.rule_read = true;
      rule_kind_marks.design |= rule_kind_bits::kNet;
    } else if (word_is(k, "layer_rule")) {
      result = read_layer_rule(st.scratch);
      st.rule_read = true;
      rule_marks.net_layer_rules = true;
    } else if (word_is(k, "type")) {
      char word[kTokenBuffer];
      if (read_word_then_close(word, "type") != 0) return 1;
      if (word_is(word, "fix")) st.type = 1;
      else if (word_is(word, "normal")) st.type = 0;
      // Written by other tools for a net whose routing must stay as it is:
      // its wires are protected, the net itself stays routable.
      else if (word_is(word, "protect")) st.type = 2;
      else return report_unrecognized_token(word, "type");
      result = expect_close("type");
    } else if (word_prefix(k, "supply", 5)) {
      char word[kTokenBuffer];
      if (read_word_then_close(word, "supply") != 0) return 1;
      if (word_is(word, "power")) st.supply = 1;
      else if (word_is(word, "ground")) st.supply = 2;
      else return report_unrecognized_token(word, "supply");
      result = expect_close("supply");
    } else if (word_prefix(k, "unconnect", 5)) {
      result = read_name_list(&st.marks[MARK_UNCONNECT], "unconnect");
    } else {
      // A keyword that no branch above took must be a mark keyword, or the whole statement fails.
      const mark_keyword* mark = nullptr;
      for (const mark_keyword& m : kMarkKeywords)
        if (m.letters ? word_prefix(k, m.keyword, m.letters) : word_is(k, m.keyword)) mark = &m;
      if (!mark) return report_unrecognized_token(k, "net");
      result = read_name_list(&st.marks[mark->kind], mark->keyword);
    }
    if (result != 0) return 1;
  }
}

void apply_mark(term_typ* t, mark_kind kind) {
  namespace p = term_pin_type;
  // Expose and noexpose exclude each other, and so do source, load and terminator: a new mark
  // clears its rivals and keeps the other bits. Since complete_net applies the kinds in enum
  // order, a pin listed under both source and load ends as a load. Unconnect clears nothing and
  // also sets the pin's fixed flag.
  switch (kind) {
    case MARK_EXPOSE:
      t->pin_type = static_cast<uint8_t>((t->pin_type | p::kExpose) & ~p::kNoExpose);
      break;
    case MARK_NOEXPOSE:
      t->pin_type = static_cast<uint8_t>((t->pin_type & ~p::kExpose) | p::kNoExpose);
      break;
    case MARK_UNCONNECT:
      t->pin_type |= p::kUnconnected;
      t->setFixedFlag(true);
      break;
    default: {
      const uint8_t role = kind == MARK_SOURCE ? p::kSource : kind == MARK_LOAD ? p::kLoad : p::kTerminator;
      t->pin_type = static_cast<uint8_t>((t->pin_type & ~(p::kSource | p::kLoad | p::kTerminator)) | role);
      break;
    }
  }
}

// The pins a mark reference names on the net: the pin, or every pin of the
// component that belongs to the net.
std::vector<term_typ*> marked_pins(const std::string& ref, net_typ* net) {
  std::vector<term_typ*> pins;
  std::string comp, pin;
  // Without a separating dash the reference is a component name: U1 yields the pins of U1 that are
  // on this net, U1-3 at most one pin. An empty result makes the caller report the reference.
  if (pin_reference_dash(ref.c_str()) < 0) {
    if (place_typ* c = find_component(strip_reference_quotes(ref).c_str()))
      for (term_typ* t = c->pins; t; t = t->next_in_list)
        if (t->net() == net) pins.push_back(t);
    return pins;
  }
  place_typ* c = nullptr;
  if (term_typ* t = find_referenced_pin(ref.c_str(), &comp, &pin, &c))
    if (t->net() == net) pins.push_back(t);
  return pins;
}

int count_pins(const net_typ* net) {
  int n = 0;
  for (const term_typ* t = net->first_term; t; t = t->pterm)
    if (t->isPinOrSmd()) ++n;
  return n;
}

// The components a comp_order name or pattern stands for, in order.
int comp_order_components(const std::vector<std::string>& names, link_typ** list) {
  // *list must be null on entry, as nothing is written when no component is found. Links follow
  // the order of the names, and within a pattern the order of the component list. A name without a
  // match fails the call, but is passed over in IC mode.
  link_typ** tail = list;
  for (const std::string& raw : names) {
    const std::string name = strip_reference_quotes(raw);
    std::vector<place_typ*> found;
    if (has_wildcard(name.c_str(), 0)) {
      int trailing = 0;
      char* expression = wildcard_to_regexp(name.c_str(), &trailing);
      // If the pattern gives no program, the loop below ends at once and the name counts as not
      // found.
      regexp_program* program = expression ? regexp_compile(expression) : nullptr;
      free_string(expression);
      for (place_typ* c = place_typ::firstPlace(); c && program; c = c->next)
        if (regexp_execute(program, c->name())) found.push_back(c);
      regexp_free(program);
    } else if (place_typ* c = find_component(name.c_str())) {
      found.push_back(c);
    }
    if (found.empty() && !is_ic_mode()) return 1;
    for (place_typ* c : found) {
      *tail = new_link_to(c);
      tail = &(*tail)->next;
    }
  }
  return 0;
}

void protect_wires_of_net(net_typ* net) {
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (w->state() == WIRE_DELETED) continue;
    w->attributes = static_cast<uint16_t>(w->attributes | wire_attr::kProtect);
    w->setProtectedMark(true);
  }
}

// Everything the statement read, applied to one net.
int complete_net(net_statement& st, net_typ* net, bool design, bool was_current) {
  // Pins.
  for (const std::string& ref : st.pins) {
    // resolve_pin_ref itself puts the pin on the net, so the loop needs just its result. In IC
    // mode a failure is reported and the next pin is tried.
    term_typ* pin = nullptr;
    place_typ* c = nullptr;
    if (resolve_pin_ref(ref.c_str(), !design, &pin, &c, nullptr, net) != 0) {
      emit_message("pinRefNotFoundInNet", ref.c_str(), net_name(net));
      if (!is_ic_mode()) return 1;
    }
  }
  // The pin order: a link between each pin and the next.
  term_typ* previous = nullptr;
  for (const std::string& ref : st.order) {
    term_typ* pin = nullptr;
    place_typ* c = nullptr;
    if (resolve_pin_ref(ref.c_str(), !design, &pin, &c, nullptr, net) != 0 || !pin) {
      emit_message("pinRefNotFoundInNet", ref.c_str(), net_name(net));
      if (!is_ic_mode()) return 1;
      continue;
    }
    // The first pin makes no link, so A, B, C give A-B and B-C. A reference that fails in IC mode
    // leaves previous alone: if B is the bad one, A is linked to C.
    if (previous && make_order_link(net, previous, pin) != 0) return 1;
    previous = pin;
  }
  if (st.rule_read) {
    if (!net->own_rule) net->own_rule = clone_rule(nullptr);
    overlay_rule(net->own_rule, st.scratch, &default_rule(), true, true);
    net->own_rule->layer_rules = merge_layer_rule_lists(net->own_rule->layer_rules, st.scratch->layer_rules);
    normalise_segment_lists(net->own_rule);
    // This follows the last edit of own_rule, so that rules looked up afterwards are derived from
    // its final contents.
    invalidate_rule_cache();
  }
  // Fixed state, supply kind, number and properties.
  if (st.type == 1) net->flags |= net_flags::kFixed;
  else if (st.type == 0 || st.type == 2 || (design && !was_current)) net->flags &= ~net_flags::kFixed;
  if (st.type == 2) {
    // Wires the net already has are protected now; remembering the net covers those read later.
    // The later pass sets the same marks again, which changes nothing on wires already done.
    protect_wires_of_net(net);
    the_network_reader_state().protected_nets.push_back(net);
  }
  // Power and ground exclude each other, so setting one clears the other. In IC mode either of
  // them also sets kPowerNet.
  if (st.supply == 1) net->flags = (net->flags | net_flags::kPowerSupply) & ~net_flags::kGroundSupply;
  else if (st.supply == 2) net->flags = (net->flags | net_flags::kGroundSupply) & ~net_flags::kPowerSupply;
  if (st.supply > 0 && is_ic_mode()) net->flags |= net_flags::kPowerNet;
  if (st.net_number >= 0) net->net_number = st.net_number;
  for (user_property_typ* u = st.properties; u; u = u->next) apply_user_property(net, PROP_NET, u);
  // Pin marks.
  for (int kind = MARK_EXPOSE; kind <= MARK_UNCONNECT; ++kind)
    for (const std::string& ref : st.marks[kind]) {
      const std::vector<term_typ*> pins = marked_pins(ref, net);
      // A mark that finds no pin is reported but does not fail the statement, whereas a bad entry
      // in pins or order does outside IC mode.
      if (pins.empty()) emit_message("pinNotFoundInNet", ref.c_str(), net_name(net));
      for (term_typ* t : pins) apply_mark(t, static_cast<mark_kind>(kind));
    }
  // From-tos.
  for (auto& d : st.fromtos)
    if (create_fromto(d.get(), net, design ? 0 : 1, nullptr) != 0) return 1;
  // The component order.
  if (!st.comp_order.empty()) {
    link_typ* components = nullptr;
    const int r = comp_order_components(st.comp_order, &components);
    if (r == 0 && components) comp_order_chain(components, net);
    // Freed before r is tested, because a failing call may already have linked the components of
    // earlier names.
    free_links(components);
    if (r != 0) return 1;
  }
  // With a boundary file a net whose terminals have no shapes is fixed.
  if (startup.has_boundary) {
    // A net without terminals counts as unshaped as well. This step comes last, so it fixes the
    // net even if the statement said type normal.
    bool shaped = false;
    for (term_typ* t = net->first_term; t && !shaped; t = t->pterm) shaped = t->shape != nullptr;
    if (!shaped) net->flags |= net_flags::kFixed;
  }
  return 0;
}

// The nets a define or change statement's name stands for.
std::vector<net_typ*> matching_nets(const std::string& name) {
  // The result is empty for an unknown plain name and for a pattern that fits nothing. Matches
  // keep the order of the net list, and read_net reads the body with the first of them as current
  // net.
  std::vector<net_typ*> nets;
  if (!has_wildcard(name.c_str(), 0)) {
    if (net_typ* n = find_net(name.c_str())) nets.push_back(n);
    return nets;
  }
  int trailing = 0;
  char* expression = wildcard_to_regexp(name.c_str(), &trailing);
  regexp_program* program = expression ? regexp_compile(expression) : nullptr;
  free_string(expression);
  for (net_typ* n = net_typ::firstNet(); n && program; n = n->next)
    if (regexp_execute(program, n->name)) nets.push_back(n);
  regexp_free(program);
  return nets;
}

// -- the section ---------------------------------------------------------------------------

int read_network_entries();

int read_network_file() {
  std::string name;
  int code;
  if (read_token_text(&code, name, TOKEN_FILE_NAME) != 0) return report_unexpected_eof("file");
  if (expect_close("file") != 0) return 1;
  if (open_sexpr_file(design_relative_path(name).c_str(), false) != 0) return 1;
  // The depth is raised after the file has been opened, so the failures above have nothing to
  // undo.
  ++the_network_reader_state().nesting;
  const int result = read_network_entries();
  --the_network_reader_state().nesting;
  // The context is shown before the file is closed, while the reader still stands at the place of
  // the error.
  if (result != 0) show_token_error_context(true);
  close_sexpr_file();
  return result;
}

int read_network_entries() {
  char token[kTokenBuffer];
  int code;
  for (;;) {
    // A nested network file ends at its end; the section itself only at
    // its ")", so a design cut short is not taken for a smaller one.
    if (read_token(&code, token) != 0) return the_network_reader_state().nesting > 0 ? 0 : report_section_cut("network");
    if (is_close(token)) return 0;
    if (!is_open(token)) return report_expected_parens(token, "network");
    if (read_token(&code, token) != 0) return report_unexpected_eof("network");
    const char* k = token;
    int result;
    // Only a net's own body reads its from-tos as the net's; groups, pairs
    // and the other entries name their nets, and a from-to there must not
    // be taken for one of the net read last.
    if (!word_is(k, "net") && !word_is(k, "file")) set_current_net(nullptr);
    if (word_is(k, "net")) {
      result = read_net(nullptr, false, false);
    } else if (word_is(k, "class")) {
      result = read_class(nullptr);
    } else if (word_is(k, "group")) {
      result = read_group(0);
    } else if (word_is(k, "class_pair") || word_is(k, "class_class")) {
      result = read_class_pair(nullptr);
      if (result == 0) rule_kind_marks.design |= rule_kind_bits::kClassPair;
    } else if (word_is(k, "bundle")) {
      result = read_bundle(0);
    } else if (word_is(k, "pair")) {
      result = read_pair_section(0);
    } else if (word_is(k, "group_set")) {
      result = read_group_set(nullptr);
    } else if (word_is(k, "file")) {
      result = read_network_file();
    } else if (word_is(k, "layer_set")) {
      result = read_layer_set();
    } else {
      return report_unrecognized_token(k, "network");
    }
    // read_network_file hands this result up unchanged, so an error in a nested file also ends the
    // section that named it.
    if (result != 0) return result;
  }
}

}  // namespace

// Gives the index of the last dash outside quotes, or -1. A dash at index 0 does not count, so a
// name may begin with one: U-1-3 gives 3 and -5 gives -1. With " as the quote, "U-1"-3 gives 5.
int pin_reference_dash(const char* text) {
  const char q = quote_char();
  bool quoted = false;
  int dash = -1;
  for (int i = 0; text[i]; ++i) {
    if (q && text[i] == q) quoted = !quoted;
    else if (text[i] == '-' && !quoted && i > 0) dash = i;
  }
  return dash;
}

// Quote characters are removed wherever they stand, not just as an outer pair, since either half
// of a reference may be quoted by itself.
std::string strip_reference_quotes(const std::string& text) {
  std::string out;
  const char q = quote_char();
  for (char c : text)
    if (!q || c != q) out += c;
  return out;
}

term_typ* referenced_pin_or_report(const char* reference, place_typ** owner_out) {
  if (pin_reference_dash(reference) < 0) {
    emit_message("unlawRefDsgntr", reference);
    return nullptr;
  }
  std::string component, pin_name;
  place_typ* owner = nullptr;
  term_typ* pin = find_referenced_pin(reference, &component, &pin_name, &owner);
  if (!owner) {
    find_comp_or_warn(component.c_str());
    return nullptr;
  }
  // The owner is handed out before the pin is known, so a caller can get a component together with
  // a null pin. On the failures above *owner_out is left untouched.
  if (owner_out) *owner_out = owner;
  if (pin) return pin;
  // The component lookup's pin check: a name written with leading zeros
  // still finds its pin, and a missing pin is reported and counted as the
  // net reader's are.  No net is being read, so any pin found will do.
  term_typ* found = nullptr;
  resolve_net_pin(pin_name.c_str(), owner, &found, nullptr, nullptr);
  return found;
}

term_typ* find_referenced_pin(const char* text, std::string* component, std::string* pin, place_typ** found) {
  // The outputs are first filled from the split at the last dash and are replaced only when
  // another split names a pin. After a null return they still describe that first split, and a
  // null *found tells a missing component from a missing pin.
  split_pin_reference(text, component, pin);
  *found = find_component(component->c_str());
  if (*found)
    if (term_typ* t = find_component_pin(*found, pin->c_str())) return t;
  // A pin named "-" or a component name with a "-" in it: the other dashes
  // are tried from the right, and the first split that names a pin holds.
  const char q = quote_char();
  const std::string t = text;
  bool quoted = false;
  std::vector<size_t> dashes;
  for (size_t i = 0; i < t.size(); ++i) {
    if (q && t[i] == q) quoted = !quoted;
    else if (t[i] == '-' && !quoted && i > 0) dashes.push_back(i);
  }
  // U1-- has dashes at 2 and 3. The split at 3 gives component U1- with an empty pin; if that
  // names no pin, the split at 2 gives U1 with the pin named "-".
  for (auto it = dashes.rbegin(); it != dashes.rend(); ++it) {
    const std::string c = strip_reference_quotes(t.substr(0, *it));
    const std::string p = strip_reference_quotes(t.substr(*it + 1));
    place_typ* candidate = find_component(c.c_str());
    if (!candidate) continue;
    if (term_typ* pin_found = find_component_pin(candidate, p.c_str())) {
      *component = c;
      *pin = p;
      *found = candidate;
      return pin_found;
    }
  }
  return nullptr;
}

void split_pin_reference(const char* text, std::string* component, std::string* pin) {
  // Nothing is looked up here. U1-3 gives U1 and 3, while text without a separator becomes the
  // component and leaves the pin empty.
  const int dash = pin_reference_dash(text);
  const std::string t = text;
  if (dash < 0) {
    *component = strip_reference_quotes(t);
    pin->clear();
    return;
  }
  *component = strip_reference_quotes(t.substr(0, static_cast<size_t>(dash)));
  *pin = strip_reference_quotes(t.substr(static_cast<size_t>(dash) + 1));
}

// With list, matching pins are appended to it and the net stays unchanged. Without it the pin goes
// to *pin_out and, where resolve_net_pin returns one to add, onto the net. A return of 0 does not
// promise a pin, since a list may gain nothing.
int resolve_pin_ref(const char* text, bool define_or_change, term_typ** pin_out, place_typ** comp_out,
                    std::vector<term_typ*>* list, net_typ* net) {
  (void)define_or_change;
  *pin_out = nullptr;
  *comp_out = nullptr;
  // The word counts as a keyword just when a list is given. It gathers the selected pins of all
  // components, whatever net they are on.
  if (list && word_prefix(text, "selected", 6)) {
    for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
      for (term_typ* t = c->pins; t; t = t->next_in_list)
        if (t->isSelected()) list->push_back(t);
    return 0;
  }
  if (pin_reference_dash(text) < 0) {
    // In IC mode a bare name may stand for a port, but just for one already on the given net.
    // Other text without a dash is an error in either mode.
    if (is_ic_mode() && net) {
      const std::string name = strip_reference_quotes(text);
      for (term_typ* t = net->first_term; t; t = t->pterm)
        if ((t->flags2 & term_flags2::kPort) && compare_term_name(t, name.c_str())) {
          *pin_out = t;
          if (list) list->push_back(t);
          return 0;
        }
    }
    emit_message("unlawRefDsgntr", text);
    return 1;
  }
  std::string comp, pin_name;
  place_typ* c = nullptr;
  // The split that names a pin, else the one at the last dash.
  find_referenced_pin(text, &comp, &pin_name, &c);
  if (!c) {
    find_comp_or_warn(comp.c_str());
    // In IC mode an unknown component counts as success with both outputs null, which is why the
    // order loop in complete_net tests the pin as well.
    return is_ic_mode() ? 0 : 1;
  }
  *comp_out = c;
  if (list) {
    for (term_typ* t = c->pins; t; t = t->next_in_list)
      if (compare_term_name(t, pin_name.c_str())) {
        list->push_back(t);
        // In IC mode several terminals of a component may share the name and are all listed;
        // otherwise the first match ends the search.
        if (!is_ic_mode()) break;
      }
    return 0;
  }
  // The pin check of the component lookup reports a missing pin or one on
  // another net; such a pin stays with the net that named it first.
  term_typ* found = nullptr;
  net_typ* found_net = nullptr;
  term_typ* addable = resolve_net_pin(pin_name.c_str(), c, &found, net, &found_net);
  if (!found) return 1;
  *pin_out = found;
  // Without a net nothing is added. A net that resolve_net_pin reports for the pin becomes the
  // reader's current net instead.
  if (!net) {
    if (found_net) set_current_net(found_net);
    return 0;
  }
  // A found pin with nothing to add still counts as resolved, and the net stays as it is.
  if (addable) net->addTerm(addable);
  return 0;
}

// With neither flag set this is a design file's net, which is made when absent. A change also
// makes a missing net, while a definition needs add_pins for a name it does not find. After a
// failure out_list may hold the nets completed before it.
int read_net(link_typ** out_list, bool change, bool from_command) {
  if (out_list) *out_list = nullptr;
  std::string name;
  int code;
  if (read_token_text(&code, name, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("net");
  const bool design = !change && !from_command;
  std::vector<net_typ*> nets;
  bool was_current = false;
  bool new_name = false;
  if (design) {
    net_typ* existing = find_net(name.c_str());
    // This has to be read before set_current_net below makes the net current; complete_net needs
    // it for the fixed flag.
    was_current = existing && existing == reader_current_net();
    nets.push_back(get_net(name.c_str()));
  } else {
    nets = matching_nets(name);
    if (nets.empty()) {
      // A pattern cannot name a net to be made, so a definition whose pattern matches nothing
      // gives a message, skips its body and succeeds.
      if (from_command && has_wildcard(name.c_str(), 0)) {
        const char w[2] = {wildcard_char(), 0};
        emit_message("noNewNetIsGenerated", w);
        return skip_sexpr() == 0 ? 0 : 1;
      }
      if (change) {
        // A made-up name is checked against the prefixes the design's own
        // nets leave free before the net is made.
        if (is_ic_mode()) {
          init_must_join_prefix();
          init_serial_node_prefix();
        }
        nets.push_back(get_net(name.c_str()));
      } else {
        // Whether the name may become a net depends on add_pins, which is known only after the
        // body has been read.
        new_name = true;
      }
    }
    for (net_typ* n : nets) hide_net_connections(n);
  }
  if (!nets.empty()) set_current_net(nets.front());
  net_statement st;
  if (read_net_body(st, nets.empty() ? nullptr : nets.front(), name.c_str(), change, from_command) != 0) return 1;
  int result = 0;
  if (new_name && !st.add_pins) {
    emit_message("netNotFound", name.c_str());
    return 1;
  }
  // The new net is made after the checks of its body, so a syntax error or a missing add_pins
  // leaves no empty net behind.
  if (new_name && from_command && !st.added_pins.empty()) nets.push_back(get_net(name.c_str()));
  // Pin changes need a single target. With several matches they are reported and then dropped by
  // the size tests below, while rules, marks and the rest still go to each match.
  if (nets.size() > 1 && (!st.pin_change.empty() || !st.added_pins.empty() || !st.deleted_pins.empty())) {
    emit_message("noAddPinsForWildCardNet");
  } else if (from_command && !st.pin_change.empty() && !st.pin_pair) {
    // A definition that cannot put its pins on the net fails: nothing of
    // the statement is applied.
    emit_message("featNotSupport", st.pin_change.c_str(), "Kestrove");
    return 1;
  }
  // Nets completed before a failing one keep their changes, and out_list holds just those, the
  // latest first.
  for (net_typ* net : nets) {
    set_current_net(net);
    if (complete_net(st, net, design, was_current) != 0) {
      result = 1;
      break;
    }
    if (out_list) {
      link_typ* l = new_link_to(net);
      l->next = *out_list;
      *out_list = l;
    }
  }
  // The pin steps wait until the net is complete. A refused pin pair sets result to 1, which also
  // stops the pin lists and the checks below.
  if (result == 0 && nets.size() == 1 && st.pin_pair && placement_hooks.plc_add_pin_pair &&
      placement_hooks.plc_add_pin_pair(nets.front(), st.pin_pair.get()) != 0)
    result = 1;
  // A change hands over both lists even when they are empty; a definition calls its hook just for
  // a nonempty list.
  if (result == 0 && nets.size() == 1 && change && placement_hooks.plc_apply_session_pin_changes)
    placement_hooks.plc_apply_session_pin_changes(nets.front(), st.added_pins, st.deleted_pins);
  else if (result == 0 && nets.size() == 1 && !st.added_pins.empty() && placement_hooks.plc_add_pins_by_name)
    placement_hooks.plc_add_pins_by_name(nets.front(), st.added_pins);
  if (result == 0 && design && !is_ic_mode())
    for (net_typ* net : nets)
      if (!net->isPower() && !net->fixed() && count_pins(net) > kSignalNetPinLimit)
        emit_message("sigNetHasManyPins", net_name(net), format_int(count_pins(net)));
  // The check follows the loop, so the nets of the statement already have the circuit overlaid on
  // their own rules.
  if (result == 0 && st.circuit_read)
    for (net_typ* net : nets) check_net_rules(nullptr, net, net_check::kUseLayerAccess);
  return result;
}

int read_network_section() {
  const int result = read_network_entries();
  if (result != 0) return result;
  // The table is grown once the section's classes have been read, and left alone when there are
  // none.
  if (class_count() > 0) grow_pair_rule_table();
  for (net_typ* net = net_typ::firstNet(); net; net = net->next) {
    // Nets and pins that exist when the section ends are marked as the design's own, whichever
    // entry created them.
    net->flags2 |= net_flags::kDesignNet;
    for (term_typ* t = net->first_term; t; t = t->pterm)
      if (t->isPinOrSmd()) t->flags2 |= term_flags2::kDesignPin;
  }
  // Start-up's fixed nets come after the statements, so type normal in the file cannot undo them.
  // A name without a net is passed over silently.
  for (const std::string& name : startup.fixed_nets)
    if (net_typ* net = find_net(name.c_str())) net->flags |= net_flags::kFixed;
  return 0;
}

// Call this after the wires have been read and before reset_network_reader empties the list. Plain
// pointers are kept, so the nets must still exist.
void protect_wires_of_protected_nets() {
  for (net_typ* net : the_network_reader_state().protected_nets) protect_wires_of_net(net);
}

// Without this, net pointers of the previous design would stay in the protected list for the next
// load.
void reset_network_reader() { the_network_reader_state() = network_reader_state(); }
