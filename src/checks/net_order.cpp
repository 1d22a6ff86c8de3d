/*
 * Checks whether the wires of a net join its pins in the order its guides ask for. Guides and
 * wires become two graphs that share one name table, with a segment node standing for each
 * connection. The wire graph is reduced by dropping dangling vias, sliding pins along their stubs
 * and merging series junctions; a walk then flags segments whose ends the guides do not join, and
 * a second walk reports them. Nets with a single from-to may take a simpler check, and nets with
 * loops are not compared. The working state sits in one shared checker that is reset around each
 * net, so checks cannot be nested.
 */
#include "checks/net_order.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "checks/violation_display.h"
#include "database/component.h"
#include "database/guide.h"
#include "database/links.h"
#include "database/net.h"
#include "database/net_loops.h"
#include "database/pair_access.h"
#include "database/path_list.h"
#include "database/term.h"
#include "database/units.h"
#include "database/wire.h"
#include "database/wire_length.h"
#include "geometry/shape.h"
#include "rules/routing_controls.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/work_files.h"
#include "selection/selection.h"

namespace {

enum node_type { kPinNode = 1, kTeeNode = 2, kViaNode = 3, kSegmentNode = 4 };
enum node_role { kNoRole = 0, kSource = 1, kLoad = 2, kVirtualPin = 3, kTerminator = 4 };
// Indexed by node_role, so its order must follow that enum.
const char kRoleLetter[] = {' ', 'S', 'L', 'V', 'T'};

namespace node_flag {
// Both the compare walk and the report walk use this bit, so it is cleared ahead of each.
constexpr uint32_t kVisited = 1u << 0;
constexpr uint32_t kDone = 1u << 1;
// A removed node stays in the node list, so loops over the list must test this bit.
constexpr uint32_t kRemoved = 1u << 2;
constexpr uint32_t kViolation = 1u << 3;
constexpr uint32_t kReported = 1u << 4;
}  // namespace node_flag

// Connections are nodes as well: A wired to B is A, segment, B, and the degree of A counts its
// connections. The reduction can also link two nodes directly, without a segment. The pointers
// here do not own anything; the graph does.
struct order_node {
  std::vector<order_node*> adjacent;  // in the order the links were made
  double x = 0, y = 0;                // user units
  int layer = 0;
  uint32_t flags = 0;
  int type = 0;
  int role = kNoRole;
  int32_t length = 0;  // segments only
  term_typ* term = nullptr;
  // Below zero means no limit. The value comes from the connection that first created the node,
  // and later ones do not change it.
  int32_t stub_limit = -1;
  // An id from the checker's name table. Equal ids are how a node in one graph is matched with its
  // counterpart in the other.
  int name = 0;

  bool has(uint32_t f) const { return (flags & f) != 0; }
  bool segment() const { return type == kSegmentNode; }
  bool pin() const { return type == kPinNode; }
  int degree() const { return static_cast<int>(adjacent.size()); }
  bool linked_to(const order_node* n) const {
    return std::find(adjacent.begin(), adjacent.end(), n) != adjacent.end();
  }
};

// Links are kept both ways; an unlink removes one direction only.
void link_nodes(order_node* a, order_node* b) {
  a->adjacent.push_back(b);
  b->adjacent.push_back(a);
}
void unlink_from(order_node* a, order_node* b) {
  auto it = std::find(a->adjacent.begin(), a->adjacent.end(), b);
  if (it != a->adjacent.end()) a->adjacent.erase(it);
}
void unlink_both(order_node* a, order_node* b) {
  unlink_from(a, b);
  unlink_from(b, a);
}

// The neighbour of a segment that is not the given node.
order_node* other_end(const order_node* segment, const order_node* from) {
  // This still works after the link to the given node has been cut: whichever neighbour remains is
  // returned, or null when none does. The reduction relies on that.
  for (order_node* n : segment->adjacent)
    if (n != from) return n;
  return nullptr;
}

struct order_graph {
  std::vector<std::unique_ptr<order_node>> nodes;  // the node list, in creation order
  order_node* first = nullptr;
  int segments = 0;

  order_node* find(int name) const {
    for (const auto& n : nodes)
      if (n->name == name) return n.get();
    return nullptr;
  }
  order_node* add() {
    nodes.push_back(std::make_unique<order_node>());
    if (!first) first = nodes.back().get();
    return nodes.back().get();
  }
  // A node leaves the walk; the first node moves on to the next live one.
  void remove(order_node* n) {
    // The node is neither freed nor unlinked here. Callers cut its links first, and keeping it in
    // the vector keeps their loops over the nodes valid.
    n->flags |= node_flag::kRemoved;
    if (first != n) return;
    first = nullptr;
    bool after = false;
    for (const auto& m : nodes) {
      if (m.get() == n) {
        after = true;
      } else if (after && !m->has(node_flag::kRemoved)) {
        first = m.get();
        break;
      }
    }
  }
  void clear_flags(uint32_t f) {
    for (const auto& n : nodes) n->flags &= ~f;
  }
};

// The interned node names of the net being checked, shared by its two graphs.
struct order_name_table {
  std::map<std::string, int> ids;
  // The empty string takes slot 0, so real ids start at 1 and 0 can mean an unknown name.
  std::vector<std::string> names{""};
  int intern(const std::string& name) {
    // The id offered is the next free index in names, so the map and the vector must grow
    // together.
    auto [it, added] = ids.emplace(name, static_cast<int>(names.size()));
    if (added) names.push_back(name);
    return it->second;
  }
  int lookup(const std::string& name) const {
    auto it = ids.find(name);
    return it == ids.end() ? 0 : it->second;
  }
  const char* text(int id) const { return id > 0 && id < static_cast<int>(names.size()) ? names[id].c_str() : ""; }
};

struct order_checker {
  order_graph guides;
  order_graph wires;
  order_name_table names;
  bool mark = false;
  bool ecl = false;
  // Like run_total, this is not touched by reset_checker and holds across nets until it is set
  // again.
  bool keep_marks = false;
  FILE* file = nullptr;
  int flagged = 0;  // violations flagged in the current net
  std::string net_name;
  bool header_pending = true;
  bool printed = false;
  int run_total = 0;
  // With neither a file nor marking, the only trace of a violation is an attribute on the wires.
  bool quiet() const { return !file && !mark; }
};

order_checker checker;

bool pin_like(const term_typ* t) { return t && (t->isVirtualMember() || t->isMetalPinOrSmd()); }

int term_node_type(const term_typ* t) {
  switch (t->node()) {
    case PIN:
    case SMD: return kPinNode;
    case VIA: return kViaNode;
    default: return kTeeNode;
  }
}

// The order of the tests decides when several bits are set: a virtual pin comes first, then
// source, load and terminator.
int term_role(const term_typ* t) {
  if (t->isVirtualMember()) return kVirtualPin;
  if (!t->isPinOrSmd()) return kNoRole;
  if (t->pin_type & term_pin_type::kSource) return kSource;
  if (t->pin_type & term_pin_type::kLoad) return kLoad;
  if (t->pin_type & term_pin_type::kTerminator) return kTerminator;
  return kNoRole;
}

// "U1-3" for a pin, "T_PT_x_y_lo_hi" or "VIA_x_y_lo_hi" for the others;
// false for a pin without a component.
bool term_node_name(const term_typ* t, std::string* out) {
  char buffer[256];
  const int type = term_node_type(t);
  if (type == kPinNode) {
    const place_typ* c = t->component();
    if (!c) return false;
    std::snprintf(buffer, sizeof buffer, "%s-%s", c->name() ? c->name() : "", t->name() ? t->name() : "");
  } else {
    std::snprintf(buffer, sizeof buffer, "%s_%ld_%ld_%d_%d", type == kViaNode ? "VIA" : "T_PT",
                  static_cast<long>(t->x), static_cast<long>(t->y), static_cast<int>(t->zlo), static_cast<int>(t->zhi));
  }
  *out = buffer;
  return true;
}

order_node* term_node(order_graph& g, term_typ* t, int32_t stub_limit) {
  std::string name;
  if (!t || !term_node_name(t, &name)) return nullptr;
  // Nodes are found by name, and the names of vias and junctions are made of position and layers.
  // Two terminals with the same name therefore share one node, which keeps the role, terminal and
  // stub limit of the first.
  const int id = checker.names.intern(name);
  if (order_node* n = g.find(id)) return n;
  order_node* n = g.add();
  n->name = id;
  n->type = term_node_type(t);
  n->role = term_role(t);
  n->x = to_user_units(t->x);
  n->y = to_user_units(t->y);
  n->layer = t->zlo;
  n->term = t;
  n->stub_limit = stub_limit;
  return n;
}

// Fails only when an end is null or is a pin without a component, and the caller then gives up on
// the whole net.
bool add_order_edge(order_graph& g, term_typ* a, term_typ* b, int32_t length, int32_t stub_limit) {
  order_node* na = term_node(g, a, stub_limit);
  order_node* nb = term_node(g, b, stub_limit);
  if (!na || !nb) return false;
  // During the build a node's neighbours are segments, so a shared neighbour means this pair
  // already has its segment. A parallel connection adds neither a node nor its length.
  for (order_node* n : na->adjacent)
    if (nb->linked_to(n)) return true;  // joined already
  order_node* s = g.add();
  s->type = kSegmentNode;
  s->length = length;
  // The counter belongs to one graph, so both graphs have a SEG1 with the same id. Matching by
  // name across the graphs therefore means something only for terminal nodes.
  s->name = checker.names.intern("SEG" + std::to_string(++g.segments));
  link_nodes(s, na);
  link_nodes(s, nb);
  return true;
}

bool wire_has_live_shapes(const wire_typ* w) { return w && w->state() != WIRE_DELETED && w->shape; }

int live_wires_with_shapes(guide_typ* g) {
  int n = 0;
  for (link_typ* l = get_path_list(g); l; l = l->next)
    if (wire_has_live_shapes(static_cast<wire_typ*>(l->item))) ++n;
  return n;
}

// A false result means the net cannot be compared, and check_one_net_order then returns 0 for it.
// Guide edges carry length 0 and no stub limit, since only their connections matter.
bool build_guide_order_graph(net_typ* net) {
  for (guide_typ* g = net->first_guides; g; g = g->next) {
    if (!g->from || !g->to || (g->flags & guide_flags::kNoLength)) return false;
    // A guide with an end that is not a pin may have at most one live wire with shapes; with more
    // the net is given up.
    if ((!pin_like(g->from) || !pin_like(g->to)) && live_wires_with_shapes(g) > 1) return false;
    if (!add_order_edge(checker.guides, g->from, g->to, 0, -1)) return false;
  }
  return true;
}

bool build_wire_order_graph(net_typ* net) {
  for (guide_typ* g = net->first_guides; g; g = g->next)
    for (link_typ* l = get_path_list(g); l; l = l->next) {
      auto* w = static_cast<wire_typ*>(l->item);
      if (!w) continue;
      // The weighted length has 64 bits and the node's field 32, so longer values are held at the
      // maximum.
      const int32_t length = static_cast<int32_t>(std::min<int64_t>(wire_weighted_length(w), INT32_MAX));
      if (!add_order_edge(checker.wires, w->from, w->to, length, wire_rule_int(w))) return false;
    }
  return true;
}

// 0 not checked, 1 order check, 2 from-to check.
int net_order_mode(net_typ* net) {
  // As soon as any net is selected, the check is confined to the selected ones.
  if (count_selected_nets() > 0 && !(net->flags & net_flags::kSelected)) return 0;
  int pin_guides = 0;
  for (const guide_typ* g = net->first_guides; g; g = g->next)
    if (g->from && g->to && !(g->flags & guide_flags::kNoLength) && pin_like(g->from) && pin_like(g->to)) ++pin_guides;
  // One pin-to-pin guide alone has no order that could be wrong.
  if (pin_guides == 1) return 0;
  if (dp_net_paired(net)) return 0;
  // One wire that is not deleted, fixed or degenerate and has no shape leaves the net unchecked.
  for (const wire_typ* w = net->first_wire; w; w = w->next_in_net)
    if (!(w->state() == WIRE_DELETED || w->fixed() || wire_is_degenerate(w) || w->shape)) return 0;
  // A daisy net gets the order check when the first wire of any guide has a rule value of zero or
  // more. Failing that, the number of from-tos decides: none means no check, one the from-to
  // check, more the order check.
  if (net_junction_type(net) == REORDER_DAISY)
    for (guide_typ* g = net->first_guides; g; g = g->next) {
      link_typ* path = get_path_list(g);
      if (path && path->item && wire_rule_int(static_cast<wire_typ*>(path->item)) >= 0) return 1;
    }
  int fromtos = 0;
  for (const guide_typ* g = net->first_guides; g; g = g->next)
    if (g->flags & guide_flags::kFromTo) ++fromtos;
  return fromtos == 1 ? 2 : fromtos > 1 ? 1 : 0;
}

bool net_order_has_loop(net_typ* net) {
  mark_net_loops(net, true);
  bool loop = false;
  // The loop goes on after a marked wire is found, because it also clears the violation attributes
  // left by an earlier check.
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (w->from == w->to) continue;
    if (!checker.keep_marks) w->attributes &= ~wire_attr::kOrderViolation;
    if (wire_walk_marked(w)) loop = true;
  }
  if (loop) return true;
  for (const term_typ* t = net->first_term; t; t = t->pterm)
    if (term_on_loop(t)) return true;
  return false;
}

// -- reduction of the wire graph -------------------------------------------------------------

// The length of the stub from a pin: along its chain of segments up to a
// branch (three or more neighbours) or another pin.
int32_t stub_walk(const order_node* n, const order_node* from, int depth) {
  int32_t value = 0;
  // Bounds the recursion; the other walks here use the same limit.
  if (depth > 100000) return 0;
  for (order_node* m : n->adjacent) {
    if (m == from) continue;
    if (m->degree() >= 3 || m->pin()) {
      value = 0;
      continue;
    }
    // Assigned rather than added up, which is enough here: is_start_pin admits pins with at most
    // one link, and nodes with three or more end the walk, so only one way leads on. A segment of
    // 300, a via and a segment of 200 up to a branch give 500.
    value = m->length + stub_walk(m, n, depth + 1);
  }
  return value;
}
int32_t order_stub_length(const order_node* pin) { return stub_walk(pin, nullptr, 0); }

// Picks a pin that hangs on at most one wire link although the guides give it two or more, or do
// not know it. A pin with a single guide is a true end of the order and stays put. For ECL a stub
// longer than its limit also stays, so that it shows up in the comparison.
bool is_start_pin(const order_node* n) {
  if (!n->pin() || n->has(node_flag::kRemoved | node_flag::kDone) || n->degree() > 1) return false;
  const order_node* in_guides = checker.guides.find(n->name);
  if (in_guides && in_guides->degree() < 2) return false;
  if (checker.ecl && n->stub_limit >= 0 && order_stub_length(n) > n->stub_limit) return false;
  return true;
}

// Pulls a pin up its stub until it no longer has exactly one link. If P hangs by a segment on a
// junction that has two more segments, the stub and the junction go and P takes over both
// segments, so it then counts as lying in the chain.
void slide_pin(order_node* s) {
  order_graph& g = checker.wires;
  // Set before anything else, even for a pin without links. is_start_pin then refuses the pin,
  // which is what ends the search loop in reduce_order_graph.
  s->flags |= node_flag::kDone;
  for (int guard = 0; guard < 1000000; ++guard) {
    if (s->degree() != 1) return;
    order_node* n = s->adjacent.front();
    order_node* f = n->segment() ? other_end(n, s) : n;
    if (!f) return;
    if (f != n) unlink_both(n, f);
    unlink_both(n, s);
    g.remove(n);
    if (f == n) return;
    // When the stub ends at another pin the two are linked directly, without a segment between
    // them.
    if (f->pin()) {
      link_nodes(f, s);
      return;
    }
    // The junction joins the pin's node.
    const std::vector<order_node*> around = f->adjacent;
    for (order_node* m : around) {
      unlink_both(f, m);
      if (m != s) link_nodes(s, m);
    }
    g.remove(f);
  }
}

// The passes build on each other: without dangling vias a stub leads to a real junction, and
// sliding the pins changes the degrees that the series pass tests.
void reduce_order_graph() {
  order_graph& g = checker.wires;
  g.clear_flags(node_flag::kDone);
  // Dangling vias.
  for (const auto& owned : g.nodes) {
    order_node* v = owned.get();
    if (v->type != kViaNode || v->has(node_flag::kRemoved) || v->degree() != 1) continue;
    order_node* n = v->adjacent.front();
    if (n->segment()) {
      unlink_both(v, n);
      // The via is already unlinked, so this finds the far end of its segment. The segment goes
      // too, or it would be left as a loose end there.
      if (order_node* e = other_end(n, v)) unlink_both(n, e);
      g.remove(n);
    } else {
      unlink_both(v, n);
    }
    g.remove(v);
  }
  // Stub pins slide along their stubs.
  for (;;) {
    // The search starts again from the front after each slide, because a slide changes the links
    // of other nodes.
    order_node* start = nullptr;
    for (const auto& n : g.nodes)
      if (is_start_pin(n.get())) {
        start = n.get();
        break;
      }
    if (!start) break;
    slide_pin(start);
  }
  // Series nodes merge their two sides.
  for (const auto& owned : g.nodes) {
    order_node* n = owned.get();
    // A virtual pin keeps its place even with two links, since it takes part in the order like a
    // pin.
    if ((n->type != kViaNode && n->type != kTeeNode) || n->role == kVirtualPin ||
        n->has(node_flag::kRemoved | node_flag::kDone) || n->degree() != 2)
      continue;
    order_node* r = n->adjacent[0];
    order_node* p = n->adjacent[1];
    unlink_both(n, r);
    unlink_both(n, p);
    g.remove(n);
    if (r->segment() && p->segment()) {
      // Segments of 300 and 200 around a via become one of 500 that reaches to the far end of the
      // second, so lengths survive the merge.
      r->length += p->length;
      order_node* x = other_end(p, n);
      if (x) unlink_both(p, x);
      g.remove(p);
      if (x) link_nodes(r, x);
    } else {
      link_nodes(r, p);
    }
  }
  // Under this setting the short stubs below stay separate, so their pins are compared as they are
  // wired.
  if (route_controls.restrictive_order_viols) return;
  // Short stubs off a junction count as the junction's.
  for (const auto& owned : g.nodes) {
    order_node* j = owned.get();
    if (j->has(node_flag::kRemoved)) continue;
    if (!(j->type == kTeeNode || (j->type == kViaNode && j->degree() >= 3))) continue;
    // A copy, because the links of the junction change inside the loop.
    const std::vector<order_node*> around = j->adjacent;
    for (order_node* q : around) {
      if (!q->segment()) continue;
      order_node* s = other_end(q, j);
      if (!s || !s->pin()) continue;
      const order_node* in_guides = checker.guides.find(s->name);
      // Applies to a pin with three or more guides whose stub is within its limit. A limit of -1
      // never qualifies for a length of zero or more. The pin is then linked straight to the
      // junction, where pin_neighbour_joined looks for it.
      if (!in_guides || in_guides->degree() < 3 || q->length > s->stub_limit) continue;
      link_nodes(s, j);
      unlink_both(q, s);
      unlink_both(q, j);
      g.remove(q);
    }
  }
}

// -- comparison --------------------------------------------------------------------------------

bool joined_in_guides(const order_node* x, const order_node* y) {
  // The nodes passed in may come from the wire graph, so the counterpart is looked up and compared
  // by name id, not by pointer. A node the guides do not know is joined to nothing.
  const order_node* gx = checker.guides.find(x->name);
  if (!gx) return false;
  for (const order_node* m : gx->adjacent) {
    if (m->segment()) {
      const order_node* e = other_end(m, gx);
      if (e && e->name == y->name) return true;
    } else if (m->name == y->name) {
      return true;
    }
    // The neighbours of m include gx itself, so a node with any guide counts as joined to itself.
    // In pin_neighbour_joined this makes a pin linked to both nodes enough.
    for (const order_node* k : m->adjacent)
      if (!k->segment() && k->length == 0 && k->name == y->name) return true;
  }
  return false;
}

bool every_wire_is_stub(link_typ* wires) {
  for (link_typ* l = wires; l; l = l->next)
    if (!(static_cast<wire_typ*>(l->item)->kind & wire_flags::kStub)) return false;
  return true;
}

// Two pins are never exempt. Other pairs are, when neither end branches, when a terminal is
// missing, or when the wires between them are none or all stubs.
bool connection_exempt(const order_node* a, const order_node* b) {
  if (a->pin() && b->pin()) return false;
  if (a->degree() <= 2 && b->degree() <= 2) return true;
  if (!a->term || !b->term) return true;
  link_typ* wires = wires_between_terms(a->term, b->term, false);
  const bool exempt = !wires || every_wire_is_stub(wires);
  // The link list belongs to the caller and must be freed before any return.
  free_links(wires);
  return exempt;
}

// Excuses a pair when a pin linked directly to x has a guide to y or to a direct neighbour of y.
// Such a pin usually stands for the junction it was attached to during the reduction.
bool pin_neighbour_joined(const order_node* x, const order_node* y) {
  for (const order_node* p : x->adjacent) {
    if (!p->pin() && p->role != kVirtualPin) continue;
    if (joined_in_guides(p, y)) return true;
    for (const order_node* q : y->adjacent)
      if (joined_in_guides(p, q)) return true;
  }
  return false;
}

// Steps through the graph while looking two nodes back, so the nodes compared are the terminals on
// either side of a segment. With guides A-B and B-C but wires A-C and C-B, the walk goes from A
// over the segment to C, finds no guide between them and flags that segment.
void compare_walk(order_node* n, order_node* parent, int depth) {
  if (depth > 100000) return;
  const std::vector<order_node*> around = n->adjacent;
  for (order_node* c : around) {
    if (c == parent || c->has(node_flag::kVisited)) continue;
    c->flags |= node_flag::kVisited;
    if (order_node* x = parent) {
      order_node* y = c->segment() ? other_end(c, n) : c;
      if (y && !x->segment() && !y->segment() && !joined_in_guides(x, y) && !pin_neighbour_joined(x, y)) {
        order_node* last = nullptr;
        // Looks for the node both ends share, normally the segment between them; it carries the
        // flag. Ends that share none are not flagged.
        for (order_node* m : x->adjacent)
          if (y->linked_to(m)) last = m;
        if (last && last->degree() >= 2 && !connection_exempt(last->adjacent[0], last->adjacent[1])) {
          last->flags |= node_flag::kViolation;
          ++checker.flagged;
        }
      }
    }
    compare_walk(c, n, depth + 1);
  }
}

void compare_order_graphs() {
  checker.flagged = 0;
  checker.wires.clear_flags(node_flag::kVisited);
  if (checker.wires.first) compare_walk(checker.wires.first, nullptr, 0);
}

// -- reporting -----------------------------------------------------------------------------------

std::string node_text(const order_node* n) {
  char buffer[128];
  if (n->type == kTeeNode) {
    std::snprintf(buffer, sizeof buffer, "T-Junction at (%g,%g,%d)", n->x, n->y, n->layer);
    return buffer;
  }
  if (n->type == kViaNode) {
    std::snprintf(buffer, sizeof buffer, "Via at (%g,%g,%d)", n->x, n->y, n->layer);
    return buffer;
  }
  return checker.names.text(n->name);
}

// The order checker's mark on a shape: shape flag 5 (drawn as a violation).
void mark_wire_shapes(wire_typ* w) {
  for (shape_typ* s = w->shape; s; s = s->next) s->setSelectMark(true);
}

void report_pair(const order_node* a, const order_node* b) {
  if (checker.file) {
    // The heading waits for the net's first violation, so nets in order leave nothing in the file.
    if (checker.header_pending) {
      out_fprintf(checker.file, "--- Order Violations for Net %s ----------------------\n", checker.net_name.c_str());
      checker.header_pending = false;
    }
    out_fprintf(checker.file, "Connection (%s, %s) out of order\n", node_text(a).c_str(), node_text(b).c_str());
    checker.printed = true;
  }
  // A run that only writes to a file stops here and leaves the wires untouched.
  if (!checker.mark && !checker.quiet()) return;
  if (!a->term || !b->term) return;
  const bool pins = a->pin() && b->pin();
  link_typ* wires = wires_between_terms(a->term, b->term, false);
  for (link_typ* l = wires; l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    const bool stub = (w->kind & wire_flags::kStub) != 0;
    // With marking, the attribute goes only to wires between two pins, while shapes are also
    // marked on wires that are not stubs. A quiet run gives the attribute to both kinds and draws
    // nothing.
    if (checker.mark) {
      if (pins) w->attributes |= wire_attr::kOrderViolation;
      if (pins || !stub) mark_wire_shapes(w);
    } else if (pins || !stub) {
      w->attributes |= wire_attr::kOrderViolation;
    }
  }
  free_links(wires);
}

// Reports the flagged segments and counts them in run_total. That count can be lower than
// checker.flagged, because two flagged segments meeting at a junction are reported as one.
void report_walk(order_node* n, order_node* parent, int depth) {
  if (depth > 100000) return;
  const std::vector<order_node*> around = n->adjacent;
  for (order_node* s : around) {
    if (s->has(node_flag::kVisited)) continue;
    s->flags |= node_flag::kVisited;
    if (s == parent) continue;
    const bool flagged = s->segment() && s->has(node_flag::kViolation);
    if (flagged && s->degree() == 2) {
      order_node* e1 = s->adjacent[0];
      order_node* e2 = s->adjacent[1];
      order_node* partner = nullptr;
      for (order_node* e : {e1, e2}) {
        // A pin end separates two violations; only a junction or a via can join them into one.
        if (e->pin()) continue;
        for (order_node* t : e->adjacent)
          if (t != s && t->segment() && t->has(node_flag::kViolation)) partner = t;
      }
      // The first of two such segments hands the report to its partner and drops its own flag. The
      // partner is marked as reported so that it does not hand the report back.
      if (partner && !s->has(node_flag::kReported)) {
        partner->flags |= node_flag::kReported;
        s->flags &= ~node_flag::kViolation;
      } else {
        ++checker.run_total;
        report_pair(e1, e2);
      }
    }
    // A flagged segment without two ends can neither be reported nor lead anywhere.
    if (flagged && s->degree() < 2) continue;
    report_walk(s, n, depth + 1);
  }
}

void report_order_violations() {
  if (checker.flagged == 0 || !checker.wires.first) return;
  checker.wires.clear_flags(node_flag::kVisited);
  checker.header_pending = true;
  checker.printed = false;
  report_walk(checker.wires.first, nullptr, 0);
  if (checker.printed && checker.file) out_fprintf(checker.file, "%s\n\n\n", std::string(56, '-').c_str());
}

// For a net with a single from-to, looks for a pin other than its two ends among the wires between
// them. Such a pin means the connection runs through something that does not belong to it.
int check_fromto_order(net_typ* net) {
  int count = 0;
  checker.header_pending = true;
  checker.printed = false;
  for (guide_typ* g = net->first_guides; g; g = g->next) {
    if (!(g->flags & guide_flags::kFromTo) || !g->from || !g->to) continue;
    term_typ* f = g->from;
    term_typ* t = g->to;
    term_typ* middle = nullptr;
    link_typ* wires = wires_between_terms(f, t, false);
    for (link_typ* l = wires; l && !middle; l = l->next) {
      auto* w = static_cast<wire_typ*>(l->item);
      for (term_typ* end : {w->from, w->to})
        if (!middle && end != f && end != t && pin_like(end)) middle = end;
    }
    free_links(wires);
    if (!middle) continue;
    // Worked out in 64 bits so the differences cannot overflow. With the ends at x 0 and 1000 and
    // the middle pin at 300 on one line, the distances are 300 and 700, so the far end at 1000 is
    // reported with the middle pin.
    auto manhattan = [&](const term_typ* a) { return std::llabs(int64_t{a->x} - middle->x) + std::llabs(int64_t{a->y} - middle->y); };
    term_typ* far = manhattan(f) > manhattan(t) ? f : t;
    std::string far_name, middle_name;
    if (!term_node_name(far, &far_name) || !term_node_name(middle, &middle_name)) continue;
    // lookup adds no name, and an unknown one gives 0, which no node has. find also returns nodes
    // removed by the reduction, whose terminal is still set.
    const order_node* e = checker.wires.find(checker.names.lookup(far_name));
    const order_node* m = checker.wires.find(checker.names.lookup(middle_name));
    if (!e || !m) continue;
    ++count;
    ++checker.run_total;
    report_pair(e, m);
  }
  if (checker.printed && checker.file) out_fprintf(checker.file, "%s\n\n\n", std::string(56, '-').c_str());
  return count;
}

// Replacing the graphs frees their nodes, so no node pointer may be kept across this call. The
// terminals belong to the database and stay.
void reset_checker(FILE* file, bool mark, bool ecl) {
  checker.guides = order_graph{};
  checker.wires = order_graph{};
  checker.names = order_name_table{};
  checker.file = file;
  checker.mark = mark;
  checker.ecl = ecl;
  checker.flagged = 0;
  checker.header_pending = true;
  checker.printed = false;
}

// -- the ECL report ------------------------------------------------------------------------------

int32_t longest_stub() {
  // is_start_pin refuses nodes with this bit, so anything left over would hide pins from the
  // search. The length taken is that of the one segment next to the pin.
  checker.wires.clear_flags(node_flag::kDone);
  int32_t best = 0;
  for (const auto& owned : checker.wires.nodes) {
    order_node* n = owned.get();
    if (!is_start_pin(n)) continue;
    n->flags |= node_flag::kDone;
    for (const order_node* m : n->adjacent) best = std::max(best, m->length);
  }
  return best;
}

// Tries every path that does not visit a node twice and keeps the largest sum. A source, 300, a
// junction, 200 and a load give 500, since nodes other than segments add 0.
void longest_path_walk(const order_node* n, const order_node* from, int64_t sum, int to_role, int64_t* best,
                       std::vector<const order_node*>& on_path) {
  if (on_path.size() > 100000) return;
  // A null from marks the starting node, so a source is not taken as the end of its own path when
  // looking from source to source.
  if (n->role == to_role && from && sum > *best) *best = sum;
  on_path.push_back(n);
  for (const order_node* m : n->adjacent) {
    if (m == from || std::find(on_path.begin(), on_path.end(), m) != on_path.end()) continue;
    longest_path_walk(m, n, sum + m->length, to_role, best, on_path);
  }
  on_path.pop_back();
}

int64_t longest_path(int from_role, int to_role) {
  int64_t best = 0;
  std::vector<const order_node*> on_path;
  for (const auto& n : checker.wires.nodes)
    if (n->role == from_role && !n->has(node_flag::kRemoved)) longest_path_walk(n.get(), nullptr, 0, to_role, &best, on_path);
  return best;
}

int role_rank(int role) {
  switch (role) {
    case kSource: return 3;
    case kLoad: return 2;
    case kTerminator: return 1;
    default: return 0;
  }
}

// Prefers a source, then a load, then a terminator, and among equals the node with the fewest
// links, so the tree tends to start at an end of the net. On a full tie the earlier node stays.
const order_node* ecl_root() {
  const order_node* best = checker.wires.first;
  if (!best) return nullptr;
  int best_degree = 32767, best_rank = 0;
  for (const auto& owned : checker.wires.nodes) {
    const order_node* n = owned.get();
    const int rank = role_rank(n->role);
    if (rank > best_rank || (rank == best_rank && n->degree() < best_degree)) {
      best = n;
      best_rank = rank;
      best_degree = n->degree();
    }
  }
  return best;
}

// Only pins and virtual pins are printed; the distance is carried over segments, vias and
// junctions in between.
void print_tree(FILE* f, const order_node* n, const order_node* parent, int64_t distance,
                std::vector<const order_node*>& on_path) {
  if (on_path.size() > 100000) return;
  const bool shown = n->pin() || n->role == kVirtualPin;
  if (shown) {
    out_fprintf(f, "%s(%c)", checker.names.text(n->name), kRoleLetter[n->role]);
    if (distance > 0) out_fprintf(f, " Length %f", to_user_units(static_cast<int32_t>(distance)));
    out_fprintf(f, "\n");
    // Starting again from zero makes each printed length the distance from the pin printed before
    // it on the path.
    distance = 0;
  }
  on_path.push_back(n);
  int child = 0;
  for (const order_node* m : n->adjacent) {
    if (m == parent || std::find(on_path.begin(), on_path.end(), m) != on_path.end()) continue;
    // From the second branch on, the node is named again below a divider, so the lines that follow
    // can be read as starting from it.
    if (shown && ++child >= 2) out_fprintf(f, "-------\n%s(%c)\n", checker.names.text(n->name), kRoleLetter[n->role]);
    print_tree(f, m, n, distance + m->length, on_path);
  }
  on_path.pop_back();
}

// Needs the wire graph as built, before any reduction. Path figures of zero are left out of the
// heading line.
void report_net_ecl(FILE* f, const net_typ* net) {
  out_fprintf(f, "---  ECL Report for NET: %s --------------\n", net_name(net));
  int64_t total = 0;
  for (const auto& n : checker.wires.nodes) total += n->length;
  out_fprintf(f, "Total Length=%f,  Max Stub=%f", to_user_units(static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX))),
              to_user_units(longest_stub()));
  const int64_t s_to_s = longest_path(kSource, kSource);
  if (s_to_s > 0) out_fprintf(f, ",  Max S-To-S=%f", to_user_units(static_cast<int32_t>(s_to_s)));
  const int64_t s_to_l = longest_path(kSource, kLoad);
  if (s_to_l > 0) out_fprintf(f, ",  Max S-To-I=%f", to_user_units(static_cast<int32_t>(s_to_l)));
  out_fprintf(f, "\n\n");
  std::vector<const order_node*> on_path;
  if (const order_node* root = ecl_root()) print_tree(f, root, nullptr, 0, on_path);
  out_fprintf(f, "\n");
}

void print_walk(const order_node* n, const order_node* from, std::vector<const order_node*>& seen) {
  if (std::find(seen.begin(), seen.end(), n) != seen.end()) return;
  seen.push_back(n);
  out_printf("Node %s ------> Node %s\n", checker.names.text(n->name), from ? checker.names.text(from->name) : "");
  for (const order_node* m : n->adjacent) print_walk(m, n, seen);
}

}  // namespace

// For diagnosis: the graph depth-first from its first node.
void print_net_order(bool wire_graph) {
  // check_one_net_order empties both graphs before it returns, so there is something to print only
  // while a net is being worked on.
  const order_graph& g = wire_graph ? checker.wires : checker.guides;
  out_printf("---  Net Order for %s --------------\n", checker.net_name.c_str());
  std::vector<const order_node*> seen;
  if (g.first) print_walk(g.first, nullptr, seen);
  out_printf("%s\n", std::string(36, '-').c_str());
}

// Returns -1 for a net that is not checked, otherwise the number of violations. A net with a loop,
// or one whose graphs cannot be built, also gives 0.
int check_one_net_order(net_typ* net, bool keep_marks, bool mark, FILE* file, bool ecl) {
  if (!net) return -1;
  checker.keep_marks = keep_marks;
  // net_order_mode reads the number of selected nets, so the counts are brought up to date first.
  update_selection_counts();
  const int mode = net_order_mode(net);
  if (mode == 0) return -1;
  reset_checker(file, mark, ecl);
  checker.net_name = net_name(net);
  int result = 0;
  if (build_guide_order_graph(net) && build_wire_order_graph(net)) {
    // Runs before the reduction and also clears old violation attributes, so it is needed even for
    // nets without a loop.
    if (net_order_has_loop(net)) {
      if (file)
        out_fprintf(file, "--- WARNING: Cannot report Net %s ----------\nLoop found, must check order  manually\n%s\n\n\n",
                    checker.net_name.c_str(), std::string(56, '-').c_str());
    } else {
      reduce_order_graph();
      int fromto = 0;
      if (mode == 1) {
        compare_order_graphs();
        report_order_violations();
      } else {
        fromto = check_fromto_order(net);
      }
      result = fromto + checker.flagged;
    }
  }
  // Also drops the file pointer, so the checker does not hold on to a stream the caller may close.
  reset_checker(nullptr, false, false);
  return result;
}

int check_net_order(bool keep_marks, bool mark, bool stub_report, FILE* file) {
  checker.run_total = 0;
  if (pause_mode) {
    // With a file the refusal is all that is written and the function returns at once. Without one
    // it goes on to the message below, with a total of 0.
    if (file) {
      out_fprintf(file, " Cannot run order checker during a route\n");
      return 0;
    }
  } else {
    for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
      n->rebuildTermLinks();
      check_one_net_order(n, keep_marks, mark, file, false);
    }
    if (file) {
      if (checker.run_total == 0) out_fprintf(file, " --- No Order Violations Detected ---\n");
      if (stub_report) {
        out_fprintf(file, "\n\n== Net Stub Report ===================================\n\n");
        const int stubs = disp_stub_vio(false, file);
        // Stub violations join the total, so the returned count and the message cover both kinds
        // when the stub report is asked for.
        checker.run_total += stubs;
        if (stubs == 0) out_fprintf(file, " --- No Stub Violations Detected ---\n");
      }
    }
  }
  if (mark) emit_message("dispOrderVio", format_int(checker.run_total));
  return checker.run_total;
}

void write_net_ecl_reports(FILE* file) {
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    n->rebuildTermLinks();
    // A quiet check comes first, since lengths are only reported for a net in order. Like any
    // quiet check it can set the violation attribute on wires.
    const int found = check_one_net_order(n, false, false, nullptr, true);
    if (found > 0) {
      out_fprintf(file, "***** Net %s is out of order, no report generated.\n\n", net_name(n));
      continue;
    }
    if (found < 0) continue;
    // The check has reduced and then emptied its graphs, so they are built afresh for the
    // measurements. A net with a loop gets this far too, which is why the path walks refuse to
    // visit a node twice.
    reset_checker(file, false, true);
    checker.net_name = net_name(n);
    if (build_guide_order_graph(n) && build_wire_order_graph(n)) report_net_ecl(file, n);
    reset_checker(nullptr, false, false);
  }
}

// Tells what the last check left on the wire, so it can be out of date after the wiring changes.
bool wire_out_of_order(const wire_typ* wire) { return wire && (wire->attributes & wire_attr::kOrderViolation); }
