#include "database/zones/design_zoning.h"

#include <algorithm>
#include <tuple>
#include <unordered_set>
#include <vector>

#include "database/component.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "database/path_list.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/interactive/polygon.h"
#include "database/keepout_windows.h"
#include "geometry/polygon_part.h"
#include "geometry/shape.h"
#include "database/reader_state.h"
#include "database/shapes/shape_queries.h"
#include "database/shapes/shape_report.h"
#include "database/zones/zone.h"
#include "database/routing/wire_grid.h"
#include "database/rule_compiler_hooks.h"
#include "database/rules.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "database/session/switches.h"

bool rules_reloaded_flag = true;
bool region_rules_read_flag = false;
bool rezoned_once_flag = false;

namespace {

// Bits of a terminal's state word read by the orphan walk.
constexpr uint32_t kOrphanKeep31 = 1u << 31;
constexpr uint32_t kOrphanKeep21 = 1u << 21;
constexpr uint32_t kOrphanKeep22 = 1u << 22;
constexpr uint32_t kOrphanKeepIc27 = 1u << 27;

void zone_if_unzoned(shape_typ* s) {
  if (!s->isDeleted() && !s->zoned()) zone_add_shape(s);
}

bool pin_like(const term_typ* t) {
  const int node = t->node();
  return node == PIN || node == SMD || node == VIA || node == METAL;
}

// A zero-width orthogonal IC keepout path stays out of the index unless its
// net asks to keep such keepouts.
bool zero_width_ic_keepout(const shape_typ* s, const net_typ* net) {
  if (!is_ic_mode() || s->objKind() != OBJ_KEEPOUT || !s->isPath() || s->diameter != 0 || s->dir() > DIR_W) return false;
  return !net || !(net->flags & net_flags::kKeepZeroWidthKeepouts);
}

// A polygon that heads the chain is zoned whole: its area pieces, with its
// windows cut out, go in front of its border.  Zoning the border alone
// would leave the inside open and a window no different from the rest.
// A chain that is nothing but the border of one polygon with no record of
// its own (a part's copy of the keepout its image carries): entered edge by
// edge it would bar the polygon's whole box, or, its edges turned off the
// axes, nothing inside it at all.  It is given a record that zones its area.
bool bare_polygon_border(shape_typ* first) {
  int edges = 0;
  for (const shape_typ* s = first; s; s = s->next, ++edges)
    if (!s->isPolygonPart() || static_cast<const PolygonPart*>(s)->wholePolygon || !s->polygonShape() ||
        (s->shapeKind() != POLYGON && s->shapeKind() != PATH) || s->zoned() || s->isDeleted())
      return false;
  if (edges < 3) return false;
  // An unzoned border is drawn edge by edge, as the record expects it.
  for (shape_typ* s = first; s; s = s->next) s->setShapeKind(POLYGON);
  return true;
}

void zone_chain_polygon(term_typ* t) {
  shape_typ* first = t->shape;
  if (!first || !first->isPolygonPart() || first->zoned()) return;
  polygon_typ* polygon = static_cast<PolygonPart*>(first)->wholePolygon;
  if (!polygon && bare_polygon_border(first)) {
    polygon = new polygon_typ(nullptr, first, true, false);
    // The windows of the image's keepout, where the part put them.
    if (const std::vector<keepout_window>* windows = keepout_windows(t))
      for (const keepout_window& w : *windows) {
        DBPointArray corners(nullptr, static_cast<int>(w.size()));
        for (size_t i = 0; i < w.size(); ++i) corners.setAt(static_cast<int>(i), w[i].first, w[i].second);
        polygon->uAddWindowArray(corners, true, false);
      }
  }
  if (!polygon || polygon->_prev || polygon->_head || polygon->_firstBorder != first) return;
  polygon->zone();
  if (polygon->_head) t->shape = polygon->_head;
}

void zone_special_terminal(term_typ* t, const net_typ* net) {
  if (pin_like(t)) return;
  zone_chain_polygon(t);
  for (shape_typ* s = t->shape; s; s = s->next)
    if (!zero_width_ic_keepout(s, net)) zone_if_unzoned(s);
}

// The printed form of the message stream's empty line.
void print_empty_message_line() { emit_message("blankLine"); }

void stamp(shape_typ* s) {
  s->stamp = visit_stamp;
  s->stamp_epoch = visit_stamp_epoch;
}
void stamp_chain(shape_typ* s) {
  for (; s; s = s->next) stamp(s);
}

// Every shape of the index's layers not stamped yet, stamped as it is met.
std::vector<shape_typ*> unstamped_shapes(ZoneIndex* index) {
  std::vector<shape_typ*> out;
  for (int layer = 1; layer <= design_layer_count; ++layer) {
    ZoneSearch* z = zone_search_row(layer, 3, 0, true, index);
    while (shape_typ* s = z->next()) out.push_back(s);
    z->release();
  }
  return out;
}

// The copies of the shape for the layers above its first, chained behind it;
// the shape keeps its first layer.  The copies are returned.
std::vector<shape_typ*> split_shape(shape_typ* s) {
  std::vector<shape_typ*> copies;
  shape_typ* after = s->next;
  shape_typ* last = s;
  for (int z = s->zlo + 1; z <= s->zhi; ++z) {
    shape_typ* c = new_shape(s);
    c->setLayer(z);
    last->next = c;
    last = c;
    copies.push_back(c);
  }
  last->next = after;
  s->setZhi(s->zlo);
  return copies;
}

bool shape_in_rule_region(const shape_typ* s) {
  for (const rule_region* r = rule_region_list; r; r = r->next)
    for (const shape_typ* q = r->shapes; q; q = q->next)
      if (q->zlo <= s->zhi && s->zlo <= q->zhi && q->xlo <= s->xhi && s->xlo <= q->xhi && q->ylo <= s->yhi &&
          s->ylo <= q->yhi)
        return true;
  return false;
}

// The component's pin count, the box of its pins and own shapes, and the
// layer range of its pins.
int component_extent(const place_typ* c, box_typ* box, int* zlo, int* zhi) {
  if (!component_box(c, *box)) return 0;
  int pins = 0;
  for (const term_typ* t = c->pins; t; t = t->next_in_list) {
    *zlo = pins == 0 ? t->zlo : std::min<int>(*zlo, t->zlo);
    *zhi = pins == 0 ? t->zhi : std::max<int>(*zhi, t->zhi);
    ++pins;
  }
  return pins;
}

// Rule regions over the pins of the components that carry a rule set of
// their own; a component whose pins leave the design ends the walk.
void make_component_regions() {
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    reset_current_chain();
    image_typ* image = c->pimage;
    if (!image) {
      if (trace_output_on && (c->pins || c->keepouts)) out_printf("## returning NULL from place_typ::image()\n");
      continue;
    }
    rule_typ* rule = c->rule ? c->rule : image->rule;
    if (!rule) continue;
    box_typ box;
    int zlo = 0, zhi = 0;
    if (component_extent(c, &box, &zlo, &zhi) < 2 || box.xlo > box.xhi || box.ylo > box.yhi) continue;
    if (box.xlo < design_bounds.xlo || box.ylo < design_bounds.ylo || box.xhi > design_bounds.xhi ||
        box.yhi > design_bounds.yhi)
      return;
    // Regions are made by the rules floor: without it the component's rule
    // stays its own.
    rule_region* (*const make_region)() = rule_compiler_hook_table().new_auto_region;
    if (!make_region) continue;
    // The region owns a copy: the regions and the components forget their
    // rules apart.
    rule_region* region = make_region();
    region->rule = rule_typ::clone(rule);
    shape_typ** tail = &region->shapes;
    for (int z = std::max(zlo, 1); z <= zhi; ++z) {
      shape_typ* s = new_shape();
      s->setShapeKind(RECTANGLE);
      s->setOwner(region, OBJ_REGION);
      s->set(box.xlo, box.ylo, box.xhi, box.yhi);
      s->setCentreFromBox();
      s->setXYsize(box.xhi - box.xlo, box.yhi - box.ylo);
      s->setDiameter(std::min(box.xhi - box.xlo, box.yhi - box.ylo));
      // The first shape stands for the whole layer range; it is zoned with
      // that range so that unzoning it later finds it on every layer.
      s->setLayers(z, tail == &region->shapes ? zhi : z);
      zone_add_shape(s);
      *tail = s;
      tail = &s->next;
    }
    reset_current_chain();
  }
}

}  // namespace

void zone_design(bool with_regions) {
  zone_first_use();
  zone_net_shapes();
  zone_region_shapes();
  if (with_regions) make_component_regions();
}

void zone_keepout_terminal(term_typ* t, const net_typ* net) {
  if (!t || !zone_index_built()) return;
  // The rules a keepout brings are compiled at their next use, over the
  // whole index, as after any other read.
  rule_caching_hold hold;
  zone_special_terminal(t, net);
}

void zone_part_keepout(term_typ* t) {
  if (!t) return;
  zone_chain_polygon(t);
  for (shape_typ* s = t->shape; s; s = s->next) zone_if_unzoned(s);
}

void zone_net_shapes() {
  const net_typ* grid_net = via_grid_keepout_net();
  // An image's keepouts are templates in the image's own coordinates, kept
  // on special nets of their own: in the index they would bar the ground
  // round the board's origin.  Each component zones its copy where it
  // stands.
  std::unordered_set<const term_typ*> image_keepout_templates;
  for (const image_typ* i = image_typ::firstImage(); i; i = i->next)
    for (const term_typ* t = i->keepouts; t; t = t->next_in_list) image_keepout_templates.insert(t);
  for (net_typ* n = first_special_net(); n; n = n->next) {
    if (n == grid_net) continue;
    for (term_typ* t = n->first_term; t; t = t->pterm)
      if (!image_keepout_templates.count(t)) zone_special_terminal(t, n);
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
      for (shape_typ* s = w->shape; s; s = s->next) zone_if_unzoned(s);
  }
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
    for (term_typ* t = c->keepoutTerm(); t; t = t->next_in_list) zone_special_terminal(t, t->net());
}

namespace {

void zone_live_wires_of(net_typ* n) {
  for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
    if (w->state() != WIRE_DELETED)
      for (shape_typ* s = w->shape; s; s = s->next) zone_if_unzoned(s);
}

void zone_term_shapes_of(net_typ* n) {
  for (term_typ* t = n->first_term; t; t = t->pterm)
    for (shape_typ* s = t->shape; s; s = s->next) zone_if_unzoned(s);
}

}  // namespace

void zone_unzoned_net_wires() {
  // The vias come with the wires: a via read in a pad joins it through the
  // index as a wire over the pad does.
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    for (term_typ* t = n->first_term; t; t = t->pterm)
      if (t->isVia())
        for (shape_typ* s = t->shape; s; s = s->next) zone_if_unzoned(s);
    zone_live_wires_of(n);
  }
}

void zone_unzoned_net_terminals() {
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) zone_term_shapes_of(n);
}

void zone_unzoned_net_shapes() {
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    zone_term_shapes_of(n);
    zone_live_wires_of(n);
  }
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    for (term_typ* t = c->pins; t; t = t->next_in_list)
      if (!t->net())
        for (shape_typ* s = t->shape; s; s = s->next) zone_if_unzoned(s);
    for (term_typ* t = c->conductors; t; t = t->next_in_list)
      if (!t->net())
        for (shape_typ* s = t->shape; s; s = s->next) zone_if_unzoned(s);
  }
}

void zone_whole_design(bool compile_rules) {
  {
    // The rules are compiled once, over the whole index: compiling them at
    // the first shape would rebuild the index over a part of the design.
    rule_caching_hold hold;
    zone_design(false);
    zone_unzoned_net_shapes();
  }
  if (compile_rules) refresh_stale_rules();
}

void zone_region_shapes() {
  for (rule_region* r = rule_region_list; r; r = r->next)
    for (shape_typ* s = r->shapes; s; s = s->next) zone_if_unzoned(s);
}

void zone_pending_terms(term_typ* pending) {
  for (term_typ* t = pending; t; t = t->next_in_list) zone_shape_chain(t->shape);
}

void zone_metal_term_shapes() {
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    if (!n->isPower()) continue;
    if (quick_read_active && !(n->flags2 & net_flags::kQuickReadTouched)) continue;
    for (term_typ* t = n->first_term; t; t = t->pterm) {
      if (t->node() != METAL || t->zlo == 0 || !t->shape) continue;
      if (t->shape->objKind() != OBJ_TERM || t->shape->zoned()) continue;
      zone_shape_chain(t->shape);
    }
  }
}

void wire_zone_shapes(guide_typ* guide, bool zone) {
  for (link_typ* l = get_path_list(guide); l; l = l->next) {
    wire_typ* w = static_cast<wire_typ*>(l->item);
    if (!w) continue;
    for (shape_typ* s = w->shape; s; s = s->next) {
      if (s->isDeleted()) continue;
      s->refresh();
      if (zone && !s->zoned()) zone_add_shape(s);
      else if (!zone && s->zoned()) unzone_shape(s);
    }
  }
}

bool shape_needs_layer_split(const shape_typ* s, bool reading) {
  if (s->objKind() != OBJ_TERM && s->objKind() != OBJ_KEEPOUT) return false;
  if (tandem_pair_flag || interlayer_rules_flag) return true;
  if (s->objKind() == OBJ_TERM && (!reading || rules_reloaded_flag)) {
    const term_typ* t = s->term();
    const net_typ* net = t ? t->net() : nullptr;
    if (net && (net->rules[0].count != 0 || net->rules[1].count != 0)) return true;
  }
  return shape_in_rule_region(s);
}

void split_shapes_by_layer(term_typ* t) {
  if (!t) return;
  for (shape_typ* s = t->shape; s; s = s->next) {
    if (s->zlo == s->zhi || s->zlo == 0 || !shape_needs_layer_split(s, false)) continue;
    const std::vector<shape_typ*> copies = split_shape(s);
    if (!copies.empty()) s = copies.back();
  }
}

void ZoneIndex::rezone() {
  const bool full = !rezoned_once_flag || tandem_pair_flag || interlayer_rules_flag || rules_reloaded_flag ||
                    region_rules_read_flag;
  const bool computed = shape_rules_computed_flag;
  shape_rules_computed_flag = false;
  if (!full && !computed) {
    print_empty_message_line();
    return;
  }
  next_visit_stamp(1);
  std::vector<shape_typ*> listed;
  for (shape_typ* s : unstamped_shapes(this)) {
    stamp(s);
    const int kind = s->objKind();
    if (kind != OBJ_REGION && kind != OBJ_TERM_OWNED && kind != OBJ_NO_RULES) s->clearFlag14();
    if (!full) continue;
    listed.push_back(s);
    s->setZoned(false);
    if (s->zlo != s->zhi && s->zlo != 0 && shape_needs_layer_split(s, true))
      for (shape_typ* c : split_shape(s)) listed.push_back(c);
  }
  if (full) {
    // Entered again in an order of their own, not the index's: the order a
    // search meets shapes in would otherwise depend on how often and from
    // which state the index was rebuilt before.  Shapes the order cannot
    // tell apart (one box on the same layers) keep the order they were met
    // in: an entry lists its shapes newest first, so they are entered the
    // other way round, and the next rebuild meets them as this one did.
    std::reverse(listed.begin(), listed.end());
    std::stable_sort(listed.begin(), listed.end(), [](const shape_typ* a, const shape_typ* b) {
      return std::tie(a->zlo, a->ylo, a->xlo, a->yhi, a->xhi, a->zhi) <
             std::tie(b->zlo, b->ylo, b->xlo, b->yhi, b->xhi, b->zhi);
    });
    newGeneration();
    for (shape_typ* s : listed) {
      s->setZoned(true);
      update(s, true);
    }
  }
  // The refreshed caches are computed again as they are needed; that is no
  // news for the next rezone.
  shape_rules_computed_flag = false;
  print_empty_message_line();
  rezoned_once_flag = true;
  rules_reloaded_flag = false;
  region_rules_read_flag = false;
}

void rezone_route_index() { route_zone_index()->rezone(); }

int remove_orphan_shapes(int mode) {
  next_visit_stamp(1);
  // Everything a database object owns is stamped; what the walk of the
  // index still meets is an orphan.
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    for (term_typ* t = n->first_term; t; t = t->pterm) stamp_chain(t->shape);
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net) stamp_chain(w->shape);
  }
  if (!startup.remove_orphans) {
    for (net_typ* n = first_special_net(); n; n = n->next) {
      for (term_typ* t = n->first_term; t; t = t->pterm) stamp_chain(t->shape);
      for (wire_typ* w = n->first_wire; w; w = w->next_in_net) stamp_chain(w->shape);
    }
  }
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    for (term_typ* t = c->pins; t; t = t->next_in_list)
      if (!t->net()) stamp_chain(t->shape);
    for (term_typ* t = c->conductors; t; t = t->next_in_list)
      if (!t->net()) stamp_chain(t->shape);
    stamp_chain(c->shapes);
    for (term_typ* t = c->keepoutTerm(); t; t = t->next_in_list) stamp_chain(t->shape);
  }
  std::vector<shape_typ*> orphans;
  for (shape_typ* s : unstamped_shapes(route_zone_index())) {
    stamp(s);
    if (s->isDeleted()) continue;
    const int kind = s->objKind();
    if (kind == OBJ_PENALTY || kind == OBJ_REGION) continue;
    if (kind == OBJ_TERM && s->term()) {
      const uint32_t state = s->term()->kind_word;
      if ((state & kOrphanKeep31) && (state & (kOrphanKeep21 | kOrphanKeep22))) continue;
      if (is_ic_mode() && (state & kOrphanKeepIc27)) continue;
    }
    orphans.push_back(s);
  }
  if (orphans.empty()) return 0;
  if (mode == 2) {
    net_typ* net = nullptr;
    term_typ* owner = make_centre_terminal(orphans.front(), OBJ_KEEPOUT, &net);
    emit_message("assignOrpnShape", net_name(net));
    for (shape_typ* s : orphans) {
      s->next = owner ? owner->shape : nullptr;
      if (owner) owner->shape = s;
      s->setTerm(owner);
      s->setObjKind(OBJ_KEEPOUT);
    }
    return static_cast<int>(orphans.size());
  }
  for (size_t i = 0; i < orphans.size(); ++i) {
    if (mode == 0 && i > 0) break;
    emit_message("oneCharString", "Orphan shape found, remove");
    print_shape_info(orphans[i]);
  }
  for (shape_typ* s : orphans) unzone_shape(s);
  emit_message("OrphanshapeDel", format_int(static_cast<int>(orphans.size())));
  return static_cast<int>(orphans.size());
}
