/*
 * Keeps a table giving, for each pair of layers, the via the router should use between them, and
 * answers queries from it. build_via_table walks the design's via list, drops vias the current
 * usage kind does not admit, and lets the rest compete for the cells of the pairs they join.
 * set_via_usage decides whether the present table still serves or must be rebuilt. All functions
 * share one table_state, whose active flag selects between answering from the cells and answering
 * from the single via. The table must be allocated before it is built: with size 0 a build does
 * nothing.
 */
#include "route/fanout/via_table.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "database/design.h"
#include "database/jumper.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/links.h"
#include "database/term.h"
#include "geometry/shape.h"
#include "database/routing/via_arrays.h"
#include "route/optimize/via_array_fit.h"
#include "database/testpoint_rules.h"
#include "undo/undo.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "rules/compiled_rules.h"
#include "rules/rule_cache_hooks.h"
#include "runtime/controls.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/shell_state.h"

// When set, pick_array_via prefers array vias, and the larger of two arrays, whatever the layer
// widths are.
bool power_array_via_mode = false;
// When set, the list searches in select_via_for_layers accept test vias only. Cells already in the
// table are not filtered by it.
bool test_via_mode = false;

namespace {

// Cells are stored row by row and filled symmetrically, so the via for layers 2 and 5 is in both
// (2,5) and (5,2). Layers count from 1, which leaves row and column 0 empty.
struct table_state {
  int size = 0;  // rows and columns 0 .. size - 1
  std::vector<term_typ*> cells, twins;
  // Changing this flag leaves the cells alone, so the table can be switched off and on again
  // without a rebuild.
  bool active = false;
  // The one via of the whole table, or null when the cells hold different vias or none that joins
  // two layers.
  term_typ* single = nullptr;
  // The usage kind the cells were built for, -1 before any build. It also takes kUseVia for a
  // routing table fitted to one wire's arrays, see set_via_usage.
  int current_kind = -1;
  bool rebuild_needed = true;
  bool twins_exist = false;
  bool no_via_reported = false;
  int name_width = 0;  // the longest layer name, kept from the first report
  // Twins are kept across rebuilds, so a via is cloned and turned once. source_of is the way back
  // from twin to via; both maps must be filled together.
  std::unordered_map<const term_typ*, term_typ*> twin_of;
  // Copies of via templates moved about to ask about copper at a spot.
  std::unordered_map<const term_typ*, term_typ*> standing;
  std::unordered_map<const term_typ*, const term_typ*> source_of;
  // The vias named by the use_via list in force. passes_kind reads it while the table is built.
  std::unordered_set<const term_typ*> use_via_marks;
};
// Allocated on first use and never destroyed, so it is still there for code that runs while the
// program exits.
table_state& st() {
  static auto* s = new table_state;
  return *s;
}

void allocate_table() {
  table_state& s = st();
  // A design with more layers than the table was made for gets a new one.
  const int want = design_layer_count + 1;
  // The table only grows here. With 4 layers the size is 5, giving 25 cells; a later design of 2
  // layers keeps that size. Growing empties every cell.
  if (s.size >= want) return;
  s.size = want;
  s.cells.assign(static_cast<size_t>(want) * want, nullptr);
  s.twins.assign(static_cast<size_t>(want) * want, nullptr);
}

// No bounds check: callers test in_table first or loop within the size.
term_typ*& cell(int i, int j) { return st().cells[static_cast<size_t>(i) * st().size + j]; }
term_typ*& twin_cell(int i, int j) { return st().twins[static_cast<size_t>(i) * st().size + j]; }
bool in_table(int i, int j) { return i >= 0 && j >= 0 && i < st().size && j < st().size; }

// Shapes built on the terminal itself take precedence over those of its padstack. Null when there
// are neither.
const shape_typ* via_shapes(const term_typ* v) {
  if (v->shape) return v->shape;
  return v->p_pads ? v->p_pads->shapes : nullptr;
}

// The padstack's own layer range is used when set; otherwise the range is gathered from the
// shapes, passing over those without a positive layer. A via with no usable shape gives 0 and 0,
// which callers recognise by a low layer below 1.
void via_range(const term_typ* v, int* lo, int* hi) {
  const padstack_typ* p = v->p_pads;
  if (p && p->zlo > 0) {
    *lo = p->zlo, *hi = p->zhi;
    return;
  }
  int a = 256, b = 0;
  for (const shape_typ* s = via_shapes(v); s; s = s->next)
    if (s->zlo > 0) a = std::min<int>(a, s->zlo), b = std::max<int>(b, s->zhi);
  *lo = b ? a : 0, *hi = b;
}

// The padstack's size when positive, else the longest side of any shape's box: boxes of 40 by 60
// and 50 by 50 give 60.
int32_t via_size(const term_typ* v) {
  const padstack_typ* p = v->p_pads;
  if (p && p->size > 0) return p->size;
  int32_t size = 0;
  for (const shape_typ* s = via_shapes(v); s; s = s->next)
    size = std::max({size, s->xhi - s->xlo, s->yhi - s->ylo});
  return size;
}

// A checked padstack already carries the answer. Otherwise every shape must be a circle, and a via
// without shapes does not count as circular.
bool via_circular(const term_typ* v) {
  const padstack_typ* p = v->p_pads;
  if (p && p->checked) return p->kind_summary == CIRCLE;
  const shape_typ* first = via_shapes(v);
  if (!first) return false;
  for (const shape_typ* s = first; s; s = s->next)
    if (s->shapeKind() != CIRCLE) return false;
  return true;
}

bool is_cut_layer(int z) {
  const layer_typ* l = layer_record(z);
  return l && (l->cut || l->function == LAYER_FN_CUT);
}

bool routing_via(const term_typ* v) { return v->p_pads && v->p_pads->usable_as_via; }

// Compares padstacks by address against the use_vias list of the board's test-point rule. With no
// rule or an empty list, no via is a test via.
bool test_via(const term_typ* v) {
  const auto* tp = pcb_design_rule ? static_cast<const testpoint_rule_typ*>(pcb_design_rule->testpoint_rule) : nullptr;
  for (const link_typ* l = tp ? tp->use_vias : nullptr; l; l = l->next)
    if (l->item == v->p_pads) return true;
  return false;
}

// A via of a via array: its template, or an array sized from it.
bool array_template(const term_typ* v) { return v->p_pads && (v->p_pads->array & 3u); }

// The via that stands for an array template between two layers: the array
// sized for the layers and the wire's rules (the board's without a wire),
// else the template itself.  Any other via stands for itself.
term_typ* array_for_pair(term_typ* v, int i, int j, const wire_typ* wire) {
  // Only the lowest bit of array asks for sizing. A padstack with just the second bit is still an
  // array via to array_template but stands for itself here.
  if (!v->p_pads || !(v->p_pads->array & 1u)) return v;
  via_array_request ask;
  ask.layer1 = i, ask.layer2 = j;
  term_typ* array = get_via_array(v->p_pads, wire, ask);
  return array ? array : v;
}

// Kinds without a case of their own admit every via.
bool passes_kind(const term_typ* v, int kind) {
  switch (kind) {
    case via_usage_kind::kRouting: return routing_via(v);
    case via_usage_kind::kUseVia: return st().use_via_marks.count(v) != 0;
    case via_usage_kind::kTest: return test_via(v);
    default: return true;
  }
}

// Looks at the layer range only, not at copper on the two layers; via_spans_pair does that. A via
// on 1 to 4 spans 2 and 3, one on 2 to 4 does not span 1 and 3. The test for a >= 1 rejects vias
// with no known range.
bool spans(const term_typ* v, int lo, int hi) {
  int a, b;
  via_range(v, &a, &b);
  return a >= 1 && a <= lo && b >= hi;
}

bool jumper_layer(int z) {
  const layer_typ* l = layer_record(z);
  return l && (l->kind_flags & layer_kind_bits::kJumper);
}

// A via that ends on a jumper layer must have exactly the size of the largest via assigned to a
// jumper. While no jumper has a via, any size passes, which is why the report assigns jumper vias
// before it builds.
bool jumper_size_allowed(int32_t s, int lo, int hi) {
  if (!jumper_layer(lo) && !jumper_layer(hi)) return true;
  int32_t largest = 0;
  for (const jumper_typ* j = jumper_typ::firstJumper(); j; j = j->next)
    if (j->via) largest = std::max(largest, via_size(j->via));
  return largest == 0 || largest == s;
}

// True when each shape's box is square and centred on the origin, so that a quarter turn leaves
// the box where it was and no twin is needed. A box from -10 to 10 both ways passes; one from -10
// to 10 by -20 to 20 does not.
bool centred_square(const term_typ* v) {
  for (const shape_typ* s = via_shapes(v); s; s = s->next)
    if (s->xlo + s->xhi != 0 || s->ylo + s->yhi != 0 || s->xhi - s->xlo != s->yhi - s->ylo) return false;
  return true;
}

bool microvia_setting() { return microvia; }
// "rotate_via" is on unless set off.
bool rotate_via_setting() { return get_ctrl_value("rotate_via") != 0; }

term_typ* make_twin(term_typ* v) {
  table_state& s = st();
  auto it = s.twin_of.find(v);
  if (it != s.twin_of.end()) return it->second;
  term_typ* t = clone_terminal(v);
  if (!t) return nullptr;
  // The clone gets its own shapes, built at the origin and turned 90 degrees from the same
  // padstack. The list link is cleared too, so the twin does not lead into the via list.
  t->shape = nullptr;
  t->next_in_list = nullptr;
  t->buildShapes(0, 0, 90.0, v->p_pads, false, 0, nullptr, false);
  s.twin_of[v] = t;
  s.source_of[t] = v;
  return t;
}

void set_via_cell(int i, int j, term_typ* p, bool prepare) {
  (void)prepare;  // the maze builds its via models from the via list itself
  cell(i, j) = p;
  // twins_exist records that a via needing a twin was placed in this build. The twin itself is
  // made only in chip or microvia mode with rotate_via on.
  if (!centred_square(p)) {
    st().twins_exist = true;
    if ((is_ic_mode() || microvia_setting()) && rotate_via_setting()) twin_cell(i, j) = make_twin(p);
  }
}

// Whether the wire's rules, made current, size its via arrays otherwise
// than the board's: a layer wider than its base rule, or use_array entries.
bool wire_sizes_arrays(const wire_typ* wire) {
  // Outside chip and microvia mode this is false for every wire, so one routing table can serve
  // them all.
  if (!wire || !(is_ic_mode() || microvia_setting())) return false;
  const int32_t board = pcb_design_rule ? pcb_design_rule->width : 0;
  for (int z = 1; z <= design_layer_count; ++z) {
    const layer_typ* l = layer_record(z);
    const int32_t base = l && l->layer_rule && l->layer_rule->width > 0 ? l->layer_rule->width : board;
    if (layer_route(z).wire_width > base) return true;
  }
  return has_use_array_rule(wire);
}

// Between two array vias for a pair: see the cell rule below.
term_typ* pick_array_via(term_typ* p, term_typ* e, int i, int j) {
  const bool pa = array_template(p), ea = array_template(e);
  // At least one of the two is an array here. Two arrays: the larger wins, and e stays on a tie.
  if (power_array_via_mode) {
    if (pa && ea) return via_size(e) < via_size(p) ? p : e;
    return ea ? e : p;
  }
  auto own_width = [](int z) -> int32_t {
    const layer_typ* l = layer_record(z);
    return l && l->layer_rule && l->layer_rule->width > 0 ? l->layer_rule->width : 0;
  };
  // The width to carry is the narrower of the two layers' own widths: 200 and 300 give 200. If
  // only layer i has one, that is taken.
  int32_t w = own_width(i);
  if (w > 0) w = own_width(j) > 0 ? std::min(w, own_width(j)) : w;
  if (w > 0) {
    if (pa && ea) return via_size(e) < via_size(p) ? p : e;
    term_typ* arr = pa ? p : e;
    // The one-cut array the sized one is built from.
    const padstack_typ* tmpl = via_array_template_of(arr->p_pads);
    const padstack_typ* base = tmpl && tmpl->name ? get_array_of_template(tmpl->name, 1, 1, 0.0) : nullptr;
    if (!base) return e;
    // The array is worth its space only when a single cut is narrower than the width: with w at
    // 200, a one-cut shape of 150 by 300 has a short side of 150, so the array wins. If no shape
    // on either layer is too narrow, the plain via is chosen below.
    for (const shape_typ* s = base->shapes; s; s = s->next)
      if ((s->zlo <= i && i <= s->zhi) || (s->zlo <= j && j <= s->zhi))
        if (std::min(s->xhi - s->xlo, s->yhi - s->ylo) < w) return arr;
  }
  return ea ? p : e;
}

// Sets the via that answers while the table is inactive. It must be the only via in all cells and
// appear off the diagonal, since a via seen only at (i,i) joins no layers.
void find_single_via() {
  table_state& s = st();
  term_typ* one = nullptr;
  bool many = false, off_diagonal = false;
  for (int i = 0; i < s.size && !many; ++i)
    for (int j = 0; j < s.size; ++j) {
      term_typ* c = cell(i, j);
      if (!c) continue;
      if (one && c != one) {
        many = true;
        break;
      }
      one = c;
      if (i != j) off_diagonal = true;
    }
  s.single = !many && off_diagonal ? one : nullptr;
}

bool plant_vias_exist() {
  for (const term_typ* v = first_via_definition(); v; v = v->next_in_list)
    if (v->ttype & term_type::kPlantVia) return true;
  return false;
}

// Cells on the diagonal do not count as a connection. The message comes once until
// reset_via_table, and not at all when the design has plant vias.
void check_no_via() {
  table_state& s = st();
  for (int i = 0; i < s.size; ++i)
    for (int j = 0; j < s.size; ++j)
      if (i != j && cell(i, j)) return;
  if (s.no_via_reported || plant_vias_exist()) return;
  s.no_via_reported = true;
  emit_message("routeNoVia");
}

std::string centred(const char* text, int n) {
  const int len = static_cast<int>(std::strlen(text));
  if (len >= n) return text;
  // An odd space goes to the right: 3 letters in a width of 6 get 1 space before and 2 after. Text
  // that is too long is returned whole.
  const int before = (n - len) / 2;
  return std::string(static_cast<size_t>(before), ' ') + text + std::string(static_cast<size_t>(n - len - before), ' ');
}

std::string right_aligned(const char* text, int n) {
  const int len = static_cast<int>(std::strlen(text));
  return len >= n ? std::string(text) : std::string(static_cast<size_t>(n - len), ' ') + text;
}

const char* via_name(const term_typ* v) {
  if (v->p_pads && v->p_pads->name) return v->p_pads->name;
  return v->pname ? v->pname : "";
}

}  // namespace

// Asks for copper on both layers, though not necessarily in the same shape. Cut layers are refused
// outright, even where a shape passes through them.
bool via_spans_pair(const term_typ* via, int i, int j) {
  if (!via || is_cut_layer(i) || is_cut_layer(j)) return false;
  bool has_i = false, has_j = false;
  for (const shape_typ* s = via_shapes(via); s; s = s->next) {
    if (s->shapeKind() == 11) continue;  // a removed shape
    if (s->zlo <= i && i <= s->zhi) has_i = true;
    if (s->zlo <= j && j <= s->zhi) has_j = true;
  }
  return has_i && has_j;
}

bool via_table_active() { return st().active; }
void set_via_table_active(bool on) { st().active = on; }
term_typ* single_via() { return st().single; }
bool via_twins_exist() { return st().twins_exist; }
void invalidate_via_table() { st().rebuild_needed = true; }

// Setting the size to 0 makes the next allocate_table build fresh cells. Pointers to twins and
// standing copies are dropped as well, so a via of the next design cannot be matched to an old
// clone by address.
void reset_via_table() {
  table_state& s = st();
  s.size = 0;
  s.cells.clear(), s.twins.clear();
  s.active = false, s.single = nullptr, s.current_kind = -1, s.rebuild_needed = true;
  s.twins_exist = false, s.no_via_reported = false;
  s.twin_of.clear(), s.source_of.clear(), s.use_via_marks.clear(), s.standing.clear();
}

term_typ* select_via_for_layers_by_table(int z1, int z2, bool use_table) {
  // The flag is shared, so it is put back after the query; other callers would otherwise start
  // getting answers from the wrong source.
  const bool was = via_table_active();
  set_via_table_active(use_table);
  term_typ* via = select_via_for_layers(z1, z2);
  set_via_table_active(was);
  return via;
}

term_typ* via_table_cell(int row, int column) {
  return st().active && in_table(row, column) ? cell(row, column) : nullptr;
}

// Unlike select_via_for_layers, this never searches the via list: an empty cell or a single via
// that does not span the pair gives null.
term_typ* via_for_pair_or_single(int row, int column) {
  if (st().active) return in_table(row, column) ? cell(row, column) : nullptr;
  term_typ* v = st().single;
  return v && spans(v, std::min(row, column), std::max(row, column)) ? v : nullptr;
}

term_typ* select_via_for_layers(int z1, int z2) {
  if (is_ic_mode() && (is_cut_layer(z1) || is_cut_layer(z2))) return nullptr;
  const int lo = std::min(z1, z2), hi = std::max(z1, z2);
  term_typ* p = nullptr;
  // An empty cell leads on to the searches below. An inactive table with a single via does not: if
  // that via fails to span the pair, the answer is null at once.
  if (st().active) {
    if (in_table(z1, z2)) p = cell(z1, z2);
  } else {
    p = st().single;
    if (p && !spans(p, lo, hi)) return nullptr;
  }
  // A chip's board rule may name the vias to use: the first of them that
  // spans the pair, as the array it makes there when it is a template.
  if (!p && is_ic_mode() && pcb_design_rule) {
    for (const link_typ* l = pcb_design_rule->use_via; l; l = l->next) {
      const auto* pad = static_cast<const padstack_typ*>(l->item);
      term_typ* v = pad ? pad->via : nullptr;
      if (!v || (test_via_mode && !test_via(v)) || !spans(v, lo, hi)) continue;
      p = array_for_pair(v, lo, hi, nullptr);
      break;
    }
  }
  if (!p) {
    // A via with exactly the asked range ends the search; otherwise the last one that spans the
    // pair stands. For layers 2 and 3, a via on 1 to 4 is taken first and then replaced by one on
    // 2 to 3.
    for (term_typ* v = first_via_definition(); v; v = v->next_in_list) {
      if (!routing_via(v) || (test_via_mode && !test_via(v)) || !spans(v, lo, hi) || !via_spans_pair(v, lo, hi))
        continue;
      p = array_for_pair(v, lo, hi, nullptr);
      int a, b;
      via_range(v, &a, &b);
      if (a == lo && b == hi) break;
    }
    if (!p) return nullptr;
  }
  if (trace_output_on && !spans(p, lo, hi)) {
    int a, b;
    via_range(p, &a, &b);
    out_printf("## via usage out of range  z1 %d z2 %d via zlo %d via zhi %d\n", z1, z2, a, b);
  }
  return p;
}

term_typ* select_via_for_pin_layers(int z1, int z2, const term_typ* term) {
  if (term && (term->isPinOrSmd())) {
    // A pin takes only the attach via of its padstack, with no fallback to the table. z1 is
    // compared as the lower layer and z2 as the upper; they are not sorted here.
    term_typ* v = term->p_pads ? term->p_pads->attach_via : nullptr;
    if (!v) return nullptr;
    int a, b;
    via_range(v, &a, &b);
    return z1 >= a && z2 <= b ? v : nullptr;
  }
  return select_via_for_layers(z1, z2);
}

void build_via_table(int kind, const wire_typ* wire, bool prepare) {
  table_state& s = st();
  if (s.size == 0) return;
  std::fill(s.cells.begin(), s.cells.end(), nullptr);
  std::fill(s.twins.begin(), s.twins.end(), nullptr);
  bool any_jumper_layer = false;
  for (int z = 1; z <= design_layer_count; ++z) any_jumper_layer |= jumper_layer(z);
  s.twins_exist = false;
  for (term_typ* r = first_via_definition(); r; r = r->next_in_list) {
    if (!passes_kind(r, kind)) continue;
    // Templates that have an array_base are left out; arrays reach the cells through
    // array_for_pair.
    if (array_template(r) && r->p_pads->array_base) continue;
    int lo, hi;
    via_range(r, &lo, &hi);
    // Vias with no known range, or reaching beyond the table, would index outside the cells.
    if (lo < 1 || hi >= s.size) continue;
    const int32_t size = via_size(r);
    if (any_jumper_layer && !jumper_size_allowed(size, lo, hi)) continue;
    // Running both loops over the whole range fills (i,j) and (j,i) alike, so lookups need not
    // sort their layers.
    for (int i = lo; i <= hi; ++i)
      for (int j = lo; j <= hi; ++j) {
        // The diagonal is kept for vias that lie on a single layer.
        if (i == j && lo != hi) continue;
        if (!via_spans_pair(r, i, j)) continue;
        // An array template is measured as the array it makes for this pair
        // and wire: its size and layers decide the cell, so the search
        // launches the copper it will draw.
        term_typ* p = array_for_pair(r, i, j, wire);
        term_typ* e = cell(i, j);
        if (!e) {
          set_via_cell(i, j, p, prepare);
          continue;
        }
        int pl, ph, el, eh;
        via_range(p, &pl, &ph);
        via_range(e, &el, &eh);
        term_typ* winner;
        // The via crossing fewer layers wins, so for layers 1 and 2 a via on 1 to 2 beats one on 1
        // to 4 even if it is larger. Equal spans go to the array choice when an array is involved,
        // then to the smaller size, then to a circular via over another shape. On a full tie the
        // earlier via in the list keeps the cell.
        if (ph - pl != eh - el) {
          winner = ph - pl < eh - el ? p : e;
        } else if ((is_ic_mode() || microvia_setting()) && (array_template(p) || array_template(e))) {
          winner = pick_array_via(p, e, i, j);
        } else {
          const int32_t sp = via_size(p), se = via_size(e);
          if (sp != se) winner = sp < se ? p : e;
          else winner = via_circular(p) && !via_circular(e) ? p : e;
        }
        if (winner == p) set_via_cell(i, j, p, prepare);
      }
  }
  // Must follow the filling of the cells, as both calls read the finished table.
  find_single_via();
  check_no_via();
}

void set_via_usage(int kind, const wire_typ* wire) {
  table_state& s = st();
  allocate_table();
  if (kind == via_usage_kind::kRouting) {
    // For a wire, the board's rule as the wire's rule made it current: its
    // class, net and own use_via lists stand over the board's.
    const rule_typ* board = wire ? layer_current_rule(&pcb_layer_values()) : pcb_design_rule;
    const link_typ* list = board ? board->use_via : nullptr;
    if (list) {
      std::unordered_set<const term_typ*> marks;
      for (const link_typ* l = list; l; l = l->next) {
        const auto* p = static_cast<const padstack_typ*>(l->item);
        if (p && p->via) marks.insert(p->via);
      }
      // The same vias as the table holds give the same table, unless the
      // cells hang on the wire (via arrays).
      const bool same = s.current_kind == via_usage_kind::kUseVia && !s.rebuild_needed && marks == s.use_via_marks &&
                        !is_ic_mode() && !microvia_setting();
      // The marks have to be stored before the build, which admits vias by them.
      s.use_via_marks = std::move(marks);
      s.current_kind = via_usage_kind::kUseVia;
      s.rebuild_needed = false;
      if (!same) build_via_table(via_usage_kind::kUseVia, wire, true);
      return;
    }
    // Arrays sized by the wire's own widths or use_array rules hang on that
    // wire: its table is built for it, and the next wire builds its own.
    const bool by_wire = wire_sizes_arrays(wire);
    if (s.rebuild_needed || s.current_kind != 0 || by_wire) build_via_table(via_usage_kind::kRouting, wire, true);
    s.rebuild_needed = false;
    // A table fitted to one wire is filed under kUseVia, so the next routing call finds a kind
    // other than 0 and rebuilds. Filed as 0 it would be reused for wires with other widths.
    s.current_kind = by_wire ? via_usage_kind::kUseVia : 0;
    return;
  }
  if (kind == s.current_kind) return;
  s.current_kind = kind;
  build_via_table(kind, wire, true);
}

// Once a wire's rule is current: the table follows the vias it allows,
// unless a pass holds it for vias of another kind (test vias, all vias) or
// routing has not built it yet.  Whether the table or its single via
// answers is the via launch's choice, so both are fitted.
void fit_via_table_to_wire(const wire_typ* wire) {
  const table_state& s = st();
  if (s.current_kind != 0 && s.current_kind != via_usage_kind::kUseVia) return;
  set_via_usage(via_usage_kind::kRouting, wire);
}

void install_via_table_hooks() { rule_cache_hook_table().prepare_wire_vias = fit_via_table_to_wire; }

void make_via_table_report(bool prepare) {
  table_state& s = st();
  // Off until a first via is found, so a design without vias leaves the table inactive.
  s.active = false;
  assign_jumper_vias();
  allocate_table();
  term_typ* first = first_via_definition();
  if (!first) return;
  s.single = first;
  s.active = true;
  s.current_kind = 0;
  build_via_table(via_usage_kind::kRouting, nullptr, prepare);
  const int n = design_layer_count;
  if (s.name_width == 0) {
    s.name_width = 3;
    for (int z = 1; z <= n; ++z)
      if (const layer_typ* l = layer_record(z)) s.name_width = std::max<int>(s.name_width, std::strlen(l->name));
  }
  const int w = s.name_width;
  // Every column is as wide as the longest via name, and at least as wide as the layer names.
  int c = w;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      if (const term_typ* v = cell(i, j)) c = std::max<int>(c, std::strlen(via_name(v)));
  auto layer_name = [](int z) {
    const layer_typ* l = layer_record(z);
    return l && l->name ? l->name : "";
  };
  std::string header = right_aligned("VIA", w);
  for (int j = 1; j <= n; ++j) header += "  " + centred(right_aligned(layer_name(j), w).c_str(), c);
  emit_message("blankLine");
  emit_message("viaHeader", header.c_str());
  emit_message("blankLine");
  for (int i = 1; i <= n; ++i) {
    std::string row = right_aligned(layer_name(i), w);
    for (int j = 1; j <= n; ++j) {
      const term_typ* v = cell(i, j);
      row += "  " + (v ? centred(via_name(v), c) : std::string(static_cast<size_t>(c), '-'));
    }
    emit_message("writeOutZ", row.c_str());
  }
  emit_message("blankLine");
}

// Finds a routing via that runs exactly from layer 1 to the last one. Success also switches the
// table off, so later queries go by the single via; failure leaves the flag alone and reports the
// command if one is named.
term_typ* via_require_exec(const char* command) {
  const int n = design_layer_count;
  for (term_typ* v = first_via_definition(); v; v = v->next_in_list) {
    int lo, hi;
    via_range(v, &lo, &hi);
    if (routing_via(v) && lo == 1 && hi == n) {
      st().active = false;
      return v;
    }
  }
  if (command && *command) emit_message("viaRequireExec", command);
  return nullptr;
}

term_typ* through_via_of_table(const char* command) {
  term_typ* v = st().active ? via_table_cell(1, design_layer_count) : st().single;
  if (v) {
    st().active = false;
    return v;
  }
  if (command && *command) emit_message("viaRequireExec", command);
  return nullptr;
}

// Each via has one copy, shared by all callers: a later call for the same via moves the copy
// returned earlier. The copy has no net and is in no list.
term_typ* via_standing_at(term_typ* via, int32_t x, int32_t y) {
  if (!via || !via->p_pads) return nullptr;
  table_state& s = st();
  term_typ*& copy = s.standing[via];
  if (!copy) {
    copy = clone_terminal(via);
    if (!copy) return nullptr;
    copy->shape = nullptr;
    copy->next_in_list = nullptr;
    copy->setNet(nullptr);
    copy->x = copy->y = 0;
    copy->buildShapes(0, 0, 0.0, via->p_pads, false, 0, nullptr, false);
  }
  // Moves by the difference from the copy's present place: from (100,50) to (130,50) is a shift of
  // (30,0).
  move_term_shapes(copy, x - copy->x, y - copy->y, false);
  return copy;
}

// Null for a via that no build has made a twin for.
term_typ* rotated_twin_of(const term_typ* via) {
  auto it = st().twin_of.find(via);
  return it == st().twin_of.end() ? nullptr : it->second;
}

// A via that is not a twin is its own source, so callers can pass either.
const term_typ* twin_source(const term_typ* via) {
  auto it = st().source_of.find(via);
  return it == st().source_of.end() ? via : it->second;
}

// Any output pointer may be null and is then skipped; the via itself must not be.
void via_size_and_layers(const term_typ* via, int32_t* size, int* circular, int* low, int* high) {
  if (size) *size = via_size(via);
  if (circular) *circular = via_circular(via) ? 2 : 0;
  int lo, hi;
  via_range(via, &lo, &hi);
  if (low) *low = lo;
  if (high) *high = hi;
}

term_typ* smaller_via_for_pair(const wire_typ*, term_typ* via, int row, int column) {
  term_typ* c = in_table(row, column) ? cell(row, column) : nullptr;
  if (!c || c == via || !routing_via(c) || !via || !via->p_pads || !c->p_pads) return via;
  int cl, ch, vl, vh;
  via_range(c, &cl, &ch);
  via_range(via, &vl, &vh);
  const padstack_typ *a = c->p_pads, *b = via->p_pads;
  // The cell's via replaces the given one only if it stays within its layers and is no larger in
  // either direction. Against a via of 60 by 60, a cell via of 40 by 40 is taken and one of 40 by
  // 70 is not. The active flag plays no part.
  if (cl >= vl && ch <= vh && a->xhi - a->xlo <= b->xhi - b->xlo && a->yhi - a->ylo <= b->yhi - b->ylo) return c;
  return via;
}

// Picks the smallest routing via that ends on a jumper layer and gives it to the jumpers that have
// none. This happens only if the first via of the list is itself such a via; existing assignments
// stay.
void assign_jumper_vias() {
  term_typ* first = first_via_definition();
  if (!first) return;
  term_typ* best = nullptr;
  bool first_among = false;
  for (term_typ* v = first; v; v = v->next_in_list) {
    if (!routing_via(v)) continue;
    int lo, hi;
    via_range(v, &lo, &hi);
    if (!jumper_layer(lo) && !jumper_layer(hi)) continue;
    if (v == first) first_among = true;
    if (!best || via_size(v) < via_size(best)) best = v;
  }
  if (!first_among || !best) return;
  for (jumper_typ* j = jumper_typ::firstJumper(); j; j = j->next)
    if (!j->via) j->via = best;
}

void print_via_cell(int row, int column) {
  const term_typ* v = in_table(row, column) ? cell(row, column) : nullptr;
  if (!v) out_printf("## NULL ptr\n");
  else out_printf("## Via %s\n", via_name(v));
}

padstack_typ* via_padstack(const term_typ* via) { return via ? via->p_pads : nullptr; }
