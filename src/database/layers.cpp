/*
 * Keeps the program's layer records in one private state object: design layers, built-in colour
 * layers, the temporary entries, plane layers and named references. Names are looked up through
 * one table for design, one for built-in and one for temporary layers, and numbers through arrays
 * whose entry 0 is empty. Numbering a design layer updates its array, design_layer_slots,
 * design_layer_count and rule_answer_epoch together, so that the inline layer_record agrees with
 * the private lists. Shapes may first hold temporary indexes; map_layers_by_name binds those
 * entries to real layers and then rewrites the shapes of the nets, in that order.
 */
#include "database/layers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "database/design.h"
#include "database/links.h"
#include "database/net.h"
#include "database/rule_answer_epoch.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "database/shapes/shape_chains.h"
#include "runtime/assertions.h"
#include "runtime/display_hooks.h"
#include "runtime/hash_table.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/strings.h"
#include "runtime/wildcard.h"
#include "database/session/named_tables.h"

int design_layer_count = 0;
layer_typ* design_layer_slots[kMaxRoutingLayers + 1] = {};
int plane_layer_count = 0;
uint8_t layer_count_byte = 0;
int load_phase = 2;
layer_typ* current_layer = nullptr;
color_layer_set color_layers;

namespace {

// One kind of layers: its list and its index array (entry 0 unused).
struct layer_kind {
  layer_typ* first = nullptr;
  layer_typ* last = nullptr;
  // Starts with one null entry so that a layer's number is also its position; the count of
  // numbered layers is therefore size() - 1.
  std::vector<layer_typ*> by_index{nullptr};
};

struct layer_state {
  layer_kind design;
  layer_kind builtin;
  std::vector<layer_typ*> temporary{nullptr};
  // Plane layers in order of creation; their positions follow the stack.
  std::vector<layer_typ*> planes;
  // Runs parallel to reference_names: entry i of both vectors describes one reference, and its
  // name pointer points into the string held there.
  std::vector<layer_reference> references;
  std::vector<std::string> reference_names;
  layer_typ* signal = nullptr;
  bool wildcard_warned = false;
};

// Allocated on first use and not deleted, so the state outlives static objects whose destructors
// may still ask for a layer.
layer_state& the_layer_state() {
  static layer_state* s = new layer_state;
  return *s;
}

// Empties the name table and, for the design kind, the slot array before the records go, so that
// neither is left pointing at a deleted layer. The caller resets the counts, the plane list and
// the signal pointer itself.
void free_kind(layer_kind& k, hash_table& table) {
  table.clear();
  if (&k == &the_layer_state().design) std::fill(std::begin(design_layer_slots), std::end(design_layer_slots), nullptr);
  for (layer_typ* l = k.first; l;) {
    layer_typ* next = l->next;
    free_links(l->nets);
    delete l;
    l = next;
  }
  // Assigning a new layer_kind also puts back the null entry 0 of the index array.
  k = layer_kind();
}

}  // namespace

// Hands out a reference in every case: a number without a layer gets the shared design-wide entry,
// so a write through such a result changes the design-wide values.
layer_route_fields& layer_route(int n) {
  static layer_route_fields design_wide;
  layer_typ* l = n >= 1 ? layer_record(n) : nullptr;
  return l ? l->route : design_wide;
}

int32_t design_layer_usage = 0;

int32_t layer_usage_value(int n) {
  const layer_route_fields& r = layer_route(n);
  // The flag decides and not the value, so a layer may override the design's usage with 0.
  return r.usage_override ? r.usage : design_layer_usage;
}

layer_typ* builtin_layer_record(int n) {
  layer_kind& k = the_layer_state().builtin;
  if (n < 1 || n >= static_cast<int>(k.by_index.size())) return nullptr;
  return k.by_index[static_cast<size_t>(n)];
}

int builtin_layer_count() { return static_cast<int>(the_layer_state().builtin.by_index.size()) - 1; }

layer_typ* find_builtin_layer(const char* name) {
  return name ? static_cast<layer_typ*>(layer_table().find(name)) : nullptr;
}
layer_typ* find_design_layer(const char* name) {
  return name ? static_cast<layer_typ*>(user_layer_table().find(name)) : nullptr;
}
// A design layer hides a built-in layer of the same name.
layer_typ* find_layer(const char* name) {
  if (layer_typ* l = find_design_layer(name)) return l;
  return find_builtin_layer(name);
}

layer_typ* signal_layer() { return the_layer_state().signal; }

namespace {

// A new layer record under the name, on the list and in the name table of
// its kind; it becomes the current layer.
layer_typ* new_layer_record(const char* name, bool design) {
  layer_state& s = the_layer_state();
  auto* l = new layer_typ;
  // The name is compared without regard to case, and the latest layer made under it, of either
  // kind, becomes the signal layer.
  if (strings_equal(name, "SIGNAL", false)) {
    l->signal_or_visible = 1;
    s.signal = l;
  }
  l->code = ' ';
  l->name = string_arena_add(name);
  // A name that contains the wildcard character is reported once for both kinds together; later
  // ones pass silently.
  if (!s.wildcard_warned && std::strchr(name, wildcard_char())) {
    char w[2] = {wildcard_char(), 0};
    emit_message("wildcardDisabledLayer", w);
    s.wildcard_warned = true;
  }
  layer_kind& k = design ? s.design : s.builtin;
  if (!k.first) k.first = l;
  else k.last->next = l;
  k.last = l;
  current_layer = l;
  if (design) {
    l->flags &= ~layer_flags::kBuiltIn;
    user_layer_table().insert(l);
  } else {
    l->flags |= layer_flags::kBuiltIn;
    layer_table().insert(l);
  }
  // Both flags are set whatever the kind; create_color_layers clears kFlag0 again on the keepout
  // layer outside IC mode.
  l->flags |= layer_flags::kFlag0 | layer_flags::kFlag1;
  return l;
}

}  // namespace

// The two kinds have separate name tables, so the same name can give one design and one built-in
// layer. A new design layer is numbered at once, unlike one made by get_layer_record.
layer_typ* get_layer(const char* name, int kind) {
  if (!name) return nullptr;
  const bool design = kind == 2;
  layer_typ* found = design ? find_design_layer(name) : find_builtin_layer(name);
  if (found) {
    current_layer = found;
    return found;
  }
  layer_typ* l = new_layer_record(name, design);
  if (design) {
    number_routing_layer(l);
  } else {
    layer_kind& k = the_layer_state().builtin;
    // The built-in layers have no upper limit check here and do not touch design_layer_slots or
    // rule_answer_epoch, which belong to the design layers.
    k.by_index.push_back(l);
    l->index = static_cast<uint8_t>(k.by_index.size() - 1);
  }
  return l;
}

layer_typ* display_layer(const char* name) {
  if (layer_typ* l = find_builtin_layer(name)) return l;
  // Only a newly made layer is hidden and refreshes the panel; one that exists already keeps the
  // visibility it has.
  layer_typ* l = get_layer(name, 1);
  layer_panel_refresh();
  set_layer_view_toggle(l, false);
  return l;
}

layer_typ* get_layer_record(const char* name) {
  if (!name) return nullptr;
  if (layer_typ* found = find_design_layer(name)) {
    current_layer = found;
    return found;
  }
  // The record joins the list and the name table but keeps index 0, so layer_record cannot reach
  // it until number_routing_layer runs. Plane layers are made this way.
  return new_layer_record(name, true);
}

int number_routing_layer(layer_typ* layer) {
  if (!layer) return 0;
  // Numbering twice is harmless: the layer keeps its first number and the epoch does not move.
  if (layer->index) return layer->index;
  layer_kind& k = the_layer_state().design;
  // With 255 layers numbered the answer is 0 and the layer keeps index 0. The limit also keeps the
  // number inside the uint8_t index and the slot array.
  if (static_cast<int>(k.by_index.size()) - 1 >= kMaxRoutingLayers) return 0;
  k.by_index.push_back(layer);
  layer->index = static_cast<uint8_t>(k.by_index.size() - 1);
  design_layer_slots[layer->index] = layer;
  design_layer_count = layer->index;
  ++rule_answer_epoch;
  return layer->index;
}

void unnumber_routing_layer(layer_typ* layer) {
  layer_kind& k = the_layer_state().design;
  // Only the layer with the highest number can give it back, since taking one from the middle
  // would leave a gap. With layers 1 to 3, asking for layer 2 changes nothing.
  if (!layer || !layer->index || k.by_index.back() != layer) return;
  k.by_index.pop_back();
  // The slot must be cleared while the index still tells which one it is.
  design_layer_slots[layer->index] = nullptr;
  layer->index = 0;
  design_layer_count = static_cast<int>(k.by_index.size()) - 1;
  ++rule_answer_epoch;
}

void set_design_layers(int count) {
  layer_state& s = the_layer_state();
  // This comes before free_kind because builtIn() reads the record. A built-in SIGNAL layer
  // survives the call, so its pointer stays.
  if (s.signal && !s.signal->builtIn()) s.signal = nullptr;
  free_kind(s.design, user_layer_table());
  s.planes.clear();
  design_layer_count = 0;
  ++rule_answer_epoch;
  plane_layer_count = 0;
  reset_flag4_layer_counts();
  // The numbering starts again after the table was emptied, so "L1" gets number 1 and "L2" number
  // 2. A count of 0 or less leaves the design without layers.
  for (int i = 0; i < count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "L%d", i + 1);
    get_layer(name, 2);
  }
}

void reset_layers() {
  layer_state& s = the_layer_state();
  free_kind(s.design, user_layer_table());
  free_kind(s.builtin, layer_table());
  s.planes.clear();
  tlayer_table().clear();
  for (size_t i = 1; i < s.temporary.size(); ++i) delete s.temporary[i];
  // Keeps the null entry 0, which tlayer_count subtracts.
  s.temporary.assign(1, nullptr);
  // The signal layer may have been of either kind and both are deleted by now, so the pointer is
  // dropped without a look at the record.
  s.signal = nullptr;
  design_layer_count = 0;
  ++rule_answer_epoch;
  plane_layer_count = 0;
  current_layer = nullptr;
  color_layers = color_layer_set();
  reset_flag4_layer_counts();
}

// ---------------------------------------------------------------------------
// The temporary layer table

layer_typ* get_tlayer(const char* name) {
  if (!name) return nullptr;
  // A repeated name gives the entry made first, so every shape naming that layer carries the same
  // index.
  if (auto* l = static_cast<layer_typ*>(tlayer_table().find(name))) return l;
  layer_state& s = the_layer_state();
  auto* l = new layer_typ;
  l->name = string_arena_add(name);
  tlayer_table().insert(l);
  s.temporary.push_back(l);
  l->flags = 8;
  l->index = static_cast<uint8_t>(s.temporary.size() - 1);
  return l;
}

int tlayer_count() { return static_cast<int>(the_layer_state().temporary.size()) - 1; }
layer_typ* tlayer_entry(int index) {
  if (index < 1 || index > tlayer_count()) return nullptr;
  return the_layer_state().temporary[static_cast<size_t>(index)];
}

// While the temporary-layer mark is set, the shape's layer bytes hold the
// temporary index.
int shape_temp_layer(const shape_typ* s) { return s->zhi; }
void set_shape_temp_layer(shape_typ* s, int index) {
  // The index goes into the same bytes as a real layer number, so the mark set next is what tells
  // the two apart.
  s->setLayer(index);
  s->setLayerMark(true);
}

void temp_layer_of_shape(shape_typ* s) {
  const int zz = shape_temp_layer(s);
  const int n = tlayer_count();
  if (zz >= 1 && zz <= n) {
    layer_typ* entry = the_layer_state().temporary[static_cast<size_t>(zz)];
    if (!entry || !entry->bound) {
      report_unexpected_condition("zor_add_info", __LINE__, "player == NULL");
      return;
    }
    // Must be asked before setZhi changes one of the two. With zlo and zhi both 3 and entry 3
    // bound to layer 1, both become 1; with zlo 1 and zhi 3 only zhi is replaced.
    const bool single = s->zlo == s->zhi;
    s->setZhi(entry->bound->index);
    if (single) s->setZlo(entry->bound->index);
  } else if (trace_output_on) {
    out_printf("## zz %d exceed the temp layer count %d \n", zz, n);
  }
}

namespace {
void map_shape(shape_typ* s, int* lo, int* hi) {
  if (s->stateBit(shape_state::kLayerMark)) {
    temp_layer_of_shape(s);
    // The mark is cleared even when no binding was found, so a second run does not take a real
    // layer number for a temporary index.
    s->setLayerMark(false);
  }
  resolve_shape_layers(s, lo, hi, false);
}
}  // namespace

// Has three steps: numbers for the named references, bindings for the temporary entries, then the
// shapes. The shapes come last because temp_layer_of_shape reads the bindings.
void map_layers_by_name() {
  layer_state& s = the_layer_state();
  for (layer_reference& r : s.references)
    if (r.layer == 0 && r.name)
      if (const layer_typ* l = find_design_layer(r.name); l && l->index) r.layer = l->index;
  // An entry named SIGNAL is bound to the signal layer, which may be null. Another name without a
  // layer gets a new design layer here, which can raise design_layer_count before the loop over
  // the nets reads it.
  for (int i = 1; i <= tlayer_count(); ++i) {
    layer_typ* entry = s.temporary[static_cast<size_t>(i)];
    if (!entry) continue;
    if (strings_equal(entry->name, "SIGNAL", false)) {
      entry->bound = s.signal;
    } else {
      layer_typ* l = find_layer(entry->name);
      entry->bound = l ? l : get_layer(entry->name, 2);
    }
  }
  for (net_typ* lists : {net_typ::firstNet(), first_special_net()}) {
    for (net_typ* n = lists; n; n = n->next) {
      for (term_typ* t = n->first_term; t; t = t->pterm) {
        // The range starts inverted, low at the top layer and high at -1. If hi is still negative
        // after the shapes, the terminal keeps the layers it had.
        int lo = design_layer_count, hi = -1;
        for (shape_typ* sh = t->shape; sh; sh = sh->next) map_shape(sh, &lo, &hi);
        if (hi >= 0 && t->shape) {
          t->zlo = static_cast<uint8_t>(lo);
          t->zhi = static_cast<uint8_t>(hi);
        }
      }
      // Wire shapes are resolved for their own sake; no range is collected, hence the null
      // pointers.
      for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
        for (shape_typ* sh = w->shape; sh; sh = sh->next) map_shape(sh, nullptr, nullptr);
    }
  }
}

// ---------------------------------------------------------------------------

link_typ* find_or_add_layer_net(layer_typ* layer, net_typ* net) {
  if (!layer) return nullptr;
  // Walks the address of each link pointer, so an empty list and the end of a longer one are
  // handled by the same assignment. A net already on the list is not added twice.
  link_typ** tail = &layer->nets;
  for (; *tail; tail = &(*tail)->next)
    if ((*tail)->item == net) return *tail;
  *tail = new_link_to(net);
  return *tail;
}

void create_color_layers() {
  struct entry {
    const char* name;
    uint8_t visible;
    layer_typ* color_layer_set::*slot;
  };
  // Each row ties a name to its visibility and to the member of color_layers that receives the
  // layer. As get_layer finds existing names, a repeated call sets the same layers again.
  static const entry kLayers[] = {
      {"Error", 1, &color_layer_set::error},
      {"Place_error", 1, &color_layer_set::place_error},
      {"Unroute", 1, &color_layer_set::unroute},
      {"Keepout", 1, &color_layer_set::keepout},
      {"Pin", 1, &color_layer_set::pin},
      {"Place_front", 1, &color_layer_set::place_front},
      {"Place_back", 1, &color_layer_set::place_back},
      {"Power", 1, &color_layer_set::power},
      {"region", 1, &color_layer_set::region},
      {"Via", 1, &color_layer_set::via},
      {"Wire", 1, &color_layer_set::wire},
      {"poly_wire", 1, &color_layer_set::poly_wire},
      {"Component_Labels", 0, &color_layer_set::component_labels},
      {"Origin", 0, &color_layer_set::origin},
      {"Power_pin", 0, &color_layer_set::power_pin},
      {"Grid", 0, &color_layer_set::grid},
      {"Via_Grid", 0, &color_layer_set::via_grid},
      {"Site", 0, &color_layer_set::site},
      {"Place_grid", 0, &color_layer_set::place_grid},
      {"Route_Major_Grid", 0, &color_layer_set::route_major_grid},
      {"Place_Major_Grid", 0, &color_layer_set::place_major_grid},
  };
  for (const entry& e : kLayers) {
    if (e.slot == &color_layer_set::unroute) color_layers.conductor = nullptr;
    layer_typ* l = get_layer(e.name, 1);
    l->signal_or_visible = e.visible;
    color_layers.*e.slot = l;
    if (e.slot == &color_layer_set::keepout) {
      if (is_ic_mode()) l->flags |= layer_flags::kFlag0;
      else l->flags &= ~layer_flags::kFlag0;
    }
  }
  // The Engr layer is made only while trace output is on; otherwise color_layers.engr stays as it
  // was.
  if (trace_output_on) {
    color_layers.engr = get_layer("Engr", 1);
    color_layers.engr->signal_or_visible = 1;
  }
}

// Adds to the marks already in the table without clearing it, so the caller decides what it starts
// with.
bool collect_layer_name_chars(bool table[256]) {
  for (const layer_kind* k : {&the_layer_state().design, &the_layer_state().builtin})
    for (layer_typ* l = k->first; l; l = l->next)
      for (const unsigned char* c = reinterpret_cast<const unsigned char*>(l->name ? l->name : ""); *c; ++c)
        table[*c] = true;
  return has_special_char(table, "wildcardDisabledLayer");
}

// ---------------------------------------------------------------------------
// Named layer references

int find_layer_reference_number(const char* name) {
  const layer_state& t = the_layer_state();
  // Numbers start at 2, so entry 0 answers 2 and entry 3 answers 5; 0 is left to mean not found.
  // Of equal names the first added wins.
  for (size_t i = 0; i < t.references.size(); ++i)
    if (name && strings_equal(t.reference_names[i].c_str(), name, false)) return static_cast<int>(i) + 2;
  return 0;
}

int add_layer_reference(const char* name, int layer, int mirror_layer, bool layer_mark) {
  layer_state& t = the_layer_state();
  t.reference_names.emplace_back(name ? name : "");
  t.references.push_back(layer_reference{layer, nullptr, mirror_layer, layer_mark});
  // Growing the string vector can move the strings, so every name pointer is taken again, not just
  // the new one.
  for (size_t i = 0; i < t.references.size(); ++i) t.references[i].name = t.reference_names[i].c_str();
  // The size already counts the new entry: the first reference gives 1 + 1 = 2, which
  // find_layer_reference turns back into position 0.
  return static_cast<int>(t.references.size()) + 1;
}

const layer_reference* find_layer_reference(int number) {
  layer_state& t = the_layer_state();
  int i = number - 2;
  if (i < 0 || i >= static_cast<int>(t.references.size())) return nullptr;
  // The pointer goes into the vector and holds only until the next reference is added or the list
  // is cleared.
  return &t.references[static_cast<size_t>(i)];
}

void clear_layer_references() {
  the_layer_state().references.clear();
  the_layer_state().reference_names.clear();
}

// ---------------------------------------------------------------------------
// Plane layers

bool is_plane_layer(const layer_typ* layer) { return layer && (layer->plane_byte & kPlaneLayerKind) == kPlaneLayerKind; }

layer_typ* add_plane_layer(const char* name, int below_layer) {
  layer_typ* l = get_layer_record(name);
  // A layer that is a plane already is returned as it is, and the new below_layer is ignored.
  if (!l || is_plane_layer(l)) return l;
  l->plane_byte |= kPlaneLayerKind;
  l->plane_below_layer = static_cast<uint8_t>(below_layer);
  std::vector<layer_typ*>& planes = the_layer_state().planes;
  planes.push_back(l);
  plane_layer_count = static_cast<int>(planes.size());
  // Positions follow the stack: a plane lower in the stack comes later.
  std::vector<layer_typ*> order = planes;
  // Sorts a copy, so planes keeps its order of creation. The stable sort lets planes in the same
  // gap keep that order too: below values 2, 1, 2 give positions 2, 1, 3.
  std::stable_sort(order.begin(), order.end(),
                   [](const layer_typ* a, const layer_typ* b) { return a->plane_below_layer < b->plane_below_layer; });
  for (size_t i = 0; i < order.size(); ++i) order[i]->plane_position = static_cast<uint8_t>(i + 1);
  return l;
}

layer_typ* plane_layer(int position) {
  for (layer_typ* p : the_layer_state().planes)
    if (p->plane_position == position) return p;
  return nullptr;
}

namespace {

// Builds the stack afresh on each call, so it follows the present layers and planes. With two
// routing layers and a plane P below layer 1 it gives L1, P, L2.
std::vector<const layer_typ*> copper_stack_from_top() {
  std::vector<const layer_typ*> stack;
  const int n = design_layer_count;
  // Runs from 0 to n inclusive: planes typed before the first routing layer come at 0 and those
  // after the last at n, where no routing layer follows.
  for (int below = 0; below <= n; ++below) {
    for (int p = 1; p <= plane_layer_count; ++p)
      if (const layer_typ* plane = plane_layer(p); plane && plane->plane_below_layer == below) stack.push_back(plane);
    if (below < n)
      if (const layer_typ* l = layer_record(below + 1)) stack.push_back(l);
  }
  return stack;
}

}  // namespace

// With exactly one routing layer, mirroring the routing numbers alone would give back the same
// layer, so the planes must take part.
bool back_side_turns_planes_over() { return design_layer_count == 1 && !the_layer_state().planes.empty(); }

const layer_typ* stack_turned_over_layer(const layer_typ* layer) {
  if (!layer) return nullptr;
  const std::vector<const layer_typ*> stack = copper_stack_from_top();
  // Place i answers place size - 1 - i. In a stack of L1 and one plane, L1 gives the plane and the
  // plane gives L1; the middle layer of an odd stack gives itself.
  for (size_t i = 0; i < stack.size(); ++i)
    if (stack[i] == layer) return stack[stack.size() - 1 - i];
  return nullptr;
}
