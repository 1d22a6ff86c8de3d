/*
 * Manages the guides that join two terminals of a net: their creation, list membership, parking,
 * release, labels and lengths. A guide sits on one of its net's two lists or in a shared parking
 * vector, from which unpark_guide brings it back when the same two ends are asked for again.
 * Wires, fromto records, groups and pairs refer to guides as well, so the release and parking
 * functions undo such references before a record goes. The floods over guide links use the
 * terminals' subnet field as their visited mark and so overwrite island numbers. Distances are
 * plain terminal distances, except in IC mode, where the shapes of the connected groups are
 * compared.
 */
#include "database/guide.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "database/cliques.h"
#include "database/component.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/links.h"
#include "database/net.h"
#include "database/path_list.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "database/routing/islands.h"
#include "database/routing/conn_limits.h"
#include "database/routing/pair_rules.h"
#include "database/placement/wire_hooks.h"
#include "database/rule_holders.h"
#include "database/rules.h"
#include "runtime/output.h"
#include "runtime/pool.h"
#include "runtime/run_flags.h"
#include "runtime/strings.h"

namespace {

// Created on first use and never destroyed, so guides can still be freed while other static
// objects are being torn down.
typed_pool& guide_pool() {
  static typed_pool* pool = new typed_pool("guide_typ", sizeof(guide_typ), 4096, true);
  return *pool;
}

long long max_pairs_compared = 0;

void mark_guided(term_typ* t) {
  if (t) t->flags2 |= term_flags2::kGuided;
}

// The direction of a guide does not matter for finding it: A to B matches a search for B and A.
bool has_ends(const guide_typ* g, const term_typ* a, const term_typ* b) {
  return (g->from == a && g->to == b) || (g->from == b && g->to == a);
}

guide_typ* find_in_list(guide_typ* g, const term_typ* a, const term_typ* b) {
  for (; g; g = g->next)
    if (has_ends(g, a, b)) return g;
  return nullptr;
}

// Walks the link fields themselves, so the head needs no special case. The guide's own next is
// cleared, and false means it was not on this list.
bool unlink_from(guide_typ** head, guide_typ* guide) {
  for (guide_typ** p = head; *p; p = &(*p)->next) {
    if (*p != guide) continue;
    *p = guide->next;
    guide->next = nullptr;
    return true;
  }
  return false;
}

bool is_virtual(const term_typ* t) { return (t->kind_word & term_kind::kVirtualMember) != 0; }
bool is_port(const term_typ* t) { return (t->flags2 & term_flags2::kPort) != 0; }

// The component of a terminal, or of the component pin it stands for.
const place_typ* owning_component(const term_typ* t) {
  if (const place_typ* c = t->component()) return c;
  if (const term_typ* r = t->real(); r && r != t) return r->component();
  return nullptr;
}

const char* guide_safe(const char* s) { return s ? s : ""; }

}  // namespace

// ---------------------------------------------------------------------------
// Records and lists

guide_typ* new_guide(const guide_typ* tmpl) {
  auto* g = new (guide_pool().alloc()) guide_typ;
  if (tmpl) *g = *tmpl;
  return g;
}

// Drops the length limits and returns the memory, nothing more. List membership, own rule, path
// and fromto links have to be dealt with first, as guide_detach_and_free and free_detached_guide
// do.
void free_guide(guide_typ* guide) {
  if (!guide) return;
  set_conn_length_limits(guide, INT32_MAX, INT32_MIN, false);
  guide_pool().free(guide);
}

long long live_guide_count() { return guide_pool().live_count(); }

namespace {

// A new guide of the net between the terminals, put first on the list.
guide_typ* push_new_guide(net_typ* owner, guide_typ** head, term_typ* from, term_typ* to) {
  // With no list head, which happens for a null net, the guide is still made but hangs on no list
  // and belongs to the caller alone.
  guide_typ* g = new_guide(nullptr);
  g->owner = owner;
  set_guide_ends(g, from, to);
  if (head) {
    g->next = *head;
    *head = g;
  }
  return g;
}

}  // namespace

guide_typ* add_guide(net_typ* owner, term_typ* from, term_typ* to) {
  return push_new_guide(owner, owner ? &owner->first_guides : nullptr, from, to);
}

guide_typ* add_direct_guide(net_typ* net, term_typ* from, term_typ* to) {
  guide_typ* g = push_new_guide(net, net ? &net->second_guides : nullptr, from, to);
  g->flags |= guide_flags::kDirect;
  return g;
}

guide_typ* find_guide(net_typ* net, term_typ* a, term_typ* b) {
  return net ? find_in_list(net->first_guides, a, b) : nullptr;
}

guide_typ* find_guide_second_list(net_typ* net, term_typ* a, term_typ* b) {
  return net ? find_in_list(net->second_guides, a, b) : nullptr;
}

void remove_second_list_guide(net_typ* net, guide_typ* guide) {
  if (net && guide) unlink_from(&net->second_guides, guide);
}

// Searches only the first list; a guide that is not there is left as it is, with a message when
// tracing is on.
void unlink_guide(guide_typ* guide, net_typ* net) {
  if (!guide || !net) return;
  if (!unlink_from(&net->first_guides, guide) && trace_output_on) out_printf("## Guide not found \n");
}

// Takes a single guide apart while its net lives on. Only the first list is searched, so a guide
// on the second one has to be taken off with remove_second_list_guide beforehand. The net passed
// in and the guide's owner may differ, which is why the wires of both are visited.
void guide_detach_and_free(guide_typ* guide, net_typ* net) {
  if (!guide) return;
  unlink_guide(guide, net);
  remove_fromto_from_groups(guide);
  // The wires that took the guide's rule as their own must not keep the
  // freed record.
  if (const rule_typ* rule = guide->own_rule)
    for (net_typ* n : {net, guide->owner})
      for (wire_typ* w = n ? n->first_wire : nullptr; w; w = w->next_in_net)
        if (w->own_rule == rule) w->own_rule = nullptr;
  // Comes after the wires have let go of the rule, since they compare against its address.
  destroy_rule(guide->own_rule);
  guide->own_rule = nullptr;
  // Each fromto record keeps its own list of guides. The cell naming this guide is cut out there
  // and the record's count lowered, but not below zero; the guide's own list is freed only after
  // this walk has used it.
  for (link_typ* l = guide->fromto_list; l; l = l->next) {
    auto* record = static_cast<fromto_typ*>(l->item);
    if (!record) continue;
    for (link_typ** p = &record->guides; *p; p = &(*p)->next) {
      if ((*p)->item != guide) continue;
      link_typ* cell = *p;
      *p = cell->next;
      free_link(cell);
      if (record->guide_count > 0) --record->guide_count;
      break;
    }
  }
  free_links(guide->fromto_list);
  guide->fromto_list = nullptr;
  dp_destroy_guide_pair(guide);
  // No wire may keep pointing at the freed guide, on its path or elsewhere
  // in its net (a stale path may have lost some of them).
  for (link_typ* l = guide->path; l; l = l->next)
    if (auto* w = static_cast<wire_typ*>(l->item); w && w->guide == guide) w->guide = nullptr;
  for (net_typ* n : {net, guide->owner})
    for (wire_typ* w = n ? n->first_wire : nullptr; w; w = w->next_in_net)
      if (w->guide == guide) w->guide = nullptr;
  // The path cells are needed by the loop above to reach the wires, so they are freed last, just
  // before the record itself.
  free_wire_list(guide->path);
  guide->path = nullptr;
  free_guide(guide);
}

namespace {

// A guide taken off its net, with the list it came from, so that it returns to the same one.
struct parked_guide {
  guide_typ* guide;
  bool second;
};
std::vector<parked_guide>& parking() {
  static auto* v = new std::vector<parked_guide>;
  return *v;
}

// For guides that are already off every list. It does not clear the guide pointers of wires;
// free_net_guides does that for the whole net at its end.
void free_detached_guide(guide_typ* g) {
  remove_fromto_from_groups(g);
  destroy_rule(g->own_rule);
  g->own_rule = nullptr;
  dp_destroy_guide_pair(g);
  free_links(g->fromto_list);
  free_wire_list(g->path);
  free_guide(g);
}

}  // namespace

void free_net_guides(net_typ* net) {
  if (!net) return;
  for (guide_typ** head : {&net->first_guides, &net->second_guides}) {
    while (guide_typ* g = *head) {
      *head = g->next;
      // The head has moved on before the record is freed, so the list does not pass through a
      // freed guide.
      g->next = nullptr;
      free_detached_guide(g);
    }
  }
  std::vector<parked_guide>& parked = parking();
  // Parked guides are on no list of the net and would otherwise outlive it; they are recognised by
  // the owner that park_guide sets.
  for (auto it = parked.begin(); it != parked.end();) {
    if (it->guide->owner != net) {
      ++it;
      continue;
    }
    free_detached_guide(it->guide);
    it = parked.erase(it);
  }
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) w->guide = nullptr;
}

// Puts a guide aside without freeing it. Its own rule, group membership and fromto links stay with
// the record and return with it; the pair, the path and the wires' references are given up,
// because routing may change meanwhile.
void park_guide(guide_typ* g, net_typ* net, bool second) {
  if (!g || !net) return;
  if (second) remove_second_list_guide(net, g);
  else unlink_guide(g, net);
  g->next = nullptr;
  // Both unpark_guide and free_net_guides find parked guides by this owner.
  g->owner = net;
  dp_destroy_guide_pair(g);
  for (link_typ* l = g->path; l; l = l->next)
    if (auto* w = static_cast<wire_typ*>(l->item); w && w->guide == g) {
      // Only wires that still name this guide are released; a wire on the path that now belongs to
      // another guide keeps its pointer and mark.
      w->guide = nullptr;
      w->marks &= ~wire_marks::kGuideWire;
    }
  free_wire_list(g->path);
  g->path = nullptr;
  g->flags &= ~guide_flags::kPathValid;
  parking().push_back({g, second});
}

// Compares addresses and does not look into the guide, so it can be asked about a pointer that may
// be stale. It walks all guides of all nets, parked ones included, which makes it costly in loops.
bool guide_exists(const guide_typ* guide) {
  if (!guide) return false;
  for (const net_typ* list : {net_typ::firstNet(), first_special_net()})
    for (const net_typ* n = list; n; n = n->next)
      for (const guide_typ* head : {n->first_guides, n->second_guides})
        for (const guide_typ* g = head; g; g = g->next)
          if (g == guide) return true;
  for (const parked_guide& p : parking())
    if (p.guide == guide) return true;
  return false;
}

guide_typ* unpark_guide(net_typ* net, term_typ* from, term_typ* to, bool second) {
  std::vector<parked_guide>& parked = parking();
  for (auto it = parked.begin(); it != parked.end(); ++it) {
    guide_typ* g = it->guide;
    if (g->owner != net || it->second != second) continue;
    if (!((g->from == from && g->to == to) || (g->from == to && g->to == from))) continue;
    // The entry is erased only after its guide pointer was copied, and the function returns from
    // this pass, so the invalidated iterator is not used again.
    parked.erase(it);
    guide_typ** list = second ? &net->second_guides : &net->first_guides;
    g->next = *list;
    *list = g;
    // The guide takes the direction asked for: one parked as A to B and requested as B to A comes
    // back as B to A.
    set_guide_ends(g, from, to);
    return g;
  }
  return nullptr;
}

// Marks the new ends as guided; the mark of the former ends is not taken back.
void set_guide_ends(guide_typ* guide, term_typ* from, term_typ* to) {
  if (!guide) return;
  mark_guided(from);
  mark_guided(to);
  guide->from = from;
  guide->to = to;
}

// ---------------------------------------------------------------------------
// Pairs

guide_typ* guide_pair_member(const guide_typ* guide) {
  // Gives a partner only for pairs of exactly two members, whatever the state of the net;
  // paired_guide adds the condition that the net's pairing is active.
  if (!guide || !guide->pair || guide->pair->member_count != 2) return nullptr;
  for (link_typ* l = guide->pair->guides; l; l = l->next)
    if (l->item != guide) return static_cast<guide_typ*>(l->item);
  return nullptr;
}

guide_typ* paired_guide(const guide_typ* guide) {
  if (!guide || !guide->pair) return nullptr;
  net_typ* net = guide_net(guide);
  if (is_dummy_pair_net(net) || !dp_net_pair_active(net)) return nullptr;
  return guide_pair_member(guide);
}

// ---------------------------------------------------------------------------
// Floods over guide links

namespace {

// Gives island number 1 to every terminal reached from start over guide
// links; a pending guide met from its to end is turned round when asked.
void flood_guide_links(term_typ* start, bool orient_pending) {
  // An explicit stack replaces recursion, so long chains cannot exhaust the call stack. Subnet 1
  // means visited, hence callers set every terminal of the net to another value first.
  std::vector<term_typ*> pending{start};
  start->subnet = 1;
  while (!pending.empty()) {
    term_typ* t = pending.back();
    pending.pop_back();
    // The link items are read as guides only with this storage kind; the flood does not go on
    // through other terminals.
    if (t->linkStorage() != 1) continue;
    for (link_typ* l = t->wireLinks(); l; l = l->next) {
      auto* g = static_cast<guide_typ*>(l->item);
      if (!g) continue;
      term_typ* other = g->from == t ? g->to : g->from;
      if (!other || other->subnet == 1) continue;
      // Turns the guide to point away from the start: reached from A, a pending guide B to A
      // becomes A to B. A guide whose other end was visited already, as one that closes a loop,
      // keeps its direction.
      if (orient_pending && (g->flags & guide_flags::kPending) && g->to == t) set_guide_ends(g, g->to, g->from);
      other->subnet = 1;
      pending.push_back(other);
    }
  }
}

}  // namespace

// Tells whether b can be reached from a over guide links; a terminal always reaches itself. The
// subnet numbers of the whole net are overwritten and stay that way, so island numbers must be
// computed anew afterwards.
bool guides_join(net_typ* net, term_typ* a, term_typ* b) {
  if (!net || !a) return false;
  term_link_check_all(net, false);
  for (term_typ* t = net->first_term; t; t = t->pterm) t->subnet = -1;
  flood_guide_links(a, false);
  return b && b->subnet == 1;
}

void number_guide_chain(net_typ* net) {
  if (!net) return;
  term_link_check_all(net, true);
  for (term_typ* t = net->first_term; t; t = t->pterm) t->subnet = -1;
  term_typ* source = nullptr;
  // Takes the source pin with the fewest links, and the later one on a tie: source pins with 2, 1
  // and 1 links give the third.
  for (term_typ* t = net->first_term; t; t = t->pterm)
    if ((t->pin_type & term_pin_type::kSource) && (!source || t->linkCount() <= source->linkCount())) source = t;
  if (source) flood_guide_links(source, true);
  // The flood has used the subnet field as a visited mark, so the real island numbers are set only
  // now.
  number_net_islands(net);
  net->rebuildTermLinks();
}

// ---------------------------------------------------------------------------
// Labels

namespace {

// An ordinary pin 3 of component U1 reads "U1-3", and without a component "-3". Virtual pins and
// ports get no dash; their word appears only when no component is found, as in "Port CLK".
std::string label_end(const term_typ* t) {
  std::string s;
  if (!t) return s;
  const bool virt = is_virtual(t);
  const bool port = is_port(t);
  if (const place_typ* c = owning_component(t)) s += guide_safe(c->name());
  else if (virt) s += "Virt Pin ";
  else if (port) s += "Port ";
  if (!virt && !port) s += "-";
  s += guide_safe(t->name());
  return s;
}

// Unlike label_end, a virtual pin never shows its component here, and a port is written like an
// ordinary pin.
std::string description_end(const term_typ* t) {
  std::string s;
  if (!t) return s;
  if (is_virtual(t)) return s + "Virt Pin " + guide_safe(t->name());
  const place_typ* c = owning_component(t);
  return s + (c ? guide_safe(c->name()) : "") + "-" + guide_safe(t->name());
}

}  // namespace

char* format_guide_label(const guide_typ* guide) {
  // Even without a guide a duplicated string is answered, so the caller can treat every result
  // alike.
  if (!guide) return dup_string("");
  const std::string text = "from " + label_end(guide->from) + " to " + label_end(guide->to);
  return dup_string(text.c_str());
}

char* format_connection_description(const guide_typ* guide, int width, const char* continuation,
                                    const char* suffix) {
  if (!guide) return dup_string("");
  std::string text = description_end(guide->from) + " to " + description_end(guide->to) + guide_safe(suffix);
  // The text is not wrapped; the continuation is only appended on a new line. With width 10, 11
  // characters stay on one line and 12 do not. The signed comparison keeps a negative width from
  // turning into a huge unsigned one.
  if (static_cast<long long>(text.size()) > static_cast<long long>(width) + 1) text += std::string("\n") + guide_safe(continuation);
  return dup_string(text.c_str());
}

// ---------------------------------------------------------------------------
// Distances and lengths

namespace {

// Gaps along x and y are added, and an axis on which the boxes overlap adds 0. Boxes 0..10 and
// 25..30 in x with a gap of 4 in y give 15 + 4 = 19. The 64-bit arithmetic keeps extreme
// coordinates from overflowing.
int64_t box_gap(const box_typ& a, const box_typ& b) {
  const int64_t dx = std::max<int64_t>({0, int64_t{b.xlo} - a.xhi, int64_t{a.xlo} - b.xhi});
  const int64_t dy = std::max<int64_t>({0, int64_t{b.ylo} - a.yhi, int64_t{a.ylo} - b.yhi});
  return dx + dy;
}

// The shapes that count in a terminal group's distance.
bool counts_in_distance(const shape_typ* s) {
  if (s->isPath() && s->stateBit(shape_state::kPolygonPart)) return false;
  // One layer of the span with a type other than 12, or without a record, is enough for the shape
  // to count. A shape that starts at layer 0 skips the loop and counts too.
  for (int z = s->zlo; z <= s->zhi && z > 0; ++z) {
    const layer_typ* layer = layer_record(z);
    if (!layer || (layer->type_byte >> 4) != 12) return true;
  }
  return s->zlo == 0;
}

void group_shapes(term_typ* t, std::vector<const shape_typ*>& out, box_typ& bounds) {
  clique_set group;
  collect_connected_terms(t, &group);
  // An inverted box lets the first shape set all four sides. It stays inverted if no shape counts,
  // so callers check for an empty list before they use the bounds.
  bounds.set(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN);
  for (shape_typ* s = group.firstShape(); s; s = group.nextShape()) {
    if (!counts_in_distance(s)) continue;
    out.push_back(s);
    bounds.set(std::min(bounds.xlo, s->xlo), std::min(bounds.ylo, s->ylo), std::max(bounds.xhi, s->xhi),
               std::max(bounds.yhi, s->yhi));
  }
}

int32_t clamp32(int64_t v) { return static_cast<int32_t>(std::min<int64_t>(v, INT32_MAX)); }

}  // namespace

int32_t guide_distance(term_typ* a, term_typ* b) {
  if (!a || !b) return 0;
  const int64_t plain = manhattan_distance(a, b);
  net_typ* net = a->net();
  // The shape comparison grows with the product of both groups' sizes, so nets with more than 1000
  // connections use the plain distance, as do terminals without shapes.
  if (!is_ic_mode() || !net || net->connection_count > 1000 || !a->shape || !b->shape) return clamp32(plain);
  std::vector<const shape_typ*> sa, sb;
  box_typ ba, bb;
  group_shapes(a, sa, ba);
  group_shapes(b, sb, bb);
  if (sa.empty() || sb.empty()) return clamp32(plain);
  // The gap of the two groups' boxes bounds every shape-to-shape gap from
  // below: the scan ends as soon as a pair reaches it.
  const int64_t bound = box_gap(ba, bb);
  int64_t best = INT64_MAX;
  long long pairs = 0;
  for (const shape_typ* p : sa) {
    for (const shape_typ* q : sb) {
      ++pairs;
      best = std::min(best, box_gap(*p, *q));
      if (best <= bound) break;
    }
    if (best <= bound) break;
  }
  max_pairs_compared = std::max(max_pairs_compared, pairs);
  return clamp32(best);
}

int32_t connection_distance(const guide_typ* guide) { return guide ? guide_distance(guide->from, guide->to) : 0; }

int32_t connection_distance(const wire_typ* connection) {
  return connection ? guide_distance(connection->termFrom(), connection->termTo()) : 0;
}

long long guide_distance_max_pairs() { return max_pairs_compared; }

int64_t guide_length(const guide_typ* guide) {
  if (!guide || (guide->flags & guide_flags::kNoLength)) return 0;
  // The distance is scaled by the smallest layer factor and rounded to the nearest unit: 101 at a
  // factor of 1.5 is 151.5 and becomes 152.
  const double length = static_cast<double>(guide_distance(guide->from, guide->to)) * min_layer_length_factor();
  return static_cast<int64_t>(std::floor(length + 0.5));
}

bool guide_path_all_locked(guide_typ* guide) {
  link_typ* path = get_path_list(guide);
  // A guide without a path is not locked, and an empty cell on the path counts as an unlocked
  // wire.
  if (!path) return false;
  for (link_typ* l = path; l; l = l->next) {
    const auto* w = static_cast<const wire_typ*>(l->item);
    if (!w || !(w->attributes & wire_attr::kConnectionLock)) return false;
  }
  return true;
}

// Deletes at most the first wire of the list, and only if it belongs to the guide. True means the
// list has moved on to the next cell, false that nothing changed. Without refresh the terminal
// links of the net are left unchecked, which suits a run of several deletions with one check at
// the end.
bool delete_terminal_loop_wire(link_typ** list, guide_typ* guide, bool refresh) {
  if (!list || !*list) return false;
  auto* w = static_cast<wire_typ*>((*list)->item);
  if (!w || w->isNoLink() || w->guide != guide) return false;
  // The cell goes with the wire: the list never names a freed wire.
  link_typ* cell = *list;
  *list = cell->next;
  free_link(cell);
  // The net is read before the wire is unlinked and destroyed, because the guide update and the
  // final link check still need it.
  net_typ* net = w->net();
  w->setTerms(nullptr, nullptr, false);
  release_owned_shape(w, true);
  unlink_wire_from_net(w);
  remove_wire_from_guide_for_net(net, w);
  plc_unlink_wire(w);
  if (w->shieldKind() == InnerWire) delete_wire_shield(w);
  // Comes last, since every call before it still reads the wire.
  destroy_wire(0, w);
  if (refresh && net) term_link_check_all(net, false);
  return true;
}

net_typ* guide_net(const guide_typ* guide) {
  if (!guide) return nullptr;
  // A guide without an owner takes the net of its from end; the to end is not consulted.
  return guide->owner ? guide->owner : guide->from ? guide->from->net() : nullptr;
}
