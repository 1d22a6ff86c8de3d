/*
 * Checks that nets, wires, terminals, guides and shapes agree with each other, and prints what
 * does not; it runs only while view_engr is set. verify_all_nets passes each net to
 * irt_verify_net, which numbers the subnets, checks each wire that is not deleted through
 * irt_verify_wire, and then checks the terminals and the ends of guides and wires. A final sweep
 * starts from the zones and follows the pointers back from shape to net. The checks repair
 * nothing, but they do rewrite subnet numbers, visit marks and stamps. Most messages are limited
 * by one counter per kind, which runs on from net to net until reset_verify_counters.
 */
#include "database/verify_nets.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "database/design.h"
#include "database/guide.h"
#include "database/interactive/irt_state.h"
#include "database/layers.h"
#include "database/links.h"
#include "database/net.h"
#include "database/rebuild.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/wire_refs.h"
#include "geometry/shape.h"
#include "database/zones/zone.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "database/power_islands.h"

namespace {
constexpr int kLimit = 5;
constexpr uint32_t kExcluded = 1u << 0;            // net, second flag word
constexpr uint32_t kSilenceRedundancy = 1u << 27;  // net, second flag word
constexpr uint32_t kBridged = 1u << 22;            // wire, kind word

// One counter per kind of report.
enum report_kind {
  R_WRONG_NET,
  R_REDUNDANT_LOOP,
  R_NO_SHAPES,
  R_UNREACHABLE,
  R_DANGLING,
  R_GUIDES_ONLY,
  R_GUIDE_FROM,
  R_GUIDE_TO,
  R_WIRE_FROM,
  R_WIRE_TO,
  R_NO_GUIDE,
  R_FROM_NET,
  R_TO_NET,
  R_NO_FROM,
  R_NO_TO,
  R_SAME_ENDS,
  R_ZERO_LENGTH,
  R_FROM_POINT,
  R_LEAD_EXT,
  R_TRAIL_EXT,
  R_NOT_ZONED,
  R_OBJ_KIND,
  R_OBJECT,
  R_SHAPE_LAYER,
  R_ZERO_SHAPE_IN_ZERO_WIRE,
  R_ZERO_SHAPE,
  R_DIAMETER,
  R_NOT_PATH,
  R_TO_POINT,
  R_GAP,
  R_FROM_LAYER,
  R_TO_LAYER,
  R_LAYER_NO_SHAPES,
  R_WIDTH_NO_SHAPES,
  R_LOOP_MEMBER,
  R_LOOP_EMPTY,
  R_LOOP_BACK,
  R_INNER_MEMBER,
  R_INNER_EMPTY,
  R_INNER_BACK,
  R_OTHER_SHIELD,
  R_POWER_ANCHOR,
  // Gives the size of the counter array, so it must stay last; a new kind goes above it.
  R_KIND_COUNT
};
int counters[R_KIND_COUNT];
// Counts the displays of the net being checked. irt_verify_net sets it back to zero for each net,
// unlike the message counters.
int net_show_count = 0;

// Asking also counts, so this call belongs last in a condition, after the tests that establish the
// problem. Placed earlier, it would use up the limit on objects that have nothing wrong.
bool may_report(report_kind k) { return count_limited_message(&counters[k], kLimit); }

const char* name_of(const net_typ* net) { return net && net->name ? net->name : "no name"; }

const char* node_word(int node) {
  switch (node) {
    case METAL: return "metal";
    case PIN: return "pin";
    case XYZ: return "XYZ";
    case VIA: return "via";
    case SMD: return "SMD";
    default: return "???";
  }
}

// The wires linked to the terminal (links rebuilt first); none while the
// links hold guides.
bool for_each_linked_wire(term_typ* t, bool (*fn)(const wire_typ*)) {
  // Rebuilding needs a terminal that is not const, which is why the callers below take one as
  // well.
  t->rebuildLinks();
  if (t->linkStorage() != 0) return false;
  // This is a search, not a full visit: it stops at the first wire for which fn returns true and
  // passes that result on. Links without an item are skipped.
  for (const link_typ* l = t->wireLinks(); l; l = l->next)
    if (l->item && fn(static_cast<const wire_typ*>(l->item))) return true;
  return false;
}

// The function accepts any wire, so the answer is true at the first link that holds one.
bool has_wire_links(term_typ* t) {
  return for_each_linked_wire(t, [](const wire_typ*) { return true; });
}

// A path runs from (xpt, ypt) to (xsize, ysize); despite their names, the size fields hold its end
// point. Equal points mean a path of no length.
bool same_point(const shape_typ* s) { return s->xpt == s->xsize && s->ypt == s->ysize; }

// Tries both directions, since a wire from pin to via and one from via to pin count the same. A
// wire with a missing end joins nothing.
bool joins(const wire_typ* w, bool (*a)(const term_typ*), bool (*b)(const term_typ*)) {
  const term_typ* f = w->termFrom();
  const term_typ* t = w->termTo();
  if (!f || !t) return false;
  return (a(f) && b(t)) || (a(t) && b(f));
}
bool is_pin_or_smd(const term_typ* t) { return t->isPinOrSmd(); }
bool is_via(const term_typ* t) { return t->node() == VIA; }
bool is_via_or_xyz(const term_typ* t) { return t->node() == VIA || t->node() == XYZ; }
bool is_metal(const term_typ* t) { return t->node() == METAL; }

// Every call displays the net. Only the first for a net, and only at a log level above 1, uses the
// title; the others pass "brief".
void show_net_once(net_typ* net, const char* title) {
  show_net(net, net_show_count == 0 && log_level > 1 ? title : "brief");
  ++net_show_count;
}

bool link_list_has(const link_typ* list, const void* item) {
  for (; list; list = list->next)
    if (list->item == item) return true;
  return false;
}

// The shield checks of a loop wire (or, exchanged, of an inner wire).
void check_shield_partners(const wire_typ* w, int member_kind, report_kind member, report_kind empty,
                           report_kind back) {
  const char* self = w->shieldKind() == ShieldLoop ? "ShieldLoop" : "InnerWire";
  const char* other = member_kind == InnerWire ? "InnerWire" : "ShieldLoop";
  // Shield links must run both ways: if loop wire A lists B, then B must be marked as an inner
  // wire and must list A. The tests go from mark to list to back pointer, and each partner is
  // reported for the first one that fails.
  for (const link_typ* l = w->shield_list; l; l = l->next) {
    const wire_typ* p = static_cast<const wire_typ*>(l->item);
    if (!p) continue;
    if (p->shieldKind() != member_kind) {
      if (may_report(member))
        out_printf("## %s %s from net %s structure points to wire %s which is not marked %s\n", self,
                   format_wire_ref(w), name_of(w->net()), format_wire_ref(p), other);
    } else if (!p->shield_list) {
      if (may_report(empty))
        out_printf("## %s %s from net %s (from %s %s) has no p_shield pointers\n", other, format_wire_ref(p),
                   name_of(p->net()), self, format_wire_ref(w));
    } else if (!link_list_has(p->shield_list, w)) {
      if (may_report(back))
        out_printf("## %s %s from net %s has no pointer to %s wire %s\n", other, format_wire_ref(p),
                   name_of(p->net()), self, format_wire_ref(w));
    }
  }
}

// Known by its exact name alone; a null or unnamed net is not an orphan. The callers use this to
// drop reports about equal ends, unreachable terminals and dangling vias.
bool is_orphan(const net_typ* net) { return net && net->name && std::strcmp(net->name, "Orphan_net") == 0; }
}  // namespace

const char* format_term_ref(const term_typ* t) {
  // Three buffers are used in turn, so one message can hold up to three terminal references. A
  // fourth call overwrites the first result, so a caller that keeps the text longer must copy it.
  static char bufs[3][100];
  static int next = 0;
  char* b = bufs[next];
  next = (next + 1) % 3;
  if (!t) {
    std::snprintf(b, sizeof bufs[0], "\?\?\?<0x0>  @ (0, 0)");
    return b;
  }
  // A long terminal name is cut to fit the buffer, ending included.
  std::snprintf(b, sizeof bufs[0], "%s<0x%" PRIxPTR "> %s @ (%d, %d)", node_word(t->node()),
                reinterpret_cast<uintptr_t>(t), t->name() ? t->name() : "", t->x, t->y);
  return b;
}

void reset_verify_counters() {
  for (int& c : counters) c = 0;
  net_show_count = 0;
}

void report_redundant_power_anchor(const net_typ* net, const wire_typ* wire) {
  // view_engr is tested first, so nothing is counted while these reports are switched off.
  if (view_engr && may_report(R_POWER_ANCHOR))
    out_printf("## in wire list for net %s<%s>, wire %s is redundant power anchor\n", format_address(net),
               name_of(net), format_wire_ref(wire));
}

// True for a special net whose first wire starts and ends at the first terminal and has no shape.
// Only that first wire is looked at. For such a net, equal wire ends and an XYZ with nothing but
// guides are expected and not reported.
bool is_anchored_special_net(const net_typ* net) {
  if (!net_typ::isSpecialNet(net) || !net->first_term || net->first_term->ttype != 0) return false;
  const wire_typ* w = net->first_wire;
  return w && w->termFrom() == net->first_term && w->termTo() == net->first_term && !w->shape;
}

bool verify_net_in_net_list(const net_typ* net) {
  // Compares pointers, not names. The message below is outside the counters, so it is printed on
  // each failure.
  for (const net_typ* n = net_typ::firstNet(); n; n = n->next)
    if (n == net) return true;
  out_printf("### net %s<%s> not found in net_typ::firstNet() list\n", format_address(net), name_of(net));
  return false;
}

void irt_verify_wire(wire_typ* w, bool power) {
  if (!view_engr || !w) return;
  net_typ* net = w->net();
  const bool pcb = irt_pcb_mode_flag();
  const bool special = net_typ::isSpecialNet(net);
  const bool orphan = is_orphan(net);
  const char* wref = format_wire_ref(w);
  term_typ* from = w->termFrom();
  term_typ* to = w->termTo();

  // Power wires, fixed connections and special nets may do without a guide; for other wires its
  // absence is reported.
  if (!w->guide && !power && !w->isFixedConnection() && !special && may_report(R_NO_GUIDE))
    out_printf("## in wire list for net %s(%s), wire %s between {%s} and {%s} has NULL p_guide\n",
               format_address(net), name_of(net), wref, format_term_ref(from), format_term_ref(to));
  if (from && from->net() != net) {
    if (may_report(R_FROM_NET))
      out_printf("## wire %s points at net %s but has termfrom %s which points at net %s\n", wref,
                 format_address(net), format_term_ref(from), format_address(from->net()));
    // Outside the limit test on purpose of order: the net is displayed even after the message
    // itself has reached its limit.
    show_net_once(net, "irt_verify_wire");
  }
  if (to && to->net() != net) {
    if (may_report(R_TO_NET))
      out_printf("## wire %s points at net %s but has termto %s which points at net %s\n", wref,
                 format_address(net), format_term_ref(to), format_address(to->net()));
    show_net_once(net, "irt_verify_wire");
  }

  // Set when both ends are one terminal or lie on the same point. The shape loop below uses it to
  // decide whether a shape without length is acceptable.
  bool zero_length = false;
  // The ends are tested in a chain, so a wire that lacks both is reported only for its missing
  // termfrom.
  if (!from) {
    if (may_report(R_NO_FROM)) out_printf("## in net %s, wire %s has no termfrom\n", name_of(net), wref);
  } else if (!to) {
    if (may_report(R_NO_TO)) out_printf("## in net %s, wire %s has no termto\n", name_of(net), wref);
  } else if (from == to) {
    zero_length = true;
    if (!power && !orphan && !is_anchored_special_net(net) && may_report(R_SAME_ENDS))
      out_printf("## in net %s<%s>, non-power wire %s has termfrom==termto {%s}\n", format_address(net),
                 name_of(net), wref, format_term_ref(from));
  } else if (from->x == to->x && from->y == to->y) {
    zero_length = true;
    bool pin_via = joins(w, is_pin_or_smd, is_via);
    bool bridged = (w->attributes & wire_attr::kFix) && (w->kind & kBridged);
    // True only if both terminals sit on one and the same layer. Ends at 1..1 and 3..3 share a
    // point but differ in layer, so the wire is not reported; two ends at 2..2 are, unless another
    // exception holds.
    bool one_layer = from->zlo == from->zhi && to->zlo == to->zhi && from->zlo == to->zlo;
    bool locked = (w->attributes & wire_attr::kConnectionLock) != 0;
    if (!pin_via && !bridged && one_layer && !locked && may_report(R_ZERO_LENGTH))
      out_printf("## in net %s, wire %s has zero length\n", name_of(net), wref);
  }

  if (w->shape) {
    const shape_typ* first = w->shape;
    // A single path of no length may start away from termfrom without a report.
    bool lone_zero_path = !first->next && first->isPath() && same_point(first);
    if (from && (from->x != first->xpt || from->y != first->ypt) && pcb && !lone_zero_path &&
        may_report(R_FROM_POINT))
      out_printf("## in net %s, wire %s, termfrom %s\n##...termFrom() x,y=%d,%d doesn't match first shape x,y=%d,%d\n",
                 name_of(net), wref, format_term_ref(from), from->x, from->y, first->xpt, first->ypt);
    // Numbers the shapes from 1 for the messages; it advances with s in the loop header.
    int n = 1;
    for (const shape_typ* s = first; s; s = s->next, ++n) {
      const char* sref = format_address(s);
      // Only the outer ends of a wire may have extensions: a lead on the first shape and a trail
      // on the last. Anywhere else they would lie at a joint between two shapes.
      if (s != first && s->hasLeadExt() && may_report(R_LEAD_EXT))
        out_printf("## in net %s<%s>, wire %s has shape %d=%s with non-standard lead extension on internal edge\n",
                   format_address(net), name_of(net), wref, n, sref);
      if (s->next && s->hasTrailExt() && may_report(R_TRAIL_EXT))
        out_printf("## in net %s<%s>, wire %s has shape %d=%s with non-standard trail extension on internal edge\n",
                   format_address(net), name_of(net), wref, n, sref);
      if (!s->zoned() && may_report(R_NOT_ZONED))
        out_printf("## in net %s<%s>, wire %s has shape %d=%s which is not zoned\n", format_address(net),
                   name_of(net), wref, n, sref);
      if (s->objKind() != OBJ_WIRE && may_report(R_OBJ_KIND))
        out_printf("## in net %s, wire %s has shape %d=%s with object %d (should be WIRE, %d)\n", name_of(net), wref,
                   n, sref, s->objKind(), static_cast<int>(OBJ_WIRE));
      // The shape must point back to the wire that lists it; the zone sweep at the end of the file
      // climbs by this same pointer.
      if (s->p_object != w && may_report(R_OBJECT))
        out_printf("## in net %s, wire %s has shape %d=%s which has p_object %s\n", name_of(net), wref, n, sref,
                   format_address(s->p_object));
      if ((s->zlo != w->layer || s->zhi != w->layer) && may_report(R_SHAPE_LAYER))
        out_printf("## in net %s, wire %s with z=%d has shape %d=%s with zlo=%d, zhi=%d\n", name_of(net), wref,
                   w->layer, n, sref, s->zlo, s->zhi);
      if (same_point(s)) {
        if (zero_length) {
          // A wire of no length may have one shape of no length, provided it is the only shape;
          // with two or more, each such shape is reported.
          if ((s != first || s->next) && may_report(R_ZERO_SHAPE_IN_ZERO_WIRE))
            out_printf("## in net %s, zero-length wire %s has non-unique shape %d=%s with zero length\n",
                       name_of(net), wref, n, sref);
        } else {
          // In a wire with distinct end points, a shape of no length is accepted between metal and
          // via, and outside PCB mode also between a pin or SMD and a via or XYZ. If an end is
          // missing, neither exception applies.
          bool excused = (!pcb && joins(w, is_pin_or_smd, is_via_or_xyz)) || joins(w, is_metal, is_via);
          if (!excused && may_report(R_ZERO_SHAPE))
            out_printf("## in net %s, non-zero-length wire %s has shape %d=%s with zero length\n", name_of(net),
                       wref, n, sref);
        }
      }
      if (s->isPath() && s->diameter != w->width && may_report(R_DIAMETER)) {
        const char* a = format_dbu(s->diameter);
        const char* b = format_dbu(w->width);
        out_printf("## in shape %s of wire %s, shape diameter %s doesn't match wire diameter %s\n", sref, wref, a, b);
      }
      if (!s->isPath() && may_report(R_NOT_PATH))
        out_printf("## in net %s(%s), shape %s with non-PATH shape field %d\n", format_address(net), name_of(net),
                   sref, s->shapeKind());
      // The last shape must end on termto, which is checked in PCB mode only. Each earlier one
      // must end where the next begins in either mode: an end at (500, 200) followed by a start at
      // (500, 210) is reported as a gap.
      if (!s->next) {
        if (to && (to->x != s->xsize || to->y != s->ysize) && pcb && may_report(R_TO_POINT))
          out_printf("## in net %s, wire %s, termto %s\n##...termTo() x,y=%d,%d doesn't match last shape end x,y=%d,%d\n",
                     name_of(net), wref, format_term_ref(to), to->x, to->y, s->xsize, s->ysize);
      } else if ((s->xsize != s->next->xpt || s->ysize != s->next->ypt) && may_report(R_GAP)) {
        const char* nref = format_address(s->next);
        out_printf("## in net %s, wire %s, shape %d=%s fails to connect shape %d=%s\n##...(%d,%d) != (%d,%d)\n",
                   name_of(net), wref, n, sref, n + 1, nref, s->xsize, s->ysize, s->next->xpt, s->next->ypt);
      }
    }
    // The terminal's layer range includes both ends, so a via spanning 1 to 4 accepts a wire on
    // layer 1, 3 or 4 but not on 5.
    if (from && (w->layer < from->zlo || w->layer > from->zhi) && may_report(R_FROM_LAYER))
      out_printf("## in net %s, wire %s with z=%d has termfrom %s with zlo=%d, zhi=%d\n", name_of(net), wref, w->layer,
                 format_term_ref(from), from->zlo, from->zhi);
    if (to && (w->layer < to->zlo || w->layer > to->zhi) && may_report(R_TO_LAYER))
      out_printf("## in net %s, wire %s with z=%d has termto %s with zlo=%d, zhi=%d\n", name_of(net), wref, w->layer,
                 format_term_ref(to), to->zlo, to->zhi);
  } else {
    // A wire without shapes is expected to have layer 0 and width 0; each value left over is
    // reported on its own.
    if (w->layer != 0 && may_report(R_LAYER_NO_SHAPES))
      out_printf("## in net %s, wire %s with z=%d has no shapes\n", name_of(net), wref, w->layer);
    if (w->width != 0 && may_report(R_WIDTH_NO_SHAPES))
      out_printf("## in net %s, wire %s with diameter=%d has no shapes\n", name_of(net), wref, w->width);
  }

  // Loop and inner wires get the same checks with the roles exchanged and with their own counters.
  // A wire of another shield kind should have no shield list.
  switch (w->shieldKind()) {
    case ShieldLoop: check_shield_partners(w, InnerWire, R_LOOP_MEMBER, R_LOOP_EMPTY, R_LOOP_BACK); break;
    case InnerWire: check_shield_partners(w, ShieldLoop, R_INNER_MEMBER, R_INNER_EMPTY, R_INNER_BACK); break;
    default:
      if (w->shield_list && may_report(R_OTHER_SHIELD))
        out_printf("## wire %s with shield type %s has p_shield pointer\n", wref, shield_kind_name(w->shieldKind()));
      break;
  }
}

void irt_verify_net(net_typ* net) {
  if (!view_engr || !net || !net->first_term || (net->flags2 & kExcluded)) return;
  irt_init_snap_angle();
  const bool power = net->isPower();
  // The numbering must come before the terminal loop below, which compares the subnet numbers to
  // find terminals that cannot be reached.
  if (power) number_power_net_islands(net, true, true);
  else number_subnets(net, false);
  const bool orphan = is_orphan(net);
  const bool special = net_typ::isSpecialNet(net);
  net_show_count = 0;

  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    // Deleted wires are skipped here only; the passes over wire ends further down still include
    // them.
    if (w->state() == WIRE_DELETED) continue;
    irt_verify_wire(w, power);
    if (w->net() != net && may_report(R_WRONG_NET))
      out_printf("## in wire list for net %s<%s>, wire %s has p_net link %s<%s>\n", format_address(net),
                 name_of(net), format_wire_ref(w), format_address(w->net()), name_of(w->net()));
    // A redundant wire is not reported if it is fixed and has shapes, if the net silences such
    // reports, or if the net is special.
    if (w->termFrom() && w->termTo() && (w->kind & wire_flags::kRedundant) && !(net->flags2 & kSilenceRedundancy) &&
        (!w->shape || !w->fixed()) && !special) {
      if (may_report(R_REDUNDANT_LOOP))
        out_printf("## in wire list for net %s<%s>, wire %s is part of redundant loop\n", format_address(net),
                   name_of(net), format_wire_ref(w));
      // Shares the count with irt_verify_wire, so a net already displayed for a wrong terminal is
      // not displayed again here.
      if (net_show_count == 0 && log_level > 1) show_net(net, "irt_verify_net");
      ++net_show_count;
    }
  }

  term_typ* first = net->first_term;
  int32_t reference = first->subnet;
  const bool anchored = is_anchored_special_net(net);
  for (term_typ* t = first; t; t = t->pterm) {
    if (!t->shape && may_report(R_NO_SHAPES))
      out_printf("## in net %s<%s>, term %s has no shapes\n", format_address(net), name_of(net), format_term_ref(t));
    if (t->subnet != reference && !orphan && !special) {
      if (may_report(R_UNREACHABLE))
        out_printf("## in wire list for net %s<%s>, term %s cannot be reached from term %s\n", format_address(net),
                   name_of(net), format_term_ref(t), format_term_ref(first));
      // Merges the two subnets under the lower number, so that each separate piece is reported
      // once and not once per terminal. With numbers 1, 2, 2, 3 the second terminal is reported
      // and both 2s become 1; the third then passes and the fourth is reported. This happens even
      // when the message is held back.
      int32_t high = t->subnet > reference ? t->subnet : reference;
      int32_t low = t->subnet > reference ? reference : t->subnet;
      // Starts again from the first terminal, because the reference group may have the higher
      // number and then the terminals already passed must change too.
      for (term_typ* u = first; u; u = u->pterm)
        if (u->subnet == high) u->subnet = low;
      // Read after the renumbering, when t holds the lower number whichever side it came from.
      reference = t->subnet;
    }
    const int node = t->node();
    if ((node == VIA || node == XYZ) && !orphan && !has_wire_links(t) && may_report(R_DANGLING))
      out_printf("## in net %s<%s>, term %s is a dangling %s\n", format_address(net), name_of(net), format_term_ref(t),
                 node == VIA ? "VIA" : "XYZ");
    // Reported when the XYZ has linked wires but none of them has a shape. Virtual members and the
    // anchored special nets are exempt.
    if (node == XYZ && !t->isVirtualMember() && has_wire_links(t) && !anchored &&
        !for_each_linked_wire(t, [](const wire_typ* w) { return w->shape != nullptr; }) && may_report(R_GUIDES_ONLY))
      out_printf("## In net %s<%s>, term %s is an XYZ with nothing but guides attached to it\n", format_address(net),
                 name_of(net), format_term_ref(t));
  }

  // Every guide and wire end must be a terminal of the net's chain.
  auto mark = [](term_typ* t, bool on) {
    if (t) t->kind_word = on ? (t->kind_word | term_kind::kVisitClique) : (t->kind_word & ~term_kind::kVisitClique);
  };
  // A null end counts as marked, so a missing terminal is not reported here as foreign.
  auto marked = [](const term_typ* t) { return !t || (t->kind_word & term_kind::kVisitClique) != 0; };
  // The membership test takes three passes: clear the mark on each guide and wire end, set it on
  // the net's own chain, then report the ends still unmarked. Clearing must come first, because
  // marks stay set after a net is done; a terminal of a net checked earlier would otherwise pass
  // as a member of this one.
  guide_typ* lists[2] = {net->first_guides, net->second_guides};
  for (guide_typ* head : lists)
    for (guide_typ* g = head; g; g = g->next)
      if (g->flags & guide_flags::kComponentOrder) mark(g->from, false), mark(g->to, false);
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) mark(w->termFrom(), false), mark(w->termTo(), false);
  for (term_typ* t = first; t; t = t->pterm) mark(t, true);
  for (guide_typ* head : lists)
    for (guide_typ* g = head; g; g = g->next) {
      // Must be the same filter as in the clearing pass; a guide tested here but not cleared there
      // could show an old mark.
      if (!(g->flags & guide_flags::kComponentOrder)) continue;
      if (!marked(g->from) && may_report(R_GUIDE_FROM))
        out_printf("## REAL TROUBLE: pguide->termFrom() <%s> is not in net %s p_term chain\n", format_address(g->from),
                   name_of(net));
      if (!marked(g->to) && may_report(R_GUIDE_TO))
        out_printf("## REAL TROUBLE: pguide->termTo() <%s> is not in net %s p_term chain\n", format_address(g->to),
                   name_of(net));
    }
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (!marked(w->termFrom()) && may_report(R_WIRE_FROM))
      out_printf("## REAL TROUBLE: pwire->termFrom() <%s> is not in net %s p_term chain\n",
                 format_address(w->termFrom()), name_of(net));
    if (!marked(w->termTo()) && may_report(R_WIRE_TO))
      out_printf("## REAL TROUBLE: pwire->termTo() <%s> is not in net %s p_term chain\n", format_address(w->termTo()),
                 name_of(net));
  }
}

void verify_all_zoned_shape_p_objects() {
  if (!view_engr) return;
  // Starts a new stamp, which is then put on each shape reachable from a net through its wires.
  // The zone search that follows is expected to leave those out and to return the shapes no net
  // leads to.
  next_visit_stamp(1);
  for (net_typ* net = net_typ::firstNet(); net; net = net->next)
    for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
      for (shape_typ* s = w->shape; s; s = s->next) {
        s->stamp = visit_stamp;
        s->stamp_epoch = visit_stamp_epoch;
      }
  // The search below covers layers 1 to the layer count, so without layers there is nothing to
  // search.
  if (design_layer_count < 1) return;
  ZoneSearch* z = zone_search_begin(design_bounds.xlo, design_bounds.ylo, design_bounds.xhi, design_bounds.yhi, 1,
                                    design_layer_count, 3, OBJ_WIRE, false, route_zone_index());
  if (!z) return;
  while (shape_typ* s = zone_search_next(z)) {
    if (s->objKind() != OBJ_WIRE) continue;
    const wire_typ* w = static_cast<const wire_typ*>(s->p_object);
    // From here the links are followed upwards, from shape to wire to net to the list of nets, and
    // the first one that fails is reported. Each step checks both the pointer and the list it
    // should appear in. These messages have no limit.
    if (!w) {
      out_printf("### shape %s is zoned as wire but has NULL p_object\n", format_address(s));
      continue;
    }
    bool in_wire = false;
    for (const shape_typ* t = w->shape; t && !in_wire; t = t->next) in_wire = t == s;
    if (!in_wire) {
      out_printf("### shape %s not found in shape list for p_object wire %s\n", format_address(s), format_wire_ref(w));
      continue;
    }
    const net_typ* net = w->net();
    if (!net) {
      out_printf("### wire %s has NULL p_net\n", format_wire_ref(w));
      continue;
    }
    bool in_net = false;
    for (const wire_typ* v = net->first_wire; v && !in_net; v = v->next_in_net) in_net = v == w;
    if (!in_net) {
      out_printf("### wire %s not found in wire list for its net %s<%s>\n", format_wire_ref(w), format_address(net),
                 name_of(net));
      continue;
    }
    // The called function prints its own message when the net is missing from the list, so nothing
    // more is said here.
    if (!verify_net_in_net_list(net)) continue;
    // Reached only if every link holds, which means the shape was stamped above and yet came back
    // from the search.
    out_printf("### Strange problem in verify_all_zoned_shape_p_objects for shape %s\n", format_address(s));
  }
  // Each early exit inside the loop is a continue, so the search is released whatever was found.
  z->release();
}

void verify_all_nets() {
  if (!view_engr) return;
  // The counters are not reset here, so a second run continues with the limits already used; call
  // reset_verify_counters first for a full set of messages.
  for (net_typ* net = net_typ::firstNet(); net; net = net->next) irt_verify_net(net);
  verify_all_zoned_shape_p_objects();
}
