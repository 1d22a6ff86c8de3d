/*
 * Turns the wiring into the text list in several passes over the nets. write_drill_file settles
 * the name and hands write_body to the named file writer. write_body lets the optional power
 * clean-up change the wires first, then counts, writes the holes, and gives wires their numbers in
 * the width and clearance table. The paths come last because they refer to that table by number.
 * dlx_state carries the table and the wire numbers between those passes, and a single cursor reads
 * the numbers back in the same net and wire order. Lengths go through to_dlx_units while INCH is
 * the pushed unit.
 */
#include "output/drill_list_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "database/layers.h"
#include "database/library.h"
#include "database/net.h"
#include "database/plane_layers.h"
#include "database/rules.h"
#include "database/session/switches.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "output/output_files.h"
#include "database/rule_record.h"
#include "runtime/output.h"
#include "runtime/units.h"

namespace {

// The message in entry_for spells this number out, so the two have to change together. The layers'
// own entries count towards it.
constexpr int kMaxEntries = 255;

// Null until set_drill_list_power_cleanup stores a function; write_body then leaves the wires as
// they are.
void (*power_cleanup)(net_typ* net, int* open) = nullptr;

// Pushes a unit for as long as the object lives, so any way out of the block pops it again.
// Copying is barred because a copy would pop a second time.
struct unit_scope {
  explicit unit_scope(const char* name) { push_unit(name); }
  ~unit_scope() { pop_unit(); }
  unit_scope(const unit_scope&) = delete;
  unit_scope& operator=(const unit_scope&) = delete;
};

// The wire-to-wire clearance of a rule, 0 when it sets none.
int32_t rule_clearance(const rule_typ* r) {
  if (!r) return 0;
  // A rule's clearance is passed through scaled() so that it can be compared with the layers'
  // current clearance in write_body.
  const int32_t c = r->clearance[RULE_WIRE][RULE_WIRE];
  return c > 0 ? scaled(c) : 0;
}

const char* pad_name(const term_typ* t) { return t && t->p_pads && t->p_pads->name ? t->p_pads->name : ""; }

// A padstack that goes through the board: its shapes span more than one
// layer.
bool through_padstack(const padstack_typ* p) {
  // Layers count from 1, so a low of 0 means that no shape has been taken yet. Shapes on layers 1
  // and 4 give low 1 and high 4, a through padstack; shapes on layer 2 alone give 2 and 2, which
  // is not.
  int low = 0, high = 0;
  for (const shape_typ* s = p->shapes; s; s = s->next) {
    if (s->zlo < 1) continue;
    if (!low || s->zlo < low) low = s->zlo;
    if (s->zhi > high) high = s->zhi;
  }
  return low && high > low;
}

struct dlx_state {
  // The first entries belong to the layers, one each and in layer order, even where two layers
  // hold equal pairs. entry_for relies on entry number and layer number being the same there.
  std::vector<std::pair<long, long>> entries;  // index 0 is entry 1
  int layers = 0;
  // The entry number of each wire written (0 none), in net and wire order.
  std::vector<std::pair<const wire_typ*, int>> wire_entries;
};

// Finds or adds the pair and returns its number, or 0 when the table is full. The wire's own layer
// is tried before the search: if layers 1 and 2 both hold (80,80), a wire of that pair on layer 2
// gets 2, not the first match 1. With two layers, a new pair (120,80) becomes entry 3.
int entry_for(dlx_state& st, int layer, long width, long clear) {
  if (layer >= 1 && layer <= st.layers && st.entries[layer - 1] == std::make_pair(width, clear)) return layer;
  for (size_t i = 0; i < st.entries.size(); ++i)
    if (st.entries[i] == std::make_pair(width, clear)) return static_cast<int>(i + 1);
  if (static_cast<int>(st.entries.size()) >= kMaxEntries) {
    out_printf("Wire Skipped, Limit of 255 wire size/clearance reached\n");
    return 0;
  }
  st.entries.emplace_back(width, clear);
  return static_cast<int>(st.entries.size());
}

// Writes one end of a path. A via also names its padstack, matching the HID of its hole record; a
// null terminal falls through to the last form, type P.
void put_end(file_writer& w, const term_typ* t, bool start) {
  const char* p = start ? "PS" : "PE";
  if (t && t->isVia()) w.put("%sTYPE=V,%sHID=%s,%sSHAPE=R,", p, p, pad_name(t), p);
  else if (t && t->node() == XYZ) w.put("%sTYPE=T,%sSHAPE=R,", p, p);
  else w.put("%sTYPE=P,%sSHAPE=R,", p, p);
}

int write_body(FILE* f) {
  file_writer w{f};
  unit_scope inch("INCH");
  long wires = 0, shaped = 0, vias = 0;
  // A wire joining two power sources carries nothing the plane does not:
  // it goes before it is counted, so that the list and the board agree.
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    // Has to run before first_wire is read below, since the clean-up may take wires out of the
    // net.
    if (power_cleanup) {
      int open = 0;
      power_cleanup(n, &open);
    }
    for (const wire_typ* x = n->first_wire; x; x = x->next_in_net) {
      if (x->state() == WIRE_DELETED) continue;
      ++wires;
      if (x->shape) ++shaped;
    }
    for (const term_typ* t = n->first_term; t; t = t->pterm) vias += t->isVia();
  }
  w.put("z %ld %ld %ld\n", wires, shaped, vias);

  // Every padstack a hole is drilled for: the design's vias, the vias of the
  // wiring, and the pins that go through the board.
  std::set<std::string> holes;
  auto hole = [&](const padstack_typ* p) {
    // The set is keyed by name, so a padstack reached by several routes gets one record, written
    // at the first of them.
    if (!p || !p->name || !holes.insert(p->name).second) return;
    w.put("HOLE:HID=%s,HTYPE=F,HOLEOFF:", p->name);
    w.put("HSIZE=%ld,HPLATE=P,ENDHOLEOFF;\n", to_dlx_units(p->size > 0 ? p->size : padstack_default_diameter(p)));
    w.put("ENDHOLE;\n");
  };
  for (const term_typ* v = first_via_definition(); v; v = v->next_in_list) hole(v->p_pads);
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (const term_typ* t = n->first_term; t; t = t->pterm)
      if (t->isVia()) hole(t->p_pads);
  // Pins are searched for just the through padstacks that are not usable as vias, as this walks
  // the nets again for each one and stops at the first pin found.
  for (const padstack_typ* p = first_padstack(); p; p = p->next)
    if (!p->usable_as_via && through_padstack(p)) {
      bool pin = false;
      for (net_typ* n = net_typ::firstNet(); n && !pin; n = n->next)
        for (const term_typ* t = n->first_term; t && !pin; t = t->pterm) pin = t->isPinOrSmd() && t->p_pads == p;
      if (pin) hole(p);
    }

  dlx_state st;
  set_rules_for_wire(nullptr);
  st.layers = design_layer_count;
  for (int z = 1; z <= st.layers; ++z) {
    const layer_typ* l = layer_record(z);
    // Pushed without looking for an equal pair, which keeps entry z on layer z. A layer without a
    // record still takes its place, with (0,0).
    st.entries.emplace_back(to_dlx_units(l ? l->current_width : 0), to_dlx_units(l ? l->current_clearance : 0));
  }
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    // The net's two rules, its class rule and its own; the own one wins.
    int32_t net_clear = 0;
    for (const rule_typ* r : {n->class_rule, n->own_rule})
      if (const int32_t c = rule_clearance(r); c > 0) net_clear = c;
    for (const wire_typ* x = n->first_wire; x; x = x->next_in_net) {
      if (x->state() == WIRE_DELETED || !x->shape || wire_is_degenerate(x)) continue;
      const int layer = x->shape->zlo;
      const layer_typ* l = layer >= 1 && layer <= st.layers ? layer_record(layer) : nullptr;
      int32_t clear = l ? l->current_clearance : 0;
      // The largest demand counts. With a layer clearance of 6, a class rule of 10 and a net rule
      // of 8, net_clear is 8 and the wire gets 8, unless its own rule asks for more.
      clear = std::max({clear, net_clear, rule_clearance(x->own_rule)});
      // The first shape's layer and diameter settle the entry for the whole wire. A 0 from a full
      // table is stored too and skipped when the paths are written.
      st.wire_entries.emplace_back(x, entry_for(st, layer, to_dlx_units(x->shape->diameter), to_dlx_units(clear)));
    }
  }
  for (size_t i = 0; i < st.entries.size(); ++i)
    w.put("INTCON:INID=S%d,INWIDTH=%ld,INCLEAR=%ld,INTERM=R,ENDINTCON;\n", static_cast<int>(i + 1),
          st.entries[i].first, st.entries[i].second);

  size_t next = 0;
  for (net_typ* n = net_typ::firstNet(); n && !w.failed; n = n->next) {
    bool any = false;
    for (const wire_typ* x = n->first_wire; x && !any; x = x->next_in_net) any = x->state() != WIRE_DELETED;
    if (!any) continue;
    w.put("NETREC:NNAME=%s,NNO=%s,", n->name, n->name);
    w.put(n->isPower() ? "NTYPE=P,\n" : "NTYPE=S,\n");
    // The cursor stays in step because wire_entries was filled in this same net order. A net
    // passed over above has no live wires and so no entries to step past.
    for (; next < st.wire_entries.size() && st.wire_entries[next].first->net_ == n; ++next) {
      const auto [x, entry] = st.wire_entries[next];
      if (!entry) continue;
      for (const shape_typ* s = x->shape; s; s = s->next) {
        w.put("PATH:PATHTYPE=P,");
        // The wire's terminals describe just its two outer ends; joints between shapes are written
        // as type T. A wire of three shapes has its from end on the first, its to end on the third
        // and T at the four ends between.
        if (s == x->shape) put_end(w, x->from, true);
        else w.put("PSTYPE=T,PSSHAPE=R,");
        if (!s->next) put_end(w, x->to, false);
        else w.put("PETYPE=T,PESHAPE=R,");
        const layer_typ* l = s->zlo >= 1 && s->zlo <= st.layers ? layer_record(s->zlo) : nullptr;
        w.put("PLAYER=%s,", l && l->name ? l->name : "signal");
        w.put("PDATA=(%ld,%ld,%ld,%ld),", to_dlx_units(s->xpt), to_dlx_units(s->ypt), to_dlx_units(s->xsize),
              to_dlx_units(s->ysize));
        w.put("PINID=S%d,ENDPATH;\n", entry);
      }
    }
    w.put("ENDNETREC;\n");
  }
  return w.failed ? 1 : 0;
}

}  // namespace

void set_drill_list_power_cleanup(void (*clean)(net_typ* net, int* open)) { power_cleanup = clean; }

long to_dlx_units(int32_t length) {
  if (length == 0) return 0;
  const double v = to_user_units(length) * 10000.0;
  // The nudge keeps rounding noise from costing a unit: 6.9999999 becomes 7 rather than 6, while
  // 12.3 is still cut to 12.
  return static_cast<long>(v > 0 ? v + 1e-6 : v - 1e-6);
}

int write_drill_file(const char* name) {
  std::string fallback = startup.wires_output_name;
  if (fallback.empty()) fallback = "$/" + startup.design_name + ".dlx";
  // May point into fallback, which therefore has to stay alive and unchanged until the name is
  // resolved.
  const char* given = name && *name ? name : fallback.c_str();
  // A directory takes "design.dlx" inside it.
  char path[kOutputNameSize];
  // A name that does not resolve ends the call with 0, the same result as a written file.
  if (resolve_output_name(given, "$/design.dlx", path, sizeof path) != 0) return 0;
  return write_named_file(path, "$/design.dlx", true, write_body, "infoWriteFile", "DLX Wiring");
}
