/*
 * Answers a rule program's queries about the loaded design by walking the database's nets,
 * components and wires, and turns the results into database markers or a text file. Layer names
 * are looked up as numbers from 1, and copper shapes reach the caller as rings through take_chain
 * and figure_of. Queries read the live database and cache nothing; the host's one piece of state
 * is the view last opened. That view is made by open_view, filled by the run through the pointer
 * it got, then written out by save_view. run_on_design ties it together: it drops the old markers,
 * then runs the program against a fresh host.
 */
#include "verify/design_host.h"

#include <cmath>
#include <cstdio>
#include <cstdint>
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
#include "database/session/switches.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/pour_refill.h"
#include "geometry/shape.h"
#include "output/output_files.h"
#include "runtime/paths.h"
#include "runtime/units.h"

namespace verify {

namespace {

// Layer numbers start at 1, so 0 is free to mean "no such layer"; callers test for it. If two
// layers share a name, the lower number wins.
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
  // Rounding up keeps the slanted sides outside the circle. For r = 100, k is 42 and the slanted
  // side runs along x + y = 142, beyond the circle's 141.42; with 41 it would cut into the copper.
  const int32_t k = int32_t(std::ceil(r * 0.41421356237309515));
  for (auto [dx, dy] : {std::pair{r, k}, {k, r}, {-k, r}, {-r, k}, {-r, -k}, {-k, -r}, {k, -r}, {r, -k}})
    out.push_back({x + dx, y + dy});
}

// A figure of the design's copper: round ends and circles by their
// octagons, the other kinds as the pour copper takes them.
sla_ring figure_of(const shape_typ* s) {
  const int kind = s->shapeKind();
  const int32_t r = s->diameter / 2;
  // A diameter of 0 or 1 halves to r = 0 and goes to shape_ring, as do paths with a square
  // aperture.
  if (r > 0 && (kind == CIRCLE || (kind == PATH && !s->squareAperture()))) {
    std::vector<sla_point> points;
    put_octagon(s->xpt, s->ypt, r, points);
    // For a path, xsize and ysize hold the second end point, not a size. The octagons at both ends
    // give sixteen points, whose convex outline also covers the straight stroke between them.
    if (kind == PATH) put_octagon(s->xsize, s->ysize, r, points);
    return convex_ring(std::move(points));
  }
  return shape_ring(s);
}

// Appends to out without clearing it, so callers can gather several chains into one list. A shape
// spanning several layers is taken again for each layer asked about.
void take_chain(const shape_typ* chain, int layer, std::vector<sla_ring>& out) {
  for (const shape_typ* s = chain; s; s = s->next)
    if (shape_on_layer(s, layer)) out.push_back(figure_of(s));
}

}  // namespace

double design_host::scale() const { return current_resolution(); }

// Const for the host, yet it changes the design: the null object with PROP_DESIGN addresses the
// design itself. A null result from the setter is reported as false.
bool design_host::set_cell_property(const std::string& name, const std::string& value) const {
  prop_value v;
  v.text = value.c_str();
  return set_object_property_value(nullptr, PROP_DESIGN, name.c_str(), v, prop_kind::kText, false) != nullptr;
}

box design_host::extent() const {
  return {design_bounds.xlo, design_bounds.ylo, design_bounds.xhi, design_bounds.yhi};
}

bool design_host::has_layer(const std::string& name) const { return layer_number(name) != 0; }

// Unnamed layers are left out, so a position here need not match the layer number: with layer 2
// unnamed, layer 3 comes second.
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

// Copper on nets is reached through each net's terminals, vias included, and its wires. The last
// pass goes through the components instead and takes just the pins without a net, so a pin on a
// net isn't reported twice. An unknown layer name gives an empty list, and overlapping figures are
// not merged here.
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

// Gives one entry per figure per layer, so a pin with one shape across three named layers yields
// three. A pin on no net, or on an unnamed one, has an empty net name.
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
  // A layer name that isn't found gives 0, which below spreads the marker from layer 1 to the last
  // layer.
  const int on = layer_number(layer);
  auto* m = new marker_typ;
  // The next run finds and deletes its predecessor's markers by this identifier.
  m->rule_id = dup_string(kRunMarkerRule);
  // A marker's text is read back from a session up to a closing
  // parenthesis: the label's parentheses (the rule as written) become
  // brackets.
  std::string why = label;
  for (char& ch : why) ch = ch == '(' ? '[' : ch == ')' ? ']' : ch;
  m->info = dup_string(why.c_str());
  // The centre is summed in 64 bits: two coordinates of 2,000,000,000 would overflow 32 bits
  // before being halved.
  append_new_shape(&m->shape, RECTANGLE, OBJ_MARKER, DIR_N, int32_t((int64_t(at.x1) + at.x2) >> 1),
                   int32_t((int64_t(at.y1) + at.y2) >> 1), at.x2 - at.x1, at.y2 - at.y1, 0, at.x1, at.y1, at.x2, at.y2,
                   on ? on : 1, on ? on : design_layer_count, m);
  // Needs m->shape, which append_new_shape has just set. The :: on the next call picks the
  // database's function; without it the name would find this method.
  zone_add_shape(m->shape);
  ::add_marker(m);
}

// The design file's name without its directory and extension.
std::string design_host::cell_name() const {
  const std::string path = design_path();
  const char* base = path_basename(path.c_str());
  std::string name = base ? base : "";
  // Just the last extension goes: "amp.v2.pcb" becomes "amp.v2". A name whose one dot comes first,
  // such as ".amp", is kept whole.
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

// The numbers 1, 2 and 3 are the type codes that put_properties turns back into "text", "integer"
// and "real". Properties of other kinds are left out.
std::vector<view_property> design_host::cell_properties() const {
  std::vector<view_property> out;
  for (const user_property_typ* p = design_properties(); p; p = p->next) {
    if (!p->name) continue;
    switch (p->kind()) {
      case prop_kind::kInteger: out.push_back({p->name, 2, std::to_string(p->int_value)}); break;
      case prop_kind::kReal: {
        char text[64];
        // Fifteen digits keep a decimal such as 0.1 as "0.1"; seventeen would print
        // 0.10000000000000001.
        std::snprintf(text, sizeof text, "%.15g", p->real_value);
        out.push_back({p->name, 3, text});
        break;
      }
      case prop_kind::kText: out.push_back({p->name, 1, p->text ? p->text : ""}); break;
      default: break;
    }
  }
  return out;
}

std::vector<sla_ring> design_host::boundary_figures() const {
  const design_box b = pcb_boundary_box();
  // An empty or inverted box means no boundary, and the caller gets no figures rather than a ring
  // without area.
  if (b.xlo >= b.xhi || b.ylo >= b.yhi) return {};
  return {{{b.xlo, b.ylo}, {b.xhi, b.ylo}, {b.xhi, b.yhi}, {b.xlo, b.yhi}}};
}

std::vector<host_terminal> design_host::terminals() const {
  std::vector<host_terminal> out;
  for (const net_typ* n = net_typ::firstNet(); n; n = n->next) {
    if (!n->name || net_typ::isSpecialNet(n)) continue;
    host_terminal terminal;
    terminal.name = terminal.net = n->name;
    terminal.global = n->isPower();
    for (const term_typ* t = n->first_term; t; t = t->pterm) {
      const place_typ* c = t->component();
      if (t->isVia() || !c) continue;
      // Pin "3" of component "U1" becomes "U1-3"; a missing name leaves its side of the dash
      // empty.
      const std::string pin = std::string(c->name() ? c->name() : "") + "-" + (t->name() ? t->name() : "");
      for (int layer = 1; layer <= design_layer_count; ++layer) {
        const layer_typ* l = layer_record(layer);
        if (!l || !l->name) continue;
        std::vector<sla_ring> figures;
        take_chain(t->shape, layer, figures);
        for (sla_ring& f : figures) {
          // The terminal's address serves as the key shared by the pin's figures on its layers. It
          // identifies the pin while the design stays loaded and means nothing in a saved file.
          host_pin p{n->name, l->name, std::move(f), pin, int64_t(reinterpret_cast<uintptr_t>(t)), -1, {}};
          terminal.pins.push_back(std::move(p));
        }
      }
    }
    // A net that has vias but no component pins ends up here without pins and gives no terminal.
    if (!terminal.pins.empty()) out.push_back(std::move(terminal));
  }
  return out;
}

// The host owns the view. Opening another destroys the one before, so pointers from an earlier
// call must no longer be used.
output_view* design_host::open_view(const std::string& name) {
  view_ = std::make_unique<output_view>();
  view_->cell = cell_name();
  view_->name = name;
  view_->scale = scale();
  return view_.get();
}

std::string design_host::view_path(const output_view& view) const {
  return expand_file_name(("$/" + view.cell + "." + view.name).c_str());
}

namespace {

// Escapes quotes and backslashes, so the closing quote can be told from one in the text: a"b is
// written as "a\"b".
std::string quoted_text(const std::string& text) {
  std::string out = "\"";
  for (char ch : text) {
    if (ch == '"' || ch == '\\') out += '\\';
    out += ch;
  }
  return out + "\"";
}

void put_properties(file_writer& w, const std::vector<view_property>& properties, const char* indent) {
  static const char* const types[] = {"", "text", "integer", "real", "boolean", "time"};
  for (const view_property& p : properties) {
    // The range test guards the table index; a type outside 1 to 5 is written with the word
    // "value".
    const char* type = p.type >= 1 && p.type <= 5 ? types[p.type] : "value";
    const std::string value = p.type == 1 || p.type == 10 ? quoted_text(p.value) : p.value;
    w.put("%s(property %s %s %s)\n", indent, p.name.c_str(), type, value.c_str());
  }
}

void put_points(file_writer& w, const view_shape& s) {
  w.put(s.line ? "(line" : "(polygon");
  for (const sla_point& p : s.points) w.point(p.x, p.y);
  w.put(")");
}

// Nets, terminals, pins and shapes refer to one another by index into the view's vectors, a
// negative index meaning none. Those vectors must therefore not be reordered before the save.
// Terminals and pins are nested under their net, and the remaining shapes follow.
int write_view(FILE* f, const output_view& v) {
  file_writer w{f};
  w.put("(abstract %s\n (view %s)\n (resolution %s %d)\n", v.cell.c_str(), v.name.c_str(), master_unit_name(),
        master_resolution());
  put_properties(w, v.properties, " ");
  for (size_t i = 0; i < v.nets.size(); ++i) {
    const view_net& n = v.nets[i];
    w.put(" (net %s", n.name.c_str());
    if (n.parent >= 0) w.put(" (parent %s)", v.nets[size_t(n.parent)].name.c_str());
    w.put("\n");
    for (const view_terminal& t : v.terminals)
      if (t.net == int(i)) {
        w.put("  (terminal %s (direction %d))\n", t.name.c_str(), t.direction);
        put_properties(w, t.properties, "   ");
      }
    for (const view_pin& p : v.pins) {
      if (p.owner != int(i) || p.shape < 0) continue;
      const view_shape& s = v.shapes[size_t(p.shape)];
      w.put("  (pin %s", p.name.c_str());
      if (p.terminal >= 0) w.put(" (terminal %s)", v.terminals[size_t(p.terminal)].name.c_str());
      if (p.flags >= 0) w.put(" (flags %d)", p.flags);
      w.put(" (layer %s %s) ", s.layer.c_str(), s.purpose.c_str());
      put_points(w, s);
      w.put(")\n");
      put_properties(w, p.properties, "   ");
    }
    w.put(" )\n");
  }
  // The pins' figures are written with their pins.
  std::vector<bool> of_pin(v.shapes.size(), false);
  for (const view_pin& p : v.pins)
    if (p.shape >= 0) of_pin[size_t(p.shape)] = true;
  for (size_t i = 0; i < v.shapes.size(); ++i) {
    if (of_pin[i]) continue;
    const view_shape& s = v.shapes[i];
    w.put(" (shape %s %s ", s.layer.c_str(), s.purpose.c_str());
    put_points(w, s);
    w.put(")\n");
    put_properties(w, s.properties, "  ");
  }
  w.put(")\n");
  // Write errors are collected in the writer and tested once here; a nonzero result makes
  // save_view report failure.
  return w.failed ? 1 : 0;
}

}  // namespace

// The view passed must be the one open_view returned. On failure the host destroys it, so the
// caller's reference is dead once this returns false.
bool design_host::save_view(output_view& view) {
  const std::string path = view_path(view);
  const bool saved =
      write_named_file(path.c_str(), nullptr, true, [&](FILE* f) { return write_view(f, view); }, nullptr) == 0;
  if (saved) view.changed = false;
  else view_.reset();
  return saved;
}

int run_on_design(const rule_program& program) {
  // Rules that cannot run leave the last run's markers standing.
  if (program.severity <= 2) delete_markers_of_rule(kRunMarkerRule);
  // The host lives for this one run, and a view still open at the end is freed with it.
  design_host host;
  return run_rule_program(program, host);
}

}  // namespace verify
