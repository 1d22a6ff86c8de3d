/*
 * Gives a net a new pin in each soft block that one of its connections crosses and that allows
 * feedthroughs. A wire's two ends yield a corridor between their closest boxes, the corridor is
 * tested against the block outlines, and the crossed sides are gathered per block before any pin
 * is made. Each new pin is created on the image and on the component, gets its own rule and joins
 * the net. The pre-process phase calls this once pin sides are assigned; nets that gained pins are
 * noted in the shared options.
 */
#include "ic/pinopt/pin_opt_feedthrough.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <string>
#include <vector>

#include "database/component.h"
#include "database/ic/pin_opt_records.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/made_up_net_names.h"
#include "database/net.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "ic/pinopt/pin_opt_options.h"
#include "ic/pinopt/pin_opt_sides.h"
#include "place/commands/pin_nets.h"
#include "rules/pin_electrical.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "selection/selection.h"

namespace {

constexpr uint8_t kExternalJumper = 4;
constexpr uint32_t kNumPinsSet = 0x100;

const char* name_of(const char* n) { return n ? n : ""; }

// At least one of the four side bits must be set; the pairing bits 0x10 and 0x20 alone do not make
// a block eligible.
PinAssignment* feedthrough_block(const place_typ* c) {
  PinAssignment* a = c ? component_pin_assignment(c) : nullptr;
  return a && a->macro_type == 0 && (a->feedthrough_sides & 15) ? a : nullptr;
}

// The block's outline from its side records, else its shapes.
bool block_box(const place_typ* c, const PinAssignment& block, box_typ& box) {
  // The first box is copied whole, so the union never mixes in the caller's initial values. Shapes
  // count only when the side records hold no box.
  bool any = false;
  auto add = [&](const box_typ& b) {
    if (!any) box = b;
    else box.set(std::min(box.xlo, b.xlo), std::min(box.ylo, b.ylo), std::max(box.xhi, b.xhi), std::max(box.yhi, b.yhi));
    any = true;
  };
  for (int s = 1; s < kSideCount; ++s)
    if (const std::vector<box_typ>* edges = block.sideEdges(s))
      for (const box_typ& e : *edges) add(e);
  if (!any)
    for (const shape_typ* s = c->shapes; s; s = s->next) add(*s);
  return any;
}

// Candidate spots come before shapes, so a pin still to be placed is measured from where it may
// go.
std::vector<box_typ> end_boxes(const term_typ* t) {
  std::vector<box_typ> boxes;
  if (const PinOptPin* r = term_pin_opt(t); r && !r->spots.empty()) {
    for (const PinOptSpot& s : r->spots) boxes.push_back(s.box);
    return boxes;
  }
  for (const shape_typ* s = t->shape; s; s = s->next)
    if (!s->isDeleted()) boxes.push_back(*s);
  return boxes;
}

// The sum of the x and y distances, 0 when the boxes touch or overlap. Boxes 20 apart in x and 4
// apart in y give 24; the 64-bit casts keep the subtraction from overflowing.
int64_t gap(const box_typ& a, const box_typ& b) {
  const int64_t gx = std::max<int64_t>({0, static_cast<int64_t>(a.xlo) - b.xhi, static_cast<int64_t>(b.xlo) - a.xhi});
  const int64_t gy = std::max<int64_t>({0, static_cast<int64_t>(a.ylo) - b.yhi, static_cast<int64_t>(b.ylo) - a.yhi});
  return gx + gy;
}

// One block to receive a pin; bit side - 1 of sides is set for each crossed side, so 12 means
// sides 3 and 4.
struct crossing {
  place_typ* component;
  PinAssignment* block;
  uint32_t sides;
};

// The net's name, else the component's name, a bar and the net's name;
// empty when both are taken.
std::string feedthrough_name(const place_typ* c, const net_typ* n) {
  const std::string own = name_of(n->name);
  if (!find_component_pin(c, own.c_str())) return own;
  const std::string joined = std::string(name_of(c->pname)) + "|" + own;
  if (!find_component_pin(c, joined.c_str())) return joined;
  return {};
}

int first_signal_layer() {
  for (int l = 1; l <= design_layer_count; ++l)
    if (const layer_typ* r = layer_record(l); r && (r->kind_flags & layer_kind_bits::kSignal)) return l;
  return 1;
}

// Puts the pin into the list before the first pin whose name is not
// smaller.
void insert_by_name(term_typ** head, term_typ* pin) {
  // The list must already be in name order. Walking by the address of the link lets an empty list
  // and a new first pin take the same path.
  const std::string name = name_of(pin->pname);
  term_typ** at = head;
  while (*at && std::string(name_of((*at)->pname)) < name) at = &(*at)->next_in_list;
  pin->next_in_list = *at;
  *at = pin;
}

// A new pin of the block's image and of the component, on the net, with
// an external-jumper rule of the crossed sides; none when the image has
// no pins or the net refuses it.
term_typ* add_feedthrough_pin(const crossing& x, const std::string& name, net_typ* net, const PinOptPin* first) {
  pin_opt_options& o = current_pin_opt_options();
  place_typ* c = x.component;
  image_typ* image = c->pimage;
  if (!image || !image->pins) return nullptr;
  // A must-join net takes only the cell's own identical pins.
  if (is_must_join_net(net)) {
    emit_message("noAddpinMustJoinNet", net_name(net));
    return nullptr;
  }
  const int layer = first_signal_layer();
  // The current padstack and the pin chain are shared state that the pin creation changes. Both
  // are saved here and put back before the next return, so the caller's values survive a failed
  // creation too.
  padstack_typ* kept = current_padstack();
  term_typ* saved_chain = pin_chain_head();
  pinopt_own_padstack(name.c_str());
  set_pin_chain_head(nullptr);
  term_typ* last = nullptr;
  term_typ* ip = new_image_pin(image, name.c_str(), 0, 0, layer, layer, 0.0, &last);
  set_pin_chain_head(nullptr);
  term_typ* t = nullptr;
  if (ip) {
    insert_by_name(&image->pins, ip);
    ++image->pin_count;
    last = nullptr;
    t = new_component_pin(name.c_str(), c->x, c->y, layer, layer, 0.0, c, &last);
    set_pin_chain_head(nullptr);
  }
  set_current_padstack(kept);
  set_pin_chain_head(saved_chain);
  if (!t) return nullptr;
  t->setImagePin(ip);
  insert_by_name(&c->pins, t);
  // The block's default rule goes first, then the rule of the net's first pin that has a record.
  PinConstraint* source = x.block->default_constraint ? x.block->default_constraint.get()
                          : first && first->constraint ? first->constraint
                                                       : nullptr;
  const PinOptPin fresh(name.c_str(), t, source, true);
  PinOptPin* r = term_pin_opt_set(t, &fresh);
  // The edits below need a private copy; otherwise they would change the rule the record shares
  // with its source.
  if (!r->ownsConstraint()) r->constraint = new PinConstraint(*r->constraint);
  PinConstraint& k = *r->constraint;
  k.pin_type = kExternalJumper;
  k.allowed_sides = static_cast<uint8_t>(x.sides & 15);
  // The first pin's width on each side; a net of pins without rules (cells
  // only) gives its wire width, and a pin without a thickness is square.
  const int32_t wire = std::max(net_width_on_layer(net, layer), 1);
  for (int s = 1; s < kSideCount; ++s) {
    if (!(k.allowed_sides & (1u << (s - 1)))) continue;
    int32_t w = first && first->constraint ? first->constraint->pinWidth(s, 0) : 0;
    if (w <= 0) w = wire;
    k.setPinWidth(s, w);
    if (k.pinThickness(s, 0) <= 0) k.setPinThickness(s, w);
  }
  // A feedthrough needs an entry and an exit, hence at least two pins, and at most one for each
  // allowed side: sides 1, 2 and 4 (mask 11) give 2 to 3.
  k.min_pins = 2;
  k.max_pins = std::popcount(static_cast<unsigned>(k.allowed_sides));
  k.set_mask |= kNumPinsSet;
  r->set_mask = 0;
  // The image pin carries the same rule, so that the write-back and the
  // pin-placement file find the pin as a feedthrough.
  const PinOptPin image_record(name.c_str(), ip, &k, true);
  term_pin_opt_set(ip, &image_record);
  // When the run works on selected pins, the new pin has to be selected as well to belong to it.
  if (o.scope & 4) set_term_selection(SELECT_ON, t, false);
  add_pin_to_net({t}, net, true, false);
  return t;
}

}  // namespace

bool pinopt_corridor_between(const std::vector<box_typ>& a, const std::vector<box_typ>& b, box_typ& corridor) {
  const box_typ* best_a = nullptr;
  const box_typ* best_b = nullptr;
  int64_t best = INT64_MAX;
  // Of equally close pairs the first one found is kept; an empty list on either side leaves no
  // pair and returns false.
  for (const box_typ& p : a)
    for (const box_typ& q : b)
      if (const int64_t g = gap(p, q); g < best) best = g, best_a = &p, best_b = &q;
  if (!best_a) return false;
  const box_typ &p = *best_a, &q = *best_b;
  auto axis = [](int32_t plo, int32_t phi, int32_t qlo, int32_t qhi, int32_t& lo, int32_t& hi) {
    // Overlapping spans give their common part, separate ones the whole stretch including both
    // boxes. Spans 0..10 and 50..60 in x with 0..10 and 4..20 in y give the corridor
    // (0,4)-(60,10).
    if (phi >= qlo && qhi >= plo) lo = std::max(plo, qlo), hi = std::min(phi, qhi);
    else lo = std::min(plo, qlo), hi = std::max(phi, qhi);
  };
  int32_t xlo = 0, xhi = 0, ylo = 0, yhi = 0;
  axis(p.xlo, p.xhi, q.xlo, q.xhi, xlo, xhi);
  axis(p.ylo, p.yhi, q.ylo, q.yhi, ylo, yhi);
  corridor.set(xlo, ylo, xhi, yhi);
  return true;
}

bool pinopt_wire_corridor(const wire_typ* w, box_typ& corridor) {
  if (!w || !w->from || !w->to || w->from == w->to) return false;
  return pinopt_corridor_between(end_boxes(w->from), end_boxes(w->to), corridor);
}

uint32_t pinopt_corridor_crossing(const box_typ& corridor, const box_typ& block, uint32_t allowed) {
  if (corridor.xhi < block.xlo || corridor.xlo > block.xhi || corridor.yhi < block.ylo || corridor.ylo > block.yhi)
    return 0;
  uint32_t mask = 0;
  // A side counts as crossed when the corridor extends to or past that edge. The corridor
  // (0,4)-(60,10) and a block (20,0)-(40,30) give 8 + 4 = 12, left and right.
  if (block.xlo >= corridor.xlo) mask |= 8;
  if (block.ylo >= corridor.ylo) mask |= 2;
  if (corridor.xhi >= block.xhi) mask |= 4;
  if (corridor.yhi >= block.yhi) mask |= 1;
  if (std::popcount(mask) < 2) return 0;
  mask &= allowed & 15;
  // Bit 0x10 accepts top and bottom only as a pair, bit 0x20 left and right likewise. With allowed
  // 0x2B a crossing of 13 is first cut to 9, then loses the lone left bit, and the remaining 1 is
  // too few, so the result is 0.
  if ((allowed & 0x10) && (mask & 3) != 3) mask &= ~3u;
  if ((allowed & 0x20) && (mask & 12) != 12) mask &= ~12u;
  return std::popcount(mask) < 2 ? 0 : mask;
}

int pinopt_insert_feedthroughs(PinAssignment& design) {
  pin_opt_options& o = current_pin_opt_options();
  int total = 0;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    if ((n->flags & net_flags::kSkip) || net_pin_count(n, 2) < 2) continue;
    if ((o.scope & 2) && !(n->flags & net_flags::kSelected)) continue;
    // The components the net already reaches, and its first pin with a rule.
    std::vector<const place_typ*> reached;
    const PinOptPin* first = nullptr;
    for (term_typ* t = n->first_term; t; t = t->pterm) {
      if (!(t->isPinOrSmd() || t->isVia())) continue;
      if (const place_typ* c = t->component()) reached.push_back(c);
      if (!first && t->isPinOrSmd()) first = term_pin_opt(t);
    }
    std::vector<crossing> crossed;
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
      // Deleted wires and the joins between copies of a pin are no connections that could cross a
      // block.
      if (w->state() == WIRE_DELETED || pinopt_is_pin_copy_join(w)) continue;
      box_typ corridor;
      // A corridor without width or height, as from spans that merely touch, is skipped.
      if (!pinopt_wire_corridor(w, corridor) || corridor.xhi <= corridor.xlo || corridor.yhi <= corridor.ylo) continue;
      for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
        PinAssignment* block = feedthrough_block(c);
        box_typ box;
        if (!block || !block_box(c, *block, box)) continue;
        const uint32_t mask = pinopt_corridor_crossing(corridor, box, block->feedthrough_sides);
        // A block in which the net already has a terminal needs no feedthrough.
        if (!mask || std::find(reached.begin(), reached.end(), c) != reached.end()) continue;
        auto it = std::find_if(crossed.begin(), crossed.end(), [&](const crossing& x) { return x.component == c; });
        // Several wires through one block share a single pin, with their sides combined: 12 and 3
        // become 15.
        if (it != crossed.end()) it->sides |= mask;
        else crossed.push_back({c, block, mask});
      }
    }
    int added = 0;
    // The pins are made after the walk over the wires, so the net does not change while it is
    // being read.
    for (const crossing& x : crossed) {
      const std::string name = feedthrough_name(x.component, n);
      if (name.empty()) {
        emit_message("pinOptFTNetName", name_of(n->name), name_of(x.component->pname));
        continue;
      }
      term_typ* t = add_feedthrough_pin(x, name, n, first);
      if (!t) continue;
      // The count takes in the new pin and whatever number pinopt_prepare_pin returns for it.
      added += 1 + pinopt_prepare_pin(design, *x.block, t);
    }
    if (added > 0) {
      if (view_engr && log_level >= 2)
        emit_message("pinOptFTPinAdded", std::to_string(added).c_str(), name_of(n->name));
      o.feedthrough_nets.insert(n);
      o.nets_changed = true;
      total += added;
    } else {
      // A net examined without gaining a pin loses any earlier entry; nets skipped at the top of
      // the loop keep theirs.
      o.feedthrough_nets.erase(n);
    }
  }
  if (view_engr && total > 0) out_printf("## Pin Optimization: Inserted %d feedthrough terminals\n", total);
  return total;
}
