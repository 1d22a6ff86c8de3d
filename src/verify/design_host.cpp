#include "verify/design_host.h"

#include <cmath>
#include <utility>

#include "database/component.h"
#include "database/design.h"
#include "database/markers.h"
#include "database/zones/zone.h"
#include "runtime/strings.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/pour_copper.h"
#include "database/properties.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/pour_refill.h"
#include "geometry/shape.h"
#include "runtime/units.h"

namespace verify {

namespace {

int layer_number(const std::string& name) {
  for (int n = 1; n <= design_layer_count; ++n) {
    const layer_typ* l = layer_record(n);
    if (l && l->name && name == l->name) return n;
  }
  return 0;
}

// The octagon about a point that holds the circle of the radius: it lies
// on the 45-degree grid of the checks and overstates the round copper by
// less than a twelfth of the radius, where a box would by two fifths.
void put_octagon(int32_t x, int32_t y, int32_t r, std::vector<sla_point>& out) {
  const int32_t k = int32_t(std::ceil(r * 0.41421356237309515));
  for (auto [dx, dy] : {std::pair{r, k}, {k, r}, {-k, r}, {-r, k}, {-r, -k}, {-k, -r}, {k, -r}, {r, -k}})
    out.push_back({x + dx, y + dy});
}

// A figure of the design's copper: round ends and circles by their
// octagons, the other kinds as the pour copper takes them.
sla_ring figure_of(const shape_typ* s) {
  const int kind = s->shapeKind();
  const int32_t r = s->diameter / 2;
  if (r > 0 && (kind == CIRCLE || (kind == PATH && !s->squareAperture()))) {
    std::vector<sla_point> points;
    put_octagon(s->xpt, s->ypt, r, points);
    if (kind == PATH) put_octagon(s->xsize, s->ysize, r, points);
    return convex_ring(std::move(points));
  }
  return shape_ring(s);
}

void take_chain(const shape_typ* chain, int layer, std::vector<sla_ring>& out) {
  for (const shape_typ* s = chain; s; s = s->next)
    if (shape_on_layer(s, layer)) out.push_back(figure_of(s));
}

}  // namespace

double design_host::scale() const { return current_resolution(); }

bool design_host::set_cell_property(const std::string& name, const std::string& value) const {
  prop_value v;
  v.text = value.c_str();
  return set_object_property_value(nullptr, PROP_DESIGN, name.c_str(), v, prop_kind::kText, false) != nullptr;
}

box design_host::extent() const {
  return {design_bounds.xlo, design_bounds.ylo, design_bounds.xhi, design_bounds.yhi};
}

bool design_host::has_layer(const std::string& name) const { return layer_number(name) != 0; }

std::vector<std::string> design_host::technology_layers() const {
  std::vector<std::string> out;
  for (int n = 1; n <= design_layer_count; ++n)
    if (const layer_typ* l = layer_record(n); l && l->name) out.push_back(l->name);
  return out;
}

// Stand-in until the owner decides which of the design's rules stand for
// the technology's spacing properties (its clearance and width for
// minSpacing and minWidth, or properties of their own): the design answers
// none, so checkLayer makes no check here.
std::optional<technology_value> design_host::layer_property(const std::string&, const std::string&) const {
  return {};
}
std::optional<technology_value> design_host::pair_property(const std::string&, const std::string&,
                                                           const std::string&) const {
  return {};
}

std::vector<sla_ring> design_host::layer_figures(const std::string& name) const {
  std::vector<sla_ring> out;
  const int layer = layer_number(name);
  if (!layer) return out;
  for (const net_typ* n = net_typ::firstNet(); n; n = n->next) {
    for (const term_typ* t = n->first_term; t; t = t->pterm) take_chain(t->shape, layer, out);
    for (const wire_typ* w = n->first_wire; w; w = w->next_in_net)
      if (w->state() != WIRE_HIDDEN && w->state() != WIRE_DELETED) take_chain(w->shape, layer, out);
  }
  // Pins on no net are drawn all the same.
  for (const place_typ* p = place_typ::firstPlace(); p; p = p->next)
    for (const term_typ* t = p->pins; t; t = t->next_in_list)
      if (!t->net()) take_chain(t->shape, layer, out);
  return out;
}

std::vector<std::string> design_host::nets() const {
  std::vector<std::string> out;
  for (const net_typ* n = net_typ::firstNet(); n; n = n->next)
    if (n->name) out.push_back(n->name);
  return out;
}

std::vector<host_pin> design_host::pins() const {
  std::vector<host_pin> out;
  for (const place_typ* p = place_typ::firstPlace(); p; p = p->next)
    for (const term_typ* t = p->pins; t; t = t->next_in_list) {
      if (t->isVia()) continue;
      const char* net = t->net() && t->net()->name ? t->net()->name : "";
      for (int layer = 1; layer <= design_layer_count; ++layer) {
        const layer_typ* l = layer_record(layer);
        if (!l || !l->name) continue;
        std::vector<sla_ring> figures;
        take_chain(t->shape, layer, figures);
        for (sla_ring& f : figures) out.push_back({net, l->name, std::move(f)});
      }
    }
  return out;
}

void design_host::add_marker(const box& at, const std::string& layer, const std::string& label) {
  if (design_layer_count < 1) return;
  const int on = layer_number(layer);
  auto* m = new marker_typ;
  m->rule_id = dup_string(kRunMarkerRule);
  // A marker's text is read back from a session up to a closing
  // parenthesis: the label's parentheses (the rule as written) become
  // brackets.
  std::string why = label;
  for (char& ch : why) ch = ch == '(' ? '[' : ch == ')' ? ']' : ch;
  m->info = dup_string(why.c_str());
  append_new_shape(&m->shape, RECTANGLE, OBJ_MARKER, DIR_N, int32_t((int64_t(at.x1) + at.x2) >> 1),
                   int32_t((int64_t(at.y1) + at.y2) >> 1), at.x2 - at.x1, at.y2 - at.y1, 0, at.x1, at.y1, at.x2, at.y2,
                   on ? on : 1, on ? on : design_layer_count, m);
  zone_add_shape(m->shape);
  ::add_marker(m);
}

int run_on_design(const rule_program& program) {
  // Rules that cannot run leave the last run's markers standing.
  if (program.severity <= 2) delete_markers_of_rule(kRunMarkerRule);
  design_host host;
  return run_rule_program(program, host);
}

}  // namespace verify
