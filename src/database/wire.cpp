/*
 * Makes, changes and removes wire records while keeping what refers to them in step: the net's
 * wire list, the terminals' link lists, the guides' cached paths, the shapes and the wire end
 * index. A change of ends either updates the terminals' links at once or marks them stale for a
 * later rebuild. Removal lets go of ends, shapes, net list and guide paths before the record
 * returns to its pool, where it can be reused. The later functions work on connected wires: they
 * orient chains joined by run_link, splice rings of shorted terminals and walk runs from junction
 * to junction.
 */
#include "database/wire.h"

#include <algorithm>
#include <algorithm>
#include <climits>
#include <functional>
#include <cstdlib>
#include <new>
#include <vector>

#include "database/design.h"
#include "database/guide.h"
#include "database/links.h"
#include "database/net.h"
#include "database/pair_measure.h"
#include "database/pour_copper.h"
#include "database/routing/net_merge.h"
#include "database/routing/push_state.h"
#include "database/routing/wire_end_index.h"
#include "database/shape_release.h"
#include "database/wire_release.h"
#include "database/term.h"
#include "database/figures/fences.h"
#include "geometry/shape.h"
#include "database/rules.h"
#include "database/shapes/shape_chains.h"
#include "database/shapes/shape_queries.h"
#include "runtime/output.h"
#include "runtime/pool.h"
#include "runtime/ptrset.h"
#include "runtime/run_flags.h"
#include "database/undo_hooks.h"
#include "database/wire_data_index.h"

namespace {

typed_pool& wire_pool() {
  static typed_pool* pool = new typed_pool("wire_typ", sizeof(wire_typ), 4096, true);
  return *pool;
}

wire_typ* last_wire = nullptr;
wire_typ* netless_head = nullptr;
wire_typ* netless_tail = nullptr;
// These counters cap the trace messages of their kind. They are not reset here, so once a cap is
// reached that message stays silent.
int not_found_reports = 0;
int dangling_reports = 0;
int no_disconnect_reports = 0;
int closer_reports = 0;

unsigned long addr(const void* p) { return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p)); }

}  // namespace

wire_typ* last_created_wire() { return last_wire; }
long long live_wire_count() { return wire_pool().live_count(); }

namespace {
std::vector<wire_release_fn>& wire_release_hooks() {
  static auto* hooks = new std::vector<wire_release_fn>;
  return *hooks;
}
std::vector<shape_release_fn>& shape_release_hooks() {
  static auto* hooks = new std::vector<shape_release_fn>;
  return *hooks;
}
}  // namespace

// Null and already registered functions are ignored, so a hook runs once for each wire, in the
// order of registration.
void add_wire_release_hook(wire_release_fn fn) {
  auto& hooks = wire_release_hooks();
  if (fn && std::find(hooks.begin(), hooks.end(), fn) == hooks.end()) hooks.push_back(fn);
}

void add_shape_release_hook(shape_release_fn fn) {
  auto& hooks = shape_release_hooks();
  if (fn && std::find(hooks.begin(), hooks.end(), fn) == hooks.end()) hooks.push_back(fn);
}

// Everything that tracks wires by address is told while the record is still intact. The pool may
// hand the same memory to the next new wire, so an address left in an index would then name a
// different wire. The net's list and the shapes are not touched here; the caller must have dealt
// with them.
void wire_typ::destroy() {
  if (net_wire_end_index) net_wire_end_index->freed(this);
  for (wire_release_fn fn : wire_release_hooks()) fn(this);
  undo_object_freed(this);
  if (push_deletion_recording) push_deletions().note(this);
  measure_forget_wire(this);
  this->~wire_typ();
  wire_pool().free(this);
}

shape_typ* wire_typ::lastShape() const { return shape ? last_shape_in_chain(shape) : nullptr; }

// Reversing makes the last shape the head of the chain, so the head pointer has to be stored
// again.
shape_typ* wire_typ::reverseShapes() {
  if (shape) shape = reverse_shape_chain(shape);
  return shape;
}

// Both terminals keep this wire after the swap, so their link lists need no update.
void wire_typ::invert() {
  reverseShapes();
  std::swap(from, to);
}

// Changes only the wire's own pointer, not the nets' wire lists. owner_net_changing is called
// first, while net_ still names the old net.
void wire_typ::setNet(net_typ* net) {
  owner_net_changing(this);
  net_ = net;
}

// A shallow copy: shape chain, list neighbours, guide and shield list are afterwards named by both
// wires. The caller must replace them in one of the two, as add_wire and clone_wire_keep_shapes
// do, or the same shapes would be released twice.
void wire_typ::copyAttributes(const wire_typ& s) {
  shape = s.shape;
  owner_net_changing(this);
  net_ = s.net_;
  next_in_net = s.next_in_net;
  from = s.from;
  to = s.to;
  run_link = s.run_link;
  list_link = s.list_link;
  own_rule = s.own_rule;
  guide = s.guide;
  shield_list = s.shield_list;
  work_word = s.work_word;
  width = s.width;
  work_value = s.work_value;
  list_number = s.list_number;
  attributes = s.attributes;
  layer = s.layer;
  marks = s.marks;
  path_marks = s.path_marks;
  routing_byte = s.routing_byte;
  kind = s.kind;
  // Only the low 8 bits come from the source; the higher bits keep this wire's own values.
  // routing_word1 below does the same with its low 7 bits.
  end_marks = (end_marks & ~0xFFu) | (s.end_marks & 0xFFu);
  data_index = s.data_index;
  routing_word1 = (routing_word1 & ~0x7Fu) | (s.routing_word1 & 0x7Fu);
  routing_word2 = s.routing_word2;
  uncoupled = s.uncoupled;
  coupling = s.coupling;
  fromto_rule = s.fromto_rule;
  trailing_byte = s.trailing_byte;
  phase_mark = s.phase_mark;
  uncoupled_mark = s.uncoupled_mark;
  attempt_history = s.attempt_history;
  attempt_flags = s.attempt_flags;
  route_marks = s.route_marks;
  layer_pair = s.layer_pair;
}

// Resets the wire from one shared default record, built on the first call. What the wire pointed
// to is overwritten, not released.
void wire_typ::registerStatics() {
  static wire_typ* defaults = [] {
    auto* w = new wire_typ;
    w->trailing_byte = 1;
    w->kind = WIRE_ATTEMPTED;
    return w;
  }();
  copyAttributes(*defaults);
}

// For a path, xpt/ypt and xsize/ysize are its two end points, so equal pairs mean a path of no
// length.
bool wire_typ::isPointWire() const {
  return shape && !shape->next && shape->isPath() && shape->xpt == shape->xsize && shape->ypt == shape->ysize;
}

bool wire_typ::isFixedConnection() const {
  return isUnrouted() && fixed() && (attributes & wire_attr::kFix);
}

// A fixed wire that is also soft passes the second test and can still be movable. With
// only_selected set, wires outside the selection count as unmovable too.
bool wire_typ::isUnmovable(bool only_selected) const {
  if (state() == WIRE_DELETED) return true;
  if (fixed() && !isSoft()) return true;
  if (!wire_in_one_fence_area(this)) return true;
  if (isUnrouted()) return true;
  if (only_selected && !isSelected()) return true;
  return false;
}

// Stricter than isUnmovable: shield wires of two kinds and wires for which a rule region is found
// are blocked as well.
bool wire_typ::isPushBlocked(bool only_selected) const {
  if (isUnmovable(only_selected)) return true;
  if (shieldKind() == InnerWire || shieldKind() == ShieldLoop) return true;
  return find_rule_region(this, nullptr) != 0;
}

// ---------------------------------------------------------------------------
// Ends

namespace {

// Moves one end of the wire (END; OTHER is the wire's other end) to T.  With
// link upkeep the old end loses the wire's link and T gains it, except where
// that terminal is the other end too and keeps the link; without, both are
// marked stale.
term_typ* move_wire_end(wire_typ* w, term_typ*& end, term_typ* other, term_typ* t, bool maintain_links) {
  if (t == end) return t;
  // The net is marked as soon as one of its wires gets the same terminal at both ends. Nothing
  // here takes the mark back when the ends part again.
  if (t && t == other && w->net_ && other) w->net_->flags2 |= net_flags::kLoopWire;
  // A no-link wire just stores its end. The terminal's links are neither changed nor marked stale.
  if (w->isNoLink()) {
    end = t;
    if (net_wire_end_index) net_wire_end_index->ends_taken(w);
    return t;
  }
  // Link upkeep needs a net; a wire without one falls back to marking its terminals stale.
  const bool linked = maintain_links && w->net_;
  // A stale list is left alone, since it will be rebuilt as a whole.
  if (end && !end->linksStale()) {
    if (linked) {
      if (end != other) end->removeLink(w);
    } else {
      end->setLinksStale(true, true);
    }
  }
  if (t && !t->linksStale()) {
    if (linked) {
      if (t != other) t->addLink(w);
    } else {
      t->setLinksStale(true, true);
    }
  }
  end = t;
  // The index is told only after the new end is in place.
  if (net_wire_end_index) net_wire_end_index->ends_taken(w);
  return t;
}

}  // namespace

term_typ* wire_typ::setTermFrom(term_typ* t, bool maintain_links) {
  return move_wire_end(this, from, to, t, maintain_links);
}

term_typ* wire_typ::setTermTo(term_typ* t, bool maintain_links) {
  return move_wire_end(this, to, from, t, maintain_links);
}

// Exchanged ends get a plain swap, because both terminals already hold the link. Moving them one
// by one from (A, B) to (B, A) would pass through (B, B) and mark the net as having a loop wire.
void wire_typ::setTerms(term_typ* f, term_typ* t, bool maintain_links) {
  if (f == from && t == to) return;
  if (f == to && t == from) {
    std::swap(from, to);
    return;
  }
  setTermFrom(f, maintain_links);
  setTermTo(t, maintain_links);
}

int wire_typ::setType(int new_state) {
  new_state &= 3;
  // Only a step into or out of WIRE_DELETED changes which wires a terminal should list, so other
  // changes of state leave links and guide path alone.
  if (!isNoLink() && (new_state == WIRE_DELETED) != (state() == WIRE_DELETED)) {
    // Terminals that are themselves being deleted are passed over.
    for (term_typ* t : {from, to})
      if (t && !(t->kind_word & term_kind::kBeingDeleted)) t->setLinksStale(true, true);
    if (guide) guide->flags &= ~guide_flags::kPathValid;
  }
  kind = (kind & ~wire_flags::kStateMask) | static_cast<uint32_t>(new_state);
  return new_state;
}

int wire_typ::setJoinType(int type) {
  type &= 3;
  const int old = joinType();
  // The visit mark is cleared only when the old or the new type is JOIN_STRONG or above; changes
  // among the lower types keep it.
  if (type != old && (type >= JOIN_STRONG || old >= JOIN_STRONG) && net_) net_->clearVisitMark();
  kind = (kind & ~wire_flags::kJoinMask) | (static_cast<uint32_t>(type) << wire_flags::kJoinShift);
  return type;
}

// ---------------------------------------------------------------------------
// Making and removing wires

wire_typ* new_wire(const wire_typ* tmpl, bool maintain_links) {
  auto* w = new (wire_pool().alloc()) wire_typ;
  if (tmpl) {
    w->copyAttributes(*tmpl);
    if (!w->isNoLink()) {
      // A wire with the same terminal at both ends names it once here, so that it does not get two
      // links to one wire.
      term_typ* ends[2] = {w->from, w->to != w->from ? w->to : nullptr};
      for (term_typ* t : ends) {
        if (!t) continue;
        // A stale list is built afresh from the net's wires when next read,
        // and until then may still name wires that are gone, whose records
        // the new wire may reuse: it is left alone, as a moved end leaves it.
        if (maintain_links && w->net_) {
          if (!t->linksStale()) t->addLink(w);
        } else {
          t->setLinksStale(true, true);
        }
      }
    }
    // The copy carries the template's guide, whose cached path was found before this wire existed.
    if (w->guide) w->guide->flags &= ~guide_flags::kPathValid;
  } else {
    w->trailing_byte = 1;
    w->kind = (w->kind & ~wire_flags::kStateMask) | WIRE_ATTEMPTED;
  }
  last_wire = w;
  return w;
}

wire_typ* add_wire(term_typ* from, term_typ* to, int32_t width, int layer, net_typ* net, shape_typ* shapes,
                   const wire_typ* tmpl, bool maintain_links) {
  // Copper that starts and ends at one terminal is refused. The caller gets null and still owns
  // the shapes. Without shapes, or with two null ends, the wire is made.
  if (from && from == to && shapes) {
    if (trace_output_on) out_printf("## Adding wire with identical terminals.\n");
    return nullptr;
  }
  if (trace_output_on && tmpl && tmpl->state() == WIRE_DELETED)
    out_printf("## Calling add_wire with DELETED template wire 0x%lx\n", addr(tmpl));
  wire_typ* w = new_wire(tmpl, maintain_links);
  last_wire = w;
  // A template's ends, net and list place belong to the template: the new
  // wire starts without them and set_up_wire gives it its own.
  if (tmpl && !w->isNoLink()) {
    // new_wire may just have linked the new wire to the template's terminals. The wire leaves
    // those ends below without removeLink, so the lists are marked stale and the wrong entry goes
    // with the rebuild.
    for (term_typ* t : {w->from, w->to})
      if (t && t->pnet == w->net_) t->setLinksStale(true, true);
  }
  w->from = w->to = nullptr;
  owner_net_changing(w);
  w->net_ = nullptr;
  // The copied neighbour belongs to the template's place in the net's list; kept, it would tie
  // this wire into that list.
  w->next_in_net = nullptr;
  w->work_word = 0;
  w->shape = nullptr;
  set_up_wire(w, from, to, shapes, layer, width, net, maintain_links);
  return w;
}

// The net is set before the ends because link upkeep in move_wire_end works only for a wire that
// has one. An existing shape chain is replaced without being freed, so the caller must have
// released it or passed it on.
void set_up_wire(wire_typ* w, term_typ* from, term_typ* to, shape_typ* shapes, int layer, int32_t width,
                 net_typ* net, bool maintain_links) {
  w->attributes &= ~wire_attr::kJumper;
  w->kind &= ~wire_flags::kRedundant;
  w->width = width;
  w->layer = static_cast<uint8_t>(layer);
  w->shield_list = nullptr;
  w->work_value = 0;
  // With the same net the wire keeps its place, which avoids listing it twice.
  if (net != w->net_) {
    // Must come while net_ still names the old net, since the unlinking finds the list through it.
    if (w->net_) unlink_wire_from_net(w);
    if (net) net->addWire(w);
    owner_net_changing(w);
    w->net_ = net;
  }
  w->setTerms(from, to, maintain_links);
  if (shapes != w->shape) {
    w->shape = shapes;
    for (shape_typ* s = shapes; s; s = s->next) {
      s->setOwner(w, OBJ_WIRE);
      if (s->objKind() != OBJ_REGION && s->objKind() != OBJ_TERM_OWNED && s->objKind() != OBJ_NO_RULES) s->clearFlag14();
    }
  }
  // The cached path was found with the wire's former ends, so it is freed along with its validity
  // flag.
  if (w->guide) {
    w->guide->flags &= ~guide_flags::kPathValid;
    free_wire_list(w->guide->path);
    w->guide->path = nullptr;
  }
}

// The copy takes over the old ends, net and shapes, while the record passed in is set up afresh
// with the new ones. Pointers that callers hold to the wire therefore refer to the new geometry
// afterwards, and the returned copy stands for the old.
wire_typ* clone_wire_keep_shapes(wire_typ* wire, term_typ* from, term_typ* to, int32_t width, int layer,
                                 net_typ* net, shape_typ* shapes) {
  wire_typ* copy = new_wire(wire, false);
  copy->copyAttributes(*wire);
  if (copy->net_) {
    // The copied next_in_net is the wire's own neighbour; the copy goes to the head of the list
    // instead. The count stops growing at kNetCountLimit.
    copy->next_in_net = copy->net_->first_wire;
    copy->net_->first_wire = copy;
    if (net_wire_end_index && net_wire_end_index->net == copy->net_) net_wire_end_index->listed(copy);
    if (copy->net_->connection_count < kNetCountLimit) ++copy->net_->connection_count;
  }
  // The shapes still name the wire as their object and have to be pointed at the copy.
  for (shape_typ* s = copy->shape; s; s = s->next) s->setObject(copy);
  // The wire's old shapes now belong to the copy: the wire starts afresh.
  wire->shape = nullptr;
  set_up_wire(wire, from, to, shapes, layer, width, net, false);
  // Lets the caller reach the copy from the wire as well.
  wire->run_link = copy;
  return copy;
}

// Hands the result back unchanged. Shapes and the net's list are the caller's concern and must be
// settled before this call.
int destroy_wire(int result, wire_typ* wire) {
  if (!wire) return result;
  if (wire->data_index) drop_data_index(wire);
  wire->data_index = nullptr;
  if (wire->net_) wire->net_->flags &= ~net_flags::kSuperValid;
  wire->work_word = 0;
  wire->destroy();
  return result;
}

// Walks with a pointer to the link itself, so the head and later wires are taken out in the same
// way. The wire keeps its net_, which destroy_wire still reads to clear the net's flag. A wire
// that is not in the list leaves the count unchanged.
void unlink_wire_from_net(wire_typ* wire) {
  net_typ* net = wire ? wire->net_ : nullptr;
  if (!net) return;
  for (wire_typ** p = &net->first_wire; *p; p = &(*p)->next_in_net) {
    if (*p != wire) continue;
    *p = wire->next_in_net;
    wire->next_in_net = nullptr;
    if (net->connection_count > 0) --net->connection_count;
    if (net_wire_end_index && net_wire_end_index->net == net) net_wire_end_index->freed(wire);
    return;
  }
  if (trace_output_on && not_found_reports < 30) {
    ++not_found_reports;
    out_printf("## Wire not found \n");
  }
}

// Call this while the wires on the paths still exist, because free_wire_list looks into each of
// them. The result is the number of paths dropped, over both of the net's guide lists.
int drop_guide_paths_naming(net_typ* net, const std::function<bool(const void*)>& gone) {
  if (!net) return 0;
  int dropped = 0;
  // A direct guide keeps the path its last reading found until the next
  // reading frees it, and freeing it reads every wire it names: its path
  // goes as well.
  for (guide_typ* list : {net->first_guides, net->second_guides})
    for (guide_typ* g = list; g; g = g->next) {
      bool holds = false;
      for (const link_typ* l = g->path; l && !holds; l = l->next) holds = gone(l->item);
      if (!holds) continue;
      g->flags &= ~guide_flags::kPathValid;
      free_wire_list(g->path);
      g->path = nullptr;
      ++dropped;
    }
  return dropped;
}

void remove_wire_from_guide_for_net(net_typ* net, wire_typ* wire) {
  const int dropped = drop_guide_paths_naming(net, [wire](const void* item) { return item == wire; });
  if (control_pairing && trace_output_on)
    for (int i = 0; i < dropped; ++i) out_printf("## remove_wire_from_guide_for_net control.pairing\n");
}

// Every owner's shapes go through here, so no conflict marker is left naming
// a freed shape, whether the owner is a wire or a via the clean-up removed.
void release_owned_shape(wire_base* object, bool unzone) {
  // The slot lets wires and terminals share the code below; for other kinds of object nothing
  // happens.
  shape_typ** slot = nullptr;
  if (auto* w = dynamic_cast<wire_typ*>(object))
    slot = &w->shape;
  else if (auto* t = dynamic_cast<term_typ*>(object))
    slot = &t->shape;
  if (!slot) return;
  if (*slot) {
    // The hooks run before the chain is freed, so they can still read it.
    for (shape_release_fn fn : shape_release_hooks()) fn(*slot);
    delete_shape_chain(*slot, unzone);
  }
  *slot = nullptr;
}

// The no-link wires of a path belong to the path alone: they go straight
// back to the pool, without touching their net's derived data.
void free_wire_list(link_typ* list) {
  for (link_typ* l = list; l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    // Other wires on the path only lose the link that named them. The links themselves are freed
    // after the loop, which still steps through them.
    if (w && w->isNoLink()) release_wire_record(w);
  }
  free_links(list);
}

void release_wire_record(wire_typ* wire) {
  if (wire) wire->destroy();
}

// The steps depend on each other: shapes, net list, guide paths and shield are all reached through
// the record, so the record is destroyed last.
void delete_wire(wire_typ* wire, bool maintain_links) {
  if (!wire) return;
  if (wire->state() != WIRE_DELETED) {
    // Ends are dropped before the state changes. setType then finds no terminals to mark stale,
    // and with maintain_links their lists stay exact.
    wire->setTerms(nullptr, nullptr, maintain_links);
    wire->setType(WIRE_DELETED);
  }
  release_owned_shape(wire, true);
  net_typ* net = wire->net_;
  if (net) net->flags &= ~net_flags::kSuperValid;
  unlink_wire_from_net(wire);
  remove_wire_from_guide_for_net(net, wire);
  if (wire->shieldKind() == InnerWire && wire->shield_list) delete_wire_shield(wire);
  destroy_wire(0, wire);
}

// Like delete_wire, but for run wires that may not be in the net's list. The list is searched
// first, so that an unlisted wire does not cause a "not found" report, and links are kept up.
void del_run_wire(wire_typ* wire) {
  if (!wire) return;
  wire->setTerms(nullptr, nullptr, true);
  wire->setType(WIRE_DELETED);
  release_owned_shape(wire, true);
  net_typ* net = wire->net_;
  if (net) {
    net->flags &= ~net_flags::kSuperValid;
    bool listed = false;
    for (wire_typ* w = net->first_wire; w && !listed; w = w->next_in_net) listed = w == wire;
    if (listed) {
      if (trace_output_on) out_printf("## del_run_wire: run_wire is on net %s\n", net->name ? net->name : "");
      unlink_wire_from_net(wire);
    }
  }
  remove_wire_from_guide_for_net(net, wire);
  if (wire->shieldKind() == InnerWire && wire->shield_list) delete_wire_shield(wire);
  destroy_wire(0, wire);
}

// Finds a wire joining the two terminals in either direction, skipping deleted ones. The
// terminal's own links are the short way. When they are stale they may name wires that are gone,
// so the net's whole list is searched instead.
wire_typ* find_wire_between(net_typ* net, term_typ* a, term_typ* b) {
  auto joins = [a, b](const wire_typ* w) {
    return w->state() != WIRE_DELETED && ((w->from == a && w->to == b) || (w->from == b && w->to == a));
  };
  if (!a) return nullptr;
  if (a->linksStale()) {
    for (wire_typ* w = net ? net->first_wire : nullptr; w; w = w->next_in_net)
      if (joins(w)) return w;
    return nullptr;
  }
  for (link_typ* l = a->wireLinks(); l; l = l->next)
    if (auto* w = static_cast<wire_typ*>(l->item); w && joins(w)) return w;
  return nullptr;
}

// Counts by walking the list, so unlike connection_count the result has no upper limit; wires
// marked deleted but still listed are included.
int count_net_wires(const net_typ* net) {
  int n = 0;
  for (const wire_typ* w = net ? net->first_wire : nullptr; w; w = w->next_in_net) ++n;
  return n;
}

// The fast pointer gains one wire on the slow one at each step, so inside a loop they must meet.
// For A, B, C and back to A the pairs are (B, C), (C, B) and (A, A), which reports the loop at the
// third step.
void check_wire_chain_loop(wire_typ* first) {
  if (!trace_output_on) return;
  wire_typ* slow = first;
  wire_typ* fast = first;
  while (fast && fast->next_in_net) {
    slow = slow->next_in_net;
    fast = fast->next_in_net->next_in_net;
    if (slow == fast) {
      out_printf("### Loop detected; pointer 0x%08lx is part of loop\n", addr(slow));
      return;
    }
  }
}

// ---------------------------------------------------------------------------
// Degenerate wires and dangling ends

namespace {

// The least gap between a point and a terminal's shape boxes.
int64_t point_term_distance(int32_t x, int32_t y, const term_typ* t) {
  // A missing terminal or one without shapes reads as very far away.
  if (!t || !t->shape) return INT32_MAX;
  // The gap is the x distance plus the y distance to the nearest box, 0 inside it or on its edge.
  // For a box of 0..10 in both directions, the point (13, 12) gives 3 + 2 = 5.
  int64_t best = INT64_MAX;
  for (const shape_typ* s = t->shape; s; s = s->next) {
    int64_t dx = x < s->xlo ? int64_t{s->xlo} - x : x > s->xhi ? int64_t{x} - s->xhi : 0;
    int64_t dy = y < s->ylo ? int64_t{s->ylo} - y : y > s->yhi ? int64_t{y} - s->yhi : 0;
    best = std::min(best, dx + dy);
  }
  // A gap of one unit to an XYZ terminal counts as touching.
  if (best == 1 && t->node() == XYZ) best = 0;
  return best;
}

bool zero_length(const shape_typ* s) { return s->xpt == s->xsize && s->ypt == s->ysize; }

// True when the other terminal has a shape that holds the point of v on a layer that v spans.
bool via_inside_other(const term_typ* v, const term_typ* other) {
  if (v->node() != XYZ && v->node() != VIA) return false;
  for (const shape_typ* s = other->shape; s; s = s->next)
    if (s->zlo <= v->zhi && v->zlo <= s->zhi && s->contains(v->x, v->y)) return true;
  return false;
}

}  // namespace

// A wire with no extent between two different terminals: either its only shape is a path of no
// length, or both ends lie at one point with overlapping layers and one sits inside the other's
// copper. A wire with one terminal at both ends is not counted.
bool wire_is_degenerate(const wire_typ* w) {
  if (!w || !w->from || !w->to || w->from == w->to) return false;
  if (w->shape && !w->shape->next && w->shape->isPath() && zero_length(w->shape)) return true;
  const term_typ* a = w->from;
  const term_typ* b = w->to;
  if (a->x != b->x || a->y != b->y) return false;
  if (a->zhi < b->zlo || b->zhi < a->zlo) return false;
  return via_inside_other(a, b) || via_inside_other(b, a);
}

// Each terminal is tried in turn as the point or via that lies on the other's copper. The result
// names that terminal and the layer of the touch, and is empty when neither order fits.
touching_end ends_touch(const term_typ* a, const term_typ* b) {
  if (!a || !b || a == b) return {};
  for (int turn = 0; turn < 2; ++turn, std::swap(a, b)) {
    const bool point = a->node() == XYZ, via = a->isVia();
    if ((!point && !via) || b->node() == XYZ) continue;
    for (const shape_typ* s = b->shape; s; s = s->next) {
      if (!s->contains(a->x, a->y)) continue;
      // A point must have its whole layer range within the shape's layers.
      if (point && s->zlo <= a->zlo && a->zhi <= s->zhi) return {a, s->zlo};
      if (via && a->zlo <= s->zlo && s->zlo <= a->zhi) {
        // Spanning the layer is not enough for a via, which must also have a shape there. A via
        // from layer 1 to 4 with nothing on layer 2 does not touch copper on layer 2 by this test.
        for (const shape_typ* v = a->shape; v; v = v->next)
          if (v->zlo <= s->zlo && s->zlo <= v->zhi) return {a, s->zlo};
      }
    }
    // A polygon the wiring draws is held as the chain of its edges, which
    // hold no point inside it: a via standing in the area is found by the
    // area's own test.
    if (via && via_on_wiring_area(b, a)) return {a, b->shape->zlo};
  }
  return {};
}

// True means that the wire's shapes run against its ends. Bit 2 of end_marks is cleared first and
// set again only when an end dangles.
bool check_wire_ends(wire_typ* w) {
  w->end_marks &= ~2u;
  if (!w->shape) return false;
  const shape_typ* first = w->shape;
  const shape_typ* last = w->lastShape();
  // The four gaps: b and c from the first point to the from and to terminals, d and e from the
  // last point to the same two.
  const int64_t b = point_term_distance(first->xpt, first->ypt, w->from);
  const int64_t c = point_term_distance(first->xpt, first->ypt, w->to);
  const int64_t d = point_term_distance(last->xsize, last->ysize, w->from);
  const int64_t e = point_term_distance(last->xsize, last->ysize, w->to);
  if ((b == 0 && e == 0) || (wire_is_degenerate(w) && (b == 0 || c == 0 || d == 0 || e == 0))) return false;
  if (c == 0 && d == 0) return true;
  if (trace_output_on && dangling_reports < 100) {
    ++dangling_reports;
    const char* name = w->net_ && w->net_->name ? w->net_->name : "";
    out_printf("## %lld %lld %lld %lld", static_cast<long long>(b), static_cast<long long>(c),
               static_cast<long long>(d), static_cast<long long>(e));
    if (b && c) out_printf("## Net %s 0x%lx first point dangling at %d %d\n", name, addr(w), first->xpt, first->ypt);
    if (d && e) out_printf("## Net %s 0x%lx last point dangling at %d %d\n", name, addr(w), last->xsize, last->ysize);
    if ((b == 0 || c == 0) && (d == 0 || e == 0)) out_printf("## Net %s 0x%lx end term not connected\n", name, addr(w));
  }
  // An end dangles when it is at least half the wire width from both terminals. With a width of 10
  // and first-point gaps of 7 and 20 the wire is marked, and the result is false because the first
  // point is nearer to from. Smaller gaps leave it unmarked.
  const int64_t half = w->width / 2;
  if ((b >= half && c >= half) || (d >= half && e >= half)) {
    w->end_marks |= 2u;
    return b >= c;
  }
  if (trace_output_on && no_disconnect_reports < 6) {
    ++no_disconnect_reports;
    out_printf("## didn't disconnect though...\n");
  }
  return false;
}

// Read by orient_wire_chain: when true, the whole chain may be turned to suit its copper.
bool runs_follow_copper = false;

// Turns wires so that each one's to end meets the next one's from end. The head can change, so
// callers must go on with the returned wire. During the work kOnPath means that a wire is turned
// compared with its start; shapes are reversed only once the final direction is known.
wire_typ* orient_wire_chain(wire_typ* first) {
  // The mark is toggled below, so it has to start clear. A wire turned twice ends up unmarked and
  // keeps its shapes as they are.
  for (wire_typ* w = first; w; w = w->run_link) w->path_marks &= ~wire_path_marks::kOnPath;
  auto reverse = [](wire_typ* w) {
    w->setTerms(w->to, w->from, false);
    w->path_marks ^= wire_path_marks::kOnPath;
  };
  // Compares neighbours by their shared terminal. (B, A) followed by (B, C) turns the first wire;
  // (B, A) followed by (C, B) turns both, giving (A, B) and (B, C).
  for (wire_typ* w = first; w && w->run_link; w = w->run_link) {
    wire_typ* next = w->run_link;
    if (next->from == w->from) {
      reverse(w);
    } else if (next->to == w->from) {
      reverse(w);
      reverse(next);
    } else if (next->to == w->to) {
      reverse(next);
    }
  }
  // While a load reads wiring in, the run goes the way most of its copper
  // already goes: the chain starts at whatever wire the net's list gives
  // first, often a connection, and turning copper to follow it would turn
  // a wire at every load of the file it was written to.  Elsewhere the
  // chain's own order stands: the routers' guides follow it.
  int turned = 0, kept = 0;
  if (runs_follow_copper)
    for (wire_typ* w = first; w; w = w->run_link)
      if (w->shape) ++((w->path_marks & wire_path_marks::kOnPath) ? turned : kept);
  // A tie keeps the direction. Turning the chain toggles every mark, so with 3 wires of copper
  // turned and 1 kept, only that 1 has its shapes reversed afterwards.
  if (turned > kept) {
    wire_typ* reversed = nullptr;
    for (wire_typ* w = first; w;) {
      wire_typ* next = w->run_link;
      std::swap(w->from, w->to);
      w->path_marks ^= wire_path_marks::kOnPath;
      w->run_link = reversed;
      reversed = w;
      w = next;
    }
    first = reversed;
  }
  for (wire_typ* w = first; w; w = w->run_link) {
    if (!(w->path_marks & wire_path_marks::kOnPath)) continue;
    if (w->shape) w->reverseShapes();
    record_wire_invert(w);
  }
  // What follows only reports wires whose first point lies nearer to the to end; it changes
  // nothing in the chain.
  if (!trace_output_on) return first;
  for (wire_typ* w = first; w; w = w->run_link) {
    if (!w->shape || wire_is_degenerate(w) || !w->from || !w->to) continue;
    const int32_t x = w->shape->xpt, y = w->shape->ypt;
    int64_t df, dt;
    // In this mode gaps are measured to the terminal's shape boxes, otherwise to its x/y position.
    if (is_ic_mode()) {
      df = point_term_distance(x, y, w->from);
      dt = point_term_distance(x, y, w->to);
    } else {
      df = std::llabs(int64_t{x} - w->from->x) + std::llabs(int64_t{y} - w->from->y);
      dt = std::llabs(int64_t{x} - w->to->x) + std::llabs(int64_t{y} - w->to->y);
    }
    if (dt < df && closer_reports < 5) {
      ++closer_reports;
      char ref[64];
      std::snprintf(ref, sizeof ref, "0x%08lx", addr(w));
      if (w->net_) out_printf("## Warning : wire %s of net %s, leading shape is closer to termto.\n", ref, w->net_->name);
      else out_printf("## Warning : wire %s , leading shape is closer to termto.\n", ref);
    }
  }
  return first;
}

// ---------------------------------------------------------------------------
// The scratch wire list

wire_typ* first_netless_wire() { return netless_head; }
// Head and tail are set separately, and changing one does not adjust the other. Callers must keep
// the two in step.
void set_first_netless_wire(wire_typ* wire) { netless_head = wire; }
wire_typ* wire_list_tail() { return netless_tail; }
void set_wire_list_tail(wire_typ* wire) { netless_tail = wire; }

// ---------------------------------------------------------------------------
// Junctions, short rings and runs

bool same_short_ring(term_typ* a, term_typ* b) {
  if (!a || !b) return false;
  if (a == b) return true;
  // The guard ends the walk on a damaged ring that loops without coming back to a.
  int guard = 0;
  for (term_typ* t = a->shortPartner(); t && t != a && guard < 1000000; t = t->shortPartner(), ++guard)
    if (t == b) return true;
  return false;
}

void set_short_term(term_typ* t, term_typ* other) {
  if (!t) return;
  // Recorded before the partner changes, while the old one can still be read.
  record_set_short_term(t);
  t->setShortPartner(other);
}

// Splices two rings by exchanging successors: a-a2 and b-b2 become a, b2, b, a2 and back to a. A
// lone terminal counts as a ring of itself, so two lone ones end up pointing at each other. The
// same exchange within one ring would split it, hence the check.
void join_short_rings(term_typ* a, term_typ* b) {
  if (!a || !b || same_short_ring(a, b)) return;
  term_typ* an = a->shortPartner() ? a->shortPartner() : a;
  term_typ* bn = b->shortPartner() ? b->shortPartner() : b;
  set_short_term(a, bn);
  set_short_term(b, an);
}

void dissolve_short_ring(term_typ* t) {
  if (!t) return;
  term_typ* p = t;
  int guard = 0;
  while (p && guard++ < 1000000) {
    // The successor has to be read before the partner is cleared, or the rest of the ring would be
    // lost.
    term_typ* next = p->shortPartner();
    set_short_term(p, nullptr);
    if (!next || next == t) break;
    p = next;
  }
}

// Gives an answer only at a plain junction: exactly two links, one of them the given wire, and no
// shorted partner. The links are rebuilt before they are counted.
wire_typ* other_wire_at_junction(term_typ* t, wire_typ* wire, bool refuse_loop) {
  if (!t || t->shortPartner()) return nullptr;
  link_typ* l = t->rebuildLinks();
  if (!l || !l->next || l->next->next) return nullptr;
  auto* a = static_cast<wire_typ*>(l->item);
  auto* b = static_cast<wire_typ*>(l->next->item);
  wire_typ* other = a == wire ? b : b == wire ? a : nullptr;
  if (other && refuse_loop && other->from == other->to) return nullptr;
  return other;
}

// Goes round the short ring until a terminal with a wire is found, starting with t itself.
wire_typ* first_wire_of_ring(term_typ* t) {
  if (!t) return nullptr;
  term_typ* p = t;
  int guard = 0;
  do {
    if (link_typ* l = p->rebuildLinks(); l) return static_cast<wire_typ*>(l->item);
    p = p->shortPartner();
  } while (p && p != t && guard++ < 1000000);
  return nullptr;
}

namespace {

// A run continues only through points and vias and ends at terminals of other kinds.
bool passes(const term_typ* t) { return t && (t->node() == XYZ || t->node() == VIA); }

// Walks on from the wire's far end (its to end when forward) and collects
// the continuing wires in walking order.
void walk_run(wire_typ* start, bool forward, bool refresh, bool invert, bool routed_only, ptrset& seen_terms,
              ptrset& seen_wires, link_typ** out) {
  wire_typ* w = start;
  term_typ* at = forward ? w->to : w->from;
  // insert returns true for something already in the set, so the walk stops on coming back to a
  // terminal it has passed.
  while (passes(at) && !seen_terms.insert(at)) {
    link_typ* links = refresh ? at->rebuildLinks() : at->wireLinks();
    wire_typ* next = nullptr;
    // In this mode the first other wire is taken however many meet here, and the walk ends if it
    // has no shape. Otherwise exactly two wires must meet, so a branch ends the run.
    if (routed_only) {
      for (link_typ* l = links; l; l = l->next)
        if (l->item != w) {
          next = static_cast<wire_typ*>(l->item);
          break;
        }
      if (next && !next->shape) next = nullptr;
    } else if (links && links->next && !links->next->next) {
      next = static_cast<wire_typ*>(links->item == w ? links->next->item : links->item);
    }
    if (!next || seen_wires.insert(next)) break;
    // Travel runs from `at` onwards: a wire met against it is turned round.
    const bool against = forward ? next->to == at : next->from == at;
    if (against && invert) {
      irtu_WireInvert(next);
    }
    push_link(out, next);
    at = next->otherEnd(at);
    w = next;
  }
}

link_typ* collect_run(wire_typ* wire, bool refresh, bool invert, bool routed_only) {
  if (!wire) return nullptr;
  // Both walks share the sets, so on a closed ring the second walk does not collect again what the
  // first one found.
  ptrset terms, wires;
  wires.insert(wire);
  // Each walk pushes what it meets, so its list holds the farthest wire first.
  link_typ* before = nullptr;
  link_typ* after = nullptr;
  // The list from the backward walk already starts at the far end and is used as it is; the
  // forward one has to be reversed. For A, B, C, D started at B, the walks give (A) and (D, C),
  // which join to A, B, C, D.
  walk_run(wire, false, refresh, invert, routed_only, terms, wires, &before);
  walk_run(wire, true, refresh, invert, routed_only, terms, wires, &after);
  link_typ* middle = new_link_to(wire);
  middle->next = reverse_links(after);
  return append_links(before, middle);
}

}  // namespace

link_typ* collect_straight_run(wire_typ* wire, bool refresh_links, bool invert) {
  return collect_run(wire, refresh_links, invert, false);
}

link_typ* collect_routed_run(wire_typ* wire, bool refresh_links, bool invert) {
  return collect_run(wire, refresh_links, invert, true);
}

// Visits the run in both directions until fn returns true, which is also the result. Unlike the
// collecting walks it passes through XYZ points only, so a via ends it.
bool apply_along_run(wire_typ* wire, wire_visit_fn fn, void* data, bool include_self) {
  if (!wire || !fn) return false;
  if (include_self && fn(wire, data)) return true;
  // One set serves both directions, so a closed ring is visited once.
  ptrset seen;
  seen.insert(wire);
  for (term_typ* start : {wire->to, wire->from}) {
    term_typ* at = start;
    wire_typ* w = wire;
    while (at && at->node() == XYZ) {
      link_typ* links = at->rebuildLinks();
      if (!links || !links->next || links->next->next) break;
      auto* next = static_cast<wire_typ*>(links->item == w ? links->next->item : links->item);
      if (!next || seen.insert(next)) break;
      // The walk reads the wire's far end after this call, so fn must not free the wire it is
      // given.
      if (fn(next, data)) return true;
      at = next->otherEnd(at);
      w = next;
    }
  }
  return false;
}

bool run_has_unrouted_wire(const wire_typ* first) {
  for (const wire_typ* w = first; w; w = w->run_link)
    if (!w->shape) return true;
  return false;
}

namespace {
// A wire whose two ends are one terminal.
bool joins_itself(const wire_typ* w) { return w && w->termFrom() && w->termFrom() == w->termTo(); }

// The object a shield loop shields: its first shield partner.
const void* shield_target(const wire_typ* w) { return w->shield_list ? w->shield_list->item : nullptr; }
}  // namespace

// Leans towards a difference: missing wires, wires without shapes and wires joined to themselves
// count as different, even from an identical one. A nonzero allowance leaves out the comparison of
// width, rules and attributes.
bool wires_differ(const wire_typ* a, const wire_typ* b, int allowance) {
  if (!a || !b) return true;
  if (joins_itself(a) || joins_itself(b)) return true;
  if (!a->shape || !b->shape) return true;
  const int ka = a->shieldKind(), kb = b->shieldKind();
  if ((ka == ShieldLoop && kb == StubWire) || (ka == StubWire && kb == ShieldLoop)) return true;
  // Two shield loops match only when both name the same first shield partner; a loop without one
  // matches nothing.
  if (ka == ShieldLoop && kb == ShieldLoop) {
    const void* ta = shield_target(a);
    if (!ta || ta != shield_target(b)) return true;
  }
  if (!allowance) {
    // Widths are compared only on a common layer.
    if (a->layer == b->layer && a->shape->diameter != b->shape->diameter) return true;
    rule_typ* rule = a->shape->computeRules();
    // Equal rules show as the same rule address, so the pointers are compared and not the
    // contents.
    if (compute_rules_like(b->shape, a->shape, rule) != rule) return true;
    if (a->attributes != b->attributes) return true;
  }
  if ((a->kind & wire_flags::kTurretMask) != (b->kind & wire_flags::kTurretMask)) return true;
  // Of the marks only these two matter; other mark bits may differ.
  constexpr uint8_t kMarkBits = wire_marks::kProtected | wire_marks::kSelected;
  return (a->marks & kMarkBits) != (b->marks & kMarkBits);
}
