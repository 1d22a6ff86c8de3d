/*
 * Repairs wires and terminals after an edit has taken something out of a net.
 * delete_shape_from_wire cuts one shape out of a wire, splits or shortens the wire, and cleans the
 * old end terminals it affects; cleanup_net_after_delete does the same job for a whole net. Both
 * lead to cleanup_term_after_edit, which deletes a terminal without wires, joins two matching
 * wires that meet at it, or passes it to remove_dangling_pseudo_pin. Any of these may delete the
 * terminal or a wire, so callers must fetch what they need beforehand.
 */
#include "undo/edit_cleanup.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "database/design.h"
#include "database/links.h"
#include "database/net.h"
#include "database/power.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/wire.h"
#include "database/wire_removal.h"
#include "database/wire_runs.h"
#include "database/wire_utils.h"
#include "geometry/shape.h"
#include "database/interactive/irt_paths.h"
#include "database/routing/net_wiring.h"
#include "database/rules.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "undo/command_brackets.h"
#include "undo/undo.h"
#include "database/verify_nets.h"

namespace {
// The checker's unspike of a zoned chain; none until the checker hands it over.
void (*zoned_unspiker)(shape_typ* first) = nullptr;
}  // namespace

void set_zoned_unspiker(void (*unspike)(shape_typ* first)) { zoned_unspiker = unspike; }

namespace {

// One counter for each refusing case of merge_shield_kinds, in the order ShieldLoop, StubWire,
// InnerWire. They are touched only while tracing is on.
int refusal_counts[3] = {0, 0, 0};

void refuse_merge(int which, const wire_typ* a, const wire_typ* b) {
  if (trace_output_on && count_limited_message(&refusal_counts[which], 5))
    out_printf("## Trying to merge shield types %s and %s\n", shield_kind_name(a->shieldKind()),
               shield_kind_name(b->shieldKind()));
}

// Two null ends do not make a loop.
bool self_loop(const wire_typ* w) { return w->from && w->from == w->to; }

// Returns a copy, so callers can move or delete wires while walking it without following links
// that change under them.
std::vector<wire_typ*> linked_wires(const term_typ* t) {
  std::vector<wire_typ*> v;
  for (link_typ* l = t->wireLinks(); l; l = l->next)
    if (auto* w = static_cast<wire_typ*>(l->item); w && w->state() != WIRE_DELETED) v.push_back(w);
  return v;
}

void final_trim(term_typ* t) {
  if (is_ic_mode() && trim_extensions_on()) adjust_wires_at_terminal(t, 0, 0);
}

bool power_term_on_its_plane(const term_typ* t) {
  return t->net() && t->net()->isPower() && (t->contact & power_contact::kPlaneConnected) != 0;
}

// The first live wire of the net other than the wire.
wire_typ* first_other_wire(net_typ* net, const wire_typ* w) {
  for (wire_typ* o = net ? net->first_wire : nullptr; o; o = o->next_in_net)
    if (o != w && o->state() != WIRE_DELETED) return o;
  return nullptr;
}

// Sorted by address, so two lists compare equal whatever their link order, and merge_shield_lists
// can search the result by bisection.
std::vector<wire_typ*> shield_partners(const wire_typ* w) {
  std::vector<wire_typ*> v;
  for (link_typ* l = w->shield_list; l; l = l->next) v.push_back(static_cast<wire_typ*>(l->item));
  std::sort(v.begin(), v.end());
  return v;
}

}  // namespace

bool term_cleanup_requested(const term_typ* t) { return t && (t->flags2 & term_flags2::kCleanupRequest) != 0; }
void set_term_cleanup_request(term_typ* t, bool on) {
  if (t) t->flags2 = on ? (t->flags2 | term_flags2::kCleanupRequest) : (t->flags2 & ~term_flags2::kCleanupRequest);
}

// Looks at the first two links only: with links w, b it gives b, with w alone it gives null.
// Deleted wires are not filtered out here, unlike in linked_wires. Pass rebuild when the links may
// be out of date.
wire_typ* other_wire_at_term(term_typ* t, wire_typ* w, bool rebuild) {
  if (!t) return nullptr;
  if (rebuild) t->rebuildLinks();
  link_typ* l = t->wireLinks();
  if (!l) return nullptr;
  if (l->item != w) return static_cast<wire_typ*>(l->item);
  return l->next ? static_cast<wire_typ*>(l->next->item) : nullptr;
}

// -- shield kinds -------------------------------------------------------------------------------

bool same_shield_lists(const wire_typ* a, const wire_typ* b) { return shield_partners(a) == shield_partners(b); }

void merge_shield_lists(wire_typ* b, wire_typ* a) {
  // Taken once before attaching, so the search list stays sorted. If a has partners p, q and b has
  // q, r, only r is attached to a.
  const std::vector<wire_typ*> have = shield_partners(a);
  for (wire_typ* m : shield_partners(b))
    if (!std::binary_search(have.begin(), have.end(), m)) irtu_AttachShield(a, m);
}

// Decides whether b may be absorbed by a, and on success has already given a the resulting kind
// and partners. For example, a NoShield wire meeting a ShieldLoop wire becomes ShieldLoop and
// takes over b's shield pointers. Since a is changed here, call it only after all other join
// conditions hold.
bool merge_shield_kinds(wire_typ* a, wire_typ* b) {
  const int ak = a->shieldKind(), bk = b->shieldKind();
  auto take_partners = [&](int kind) {
    if (self_loop(a)) return;
    if (ak != kind) irtu_SetShieldFrom(a, kind);
    irtu_ShiftShieldPointers(b, a);
  };
  switch (ak) {
    case NoShield:
      if (bk == StubWire) irtu_SetShieldFrom(a, StubWire);
      else if (bk == InnerWire || bk == ShieldLoop) take_partners(bk);
      return true;
    case ShieldLoop:
      if (bk == InnerWire) return refuse_merge(0, a, b), false;
      if (bk == ShieldLoop) {
        // Two loops that both have partners can only be joined when those partners are the same.
        if (a->shield_list && b->shield_list) return same_shield_lists(a, b);
        if (!a->shield_list) irtu_ShiftShieldPointers(b, a);
      }
      return true;
    case StubWire:
      if (bk == InnerWire) return refuse_merge(1, a, b), false;
      if (bk == ShieldLoop) take_partners(ShieldLoop);
      return true;
    default:  // InnerWire
      if (bk == ShieldLoop || bk == StubWire) return refuse_merge(2, a, b), false;
      if (bk == InnerWire) {
        // Wires without shapes may unite differing partner lists; as soon as one has a shape, b
        // must have no partners or the same ones as a.
        if (!a->shield_list) irtu_ShiftShieldPointers(b, a);
        else if (a->shape || b->shape) return !b->shield_list || same_shield_lists(a, b);
        else merge_shield_lists(b, a);
      }
      return true;
  }
}

// -- terminals ------------------------------------------------------------------------------------

int cleanup_term_after_edit(term_typ* term, bool rebuild, bool maintain, bool keep_super) {
  // Every path returns 0, so the result does not tell whether the terminal survived.
  if (!term) return 0;
  if (rebuild) term->rebuildLinks();
  const bool point = term->node() == XYZ;
  // Only vias and XYZ points that are not fixed may be removed or joined through; other terminals
  // just get their wire ends trimmed.
  if ((!term->isVia() && !point) || term->fixed()) {
    final_trim(term);
    return 0;
  }
  const bool plane_via = term->isVia() && power_term_on_its_plane(term);
  if (!term->wireLinks()) {
    irtu_delete_terminal(term, 0);
    return 0;
  }
  const std::vector<wire_typ*> wires = linked_wires(term);
  if (point && std::any_of(wires.begin(), wires.end(), [](const wire_typ* w) { return w->shape != nullptr; }) &&
      point_in_region_zone(term->x, term->y, term->zlo))
    return 0;
  // A layer of -1 means no wire with a shape has been met yet. Shapes on two different layers, say
  // 2 and 3, show that the terminal is needed as a layer change, so it is only trimmed.
  int count = 0, shaped_layer = -1;
  bool dangling_check_now = false;
  for (const wire_typ* w : wires) {
    ++count;
    if (w->shape) {
      if (self_loop(w) || (shaped_layer >= 0 && w->layer != shaped_layer)) {
        final_trim(term);
        return 0;
      }
      shaped_layer = w->layer;
    }
    // Three wires at a point make a branch, so joining two of them is out of the question.
    if (point && count == 3) {
      dangling_check_now = true;
      break;
    }
  }
  if (!dangling_check_now) {
    // The plane connection counts as one more wire: a via with two wires and a plane gives 3 and
    // is kept. One wire plus a plane also gives 2, which is why the list size is tested too.
    if (count + (plane_via ? 1 : 0) == 2 && wires.size() == 2 && !term->isVirtualMember()) {
      wire_typ* a = wires[0];
      wire_typ* b = wires[1];
      // Makes a the wire that is kept. Widths 1 and 5 are swapped so that a has 5 and passes the
      // width test below; widths 3 and 5 match neither way and stay separate.
      if ((!b->shape && self_loop(b)) || (a->width == 1 && b->width != 1)) std::swap(a, b);
      // A routed wire is never joined with a connection: the joined wire
      // would count as routed across the gap the connection still spans.
      const bool same_kind = (a->shape == nullptr) == (b->shape == nullptr);
      // merge_shield_kinds stands last because it alters a, which must not happen if another test
      // fails.
      if (same_kind && a->layer == b->layer && (a->marks & ~4u) == (b->marks & ~4u) &&
          (a->width == b->width || b->width == 1) && merge_shield_kinds(a, b)) {
        irtu_join_wires(term, a, b, maintain);
        if (zoned_unspiker) zoned_unspiker(a->shape);
        return 0;
      }
    }
    if (term->isVia()) {
      // The edit scope covers only the via check and ends with this block, before any trimming.
      wiring_edit_scope edit;
      if (check_via_usage(term, maintain ? 1 : 0, 0) == 0) return 0;
    }
    final_trim(term);
  }
  remove_dangling_pseudo_pin(term, !maintain, plane_via, maintain, keep_super);
  return 0;
}

void remove_dangling_pseudo_pin(term_typ* t, bool rebuild, bool allow_template_search, bool maintain,
                                bool keep_super) {
  if (!t || t->node() != XYZ || t->isVirtualMember()) return;
  if (rebuild) t->rebuildLinks();
  if (!t->wireLinks()) {
    if (trace_output_on)
      out_printf("## dangling pseudopin 0x%lx has no wires\n", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(t)));
    return;
  }
  const std::vector<wire_typ*> wires = linked_wires(t);
  // A single wire with a shape is enough to keep the pin.
  if (std::any_of(wires.begin(), wires.end(), [](const wire_typ* w) { return w->shape != nullptr; })) return;
  const bool any_loop = std::any_of(wires.begin(), wires.end(), self_loop);
  const bool any_span = std::any_of(wires.begin(), wires.end(), [](const wire_typ* w) { return w->from != w->to; });
  net_typ* net = t->net();
  const bool special = net && net_typ::isSpecialNet(net);
  // One wire that spans two terminals sends all wires to the target. Only when each is a self-loop
  // is there nowhere to move them, and they are deleted below.
  if (!any_loop || any_span) {
    if (!keep_super && net) mark_fix_super(net, false);
    term_typ* target = irt_move_XYZ_to(t);
    if (!target) return;
    const bool target_on_plane = power_term_on_its_plane(target);
    for (size_t i = 0; i < wires.size(); ++i) {
      wire_typ* w = wires[i];
      // A wire that already ends at the target would shrink to a loop if moved, so it is deleted
      // instead, further down.
      if (w->otherEnd(t) != target) {
        // Both ends of a loop move, or it would be left on the deleted pin.
        if (w->from == t) irtu_WireSetTermfrom(w, target, maintain, false);
        if (w->to == t) irtu_WireSetTermto(w, target, maintain, false);
        if (w->from == w->to) set_nearest_plane_term(target);
        continue;
      }
      wire_typ* tmpl = nullptr;
      // Deleting a wire needs another one as template. The next wire in the list serves; the last
      // one looks at the target, then in the whole net if the search is allowed or the target is
      // on its plane. Without any, a net that is not special keeps the wire and the pin.
      if (i + 1 < wires.size()) {
        tmpl = wires[i + 1];
      } else {
        tmpl = other_wire_at_term(target, w, rebuild);
        if (!tmpl && (allow_template_search || target_on_plane)) tmpl = first_other_wire(net, w);
        if (!tmpl && !special) {
          if (trace_output_on) {
            out_printf("## dangling pseudo on one-pin island...\n");
            out_printf("## Still no template wire -- I give up.\n");
          }
          return;
        }
      }
      irtu_delete_wire(w, tmpl, maintain, maintain, 0);
    }
    irtu_delete_terminal(t, 0);
    return;
  }
  // Only self-loop guides: every one of them goes with the pin, so that no
  // wire is left ending on a deleted terminal.
  for (wire_typ* w : wires) irtu_delete_wire(w, special ? GetATemplateWire(net, w) : first_other_wire(net, w), maintain, maintain, 0);
  irtu_delete_terminal(t, 0);
}

// -- nets -------------------------------------------------------------------------------------------

void cleanup_net_terms(net_typ* net, bool only_flagged) {
  if (!net) return;
  mark_fix_super(net, false);
  for (term_typ* t = net->first_term; t;) {
    // Fetched first, because the cleanup may delete t.
    term_typ* next = t->pterm;
    if (!only_flagged || term_cleanup_requested(t)) cleanup_term_after_edit(t, false, true, true);
    t = next;
  }
}

bool delete_unrouted_special_wires(net_typ* net) {
  if (!net || !net_typ::isSpecialNet(net)) return false;
  // Collected before deleting, as deletion would disturb the list being walked. Fixed wires and
  // those with shapes stay.
  std::vector<wire_typ*> doomed;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
    if (w->state() != WIRE_DELETED && !w->fixed() && !w->shape) doomed.push_back(w);
  for (wire_typ* w : doomed) irtu_delete_wire(w, other_wire_at_term(w->from, w, false), true, true, 0);
  return !doomed.empty();
}

int cleanup_net_after_delete(net_typ* net, bool keep_routed, bool flag, bool only_flagged, bool skip_terms) {
  if (!net) return 0;
  // Loops go first, so the terminal pass works on the wires that remain.
  remove_redundant_loops(net, keep_routed, flag);
  if (!skip_terms) cleanup_net_terms(net, only_flagged);
  delete_unrouted_special_wires(net);
  return 0;
}

// -- one shape out of a wire -------------------------------------------------------------------------

bool delete_shape_from_wire(shape_typ* shape) {
  if (!shape || shape->objKind() != OBJ_WIRE || !shape->wire()) return false;
  wire_typ* w = shape->wire();
  net_typ* net = w->net();
  // When set, the gap left by the shape is spanned by a connection without a shape; wires marked
  // kOnPath leave it open.
  const bool bridged = (w->path_marks & wire_path_marks::kOnPath) == 0;
  const bool was_first = w->shape == shape;
  shape_typ* following = shape->next;
  // Saved because w itself may be deleted below, while this terminal still has to be cleaned.
  term_typ* const former_from = w->from;
  irtu_ResetWireObject(shape, nullptr);
  command_net = net;
  term_typ* start = nullptr;
  if (was_first) {
    irtu_set_wire_first_shape(w, nullptr);
  } else {
    // The shape must be in the chain; if it is not found, its wire is given back and nothing has
    // been cut.
    shape_typ* prev = w->shape;
    while (prev && prev->next != shape) prev = prev->next;
    if (!prev) {
      out_fprintf(stderr, "## Internal error, shape not found in wire\n");
      irtu_ResetWireObject(shape, w);
      return false;
    }
    irtu_link_shapes(prev, nullptr);
    start = create_pseudo_term(shape->xpt, shape->ypt, shape->zlo, net, false);
    irtu_SetTermPnear(start, nullptr);
  }
  if (following) {
    term_typ* p = create_pseudo_term(shape->xsize, shape->ysize, shape->zlo, net, false);
    irtu_SetTermPnear(p, nullptr);
    // Cutting s2 out of s1, s2, s3 leaves s1 on w, ending at start, and puts s3 on this new wire
    // from p to the old end. It has to be made before w's end is moved, since it reads w->to.
    wire_typ* rest = irtu_create_wire(p, w->to, w, true, 0);
    wire_shield_apply(rest, w);
    irtu_set_wire_first_shape(rest, following);
    if (start) {
      if (bridged) wire_shield_apply(irtu_create_wire(start, p, w, true, 0), w);
      irtu_WireSetTermto(w, start, true, true);
    } else if (bridged) {
      // With the first shape gone w has no shapes left, so it can itself serve as the connection
      // across the gap.
      irtu_WireSetTermto(w, p, true, true);
    } else {
      irtu_delete_wire(w, rest, true, true, 0);
    }
    cleanup_term_after_edit(former_from, true, true, false);
  } else if (!was_first) {
    term_typ* end = w->to;
    if (bridged) irtu_create_wire(start, end, w, true, 0);
    irtu_WireSetTermto(w, start, true, true);
    cleanup_term_after_edit(end, true, true, false);
  } else {
    term_typ* end = w->to;
    // The only shape is gone: w either stays as a bare connection between its terminals or is
    // deleted.
    if (!bridged) irtu_delete_wire(w, other_wire_at_term(end, w, true), true, true, 0);
    cleanup_term_after_edit(end, true, true, false);
    // The first cleanup may have deleted the terminal, so a wire with both ends on it must not
    // clean it twice.
    if (former_from != end) cleanup_term_after_edit(former_from, true, true, false);
  }
  set_object_flag_undoable(net, 1, 0);
  net_changed_flag = true;
  design_modified_flag = true;
  // The shape still points at the shapes now owned by the new wire; the link is cut so that only
  // this one is deleted.
  irtu_set_next_shape(shape, nullptr, false, false);
  irtu_DeleteGPathShape(shape, shape->zoned(), 0);
  return true;
}
