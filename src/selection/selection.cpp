// Selection of nets, wires, terminals and components.  Every flag change goes
// through the undoable select primitives, so that an undone command restores
// what was selected.
#include "selection/selection.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "database/comp_order.h"
#include "database/component.h"
#include "database/guide.h"
#include "database/links.h"
#include "database/net.h"
#include "database/pair_access.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/wire_removal.h"
#include "database/wire_runs.h"
#include "geometry/shape.h"
#include "runtime/batch_answers.h"
#include "runtime/display_hooks.h"
#include "database/placement/place_groups.h"
#include "runtime/hash_table.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/strings.h"
#include "runtime/shell_state.h"
#include "undo/undo.h"
#include "undo/undo_commands.h"

// Keeps the selection state of nets, wires, terminals and components consistent with one another.
// A request by name or kind is resolved to objects, a toggle is decided once at the top, and the
// decision then flows down: from a net to its wires, paired nets and terminals, from a component
// to its pins and the wire runs that leave them. Unselecting is held back where another selected
// owner, a net or a component, still claims the object. Counts and list positions are cached
// against command_counter, so a change made later in the same command needs recount_selection.
// confirm_message puts the yes/no questions.
selection_counters selection_counts;
// While this is true confirm_message answers yes without asking or printing; the question is still
// remembered.
bool companion_link_answering = false;

namespace {

// The counters are current while the stamp equals the command serial number;
// the stamp starts where no serial number is.
int64_t counts_stamp = -1;
// The component most recently made current. The name form of select_components_by_kind compares
// against it to clear it when that component is unselected.
place_typ* last_component = nullptr;

// A toggle reads as "Select", whatever it does to the individual objects.
const char* action_word(int mode) { return mode == SELECT_OFF ? "Unselect" : "Select"; }

// The position of an object in its list, counted from the first record (-1
// when absent).  The last answer is remembered for the length of a command,
// so that lookups in list order cost one step each; the stamp keeps a record
// freed by an earlier command from being walked from.
template <typename T>
struct list_position {
  // The list head of the last answer. A different head means a different or changed list, and the
  // remembered position is then ignored.
  const T* first = nullptr;
  const T* object = nullptr;
  int index = -1;
  int64_t stamp = -1;

  template <typename Next>
  int find(const T* head, const T* wanted, Next next) {
    if (!wanted) return -1;
    const T* from = head;
    int i = 0;
    // The remembered record is used only within the same command and for the same head. Records
    // must therefore not be inserted or removed in front of it during a command, or the remembered
    // index would be wrong.
    if (stamp == command_counter && first == head && object && index >= 0) {
      if (object == wanted) return index;
      // The search goes on behind the last hit. In a list A B C D with C remembered at 2, asking
      // for D starts at D with index 3 and ends after one comparison.
      from = next(object), i = index + 1;
    }
    // The first pass covers the part behind the last hit. If that fails, the second starts again
    // from the head, so a request that goes backwards is still answered correctly.
    for (int pass = 0; pass < 2; ++pass) {
      for (const T* o = from; o; o = next(o), ++i)
        if (o == wanted) {
          first = head, object = o, index = i, stamp = command_counter;
          return i;
        }
      // A pass that began at the head has seen the whole list, so the object is absent and a
      // second walk would find nothing new.
      if (from == head) break;
      from = head, i = 0;
    }
    return -1;
  }
};

}  // namespace

int net_list_index(const net_typ* net) {
  // The cache lives as long as the program and serves this list alone. A net that is not on the
  // list starting at firstNet gives -1, which mark_list_item ignores.
  static list_position<net_typ> cache;
  return cache.find(net_typ::firstNet(), net, [](const net_typ* n) -> const net_typ* { return n->next; });
}

namespace {

int component_list_index(const place_typ* c) {
  static list_position<place_typ> cache;
  return cache.find(place_typ::firstPlace(), c, [](const place_typ* p) -> const place_typ* { return p->next; });
}

// The "select" mark of one item of a GUI list, through the undoable primitives.
void mark_list_item(const char* list, int index, bool on) {
  if (index < 0) return;
  if (on) irtu_GuiListvarAddSelectIndices(list, "select", &index, 1);
  else irtu_GuiListvarRemoveSelectIndices(list, "select", &index, 1);
}

bool is_pin(const term_typ* t) { return t && t->isPinOrSmd(); }

// Such a pin belongs to the component's selection, so unselecting a net or a wire must not take it
// away.
bool pin_of_selected_component(const term_typ* t) {
  if (!is_pin(t)) return false;
  place_typ* c = t->component();
  return c && c->isSelected();
}

// A METAL terminal made for a polygon wire or an IO port.
bool selection_is_polygon_term(const term_typ* t) { return t && t->isWiringPolygon(); }

bool wire_live(const wire_typ* w) { return w->state() != WIRE_DELETED; }

// Selecting is unconditional, but unselecting passes over a pin whose component is selected.
// Unselecting a net between selected U1 and unselected U2 clears the pin on U2 and leaves the one
// on U1.
void select_term_keep_component_pins(term_typ* t, bool select, bool draw) {
  if (select) irtu_SelectTerm(t, draw);
  else if (!pin_of_selected_component(t)) irtu_UnselectTerm(t, draw);
}

net_typ* first_selected_net() {
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    if (n->flags & net_flags::kSelected) return n;
  return nullptr;
}

// An existing last net is kept; otherwise the first selected net in list order takes its place, or
// null when none is selected.
void choose_last_net_if_none() {
  if (!last_selected_net) irtu_SetLastNet(first_selected_net());
}

// Counting stops at the limit, so asking whether a net has two terminals costs two steps even on a
// net with thousands.
int term_count(const net_typ* net, int limit) {
  int n = 0;
  for (term_typ* t = net->first_term; t && n < limit; t = t->pterm) ++n;
  return n;
}

// Steps 2 to 7 of one net's selection with the decided mode.
// The wires of the other connections paired with the net's connections get
// the same selection; their nets are collected for redrawing.
void select_paired_connections(net_typ* net, int decided, std::vector<net_typ*>* touched) {
  // Both guide lists of the net are walked, and for each guide its partners in the pair. Wires of
  // the partner's path get the decided state, never a toggle, so meeting a wire twice does no
  // harm. Each net touched is listed once for the redraw.
  for (guide_typ* list : {net->first_guides, net->second_guides})
    for (guide_typ* g = list; g; g = g->next) {
      dp_pair_wire_iter it;
      for (guide_typ* other = dp_first_pair_wire(g, &it); other; other = dp_next_pair_wire(&it)) {
        if (other == g) continue;
        for (link_typ* l = other->path; l; l = l->next) {
          auto* w = static_cast<wire_typ*>(l->item);
          // A path may still name a wire that left its net's topology.
          if (!w || !wire_live(w) || !w->net()) continue;
          set_wire_selection(w, decided, false);
          if (std::find(touched->begin(), touched->end(), w->net()) == touched->end()) touched->push_back(w->net());
        }
      }
    }
}

void select_one_net(net_typ* net, int mode, bool draw, bool with_pair, bool with_polygon_terms) {
  // Read before the primitives below change the flag; both the toggle decision and the question
  // whether the list mark has to change depend on the old value.
  const bool was_selected = (net->flags & net_flags::kSelected) != 0;
  const bool unselect = mode == SELECT_OFF || (mode == SELECT_TOGGLE && was_selected);
  // Recorded before any flag changes, so that undo, which runs the records backwards, redraws the
  // net after its selection has been restored.
  if (draw) irtu_DrawNetOnUndo(net);
  if (unselect) {
    irtu_UnselectNet(net);
    if (was_selected) mark_list_item("net", net_list_index(net), false);
  } else {
    irtu_SelectNet(net);
    if (!was_selected) mark_list_item("net", net_list_index(net), true);
  }
  // The wires follow the net's decision instead of being toggled singly. A net that was not
  // selected but had three of its five wires selected ends with all five selected.
  const int decided = unselect ? SELECT_OFF : SELECT_ON;
  bool paired = false;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (!wire_live(w)) continue;
    set_wire_selection(w, decided, false);
    // Looking up the paired connections is worthwhile only if at least one wire of this net is
    // paired, so the loop notes that on its way.
    if (with_pair && dp_conn_paired(w)) paired = true;
  }
  std::vector<net_typ*> touched;
  if (paired) select_paired_connections(net, decided, &touched);
  term_typ* first = net->first_term;
  // A net with a single terminal, or with no wires, leaves its terminals alone; the exception is a
  // net whose first terminal is a wiring polygon, since the copper itself can then be selected.
  if ((term_count(net, 2) >= 2 && net->first_wire) || selection_is_polygon_term(first)) {
    for (term_typ* t = first; t; t = t->pterm) {
      if (selection_is_polygon_term(t) && !with_polygon_terms) continue;
      select_term_keep_component_pins(t, !unselect, false);
    }
  }
  if (draw) {
    emit_message_limited(25, "netInfoAction", net_name(net),
                         (net->flags & net_flags::kSelected) ? "Select" : "Unselect");
    // The net may already be listed through a paired connection; adding it only when absent keeps
    // it from being redrawn twice.
    if (std::find(touched.begin(), touched.end(), net) == touched.end()) touched.push_back(net);
    // Each rebuilds the terminal links, redraws and records the redraw for redo.
    for (net_typ* n : touched) irtu_draw_net(n);
  }
  net->flags2 |= net_flags::kSelectVisited;
}

// Stops at the first wire whose state equals want_selected, so the answer is about existence and
// not a count.
bool counts_walk_wire(bool want_selected, bool include_deleted) {
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
      if (!include_deleted && !wire_live(w)) continue;
      if (w->isSelected() == want_selected) return true;
    }
  return false;
}

// Fixed wires and the wires of fixed nets do not count, even when they are selected.
bool is_selected_unroute(const wire_typ* w, const net_typ* n) {
  return wire_live(w) && w->isUnrouted() && !w->fixed() && w->isSelected() && !n->fixed();
}

}  // namespace

// Appends to what the caller already has and adds no net twice, so it can be called repeatedly on
// one vector. With special_only, a matching net without the special flag is passed over. The match
// list is released once its nets have been copied out.
void for_each_matching(const char* pattern, net_typ* first, bool special_only, std::vector<net_typ*>* out) {
  link_typ* found = match_names_wild(
      pattern, first, [](void* o) -> void* { return static_cast<net_typ*>(o)->next; },
      [](void* o) -> const char* { return static_cast<net_typ*>(o)->name; }, names_case_sensitive, nullptr);
  for (link_typ* l = found; l; l = l->next) {
    auto* n = static_cast<net_typ*>(l->item);
    if (special_only && !(n->flags & net_flags::kSpecial)) continue;
    if (std::find(out->begin(), out->end(), n) == out->end()) out->push_back(n);
  }
  free_links(found);
}

std::vector<net_typ*> nets_matching(const char* pattern) {
  std::vector<net_typ*> matches;
  if (!pattern) return matches;
  // A net found under the exact name is taken alone; the text is tried as a pattern only when
  // there is none.
  if (net_typ* exact = find_net(pattern)) matches.push_back(exact);
  else for_each_matching(pattern, net_typ::firstNet(), false, &matches);
  return matches;
}

std::vector<net_typ*> special_nets_matching(const char* pattern) {
  std::vector<net_typ*> matches;
  if (pattern) for_each_matching(pattern, first_special_net(), true, &matches);
  return matches;
}

// Unlike the lookup of nets there is no exact-name shortcut: the text is always matched as a
// pattern. Order follows the match list, without duplicates.
std::vector<place_typ*> matching_components(const char* pattern) {
  std::vector<place_typ*> out;
  link_typ* found = match_names_wild(
      pattern, place_typ::firstPlace(), [](void* o) -> void* { return static_cast<place_typ*>(o)->next; },
      [](void* o) -> const char* { return static_cast<place_typ*>(o)->pname; }, names_case_sensitive, nullptr);
  for (link_typ* l = found; l; l = l->next) {
    auto* c = static_cast<place_typ*>(l->item);
    if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
  }
  free_links(found);
  return out;
}

namespace {

// The components that select_component_objects has handled in this pass.
std::set<place_typ*>& visited_components() {
  // Allocated once and never destroyed, so it stays usable during program exit.
  // select_components_by_kind empties it at the start of each pass.
  static auto* s = new std::set<place_typ*>;
  return *s;
}

// Selects or unselects the wire runs that leave the pin.
void select_pin_runs(term_typ* pin, bool select, bool draw) {
  // The terminal links are used as they stand, so they must be up to date; select_component_term
  // rebuilds them before it calls this.
  net_typ* net = pin->net();
  const bool net_selected = net && (net->flags & net_flags::kSelected);
  // The wires are copied out first, so the loop that collects and selects runs does not depend on
  // its place in the pin's link list.
  std::vector<wire_typ*> leaving;
  for (link_typ* l = pin->wireLinks(); l; l = l->next)
    if (l->item) leaving.push_back(static_cast<wire_typ*>(l->item));
  for (wire_typ* first : leaving) {
    if (!wire_live(first)) continue;
    for (wire_typ* w = collect_wire_run(first, 0); w; w = w->run_link) {
      // A run can end at this marker as well as at null, and the marker must not be treated as a
      // wire.
      if (w == stale_run_marker()) break;
      if (!wire_live(w)) continue;
      if (select) irtu_SelectWire(w, draw);
      else if (!net_selected) irtu_UnselectWire(w, draw);
    }
  }
}

}  // namespace

// -- counters ------------------------------------------------------------------------------

bool selection_counts_current() { return counts_stamp == command_counter; }

void update_selection_counts() {
  // Repeated calls within one command cost nothing, but they also do not see later changes;
  // recount_selection forces a new walk.
  if (selection_counts_current()) return;
  counts_stamp = command_counter;
  selection_counts = selection_counters{};
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    // The flag is rebuilt from nothing: cleared for the net, then set by the first live selected
    // wire.
    n->flags2 &= ~net_flags::kHasSelectedWire;
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
      if (!wire_live(w)) continue;
      if (w->isSelected()) {
        ++selection_counts.selected_wires;
        n->flags2 |= net_flags::kHasSelectedWire;
      } else {
        ++selection_counts.unselected_wires;
      }
      // These wires were already counted above as selected; the two counters overlap.
      if (is_selected_unroute(w, n)) ++selection_counts.selected_unroutes;
    }
    // A selected net counts only when it has wires and is not fixed.
    if ((n->flags & net_flags::kSelected) && n->first_wire && !n->fixed()) ++selection_counts.selected_nets;
  }
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
    if (c->isSelected()) ++selection_counts.selected_components;
}

void recount_selection() {
  // The stamp no longer matches, so the update below cannot return early.
  counts_stamp = -1;
  update_selection_counts();
}

bool any_wire_selected() {
  if (selection_counts_current()) return selection_counts.selected_wires > 0;
  return counts_walk_wire(true, true);
}

// True also when there are no wires, since none is unselected then. partial_wire_selection
// therefore asks for a selected wire as well.
bool all_wires_selected() {
  if (selection_counts_current()) return selection_counts.unselected_wires == 0;
  return !counts_walk_wire(false, true);
}

bool partial_wire_selection() { return any_wire_selected() && !all_wires_selected(); }

// The walk answers this one question and leaves the cache and its stamp untouched.
int count_selected_unroutes() {
  if (selection_counts_current()) return selection_counts.selected_unroutes;
  int count = 0;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
      if (is_selected_unroute(w, n)) ++count;
  return count;
}

int count_selected_nets() {
  if (selection_counts_current()) return selection_counts.selected_nets;
  int count = 0;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    if (n->flags & net_flags::kSelected) ++count;
  return count;
}

bool any_net_selected() {
  if (selection_counts_current()) return selection_counts.selected_nets > 0;
  return count_selected_nets() > 0;
}

bool any_component_selected() {
  if (selection_counts_current()) return selection_counts.selected_components > 0;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
    if (c->isSelected()) return true;
  return false;
}

// -- wires and terminals -------------------------------------------------------------------

void set_wire_selection(wire_typ* wire, int mode, bool draw) {
  if (!wire) return;
  // Any mode other than SELECT_OFF and SELECT_TOGGLE selects.
  if (mode == SELECT_OFF || (mode == SELECT_TOGGLE && wire->isSelected())) irtu_UnselectWire(wire, draw);
  else irtu_SelectWire(wire, draw);
}

void wire_terminals_follow(wire_typ* wire, bool draw) {
  if (!wire) return;
  // The ends take over the wire's present state, so the wire's own selection must be changed
  // first. Pins of selected components keep theirs.
  term_typ* ends[2] = {wire->termFrom(), wire->termTo()};
  for (term_typ* t : ends) {
    if (!t) continue;
    select_term_keep_component_pins(t, wire->isSelected(), draw);
  }
}

void set_term_selection(int mode, term_typ* term, bool draw) {
  if (!term) return;
  // This sets the terminal directly, without holding on to pins of selected components as
  // select_term_keep_component_pins does. An unknown mode changes nothing.
  switch (mode) {
    case SELECT_ON: irtu_SelectTerm(term, draw); break;
    case SELECT_OFF: irtu_UnselectTerm(term, draw); break;
    case SELECT_TOGGLE: term->isSelected() ? irtu_UnselectTerm(term, draw) : irtu_SelectTerm(term, draw); break;
    default: break;
  }
}

void set_pin_selection_with_runs(term_typ* pin, bool select, bool draw) {
  if (!pin) return;
  set_term_selection(select ? SELECT_ON : SELECT_OFF, pin, draw);
  if (pin->net()) select_pin_runs(pin, select, draw);
}

// -- nets ------------------------------------------------------------------------------------

void select_net(net_typ* net, int mode, bool draw, bool with_pair, bool with_polygon_terms) {
  if (!net) return;
  // Taken before the last net and the flag are changed, because the toggle is decided from it
  // twice below.
  const bool was_selected = (net->flags & net_flags::kSelected) != 0;
  if (mode == SELECT_ON) irtu_SetLastNet(net);
  else if (mode == SELECT_OFF) {
    // The last net is cleared only if it is the net being unselected; another net stays current.
    if (last_selected_net == net) irtu_SetLastNet(nullptr);
  } else if (mode == SELECT_TOGGLE) {
    if (!was_selected) irtu_SetLastNet(net);
    else if (last_selected_net == net) irtu_SetLastNet(nullptr);
  }
  // The toggle is settled here once, for the net and its whole group. With A selected and its
  // partner B not, toggling A unselects both instead of exchanging them.
  const int decided = (mode == SELECT_OFF || (mode == SELECT_TOGGLE && was_selected)) ? SELECT_OFF : SELECT_ON;
  select_one_net(net, decided, draw, with_pair, with_polygon_terms);
  if (!with_pair || !dp_net_group(net)) return;
  // The groups already reported, remembered by address for the rest of the run, so a named group
  // gives the message once however often its nets are selected.
  static std::set<const void*>* warned = new std::set<const void*>;
  dp_group_typ* group = dp_net_group(net);
  if (group && dp_group_named(group) && warned->insert(group).second)
    emit_message("selectBundleNet", net_name(net));
  // Every member of the group, a named bundle's as well as a pair's: the
  // group iterator gives only the members of a pair, and the message above
  // has told the user that the whole bundle is selected.
  for (int i = 0; i < group->member_count; ++i) {
    net_typ* other = group->members ? group->members[i] : nullptr;
    if (!other || other == net) continue;
    // A member that goes with the group must not remain the last net. When selecting, the net that
    // was asked for stays current, not its partner.
    if (decided == SELECT_OFF && last_selected_net == other) irtu_SetLastNet(nullptr);
    select_one_net(other, decided, draw, with_pair, with_polygon_terms);
  }
}

namespace {

// The wires of the net's wiring that lead from a to b (routed and open
// alike, through the terminals' wire links); empty when nothing leads there.
std::vector<wire_typ*> wires_leading_between(net_typ* net, term_typ* a, term_typ* b) {
  // A breadth-first search over the terminals, which gives a way with the fewest wires. It reads
  // the terminal links, so they are rebuilt first.
  net->rebuildTermLinks();
  // For each terminal reached, the wire that led to it. The start has no wire but must be present,
  // so that the search never returns to it.
  std::map<term_typ*, wire_typ*> reached_by{{a, nullptr}};
  std::vector<term_typ*> frontier{a};
  // The frontier grows while it is being walked, so it is addressed by index; iterators would be
  // invalidated by push_back.
  for (size_t i = 0; i < frontier.size() && !reached_by.count(b); ++i) {
    term_typ* t = frontier[i];
    for (link_typ* l = t->wireLinks(); l; l = l->next) {
      auto* w = static_cast<wire_typ*>(l->item);
      if (!w || !wire_live(w) || w->isNoLink()) continue;
      term_typ* other = w->from == t ? w->to : w->from;
      // emplace refuses a terminal that was already reached. Each one is thus queued at most once,
      // and loops in the wiring cannot keep the search going.
      if (!other || !reached_by.emplace(other, w).second) continue;
      frontier.push_back(other);
    }
  }
  std::vector<wire_typ*> path;
  if (!reached_by.count(b)) return path;
  // Follows the wires back from b. For a, t1, t2, b joined by w1, w2, w3 it collects w3, w2, w1,
  // which the reversal puts in order from a.
  for (term_typ* t = b; t != a;) {
    wire_typ* w = reached_by[t];
    path.push_back(w);
    t = w->from == t ? w->to : w->from;
  }
  std::reverse(path.begin(), path.end());
  return path;
}

int64_t end_distance(const wire_typ* w) {
  if (!w->from || !w->to) return 0;
  // Horizontal plus vertical distance: from (0, 0) to (300, 400) it is 700. The widening to 64
  // bits precedes the subtraction, so coordinates far apart cannot overflow. A wire missing an end
  // counts as 0.
  return std::llabs(static_cast<int64_t>(w->from->x) - w->to->x) + std::llabs(static_cast<int64_t>(w->from->y) - w->to->y);
}

}  // namespace

wire_typ* rewire_connection_between(net_typ* net, term_typ* a, term_typ* b) {
  if (!net || !a || !b || a == b) return nullptr;
  // The longest open leg of the way from a to b gives way to a connection
  // of the pair itself, so that the net stays joined.  Routed copper is
  // never taken up by a selection: only open connections qualify.
  wire_typ* longest = nullptr;
  // Starting at zero with a strict comparison rules out wires of no length or without an end.
  // Among equals the one nearest to a wins: of 200, 700 and 700 the second is taken.
  int64_t longest_distance = 0;
  for (wire_typ* w : wires_leading_between(net, a, b)) {
    if (w->net() != net || !w->isUnrouted() || w->fixed() || w->isFixedConnection()) continue;
    const int64_t d = end_distance(w);
    if (d > longest_distance) longest = w, longest_distance = d;
  }
  // Nothing leads from a to b, or the way holds no open wire that may be given up; the wiring is
  // then unchanged.
  if (!longest) return nullptr;
  // The plain operations change the wiring; the net's wiring is recorded as
  // it was and as it is left, so that undo takes the rewiring back whole.
  const bool recording = ZORUndo_recording_active;
  if (recording) {
    // The old wiring is recorded before the first change. Recording is then suspended, so that the
    // single steps are not recorded on top of the two whole-net records.
    record_net_wiring_as_deleted(net);
    suspend_undo_recording();
  }
  unlink_wire_from_guides(longest, 2);
  // An existing guide between the two terminals is used again, so the net does not get a second
  // one for the same pair.
  guide_typ* g = find_guide(net, a, b);
  if (!g) g = add_guide(net, a, b);
  wire_typ* made = add_guide_connection(g, a);
  net->rebuildTermLinks();
  // The flag saved at the start decides, because recording has been suspended in between. The
  // links are rebuilt before the new wiring is recorded.
  if (recording) {
    resume_undo_recording();
    record_net_wiring_as_made(net);
  }
  return made;
}

int select_connection_between(net_typ* net, term_typ* a, term_typ* b, int mode) {
  // Returns 1 for missing or identical terminals and when no connection can be made, otherwise 0.
  // An existing guide is tried first, then a direct wire, and only then is the wiring changed.
  if (!net || !a || !b || a == b) return 1;
  // The direction does not matter: a guide from b to a joins the pair as well as one from a to b.
  auto joins = [a, b](const term_typ* from, const term_typ* to) {
    return (from == a && to == b) || (from == b && to == a);
  };
  // A wanted connection between the two: its open wire is picked; when its
  // wires are routed there is nothing to pick and the form still succeeds.
  for (guide_typ* g = net->first_guides; g; g = g->next) {
    if (!joins(g->from, g->to)) continue;
    for (link_typ* l = g->path; l; l = l->next) {
      auto* w = static_cast<wire_typ*>(l->item);
      if (!w || !wire_live(w) || !w->isUnrouted()) continue;
      // The wire comes first, because its terminals copy the state it has at that moment.
      set_wire_selection(w, mode, true);
      wire_terminals_follow(w, true);
      return 0;
    }
    return 0;
  }
  if (wire_typ* w = find_wire_between(net, a, b)) {
    // A routed wire between the two is left unselected, yet the request counts as fulfilled.
    if (w->isUnrouted()) {
      set_wire_selection(w, mode, true);
      wire_terminals_follow(w, true);
    }
    return 0;
  }
  wire_typ* picked = rewire_connection_between(net, a, b);
  if (!picked) return 1;
  set_wire_selection(picked, mode, true);
  wire_terminals_follow(picked, true);
  return 0;
}

void select_nets_by_kind(net_typ* net, const char* name, int mode, int kind) {
  const char* word = action_word(mode);
  switch (kind) {
    case SELECT_NET_BY_NAME: {
      if (!name || !*name) {
        emit_message("selectNetFirst");
        return;
      }
      std::vector<net_typ*> matches;
      // Names are resolved in three steps: the exact net, then the pattern over the ordinary nets,
      // then the pattern over the special nets. A later step runs only when the earlier ones found
      // nothing.
      if (net_typ* exact = find_net(name)) matches.push_back(exact);
      else for_each_matching(name, net_typ::firstNet(), false, &matches);
      if (matches.empty()) for_each_matching(name, first_special_net(), true, &matches);
      if (matches.empty()) {
        emit_message("netNotFound", name);
        return;
      }
      for (net_typ* n : matches) select_net(n, mode, true, true, true);
      gui_update_listvar("net_pair");
      return;
    }
    case SELECT_ALL_NETS: {
      // One full redraw is recorded on each side of the loops, in place of a record for each net;
      // the nets are therefore selected without drawing.
      irtu_DrawAllOnUndo();
      // Pairs are not followed, because their nets are on the lists being walked and get their own
      // turn. Polygon terminals are left out as well.
      for (net_typ* n = net_typ::firstNet(); n; n = n->next) select_net(n, mode, false, false, false);
      for (net_typ* n = first_special_net(); n; n = n->next) select_net(n, mode, false, false, false);
      gui_update_listvar("net_pair");
      irtu_DrawAllOnRedo();
      choose_last_net_if_none();
      repaint_view(2);
      // The name has no influence on what is selected, only on which message is shown.
      if (name && strings_equal(name, "Nets", false)) emit_message("allnetInfoAct", word);
      else emit_message("infoWireAction", word);
      return;
    }
    case SELECT_ONE_NET:
      if (!net) return;
      select_net(net, mode, true, true, true);
      gui_update_listvar("net_pair");
      // If the net just unselected was the last net, the first one still selected takes its place.
      choose_last_net_if_none();
      return;
    case SELECT_ALL_UNROUTES:
      irtu_DrawAllOnUndo();
      for (net_typ* n = net_typ::firstNet(); n; n = n->next)
        for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
          // Only open wires and their terminals change; the selected flags of the nets stay as
          // they are. In toggle mode each wire is turned over on its own.
          if (!wire_live(w) || !w->isUnrouted()) continue;
          set_wire_selection(w, mode, false);
          wire_terminals_follow(w, false);
        }
      irtu_DrawAllOnRedo();
      repaint_view(2);
      emit_message("protAllUnroutes", word);
      return;
    default:
      return;
  }
}

// -- components ------------------------------------------------------------------------------

place_typ* get_last_component() { return last_component; }
// A plain store without an undo record; the selecting functions here go through irtu_SetLastPlace
// instead.
void set_last_component_raw(place_typ* component) { last_component = component; }

namespace {

// A pin or conductor of a component follows the component, except that one
// with wiring on a selected net stays selected.
void select_component_term(term_typ* t, bool unselect, bool with_nets, bool draw, std::set<net_typ*>& rebuilt) {
  net_typ* net = t->net();
  if (!unselect) irtu_SelectTerm(t, draw);
  else if (!(net && (net->flags & net_flags::kSelected) && t->wireLinks())) irtu_UnselectTerm(t, draw);
  if (!net) return;
  if (!with_nets) {
    // A net may have many pins on one component. The set, shared across the component's pins and
    // conductors, limits the rebuild to once per net, and it must come before select_pin_runs
    // reads the links.
    if (rebuilt.insert(net).second) net->rebuildTermLinks();
    select_pin_runs(t, !unselect, draw);
  } else {
    // The decided state is passed on, not a toggle: a net with two pins on the component is
    // visited twice and must not be turned back by the second visit.
    select_net(net, unselect ? SELECT_OFF : SELECT_ON, true, true, true);
    gui_update_listvar("net_pair");
  }
}

// Wires between two terminals of the component itself go with it.
void select_internal_wires(place_typ* c, term_typ* conductor, bool unselect, bool draw) {
  const net_typ* net = conductor->net();
  const bool net_selected = net && (net->flags & net_flags::kSelected);
  for (link_typ* l = conductor->wireLinks(); l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (!w || !wire_live(w)) continue;
    const term_typ* a = w->termFrom();
    const term_typ* b = w->termTo();
    // Both ends must lie on this component; a wire that leaves it is handled by the pin runs or by
    // the net.
    if (!a || !b || a->component() != c || b->component() != c) continue;
    if (!unselect) irtu_SelectWire(w, draw);
    else if (!net_selected) irtu_UnselectWire(w, draw);
  }
}

void select_component_core(place_typ* c, int mode, bool quiet, bool with_nets, bool draw) {
  const bool unselect = mode == SELECT_OFF || (mode == SELECT_TOGGLE && c->isSelected());
  const int index = component_list_index(c);
  if (unselect) {
    // The component loses its flag before its pins are visited. With nets included, select_net
    // keeps the pins of selected components, and would keep this one's pins too if the flag were
    // still set.
    irtu_UnselectComponent(c);
    mark_list_item("comp", index, false);
  } else {
    irtu_SelectComponent(c);
    mark_list_item("comp", index, true);
    irtu_GuiSetVariable("active_comp", c->pname ? c->pname : "", nullptr, 2);
    gui_update_listvar("comp_pin");
  }
  if (!quiet) emit_message_limited(25, "infoCompSelect", c->pname ? c->pname : "", unselect ? "Unselect" : "Select");
  std::set<net_typ*> rebuilt;
  for (term_typ* pin = c->pins; pin; pin = pin->next_in_list) select_component_term(pin, unselect, with_nets, draw, rebuilt);
  for (term_typ* t = c->conductors; t; t = t->next_in_list) {
    select_component_term(t, unselect, with_nets, draw, rebuilt);
    select_internal_wires(c, t, unselect, draw);
  }
  plc_component_selection_changed(c);
}

}  // namespace

void select_component_objects(place_typ* c, int mode, bool quiet, bool with_nets, bool draw) {
  if (!c) return;
  // When the placement group takes over the request, nothing more is done here and the component
  // is not entered as visited.
  if (plc_group_takes_selection(c, mode)) return;
  visited_components().insert(c);
  // The redraw for undo is recorded before the change and the one for redo after it, so each
  // replay draws the finished state.
  irtu_DrawComponentOnUndo(c);
  select_component_core(c, mode, quiet, with_nets, draw);
  irtu_DrawComponentOnRedo(c);
  if (draw) repaint_whole_view();
  plc_update_group_selection(c);
}

void select_components_by_kind(const char* pattern, int mode, bool all, int side, bool with_nets, bool draw) {
  visited_components().clear();
  if (all) {
    for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
      // Only the opposite side is skipped: 0 leaves out components on side 1, and 1 leaves out
      // those on side 0. With 2 neither test applies.
      if (side == 0 && c->side == 1) continue;
      if (side == 1 && c->side == 0) continue;
      if (plc_component_excluded(c, mode)) continue;
      select_component_objects(c, mode, true, with_nets, draw);
    }
    irtu_SetLastPlace(mode == SELECT_OFF ? nullptr : place_typ::firstPlace());
    emit_message("allStuffAction", "Components", action_word(mode));
    repaint_view(2);
    return;
  }
  std::vector<place_typ*> matches = matching_components(pattern ? pattern : "");
  if (matches.empty()) {
    emit_message("compNotFound", pattern ? pattern : "");
    irtu_SetLastPlace(nullptr);
    return;
  }
  // A separate loop, because the toggle test needs the states from before the selection below
  // changes them. When several components are selected, the last match becomes the current one.
  for (place_typ* c : matches) {
    if (mode == SELECT_ON || (mode == SELECT_TOGGLE && !c->isSelected())) irtu_SetLastPlace(c);
    else if (get_last_component() == c) irtu_SetLastPlace(nullptr);
  }
  for (place_typ* c : matches)
    if (!visited_components().count(c) && !plc_component_excluded(c, mode))
      select_component_objects(c, mode, false, with_nets, draw);
}

int mark_components_selected(const char* pattern) {
  std::vector<place_typ*> matches = matching_components(pattern ? pattern : "");
  if (matches.empty()) {
    emit_message("compNotFound", pattern ? pattern : "");
    return 0;
  }
  for (place_typ* c : matches) {
    // The flags are set directly, with no undo record, and nets and wires are not touched. The
    // return value is the number of matches, 0 after the message when there are none.
    c->flag_byte |= place_flags::kSelected;
    for (term_typ* pin = c->pins; pin; pin = pin->next_in_list) pin->setSelectedFlag(true);
    gui_listvar_set_attribute("comp", "select", component_list_index(c), true);
    repaint_whole_view();
  }
  return static_cast<int>(matches.size());
}

void selected_component_wiring_box(int32_t* xlo, int32_t* ylo, int32_t* xhi, int32_t* yhi) {
  // The caller's box is only ever enlarged, so it must be initialised beforehand, and it stays
  // unchanged when nothing qualifies. A box from 100 to 200 met by a shape from 50 to 150 becomes
  // 50 to 200.
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    if (!c->isSelected()) continue;
    for (term_typ* pin = c->pins; pin; pin = pin->next_in_list) {
      net_typ* net = pin->net();
      if (!pin->isSelected() || !net) continue;
      // The links must be fresh before the wires leaving the pin are read from them.
      net->rebuildTermLinks();
      std::vector<wire_typ*> leaving;
      for (link_typ* l = pin->wireLinks(); l; l = l->next)
        if (l->item) leaving.push_back(static_cast<wire_typ*>(l->item));
      for (wire_typ* first : leaving) {
        if (!wire_live(first)) continue;
        for (wire_typ* w = collect_wire_run(first, 0); w && w != stale_run_marker(); w = w->run_link) {
          // A run may contain wires that are not selected, deleted or degenerate; their shapes
          // must not widen the box, but the walk continues behind them.
          if (!w->isSelected() || !wire_live(w) || wire_is_degenerate(w)) continue;
          for (const shape_typ* sh = w->shape; sh; sh = sh->next) {
            *xlo = std::min(*xlo, sh->xlo);
            *ylo = std::min(*ylo, sh->ylo);
            *xhi = std::max(*xhi, sh->xhi);
            *yhi = std::max(*yhi, sh->yhi);
          }
        }
      }
    }
  }
}

void move_list_item_attribute(const char* list, const char* attribute, const wire_base* old_object,
                              const wire_base* new_object, const wire_base* first) {
  auto index_of = [first](const wire_base* wanted) {
    if (!wanted) return -1;
    int i = 0;
    for (const wire_base* o = first; o; o = o->nextInList(), ++i)
      if (o == wanted) return i;
    return -1;
  };
  // Both positions are taken from the same list, so both objects must still be on it. One that is
  // null or absent gives -1 and its step is skipped. Clearing precedes setting, so the mark
  // survives when both are the same object.
  const int from = index_of(old_object), to = index_of(new_object);
  if (from >= 0) gui_listvar_set_attribute(list, attribute, from, false);
  if (to >= 0) gui_listvar_set_attribute(list, attribute, to, true);
}

void refresh_selected_net_lists() {
  gui_update_listvar("net_selected");
  gui_update_listvar("netpairs");
}

// -- the yes/no question -----------------------------------------------------------------------

namespace {
// The message key and, if present, the first argument, separated by a space; the other arguments
// are not kept.
std::string last_question;
}  // namespace

// The pointer is valid only until the next confirm_message, which rewrites the string.
const char* last_confirm_question() { return last_question.c_str(); }

int confirm_message(const char* key, const char* a1, const char* a2, const char* a3, const char* a4, const char* a5,
                    const char* a6, const char* a7, const char* a8, const char* a9, const char* a10) {
  // Remembered before any of the ways to answer is chosen, so the question is available even when
  // nobody was asked. The result is 0 for yes and 1 for no.
  last_question = key ? key : "";
  if (a1) last_question += std::string(" ") + a1;
  if (companion_link_answering) return 0;
  // With nobody to answer, the question counts as answered yes, and both texts are handed to
  // take_default_answer. The texts from message_text belong to this function and are released with
  // delete[].
  if (!someone_to_answer()) {
    char* text = message_text(key, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10);
    char* yes = message_text("yesButton");
    take_default_answer(text, yes);
    delete[] yes;
    delete[] text;
    return 0;
  }
  if (graphics_level == 0) {
    char* text = message_text(key, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10);
    out_fprintf(stderr, "%s (Y/N): ", text);
    std::fflush(stderr);
    delete[] text;
    // Only the first character decides: "yes" and "Y" agree, while an empty line, a leading blank
    // or the end of input means no.
    const int c = std::getchar();
    // The rest of the answer line is not the next command.
    for (int d = c; d != EOF && d != '\n';) d = std::getchar();
    return (c == 'Y' || c == 'y') ? 0 : 1;
  }
  // Anything but 0 from the dialog becomes 1, so callers see the same two answers as from the
  // terminal.
  return ask_message(true, key, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10) == 0 ? 0 : 1;
}
