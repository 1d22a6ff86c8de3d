/*
 * Searches a net for a chain of wires between two terminals and keeps the result as the path of a
 * guide. The search goes depth first from terminal to terminal through wires, short rings and,
 * where allowed, the power plane, and the list is put together as the recursion returns. Terminal
 * flags shared by one whole search stop it from entering a terminal twice. Jumps without a real
 * wire appear as made-up no-link wires. Guides cache their path until its valid flag is cleared,
 * and the remaining functions walk, print, copy or evaluate such lists.
 */
#include "database/path_list.h"

#include <cstdio>
#include <cstdlib>

#include "database/guide.h"
#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "database/routing/router_state.h"
#include "database/routing/global_state.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

namespace {

int joins_pins_reports = 0;

// A search's settings, passed down unchanged.
struct search_ctx {
  bool strict;
  // Keeps the search from jumping through the plane; power_paths sets it for its own searches,
  // which would otherwise call back into it.
  bool no_power;
  // Chooses between the link lists of the terminals and a scan over the wires of the net.
  bool use_links;
};

link_typ* path_search(term_typ* from, term_typ* to, const search_ctx& c, int type);
link_typ* power_paths(term_typ* t, bool strict, bool use_links);

link_typ* prepend(wire_typ* w, link_typ* rest) {
  link_typ* cell = new_link_cell(w);
  cell->next = rest;
  return cell;
}

// Marks are not taken back when a branch fails, so a terminal is tried once per search, with the
// type it was first reached with.
bool visited_or_mark(term_typ* t) { return term_flag_test_and_set(t, true); }

bool is_locked(const wire_typ* w) {
  if (w->attributes & wire_attr::kConnectionLock) return true;
  return (w->attributes & wire_attr::kFix) && (w->joinType() == JOIN_STRONG || w->joinType() == JOIN_WEAK);
}

// A pin for the strict search: a virtual-pin member, a PIN or SMD terminal,
// or a METAL terminal that is no port and lacks bit 26 of its second flags.
bool strict_pin(const term_typ* t) {
  if (t->isVirtualMember() || t->isPinOrSmd()) return true;
  return t->node() == METAL && !(t->flags2 & term_flags2::kPort) && !(t->flags2 & (1u << 26));
}

// In strict mode type tracks the progress of a path: 1 is the start, 2 a run of unlocked wires, 3
// the closing part that accepts only locked wires. Locked, unlocked, unlocked, locked is accepted;
// another unlocked wire after that is refused.
link_typ* path_step(wire_typ* w, term_typ* at, term_typ* to, const search_ctx& c, int type) {
  if (w->state() == WIRE_DELETED || (w->state() == WIRE_HIDDEN && global_partition_active)) return nullptr;
  if (c.strict) {
    const bool locked = is_locked(w);
    if (type == 3 && !locked) return nullptr;
    if (!locked && type == 1) type = 2;
    else if (locked && type == 2) type = 3;
  }
  link_typ* rest = nullptr;
  if (w->termFrom() == w->termTo()) {
    // A wire with both ends on one terminal leads on only as an unrouted power anchor; a routed
    // loop goes nowhere.
    if (c.strict || c.no_power || w->shape) return nullptr;
    // From the anchor the path continues on the plane side: power_paths returns a list that begins
    // at some plane contact and ends at the target.
    rest = power_paths(to, false, c.use_links);
  } else {
    term_typ* far = w->otherEnd(at);
    if (!far) return nullptr;
    // The target is compared before marking, so it does not get marked here and stays reachable
    // from other branches.
    if (far == to) return prepend(w, nullptr);
    if (visited_or_mark(far)) return nullptr;
    // A pin reached in the unlocked run ends that run, and only locked wires may follow it.
    if (c.strict && type == 2 && strict_pin(far)) type = 3;
    rest = path_search(far, to, c, type);
  }
  return rest ? prepend(w, rest) : nullptr;
}

link_typ* through_links(term_typ* t, term_typ* to, const search_ctx& c, int type) {
  if (!c.use_links) {
    for (wire_typ* w = t->net() ? t->net()->first_wire : nullptr; w; w = w->next_in_net) {
      if (w->termFrom() != t && w->termTo() != t) continue;
      if (link_typ* p = path_step(w, t, to, c, type)) return p;
    }
    return nullptr;
  }
  link_typ* links = t->linkStorage() != 0 || t->linksStale() ? t->rebuildLinks() : t->wireLinks();
  // The wire whose far end lies nearest the target is tried first.
  wire_typ* nearest = nullptr;
  // Trying the wire that ends nearest the target first is only an order of preference: the other
  // wires follow if it fails, and on equal distance the earlier one is preferred.
  int64_t best = 0;
  for (link_typ* l = links; l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    term_typ* far = w->otherEnd(t);
    if (!far) continue;
    const int64_t d = manhattan_distance(far, to);
    if (!nearest || d < best) nearest = w, best = d;
  }
  if (nearest)
    if (link_typ* p = path_step(nearest, t, to, c, type)) return p;
  for (link_typ* l = links; l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    // Already tried above.
    if (w == nearest) continue;
    if (link_typ* p = path_step(w, t, to, c, type)) return p;
  }
  return nullptr;
}

link_typ* through_short_ring(term_typ* t, term_typ* to, const search_ctx& c, int type) {
  int guard = 0;
  // The walk ends when the ring returns to t; the guard bounds it for a chain that does not close.
  for (term_typ* m = t->shortPartner(); m && m != t && guard < 1000000; m = m->shortPartner(), ++guard) {
    if (m == to) return prepend(make_short_link(t, to), nullptr);
    if (visited_or_mark(m)) continue;
    // One link spans from t straight to the member, however many members lie between them. It is
    // made only after the rest of the path was found, so a failed try creates no wire.
    if (link_typ* p = through_links(m, to, c, type)) return prepend(make_short_link(t, m), p);
  }
  return nullptr;
}

link_typ* path_search(term_typ* from, term_typ* to, const search_ctx& c, int type) {
  // The plane is tried before wires and short rings. The dummy link at this terminal stands for
  // entering the plane, and the list from power_paths for leaving it.
  if (!c.strict && !c.no_power && from->net() && from->net()->isPower() && is_plane_terminal(from)) {
    if (link_typ* p = power_paths(to, false, c.use_links)) return prepend(make_dummy_power_link(from), p);
  }
  if (from->node() != XYZ && from->node() != VIA && from->shortPartner() && !c.strict) {
    if (link_typ* p = through_short_ring(from, to, c, type)) return p;
  }
  return through_links(from, to, c, type);
}

// The result runs from the plane to t, not away from it; a caller that wants to start at t has to
// turn it round.
link_typ* power_paths(term_typ* t, bool strict, bool use_links) {
  if (is_plane_terminal(t)) return prepend(make_dummy_power_link(t), nullptr);
  net_typ* net = t->net();
  if (!net) return nullptr;
  // The settings forbid power jumps, so the searches below cannot come back into this function.
  const search_ctx c{strict, true, use_links};
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    // An unrouted wire with both ends on the same terminal is an anchor; these are tried before
    // the plane terminals of the net.
    if (w->state() == WIRE_DELETED || w->shape || !w->termFrom() || w->termFrom() != w->termTo()) continue;
    term_typ* anchor = w->termFrom();
    if (anchor == t) return prepend(w, nullptr);
    if (visited_or_mark(anchor)) continue;
    if (link_typ* p = path_search(anchor, t, c, 1)) return prepend(w, p);
  }
  for (term_typ* p = net->first_term; p; p = p->pterm) {
    // Here the flag is only tested, and the next line sets it once the terminal is really going to
    // be searched.
    if (!is_plane_terminal(p) || term_flag_test_and_set(p, false)) continue;
    term_flag_set(p);
    if (link_typ* rest = path_search(p, t, c, 1)) return prepend(make_dummy_power_link(p), rest);
  }
  return nullptr;
}

// A null b asks for a path from a to the power plane. Equal terminals give no path, though with
// links the net's term links have been rebuilt by then.
link_typ* search_between(term_typ* a, term_typ* b, bool strict, bool no_power, bool use_links) {
  if (!a) return nullptr;
  if (use_links && a->net()) a->net()->rebuildTermLinks();
  if (a == b) return nullptr;
  term_flag_client flags;
  // The flags are held for the whole recursive search and must be released before returning, so a
  // new exit from here on has to release them too.
  flags.acquire(__FILE__, __LINE__);
  term_flag_set(a);
  // power_paths lists its wires from the plane to a, so the order is reversed to begin at a, as
  // the normal search does.
  link_typ* result = b ? path_search(a, b, search_ctx{strict, no_power, use_links}, 1)
                       : reverse_links(power_paths(a, strict, use_links));
  flags.release();
  return result;
}

const char* term_text(const term_typ* t) {
  // Three buffers take turns, so one print call can use the text of two terminals. A text is
  // overwritten by the third call after it, and long names are cut off.
  static char buffers[3][100];
  static int next = 0;
  char* b = buffers[next++ % 3];
  if (!t) {
    std::snprintf(b, sizeof buffers[0], "<none>");
    return b;
  }
  static const char* kinds[] = {"???", "metal", "pin", "XYZ", "via", "SMD"};
  const int k = t->node();
  std::snprintf(b, sizeof buffers[0], "%s<0x%lx> %s @ (%d, %d)", k >= 1 && k <= 5 ? kinds[k] : kinds[0],
                static_cast<unsigned long>(reinterpret_cast<uintptr_t>(t)), t->name() ? t->name() : "", t->x, t->y);
  return b;
}

void describe_visitor(wire_typ* w, bool reversed, void*) { describe_wire(w, reversed); }

}  // namespace

// ---------------------------------------------------------------------------

wire_typ* make_dummy_power_link(term_typ* t) { return make_short_link(t, t); }

wire_typ* make_short_link(term_typ* a, term_typ* b) {
  wire_typ* w = new_wire(nullptr, false);
  w->kind |= wire_flags::kNoLink;
  w->setTermsRaw(a, b);
  w->setNet(a ? a->net() : nullptr);
  return w;
}

term_typ* is_plane_terminal(term_typ* t) {
  if (!t || !(t->contact & kTermPlaneConnected)) return nullptr;
  return t->node() == METAL || t->node() == PIN || t->node() == VIA ? t : nullptr;
}

link_typ* wires_between_terms(term_typ* a, term_typ* b, bool strict) {
  return search_between(a, b, strict, power_cleanup_active, true);
}

link_typ* find_path_by_net_wires(term_typ* a, term_typ* b, bool strict) {
  return search_between(a, b, strict, false, false);
}

// A pin passed on the way is counted by both wires that meet there, so half the count is the
// number of steps from pin to pin. Pin, via, pin gives 2 / 2 = 1 and is direct; three pins in a
// row give 4 / 2 = 2 and the answer is true, unless an unrouted fixed wire takes one off.
bool path_joins_pins(const link_typ* list) {
  int pins = 0;
  int fixed = 0;
  for (const link_typ* l = list; l; l = l->next) {
    const auto* w = static_cast<const wire_typ*>(l->item);
    if (!w) continue;
    for (const term_typ* t : {w->termFrom(), w->termTo()})
      if (t && t->isMetalPinOrSmd()) ++pins;
    if (w->isUnrouted() &&
        (w->joinType() == JOIN_STRONG || w->joinType() == JOIN_WEAK || (w->attributes & wire_attr::kFix)))
      ++fixed;
  }
  if (pins / 2 - fixed < 2) return false;
  // At most 11 of these messages are printed per run.
  if (trace_output_on && joins_pins_reports < 11) {
    ++joins_pins_reports;
    out_printf("## No direct get_path_list\n");
  }
  return true;
}

namespace {

// Every path wire points at the guide; the wires of a confirmed
// component-order guide also carry the guide-wire mark and its rule.
void claim_path(guide_typ* g, link_typ* path, bool take_guide) {
  const bool confirmed = guide_is_locked(g);
  for (link_typ* l = path; l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (!w) continue;
    if (take_guide) w->guide = g;
    if (confirmed) {
      w->marks |= wire_marks::kGuideWire;
      if (take_guide && g->own_rule) w->own_rule = g->own_rule;
    }
  }
}

}  // namespace

void rebuild_guide(guide_typ* g, bool use_links) {
  if (!g || (g->flags & guide_flags::kNoLength)) return;
  // A direct guide does not get the valid flag here, so its path is searched anew on each call.
  if (g->flags & guide_flags::kDirect) {
    free_wire_list(g->path);
    g->path = wires_between_terms(g->from, g->to, false);
    return;
  }
  if (g->flags & guide_flags::kPathValid) return;
  free_wire_list(g->path);
  g->path = nullptr;
  auto search = [&](bool strict) {
    return use_links ? wires_between_terms(g->from, g->to, strict) : find_path_by_net_wires(g->from, g->to, strict);
  };
  net_typ* net = guide_net(g);
  // The strict search goes first; only its result makes the wires point at the guide. The loose
  // result below is kept as the path, but the wires keep the guide they had.
  link_typ* path = search(true);
  if (trace_output_on && net && net->isPower()) {
    std::fprintf(stderr, "## If rebuild_guide() is called on power nets with guides,\n");
    std::fprintf(stderr, "## it needs to handle dummy_power guides returned by get_path_list()\n");
  }
  if (path) {
    claim_path(g, path, true);
    g->path = path;
    g->flags |= guide_flags::kPathValid;
    return;
  }
  path = search(false);
  claim_path(g, path, false);
  if (!path) {
    if (trace_output_on) {
      out_printf("## No indirect find_path_list!\n");
      out_printf((g->flags & guide_flags::kComponentOrder) ? "## give up old fixed guide\n"
                                                            : "## give up old non-fixed guide\n");
    }
    // The net is suspended when no path exists, or when the loose path runs through further pins.
    if (net) net->flags |= net_flags::kSuspended;
  } else if (path_joins_pins(path) && net) {
    net->flags |= net_flags::kSuspended;
  }
  g->path = path;
  // Also set when nothing was found, so a failed search is not repeated until the flag is cleared.
  g->flags |= guide_flags::kPathValid;
}

// The list still belongs to the guide, and the next rebuild frees it. For a direct guide that is
// the next call, so a caller that needs the list longer should take a copy.
link_typ* get_path_list(guide_typ* g) {
  if (!g) return nullptr;
  if (!(g->flags & guide_flags::kPathValid) || (g->flags & guide_flags::kDirect)) rebuild_guide(g, false);
  return g->path;
}

link_typ* copy_path_list(const link_typ* list) {
  link_typ* head = nullptr;
  link_typ** tail = &head;
  for (const link_typ* l = list; l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    // No-link wires are duplicated, so each list has its own; real wires are shared between the
    // lists.
    if (w && w->isNoLink()) {
      wire_typ* copy = new_wire(nullptr, false);
      copy->copyAttributes(*w);
      w = copy;
    }
    *tail = new_link_cell(w);
    tail = &(*tail)->next;
  }
  return head;
}

void walk_path_list(link_typ* list, term_typ* end, link_typ* stop, path_visit_fn visitor, void* data) {
  // The terminal reached so far. While it is null, or when a wire does not continue from it, the
  // direction is settled again from the following wire.
  term_typ* current = nullptr;
  for (link_typ* l = list; l && l != stop; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (!w) {
      if (trace_output_on)
        out_printf("## Link with NULL p_wire (probably deleted already in remove_path_list())\n");
      continue;
    }
    if (current && current == w->termFrom()) {
      visitor(w, false, data);
      current = w->termTo();
      continue;
    }
    if (current && current == w->termTo()) {
      visitor(w, true, data);
      current = w->termFrom();
      continue;
    }
    // Settled by the next wire: it continues from one of this wire's ends.
    // A next cell without a wire settles nothing and the wire counts as not
    // reversed.
    const wire_typ* next = l->next && l->next != stop ? static_cast<const wire_typ*>(l->next->item) : nullptr;
    if (!l->next) {
      visitor(w, false, data);
      continue;
    }
    // Take a wire stored from B to A, followed by one from B to C: the next wire touches termFrom,
    // so this one is passed as reversed, from A to B, and the walk goes on at B.
    const bool reversed = (next && (next->termFrom() == w->termFrom() || next->termTo() == w->termFrom())) ||
                          (end && end == w->termTo());
    visitor(w, reversed, data);
    current = reversed ? w->termFrom() : w->termTo();
  }
}

void print_path_list(link_typ* list, link_typ* stop) {
  if (!trace_output_on) return;
  if (!list || list == stop) {
    out_printf("\nPath list <empty>\n");
    return;
  }
  const auto* first = static_cast<const wire_typ*>(list->item);
  const char* name = first && first->net() && first->net()->name ? first->net()->name : "";
  out_printf("\nPath list for net %s:\n", name);
  walk_path_list(list, nullptr, stop, describe_visitor, nullptr);
}

void describe_wire(wire_typ* w, bool reversed) {
  if (!w) return;
  if (w->attributes & wire_attr::kFix) out_printf("(FIXED) ");
  if (w->termFrom() == w->termTo()) {
    // With equal ends, a shape means a routed loop; without one, the no-link mark separates a
    // made-up plane link from a real anchor.
    out_printf("%s", w->shape       ? "Routed looped wire at terminal ["
                     : w->isNoLink() ? "dummy_power link at power terminal ["
                                     : "power anchor guide at terminal [");
    out_printf("%s", term_text(w->termFrom()));
  } else {
    out_printf("%s", w->isNoLink() ? "Dummy short group" : w->shape ? "Routed" : "Guide");
    if (reversed)
      out_printf(" wire to  [%s]  from  [%s", term_text(w->termTo()), term_text(w->termFrom()));
    else
      out_printf(" wire from  [%s]  to  [%s", term_text(w->termFrom()), term_text(w->termTo()));
  }
  // Closes the bracket that both branches leave open.
  out_printf("]");
  static const char* shield_names[] = {"NoShield", "InnerWire", "ShieldLoop", "StubWire"};
  if (w->shieldKind() != NoShield) out_printf(" %s", shield_names[w->shieldKind()]);
  out_printf("\n");
}

namespace {
struct terms_walk {
  link_typ* terms = nullptr;
  term_typ* last = nullptr;
  void meet(term_typ* t) {
    // Neighbouring wires share a terminal, which is met as the end of one and the start of the
    // next: A, B, B, C is kept as A, B, C.
    if (!t || t == last) return;
    push_link(&terms, t);
    last = t;
  }
};
void collect_terms_visitor(wire_typ* w, bool reversed, void* data) {
  auto* walk = static_cast<terms_walk*>(data);
  walk->meet(reversed ? w->termTo() : w->termFrom());
  walk->meet(reversed ? w->termFrom() : w->termTo());
}
}  // namespace

link_typ* terms_along_path(term_typ* a, term_typ* b) {
  link_typ* path = wires_between_terms(a, b, false);
  terms_walk walk;
  walk_path_list(path, b, nullptr, collect_terms_visitor, &walk);
  // The result has its own cells for the terminals, so the path can go once the walk is done.
  free_wire_list(path);
  return walk.terms;
}

link_typ* shapes_along_path(term_typ* a, term_typ* b) {
  link_typ* path = wires_between_terms(a, b, false);
  link_typ* shapes = nullptr;
  link_typ** tail = &shapes;
  for (link_typ* l = path; l; l = l->next) {
    const auto* w = static_cast<const wire_typ*>(l->item);
    // Shapes are listed in the order each wire stores them, also for a wire that the path runs
    // through backwards. The cells point at the wires' own shapes.
    for (shape_typ* s = w->shape; s; s = s->next) {
      *tail = new_link_cell(s);
      tail = &(*tail)->next;
    }
  }
  free_wire_list(path);
  return shapes;
}

term_typ* common_term(const wire_typ* w1, const wire_typ* w2) {
  if (!w1 || !w2) return nullptr;
  // If the wires share both ends, the termTo of w1 is returned. Missing terminals do not match
  // each other.
  for (term_typ* t : {w1->termTo(), w1->termFrom()})
    if (t && (t == w2->termFrom() || t == w2->termTo())) return t;
  return nullptr;
}

// Without a second wire, or without a shared terminal, the answer is termTo. w1 must not be null.
term_typ* far_term(const wire_typ* w1, const wire_typ* w2) {
  term_typ* to = w1->termTo();
  if (w2 && to && (to == w2->termFrom() || to == w2->termTo())) return w1->termFrom();
  return to;
}

void verify_single_common_term(const wire_typ* w1, const wire_typ* w2) {
  if (!trace_output_on || !w1 || !w2) return;
  auto addr = [](const void* p) { return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p)); };
  // On a power net equal ends are normal, since anchors look like that.
  if (w1->termFrom() == w1->termTo() && !(w1->net() && w1->net()->isPower()))
    std::fprintf(stderr, "## verify_single_common_term: wire1 termfrom and termto the same (0x%lx)\n", addr(w1));
  if (w2->termFrom() == w2->termTo() && !(w2->net() && w2->net()->isPower()))
    std::fprintf(stderr, "## verify_single_common_term: wire2 termfrom and termto the same (0x%lx)\n", addr(w2));
  if (w1->net() && (w1->net()->flags & kNetParallelWires)) return;
  const bool both = (w1->termFrom() == w2->termFrom() && w1->termTo() == w2->termTo()) ||
                    (w1->termFrom() == w2->termTo() && w1->termTo() == w2->termFrom());
  if (both)
    std::fprintf(stderr, "## verify_single_common_term: two common terminals (0x%lx and 0x%lx)\n",
                 addr(w1->termFrom()), addr(w1->termTo()));
}

bool list_has_fixed_wire(const link_typ* list) {
  for (const link_typ* l = list; l; l = l->next)
    if (const auto* w = static_cast<const wire_typ*>(l->item); w && w->fixed()) return true;
  return false;
}
