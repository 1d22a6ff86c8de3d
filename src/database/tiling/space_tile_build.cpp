// Punching obstacles into a plane, building it over an area, marking and
// clearing areas, and the clearance callback of the rules.
#include <algorithm>

#include "database/layer_pair_clearance.h"
#include "runtime/controls.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/pad_outlines.h"
#include "database/term.h"
#include "database/rule_compiler_hooks.h"
#include "database/wire.h"
#include "database/library.h"
#include "database/links.h"
#include "geometry/direction.h"
#include "geometry/shape.h"
#include "geometry/tiling/space_layer_facts.h"
#include "geometry/tiling/space_tile.h"
#include "geometry/tiling/space_tile_holder.h"
#include "geometry/tiling/space_tile_internal.h"
#include "database/routing/push_state.h"
#include "geometry/tiling/tile_index.h"
#include "database/rules.h"
#include "database/zones/zone.h"
#include "runtime/command_registry.h"

using namespace space_tiling;

// Both values are shared by all planes. The level comes from the topo_route control in
// punchWindow, where a control value of zero or less leaves it as it was. The pass flag is raised
// around the second punch of a shape and changes both the size of its octagon and the kind it is
// marked with.
int space_topo_level = 0;
bool space_topo_pass = false;

// The engineering command that runs tessellate_design joins the command table.
void register_tessellate_command();
// The comma expression turns the registration call into an initializer, so it runs during static
// initialization, before main.
static const bool tessellate_command_added = (add_command_family(register_tessellate_command), true);

namespace {

// The kind bit an obstacle kind 1 to 6 sets.
uint8_t kind_bit(int kind) {
  static constexpr uint8_t kBits[7] = {0,
                                       space_kind::kMovable,
                                       space_kind::kMovableTopo,
                                       space_kind::kOwnNet,
                                       space_kind::kObstacle4,
                                       space_kind::kVKeepout,
                                       space_kind::kHKeepout};
  // Kind 0 and numbers out of range give no bit; markObstacle takes kind 0 as the order to remove
  // the tile instead of marking it.
  return kind >= 1 && kind <= 6 ? kBits[kind] : 0;
}

// Whether a wire linked at the terminal is fixed.
bool has_fixed_wire(const term_typ* t) {
  for (const link_typ* l = t ? t->wireLinks() : nullptr; l; l = l->next) {
    const wire_typ* w = static_cast<const wire_typ*>(l->item);
    if (w && w->fixed()) return true;
  }
  return false;
}

// The owner terminal of a terminal or keep-out shape.
term_typ* owner_term(const shape_typ* s) {
  const int k = s->objKind();
  return k == OBJ_TERM || k == OBJ_KEEPOUT || k == OBJ_VIA_KEEPOUT || k == OBJ_WIRE_KEEPOUT ? s->term() : nullptr;
}

// Null for a wire shape without a wire, a terminal without a net and the object kinds that
// owner_term does not cover.
net_typ* owner_net(const shape_typ* s) {
  if (s->objKind() == OBJ_WIRE) return s->wire() ? s->wire()->net() : nullptr;
  term_typ* t = owner_term(s);
  return t ? t->net() : nullptr;
}

// Changes a tile's kind and keeps the count of used tiles in step. The count moves when the tile
// passes between used and unused, so adding a second bit to a tile already in use leaves it alone.
// Kind changes in this code go through here for that reason.
void set_kind(SpaceTile* t, uint8_t kind, long long& used) {
  const bool was = t->isUsed();
  t->kind = kind;
  const bool is = t->isUsed();
  if (was != is) used += is ? 1 : -1;
}

// Takes a chain from collect apart.  A tile whose collected bit is gone was
// absorbed by a merge while it waited in the chain and is freed; every other
// tile loses its bit and goes to VISIT.  True when a tile had been absorbed.
template <typename Visit>
bool drain_collected(SpaceTilePlane& plane, SpaceTile* chain, Visit visit) {
  bool absorbed = false;
  while (chain) {
    SpaceTile* t = chain;
    // The successor is read before the visit, since the visit may free the tile or merge it with
    // others.
    chain = t->next;
    t->next = nullptr;
    if (!t->isCollected()) {
      plane.freeTile(t);
      absorbed = true;
      continue;
    }
    t->state &= static_cast<uint8_t>(~space_state::kCollected);
    visit(t);
  }
  return absorbed;
}

}  // namespace

// -- the clearance callback of the rules -------------------------------------------------

namespace {

// A terminal of a special net (keepout polygons, unassigned vias) takes the
// clearances of the special node class.
constexpr int kSpecialNodeClass = 7;
bool owner_special(const term_typ* t) { return t && t->net() && (t->net()->flags & net_flags::kSpecial); }

// Minus one stands for unset, also when there is no rule. As it is below every real clearance,
// results can be chained through std::max without testing for missing rules.
int32_t rule_cell(const rule_typ* r, int kind, int node_class) {
  return r ? r->clearance[std::clamp(kind, 0, 7)][std::clamp(node_class, 0, 7)] : -1;
}

}  // namespace

// Gives the clearance a shape demands on a layer from objects of the given kind, or a negative
// value when the shape is no obstacle. The object kind, the fixed state and the net are tested
// first. Then the sources are tried in order: the class-pair hook, the via rules within one net,
// and the shape and layer rules. obstacleOctagon drops a shape on a negative value, while 0 still
// makes it an obstacle.
int32_t space_tile_clearance(void* context, int kind, int layer, shape_typ* shape, bool own_net, bool unfixed) {
  const int ok = shape->objKind();
  if (ok == OBJ_BEND_KEEPOUT || ok == 10 || ok == OBJ_REGION || ok == OBJ_TERM_OWNED || ok == 23 ||
      ok == OBJ_PENALTY || ok == OBJ_ELONGATE_KEEPOUT_2)
    return -1;
  // Other object kinds still block. With 0 returned, obstacleOctagon falls back on the minimum
  // clearance of the layer entry.
  if (ok != OBJ_WIRE && ok != OBJ_TERM && ok != OBJ_KEEPOUT && ok != OBJ_VIA_KEEPOUT && ok != OBJ_WIRE_KEEPOUT)
    return 0;
  // Kind 3 asks on behalf of wires and kind 4 on behalf of vias, so a keep-out aimed at the other
  // sort does not count.
  if ((ok == OBJ_VIA_KEEPOUT && kind == 3) || (ok == OBJ_WIRE_KEEPOUT && kind == 4)) return -1;
  net_typ* net = nullptr;
  int node_class = 3;
  term_typ* term = nullptr;
  if (ok == OBJ_WIRE) {
    const wire_typ* w = shape->wire();
    net = w ? w->net() : nullptr;
    // Without the unfixed flag, wires that are not fixed are left out of the plane.
    if (!unfixed && w && !w->fixed()) return -1;
  } else {
    term = owner_term(shape);
    // A shape without an owner terminal takes column 0 of the clearance table.
    node_class = !term ? 0 : owner_special(term) ? kSpecialNodeClass : term->node();
    if (term && term->node() == XYZ) return -1;
    // A via counts as fixed through its wires: one fixed wire linked to it is enough to make it an
    // obstacle.
    if (!unfixed && term && term->isVia() && !has_fixed_wire(term)) return -1;
    net = term ? term->net() : nullptr;
  }
  net_typ* ctx = static_cast<net_typ*>(context);
  // Two nulls match as well: with a null context and own_net off, shapes that belong to no net are
  // passed over.
  if (!own_net && net == ctx) return -1;
  // The shape does not reach this layer, so the rules of the layer are not consulted; a value from
  // node_layer_clearance goes before the general table, and 0 counts as a value.
  if (layer < shape->zlo || layer > shape->zhi) {
    const int32_t v = node_layer_clearance(ctx, net, kind, node_class, layer, layer, shape, nullptr);
    return v >= 0 ? v : clearance_table_lookup(kind, node_class, layer, layer);
  }
  const layer_typ* lr = layer >= 1 && layer <= design_layer_count ? layer_record(layer) : nullptr;
  const rule_typ* layer_rule = lr ? lr->layer_rule : nullptr;
  const rule_typ* layer_min = lr ? lr->min_rule : nullptr;
  // The cast drops the fraction: 101 at a scale of 0.5 gives 50. A scale of 0 means no scaling.
  auto scaled = [](int32_t v) { return rule_scale != 0.0 ? static_cast<int32_t>(v * rule_scale) : v; };
  const rule_compiler_hooks& hooks = rule_compiler_hook_table();
  const int32_t pair =
      hooks.class_pair_rule_value ? hooks.class_pair_rule_value(ctx, net, kind, node_class, layer, layer, shape, nullptr)
                                  : -1;
  // A class-pair value is final: it is neither raised to the layer minimum nor scaled here.
  if (pair >= 0) return pair;
  // A via against a via or SMD pad of its own net. The pad rule goes first, the layer rule fills
  // in when that is unset, and the layer minimum is a floor: unset, 80 and 100 give 100. If all
  // three are unset, the general look-up below decides.
  if (net == ctx && kind == 4 && term && (term->isVia() || term->node() == SMD)) {
    const int col = term->isVia() ? RULE_VIA : RULE_SMD;
    int32_t v = term->p_pads ? rule_cell(term->p_pads->rule, RULE_VIA, col) : -1;
    if (v < 0) v = rule_cell(layer_rule, RULE_VIA, col);
    v = std::max(v, rule_cell(layer_min, RULE_VIA, col));
    if (v >= 0) return scaled(v);
  }
  const rule_typ* shape_rule = shape->currentRules();
  int32_t v = rule_cell(shape_rule, kind, node_class);
  // In this look-up a shape rule of 0 also gives way to the layer rule: 0 on the shape and 90 on
  // the layer give 90.
  if (!shape_rule || v <= 0) v = rule_cell(layer_rule, kind, node_class);
  v = std::max(v, rule_cell(layer_min, kind, node_class));
  // A special node keeps at least what its own kind of node keeps from wires.
  if (kind == 3 && node_class == kSpecialNodeClass && term) v = std::max(v, rule_cell(shape_rule, 3, term->node()));
  // A negative result means that no rule had a value; it is passed on unscaled, so the caller
  // still sees it as no obstacle.
  return v < 0 ? v : scaled(v);
}

// -- set-up ------------------------------------------------------------------------------------

void SpaceTilePlane::setup(void* context, bool own_net, bool unfixed, space_clearance_fn callback, bool classify,
                           bool classify_other, bool octagonal, bool search_flag) {
  context_ = context;
  own_net_ = own_net;
  unfixed_ = unfixed;
  // The choices stored here are read by every later punch or clear, so set-up has to come before
  // them. A null callback selects the rule look-up above.
  callback_ = callback ? callback : space_tile_clearance;
  classify_ = classify;
  classify_other_ = classify_other;
  octagonal_ = octagonal;
  search_flag_ = search_flag;
  space_tile_holder().set(this);
}

// Falls back to 1, which makes carving cut in x first, when there is no index or the record has no
// row in it.
int SpaceTilePlane::recordDirection(int rec) const {
  return index_ && rec >= 0 && rec < index_->rowCount() ? index_->row(rec).orientation : 1;
}

// Gives a record a new span of layers and drops the entries of the old one. It must run before
// setLayerClearance and skipLayer, which do nothing for a layer without an entry. An empty span,
// such as 3 to 2, leaves the record without entries.
void SpaceTilePlane::setLayerRange(int rec, int first_layer, int last_layer, int kind) {
  SpaceLayerRecord* r = record(rec);
  if (!r) return;
  delete[] r->entries;
  r->entries = nullptr;
  r->first_layer = first_layer;
  r->last_layer = last_layer;
  r->kind = kind;
  // A plane taken again from the free list keeps its records: the grid of
  // the layer the record held before would cut the new one's cells.
  r->grid = 0;
  if (last_layer >= first_layer) r->entries = new SpaceLayerEntry[static_cast<size_t>(last_layer - first_layer + 1)];
}

void SpaceTilePlane::setLayerClearance(int rec, int layer, int32_t min_clearance, int32_t m_ylo, int32_t m_yhi,
                                       int32_t m_xlo, int32_t m_xhi, int32_t m_blo, int32_t m_bhi, int32_t m_ahi,
                                       int32_t m_alo, int dir) {
  SpaceLayerRecord* r = record(rec);
  SpaceLayerEntry* e = r ? r->entry(layer) : nullptr;
  if (!e) return;
  e->set = 1;
  e->skip = 0;
  e->min_clearance = min_clearance;
  // The halo sets how far punchWindow searches beyond the window; the clearance that is finally
  // applied comes from the callback. Taking the largest of the three values lets the search reach
  // shapes that ask for more than the minimum.
  e->halo = std::max(min_clearance, std::max(space_layer_clearance(layer, 0), space_layer_clearance(layer, 1)));
  e->margin_ylo = m_ylo, e->margin_yhi = m_yhi, e->margin_xlo = m_xlo, e->margin_xhi = m_xhi;
  e->margin_blo = m_blo, e->margin_bhi = m_bhi, e->margin_ahi = m_ahi, e->margin_alo = m_alo;
  // Direction 0 means that the record's own direction applies.
  e->direction = static_cast<uint8_t>(dir ? dir : recordDirection(rec));
}

// Marks the layer as set but passed over, so punchWindow searches no shapes on it. A later
// setLayerClearance for the same layer brings it back.
void SpaceTilePlane::skipLayer(int rec, int layer) {
  SpaceLayerRecord* r = record(rec);
  SpaceLayerEntry* e = r ? r->entry(layer) : nullptr;
  if (!e) return;
  e->set = 1;
  e->skip = 1;
}

// -- building ------------------------------------------------------------------------------------

void SpaceTilePlane::punchBox(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int rec) {
  window_ = box_octagon(xlo, ylo, xhi, yhi);
  punchWindow(rec);
}

// Punches every shape the zone index finds near window_, which the caller must have set. Nothing
// is punched while the index is missing or not yet built.
void SpaceTilePlane::punchWindow(int rec) {
  SpaceLayerRecord* r = record(rec);
  if (!r) return;
  const int topo = get_ctrl_value("topo_route");
  if (topo > 0) space_topo_level = topo;
  ZoneIndex* index = route_zone_index();
  if (!index || !index->built()) return;
  // The octagon's x and y sides hold doubled coordinates. Halving rounds outward so that no strip
  // of the window is lost: 2001 becomes 1000 as a low side and 1001 as a high side. The 64-bit
  // step keeps the added 1 from overflowing.
  const int32_t wxlo = window_.xlo >> 1, wylo = window_.ylo >> 1;
  const int32_t wxhi = static_cast<int32_t>((static_cast<int64_t>(window_.xhi) + 1) >> 1);
  const int32_t wyhi = static_cast<int32_t>((static_cast<int64_t>(window_.yhi) + 1) >> 1);
  for (int layer = r->first_layer; layer <= r->last_layer; ++layer) {
    const SpaceLayerEntry* e = r->entry(layer);
    if (!e || !e->set || e->skip) continue;
    // A pad's outline may reach past the box of its pieces by this much.
    const int32_t h = static_cast<int32_t>(std::min<int64_t>(INT32_MAX / 4, int64_t{e->halo} + largest_outline_gap));
    // The window grows by margin and halo, since a shape outside it can reach in once enlarged.
    // With a low side of 1000, a margin of 50, a halo of 80 and an outline gap of 20, the search
    // starts at 850.
    ZoneSearch* zs = zone_search_begin(wxlo - e->margin_xlo - h, wylo - e->margin_ylo - h, wxhi + e->margin_xhi + h,
                                       wyhi + e->margin_yhi + h, layer, layer, 0, 0, search_flag_, index);
    while (shape_typ* s = zone_search_next(zs)) {
      punchShape(s, layer, rec);
      // With a topological level set, the shape is punched a second time with the flag raised. On
      // a classifying plane the movable shapes then get kind 2 on a smaller octagon, in addition
      // to kind 1 from the first punch.
      if (space_topo_level > 0) {
        space_topo_pass = true;
        punchShape(s, layer, rec);
        space_topo_pass = false;
      }
    }
    zs->release();
  }
}

void SpaceTilePlane::build(void* context, int kind, int32_t min_clearance, int32_t m_ylo, int32_t m_yhi,
                           int32_t m_xlo, int32_t m_xhi, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int layer,
                           bool own_net, bool unfixed, space_clearance_fn callback) {
  // Record 0 is used, and direction 0 leaves the cutting order to that record.
  buildOnRecord(context, kind, min_clearance, m_ylo, m_yhi, m_xlo, m_xhi, xlo, ylo, xhi, yhi, layer, own_net, unfixed,
                callback, 0, 0);
}

void SpaceTilePlane::buildOnRecord(void* context, int kind, int32_t min_clearance, int32_t m_ylo, int32_t m_yhi,
                                   int32_t m_xlo, int32_t m_xhi, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi,
                                   int layer, bool own_net, bool unfixed, space_clearance_fn callback, int rec,
                                   int dir) {
  // Sets up a plain plane for one layer: no classification and no diagonals, so each obstacle is
  // removed from the tiles instead of marked. The order matters, as the clearance needs the entry
  // made by the layer range and the punch needs both. No tile is added here; the punch works on
  // those the record holds.
  setup(context, own_net, unfixed, callback, false, false, false, true);
  setLayerRange(rec, layer, layer, kind);
  setLayerClearance(rec, layer, min_clearance, m_ylo, m_yhi, m_xlo, m_xhi, 0, 0, 0, 0, dir);
  punchBox(xlo, ylo, xhi, yhi, rec);
}

// Tiles the whole design for wires, with one record per layer, and prints the statistics. The
// plane is kept between calls and rebuilt when the design has more layers than it has records for.
void tessellate_design(bool classify, bool octagonal, net_typ* net) {
  static SpaceTilePlane* plane = nullptr;
  const int layers = design_layer_count;
  if (!plane || plane->recordCount() < layers + 1) {
    delete plane;
    // One record more than there are layers, so that layer i can use record i directly.
    plane = new SpaceTilePlane(layers + 1);
  } else {
    plane->reset();
  }
  plane->setup(net, true, true, space_tile_clearance, classify, classify, octagonal, true);
  set_rules_for_wire(nullptr);
  const design_box& b = design_bounds;
  for (int i = 1; i <= layers; ++i) {
    // Half the wire width is the margin, so the remaining tiles show where a wire's centre line
    // may run. The diagonal margins are longer by the square root of 2, because moving a 45-degree
    // side by f changes its x+y or x-y value by that much.
    const int32_t f = space_layer_wire_width(i) / 2;
    const int32_t d = round_up_length(f * kSqrt2);
    plane->setLayerRange(i, i, i, 3);
    plane->setLayerClearance(i, i, space_layer_clearance(i, 0), f, f, f, f, d, d, d, d, 0);
    // The tile over the whole design has to exist before the punch, which cuts into tiles already
    // there.
    plane->newRecordTile(b.xlo, b.ylo, b.xhi, b.yhi, i);
    plane->punchBox(b.xlo, b.ylo, b.xhi, b.yhi, i);
  }
  plane->printStats();
}

// -- obstacles ------------------------------------------------------------------------------------

bool SpaceTilePlane::obstacleOctagon(octagon_bounds& out, shape_typ* s, int layer, int rec) {
  // Computes the area a shape closes on a layer, in the octagon's own units. False means that it
  // closes nothing: it is exempt, its clearance is negative, or its bounds cross.
  if (!fixed_obstacles_ && s->isFixedTermShape()) return false;
  SpaceLayerRecord* r = record(rec);
  const SpaceLayerEntry* e = r ? r->entry(layer) : nullptr;
  if (!e) return false;
  const space_clearance_fn cb = callback_ ? callback_ : space_tile_clearance;
  const int32_t c = cb(context_, r->kind, layer, s, own_net_, unfixed_);
  if (c < 0) return false;
  int32_t o;
  SpaceLayerEntry m;
  if (space_topo_pass) {
    if (s->objKind() == OBJ_WIRE) {
      // The topological pass is for what can still move, so fixed wires, terminals that are no
      // vias and vias held by a fixed wire drop out. At level 2 a plane for wires ignores wires
      // altogether.
      if (s->wire() && s->wire()->fixed()) return false;
      if (space_topo_level == 2 && r->kind == 3) return false;
    } else if (s->objKind() == OBJ_TERM) {
      const term_typ* t = s->term();
      if (!t || !t->isVia() || has_fixed_wire(t)) return false;
    }
    // The rule's clearance is replaced by 1, and the margins are half those of layer 1 in record
    // 1, whichever record is being punched.
    o = 1;
    const SpaceLayerRecord* r1 = record(1);
    const SpaceLayerEntry* e1 = r1 ? r1->entry(1) : nullptr;
    if (e1) {
      m.margin_ylo = e1->margin_ylo / 2, m.margin_yhi = e1->margin_yhi / 2;
      m.margin_xlo = e1->margin_xlo / 2, m.margin_xhi = e1->margin_xhi / 2;
      m.margin_blo = e1->margin_blo / 2, m.margin_bhi = e1->margin_bhi / 2;
      m.margin_ahi = e1->margin_ahi / 2, m.margin_alo = e1->margin_alo / 2;
    }
  } else {
    // The entry's minimum is a floor under whatever the callback returned.
    o = std::max(c, e->min_clearance);
    m = *e;
  }
  // The interior of the shape's box, grown by the clearance.  A piece cut
  // inside a pad's slanted edges leaves bare the copper between it and
  // them, which the check measures: the box holding that part is kept
  // clear instead.
  int64_t own[4] = {s->xlo, s->ylo, s->xhi, s->yhi};
  int64_t slants[4] = {0, 0, 0, 0};
  const bool covered = outline_cover_box(s, layer, own, slants);
  // The sides move in by 1 so that a centre line at exactly the required distance stays legal. A
  // shape from 100 to 200 with clearance 10 and margin 5 closes 86 to 214, leaving 85 and 215
  // open. The sums are 64-bit because shapes near the coordinate limits would overflow.
  int64_t x0 = own[0] + 1, y0 = own[1] + 1;
  int64_t x1 = own[2] - 1, y1 = own[3] - 1;
  if (o > 0) {
    x0 -= static_cast<int64_t>(o) + m.margin_xlo, y0 -= static_cast<int64_t>(o) + m.margin_ylo;
    x1 += static_cast<int64_t>(o) + m.margin_xhi, y1 += static_cast<int64_t>(o) + m.margin_yhi;
  }
  // Without clearance, a shape at most 1 wide has no interior and closes nothing: 100 to 100 would
  // become 101 to 99.
  if (x1 < x0 || y1 < y0) return false;
  out = box_octagon(static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1),
                    static_cast<int32_t>(y1));
  // When this branch is not taken, the diagonals stay as box_octagon made them from the grown box.
  if (octagonal_ && (!round_octagons_only_ || s->shapeKind() == CIRCLE)) {
    octagon_bounds so;
    if (covered) {
      // Cut to the pad's slanted edges: the boxes of a turned pad's pieces
      // would otherwise wall the way between it and its neighbours with
      // corners that are not copper.
      so = box_octagon(static_cast<int32_t>(own[0]), static_cast<int32_t>(own[1]), static_cast<int32_t>(own[2]),
                       static_cast<int32_t>(own[3]));
      so.alo = static_cast<int32_t>(std::max<int64_t>(so.alo, slants[0]));
      so.ahi = static_cast<int32_t>(std::min<int64_t>(so.ahi, slants[1]));
      so.blo = static_cast<int32_t>(std::max<int64_t>(so.blo, slants[2]));
      so.bhi = static_cast<int32_t>(std::min<int64_t>(so.bhi, slants[3]));
    } else {
      shape_octagon(s, so);
    }
    int64_t alo = so.alo, ahi = so.ahi, blo = so.blo, bhi = so.bhi;
    if (o > 0) {
      // A diagonal side moved out by o shifts its x+y or x-y value by o times the square root of
      // 2; with the plain o, the corners would keep too little distance.
      const int64_t E = round_up_length(o * kSqrt2);
      alo -= E + m.margin_alo, ahi += E + m.margin_ahi, blo -= E + m.margin_blo, bhi += E + m.margin_bhi;
    }
    // Rounded inward to even values.
    alo += alo & 1, blo += blo & 1, ahi -= ahi & 1, bhi -= bhi & 1;
    out.alo = static_cast<int32_t>(alo), out.ahi = static_cast<int32_t>(ahi);
    out.blo = static_cast<int32_t>(blo), out.bhi = static_cast<int32_t>(bhi);
  }
  // For wires, a terminal may be left open on chosen sides. Each flag pulls one side of the
  // obstacle back to just past the centre: with a centre at y = 500, flag 1 lowers the doubled top
  // side to 1002, so the way up from the pin is free while the centre stays covered.
  if (r->kind == 3 && s->objKind() == OBJ_TERM && (pin_escape_mode & 3)) {
    const int flags = terminal_escape_sides(s->term(), o, layer);
    const int32_t cx = static_cast<int32_t>((static_cast<int64_t>(s->xlo) + s->xhi) / 2);
    const int32_t cy = static_cast<int32_t>((static_cast<int64_t>(s->ylo) + s->yhi) / 2);
    if (flags & 1) out.lowerYhi(2 * cy + 2);
    if (flags & 2) out.raiseYlo(2 * cy - 2);
    if (flags & 4) out.lowerXhi(2 * cx + 2);
    if (flags & 8) out.raiseXlo(2 * cx - 2);
  }
  return out.xlo <= out.xhi && out.ylo <= out.yhi && out.alo <= out.ahi && out.blo <= out.bhi;
}

// Turns one shape into an octagon clipped to window_, chooses its kind and applies it to the tiles
// it meets. A shape that closes nothing, or nothing within the window, leaves the plane unchanged.
void SpaceTilePlane::punchShape(shape_typ* s, int layer, int rec) {
  octagon_bounds o;
  if (!obstacleOctagon(o, s, layer, rec)) return;
  // Clip to the window; its zero-length sides are only implied by the others.
  const octagon_bounds& w = window_;
  bool empty = false;
  if (!w.sideIsPoint(4)) empty |= o.raiseXlo(w.xlo);
  if (!empty && !w.sideIsPoint(3)) empty |= o.lowerXhi(w.xhi);
  if (!empty && !w.sideIsPoint(2)) empty |= o.raiseYlo(w.ylo);
  if (!empty && !w.sideIsPoint(1)) empty |= o.lowerYhi(w.yhi);
  if (!empty && !w.sideIsPoint(7)) empty |= o.raiseAlo(w.alo);
  if (!empty && !w.sideIsPoint(8)) empty |= o.lowerAhi(w.ahi);
  if (!empty && !w.sideIsPoint(6)) empty |= o.raiseBlo(w.blo);
  if (!empty && !w.sideIsPoint(5)) empty |= o.lowerBhi(w.bhi);
  if (empty || o.isEmpty()) return;
  ++punch_count_;

  // Kind 0 removes the area from the plane, and it stands for every shape when the plane does not
  // classify. Otherwise the order of the tests counts: the context net's own wires and terminals
  // become kind 3 before the tests for movable objects could claim them. Fixed wires, metal pins
  // and SMD pads of other nets stay 0.
  int kind = 0;
  if (classify_) {
    const int ok = s->objKind();
    net_typ* net = owner_net(s);
    if ((ok == OBJ_WIRE || ok == OBJ_TERM) && net && net == context_) {
      kind = 3;
    } else if (ok == OBJ_WIRE && classify_other_ && s->wire() && !s->wire()->fixed()) {
      kind = space_topo_pass ? 2 : 1;
    } else if (ok == OBJ_TERM && classify_other_ && s->term() && !s->term()->isMetalPinOrSmd()) {
      kind = space_topo_pass ? 2 : 1;
    } else if (ok == OBJ_H_KEEPOUT) {
      kind = 6;
    } else if (ok == OBJ_V_KEEPOUT) {
      kind = 5;
    }
  }
  // The record cannot be null here, because obstacleOctagon has already found its entry for this
  // layer.
  const SpaceLayerEntry* e = record(rec)->entry(layer);
  const bool x_first = e && e->direction == 1;
  const uint8_t bit = kind_bit(kind);
  // A merge may absorb a tile still waiting in the chain; its area then
  // lives on in a tile that was never collected, so the octagon is collected
  // again until a pass absorbs nothing.
  for (int pass = 0; pass < 8; ++pass) {
    const bool absorbed = drain_collected(*this, collect(o, rec, false, false), [&](SpaceTile* t) {
      // A tile that already carries the bit needs no cut. This also lets a repeated pass go over
      // finished tiles without marking them again.
      if (bit && (t->kind & bit)) return;
      // The tile leaves the zones before its bounds change and returns to them afterwards; a freed
      // tile does not return.
      unzoneTile(t);
      if (carveTile(t, o, x_first)) {
        zoneTile(t);
        return;
      }
      markObstacle(t, kind);
    });
    if (!absorbed) break;
  }
}

// Cuts away the parts of a tile outside the octagon. True means that the tile itself does not
// belong to the octagon, and the callers keep it as it was; false means that what is left of it
// lies inside, ready to be freed or marked. The caller must have taken the tile out of the zones.
bool SpaceTilePlane::carveTile(SpaceTile* t, const octagon_bounds& given, bool x_first) {
  // The cuts below take zero-length sides of the octagon as implied by the
  // others, which holds only for bounds that its points reach.
  octagon_bounds o = given;
  // An octagon that holds no point takes nothing from the tile.
  if (!tighten_octagon(o)) return true;
  const bool flat_x = o.xlo == o.xhi, flat_y = o.ylo == o.yhi;
  // Axis cuts: W, E, S, N with x first, else S, N, W, E.
  static constexpr int kXFirst[4] = {3, 2, 1, 0}, kYFirst[4] = {1, 0, 3, 2};
  const int* order = x_first ? kXFirst : kYFirst;
  int axis_cuts = 0;
  for (int k = 0; k < 4; ++k) {
    const int slot = order[k];
    const bool x_side = slot == 2 || slot == 3;
    if (octagonal_) {
      // A single point is left to the diagonal cuts. For a line, the two end sides have no length
      // but are cut all the same, as the long sides alone would not bound it.
      if (flat_x && flat_y) continue;
      const bool forced = x_side ? flat_y : flat_x;
      if (!forced && o.sideIsPoint(code_of(slot))) continue;
    }
    ++axis_cuts;
    int32_t v;
    switch (slot) {
      // One length unit is 2 in the doubled coordinates, so the cut falls on the last open
      // position: a low side of 172, which is 86, is cut at 170, which is 85.
      case 3: v = o.xlo - 2; break;
      case 2: v = o.xhi + 2; break;
      case 1: v = o.ylo - 2; break;
      default: v = o.yhi + 2; break;
    }
    if (cutAt(t, slot, v, true) == 1) return true;
  }
  if (octagonal_) {
    // SE, NW, SW, NE.
    static constexpr int kDiagonals[4] = {6, 7, 5, 4};
    for (int slot : kDiagonals) {
      // Diagonals of no length are implied by the axis cuts, but for a single point no axis cut
      // was made, so all four are needed.
      if (axis_cuts > 0 && o.sideIsPoint(code_of(slot))) continue;
      int32_t v;
      switch (slot) {
        case 6: v = o.alo - 1; break;
        case 7: v = o.ahi + 1; break;
        case 5: v = o.blo - 1; break;
        default: v = o.bhi + 1; break;
      }
      if (cutAt(t, slot, v, true) == 1) return true;
    }
  }
  return false;
}

// Expects a tile that is out of the zones and fully inside the obstacle. Kind 0 frees it; any
// other kind adds its bit to those already there. Merging comes before zoning, so the zones
// receive the final bounds.
void SpaceTilePlane::markObstacle(SpaceTile* t, int kind) {
  if (kind == 0) {
    freeTile(t);
    return;
  }
  set_kind(t, static_cast<uint8_t>(t->kind | kind_bit(kind)), used_count_);
  if (merge_) mergeAllSides(t);
  zoneTile(t);
}

// Takes the own-net mark off the part of the plane inside the octagon. Carving first confines the
// change to that part, and the merge can then join the released tile with its neighbours.
void SpaceTilePlane::releaseOwnNet(const octagon_bounds& o, int rec) {
  const bool x_first = recordDirection(rec) == 1;
  drain_collected(*this, collect(o, rec, true, true), [&](SpaceTile* t) {
    if (!(t->kind & space_kind::kOwnNet)) return;
    unzoneTile(t);
    if (!carveTile(t, o, x_first)) {
      set_kind(t, static_cast<uint8_t>(t->kind & ~space_kind::kOwnNet), used_count_);
      if (merge_) mergeAllSides(t);
    }
    zoneTile(t);
  });
}

void SpaceTilePlane::markRegion(const octagon_bounds& o, int rec, void (*callback)(SpaceTile*, void*, void*),
                                void* argument, void* data) {
  window_ = o;
  drain_collected(*this, collect(o, rec, true, false), [&](SpaceTile* t) {
    unzoneTile(t);
    if (!carveTile(t, o, true)) {
      // The callback sees the tile before the movable bit is set and while it is out of the zones.
      if (callback) callback(t, argument, data);
      set_kind(t, static_cast<uint8_t>(t->kind | space_kind::kMovable), used_count_);
    }
    zoneTile(t);
  });
}

// Replaces whatever lies in the octagon by one new tile without the old marks. Tiles crossing its
// border are cut and keep their outer parts. Null is returned for a missing record or an empty
// octagon. window_ is overwritten, so it has to be set again before the next punchWindow.
SpaceTile* SpaceTilePlane::clearArea(const octagon_bounds& o, int rec) {
  SpaceLayerRecord* r = record(rec);
  if (!r || o.isEmpty()) return nullptr;
  window_ = o;
  drain_collected(*this, collect(o, rec, true, false), [&](SpaceTile* t) {
    unzoneTile(t);
    if (carveTile(t, o, true)) zoneTile(t);
    else freeTile(t);
  });
  octagon_bounds_ext e;
  static_cast<octagon_bounds&>(e) = o;
  SpaceTile* n = allocTile(e, r, false, true, false);
  // The new tile is linked to its neighbours before merging, and it enters the zones last, with
  // its merged bounds.
  linkByIndex(n);
  mergeAllSides(n);
  zoneTile(n);
  return n;
}

// Uses the same octagon as the punch, so the clearance ring around the shape opens too. The
// current set-up applies: a shape that the callback rejects clears nothing.
void SpaceTilePlane::clearShapeArea(shape_typ* s, int layer, int rec) {
  octagon_bounds o;
  if (obstacleOctagon(o, s, layer, rec)) clearArea(o, rec);
}

// Opens the areas of a net's terminals and wires on every record that holds their layers. With the
// default callback and own_net off, the context net itself is rejected and its areas stay as they
// are.
void SpaceTilePlane::clearNetAreas(net_typ* net) {
  if (!net) return;
  for (term_typ* t = net->first_term; t; t = t->pterm)
    for (shape_typ* s = t->shape; s; s = s->next)
      for (int layer = s->zlo; layer <= s->zhi; ++layer)
        for (int i = 0; i < record_count_; ++i)
          if (records_[i].holdsLayer(layer)) clearShapeArea(s, layer, i);
  // Wire shapes are cleared on their lowest layer alone, whereas terminal shapes above go through
  // their full layer span.
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
    for (shape_typ* s = w->shape; s; s = s->next)
      for (int i = 0; i < record_count_; ++i)
        if (records_[i].holdsLayer(s->zlo)) clearShapeArea(s, s->zlo, i);
}
