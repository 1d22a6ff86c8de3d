/*
 * Turns a via array template into concrete padstacks of cuts and landing pads, and reuses those
 * already made. Requests end in find_or_make_via_array, which resolves the template, fills in
 * defaulted sizes and overhangs, and searches the template's instance chain. On a miss,
 * build_via_array lays the pads and cuts around the origin, make_instance_via derives the via
 * definition and the layer span from those shapes, and the result joins the chain. The shapes must
 * be complete before the via is made, because it is built from them.
 */
#include "database/routing/via_arrays.h"

#include <algorithm>

#include "database/layers.h"
#include "database/library.h"
#include "database/routing/wire_grid.h"
#include "database/shapes/shape_chains.h"
#include "database/term.h"
#include "geometry/shape.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/strings.h"

namespace {

// The flat order is first layer x, y, then second layer x, y, so index i belongs to side i / 2 and
// axis i % 2.
void descriptor_overhangs(const via_cut_typ* c, int32_t ov[4]) {
  ov[0] = c->overhang1_x, ov[1] = c->overhang1_y, ov[2] = c->overhang2_x, ov[3] = c->overhang2_y;
}

// The pad of the instance on that layer (the last one made), else a new one;
// a pad already there grows to cover the new extent, so that a metal layer
// two cuts share lands both.
shape_typ* via_array_pad(padstack_typ* inst, int layer, int32_t sx, int32_t sy, int32_t grid, bool* snapped_x,
                         bool* snapped_y) {
  // Halving truncates, so an odd size sits half a unit off centre: 25 runs from -12 to 13.
  int32_t xlo = -(sx / 2), ylo = -(sy / 2);
  *snapped_x = *snapped_y = false;
  // With a grid of 10, a width of 30 is three steps: xlo becomes -(3 / 2) * 10 = -10 and xhi 20,
  // instead of -15 to 15. A width of 40 keeps -20 to 20.
  if (grid > 0) {
    // An odd number of grid steps cannot sit centred on the grid: the
    // lower edge goes on a grid line and the array follows it.
    if ((sx / grid) % 2 != 0) xlo = -((sx / grid) / 2) * grid, *snapped_x = true;
    if ((sy / grid) % 2 != 0) ylo = -((sy / grid) / 2) * grid, *snapped_y = true;
  }
  int32_t xhi = xlo + sx, yhi = ylo + sy;
  shape_typ* found = nullptr;
  shape_typ** tail = &inst->shapes;
  // The walk goes to the end even after a match, so the last matching pad wins and tail is left at
  // the slot where a new pad can be hung.
  for (shape_typ* s = inst->shapes; s; s = s->next) {
    if (s->zlo == layer && s->zhi == layer && s->shapeKind() == RECTANGLE) found = s;
    tail = &s->next;
  }
  if (found) {
    xlo = std::min(xlo, found->xlo), ylo = std::min(ylo, found->ylo);
    xhi = std::max(xhi, found->xhi), yhi = std::max(yhi, found->yhi);
    found->set(xlo, ylo, xhi, yhi);
    // The centre is summed in 64 bits because two large 32-bit edges could overflow before the
    // halving.
    found->setXYpt(static_cast<int32_t>((int64_t{xlo} + xhi) / 2), static_cast<int32_t>((int64_t{ylo} + yhi) / 2));
    found->setXYsize(xhi - xlo, yhi - ylo);
  } else {
    found = create_rect_shape(nullptr, OBJ_TERM, xlo, ylo, xhi, yhi, layer, layer);
    *tail = found;
  }
  // A running maximum over the pads of all cuts, taken after any growth, since a grown pad can be
  // larger than the size asked for.
  inst->va_instance->extent = std::max({inst->va_instance->extent, xhi - xlo, yhi - ylo});
  return found;
}

void append_shape(padstack_typ* inst, shape_typ* s) {
  shape_typ** tail = &inst->shapes;
  while (*tail) tail = &(*tail)->next;
  *tail = s;
}

// The via definition of an instance: what placed vias of it are built from.
term_typ* make_instance_via(padstack_typ* inst, padstack_typ* tmpl) {
  term_typ* v = clone_terminal(nullptr);
  v->setNode(VIA);
  v->other_word = tmpl->via ? tmpl->via->other_word : -1;
  v->pname = tmpl->via && tmpl->via->pname ? tmpl->via->pname : string_arena_add(tmpl->name ? tmpl->name : "");
  v->buildShapes(0, 0, 0.0, inst, false, 0, nullptr, false);
  v->p_pads = inst;
  v->kind_word |= term_kind::kViaArray | term_kind::kSelectable;
  // The box starts at the origin and therefore always contains it, even if the shapes should lie
  // to one side.
  int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
  int lo = 0, hi = 0;
  for (const shape_typ* s = inst->shapes; s; s = s->next) {
    xlo = std::min(xlo, s->xlo), ylo = std::min(ylo, s->ylo), xhi = std::max(xhi, s->xhi), yhi = std::max(yhi, s->yhi);
    // A lo of 0 means no layer has been seen yet; a plain minimum starting from 0 would never
    // leave it.
    lo = lo ? std::min<int>(lo, s->zlo) : s->zlo;
    hi = std::max<int>(hi, s->zhi);
  }
  inst->xlo = xlo, inst->ylo = ylo, inst->xhi = xhi, inst->yhi = yhi;
  inst->size = std::max(xhi - xlo, yhi - ylo);
  // Connect layers given by the template take precedence over the span found in the shapes.
  inst->zlo = static_cast<uint8_t>(tmpl->connect_lo ? tmpl->connect_lo : lo);
  inst->zhi = static_cast<uint8_t>(tmpl->connect_hi ? tmpl->connect_hi : hi);
  v->zlo = inst->zlo, v->zhi = inst->zhi;
  inst->checked = true;
  inst->via = v;
  return v;
}

// Works through the template's cut descriptors one by one: first the landing pads on both connect
// layers, then the cut positions, which depend on how the first pad was snapped, and last the pads
// on layers that the cuts do not connect.
padstack_typ* build_via_array(padstack_typ* tmpl, int rows, int columns, int stagger, int32_t cut_w, int32_t cut_h,
                              const int32_t asked[4]) {
  auto* inst = new padstack_typ;
  inst->name = dup_string(tmpl->name);
  inst->array = 2;
  inst->array_base = tmpl;
  inst->flags = padstack_flags::kDefined;
  inst->usable_as_via = tmpl->usable_as_via;
  inst->via_grid = tmpl->via_grid;
  inst->va_instance = new via_array_instance_typ;
  via_array_instance_typ& a = *inst->va_instance;
  a.rows = rows, a.columns = columns, a.stagger = stagger;
  // A pitch that stays 0 turns the snapping of pads off.
  int32_t grid = 0;
  int by_centre = 0;
  get_layer_pitch(&grid, &by_centre, 0);
  for (const via_cut_typ* c = tmpl->va_template->cuts; c; c = c->next) {
    via_array_cut_dims d;
    d.connect1 = c->connect1, d.connect2 = c->connect2;
    d.clear_x = c->clear_x, d.clear_y = c->clear_y;
    const bool asked_size = cut_w > 0 && cut_h > 0;
    d.size_x = asked_size ? cut_w : c->size_x;
    d.size_y = asked_size ? cut_h : c->size_y;
    d.size_changed = d.size_x != c->size_x || d.size_y != c->size_y;
    int32_t own[4];
    descriptor_overhangs(c, own);
    // A negative value takes the descriptor's own overhang, so each descriptor of a template with
    // several can keep its own.
    for (int i = 0; i < 4; ++i) d.overhang[i / 2][i % 2] = asked[i] >= 0 ? asked[i] : own[i];
    const int32_t px = d.size_x + d.clear_x, py = d.size_y + d.clear_y;
    bool snapped_x = false, snapped_y = false;
    int32_t first_xlo = 0, first_ylo = 0;
    for (int side = 0; side < 2; ++side) {
      const int layer = side == 0 ? c->connect1 : c->connect2;
      if (layer <= 0) continue;
      bool sx = false, sy = false;
      // The last column has no clearance after it, hence the subtraction. Three columns of size 10
      // and clearance 5 with overhang 2 give 3 * 15 + 4 - 5 = 44.
      const int32_t wx = columns * px + 2 * d.overhang[side][0] - d.clear_x;
      const int32_t wy = rows * py + 2 * d.overhang[side][1] - d.clear_y;
      via_array_pad(inst, layer, wx, wy, grid, &sx, &sy);
      if (side == 0) {
        snapped_x = sx, snapped_y = sy;
        // The snapped edge is worked out again rather than read from the pad, which may have grown
        // beyond this descriptor's extent for another cut on the same layer.
        first_xlo = sx ? -((wx / grid) / 2) * grid : -(wx / 2);
        first_ylo = sy ? -((wy / grid) / 2) * grid : -(wy / 2);
      }
    }
    a.cuts.push_back(d);
    const int32_t tx = columns * px - d.clear_x, ty = rows * py - d.clear_y;
    // A pad moved onto the grid takes its cuts with it: they keep their
    // overhang from its lower edge, where a cut array snapped on its own
    // would leave one side short of metal.
    const int32_t x0 = snapped_x ? first_xlo + d.overhang[0][0] : -(tx / 2);
    const int32_t y0 = snapped_y ? first_ylo + d.overhang[0][1] : -(ty / 2);
    // Staggered lines start half a pitch further along, so their cuts face the gaps of the lines
    // beside them.
    const int32_t hx0 = x0 + px / 2, hy0 = y0 + py / 2;
    const int lines = stagger == 1 ? columns : rows;
    const layer_typ* cut_layer = c->named_by_layer && c->name ? find_design_layer(c->name) : nullptr;
    int cut_z = cut_layer ? cut_layer->index : 0;
    if (cut_layer && cut_z == 0 && trace_output_on) out_printf("## Cut layer %s has a z of 0\n", c->name);
    int rectangles = 0;
    shape_typ* last_rect = nullptr;
    for (int i = 1; i <= lines; ++i) {
      via_array_cut_row row;
      // Refers to the descriptor pushed just above, so the push must come before the rows are
      // made.
      row.cut = static_cast<int>(a.cuts.size()) - 1;
      row.zlo = c->connect1, row.zhi = c->connect2;
      row.clear_x = d.clear_x, row.clear_y = d.clear_y;
      const bool odd = i % 2 == 1;
      // Even lines hold one cut fewer, because the half-pitch shift would push the last one past
      // the pad. Three rows by two columns with stagger 1 give a column of 3 and a column of 2,
      // five cuts in all.
      if (stagger == 1) {
        row.xlo = x0 + (i - 1) * px;
        row.ylo = odd ? y0 : hy0;
        row.count_y = odd ? rows : rows - 1;
      } else if (stagger == 2) {
        row.ylo = y0 + (i - 1) * py;
        row.xlo = odd ? x0 : hx0;
        row.count_x = odd ? columns : columns - 1;
      } else {
        row.ylo = y0 + (i - 1) * py;
        row.xlo = x0;
        row.count_x = columns;
      }
      row.xhi = row.xlo + d.size_x, row.yhi = row.ylo + d.size_y;
      a.cut_rows.push_back(row);
      // Without a known cut layer the row is still recorded in cut_rows, but no cut shapes are
      // drawn and has_cut is not set from it.
      if (cut_z <= 0) continue;
      const int n = row.count_x ? row.count_x : row.count_y;
      for (int k = 0; k < n; ++k) {
        const int32_t dx = row.count_x ? k * px : 0, dy = row.count_y ? k * py : 0;
        last_rect = create_rect_shape(nullptr, OBJ_TERM, row.xlo + dx, row.ylo + dy, row.xhi + dx, row.yhi + dy, cut_z,
                                      cut_z);
        append_shape(inst, last_rect);
      }
      if (n > 0) ++rectangles;
    }
    // Here xlo and ylo of the entry serve as the overhangs in x and y around the cut array, not as
    // coordinates.
    for (const shape_typ* m = c->no_connect; m; m = m->next) {
      bool sx = false, sy = false;
      via_array_pad(inst, m->zlo, columns * px + 2 * m->xlo - d.clear_x, rows * py + 2 * m->ylo - d.clear_y, grid,
                    &sx, &sy);
    }
    if (rectangles > 0) inst->has_cut = true;
    // The count is of lines that drew cuts, so the symmetry test also has to rule out a line of
    // several, whose last cut lies off centre. A single cut of size 10 spans -5 to 5 and
    // qualifies; one of size 15 spans -7 to 8 and does not.
    if (rectangles == 1 && last_rect && last_rect->xhi == -last_rect->xlo && last_rect->yhi == -last_rect->ylo)
      inst->cut_shape = last_rect;
  }
  return inst;
}

bool same_overhangs(const via_array_cut_dims& d, const int32_t ov[4]) {
  return d.overhang[0][0] == ov[0] && d.overhang[0][1] == ov[1] && d.overhang[1][0] == ov[2] &&
         d.overhang[1][1] == ov[3];
}

}  // namespace

void free_via_array_instances(padstack_typ* first) {
  // The link to the next instance lives inside va_instance, so it is read before the padstack is
  // deleted.
  for (padstack_typ* p = first; p;) {
    padstack_typ* next = p->va_instance ? p->va_instance->next : nullptr;
    if (p->via) p->via->destroy();
    p->via = nullptr;
    delete_shape_chain(p->shapes, false);
    p->shapes = nullptr;
    free_string(p->name);
    p->name = nullptr;
    delete p;
    p = next;
  }
}

int via_array_cut_count(int32_t width, int32_t overhang, int32_t cut, int32_t clear, bool oversize,
                        int32_t oversize_max, bool single_cut, int32_t* stretched) {
  if (single_cut) {
    if (stretched) *stretched = width - 2 * overhang;
    return 1;
  }
  // Example: width 100, overhang 5, cut 20 and clearance 10 give pitch 30 and room 70, so 70 / 30
  // + 1 = 3 cuts with a rest of 10. A fourth would stick out by (30 - 10) / 2 = 10 on each side,
  // and is added only with oversize set and a limit of at least 10, or no positive limit.
  const int32_t pitch = cut + clear;
  if (pitch <= 0) return 1;
  const int32_t room = width - 2 * overhang - cut;
  int n = room / pitch + 1;
  const int32_t rest = room - (n - 1) * pitch;
  if (oversize && rest > 0 && (oversize_max <= 0 || oversize_max >= (pitch - rest) / 2)) ++n;
  // Room goes negative when not even one cut fits, which can bring n to 0 or below.
  return std::max(n, 1);
}

padstack_typ* via_array_template_of(padstack_typ* p) {
  if (!p) return nullptr;
  if (p->va_template) return p;
  // Bit 2 marks an instance, as build_via_array sets it; its template is reached through
  // array_base.
  if ((p->array & 2u) && p->array_base && p->array_base->va_template) return p->array_base;
  return nullptr;
}

term_typ* find_or_make_via_array(padstack_typ* tmpl, int rows, int columns, int stagger, bool make, int32_t cut_w,
                                 int32_t cut_h, const int32_t overhang[4]) {
  tmpl = via_array_template_of(tmpl);
  if (!tmpl || !tmpl->va_template->cuts) return nullptr;
  const via_cut_typ* first = tmpl->va_template->cuts;
  const bool single = first->next == nullptr;
  // With several descriptors these stay at -1, so each one is built with its own overhangs and any
  // that were asked for have no effect.
  int32_t ov[4] = {-1, -1, -1, -1};
  if (single) {
    int32_t own[4];
    descriptor_overhangs(first, own);
    for (int i = 0; i < 4; ++i) ov[i] = overhang && overhang[i] >= 0 ? overhang[i] : own[i];
  }
  // A single row or column has no neighbour to be staggered against; clearing the value lets such
  // requests share one instance.
  if (rows == 1 || columns == 1) stagger = 0;
  // A cut size given in one axis only says nothing usable.
  if ((cut_w > 0) != (cut_h > 0)) cut_w = cut_h = 0;
  // A size left out is compared as the template's size, so asking for that size outright finds the
  // same instance.
  const int32_t want_x = cut_w > 0 ? cut_w : first->size_x, want_y = cut_h > 0 ? cut_h : first->size_y;
  for (padstack_typ* p = tmpl->va_instances; p; p = p->va_instance->next) {
    const via_array_instance_typ& a = *p->va_instance;
    if (a.rows != rows || a.columns != columns || a.stagger != stagger) continue;
    if (!single) return p->via;
    const via_array_cut_dims& d = a.cuts.front();
    if (d.size_x == want_x && d.size_y == want_y && same_overhangs(d, ov)) return p->via;
  }
  if (!make || rows <= 0 || columns <= 0 || cut_w < 0 || cut_h < 0) return nullptr;
  padstack_typ* inst = build_via_array(tmpl, rows, columns, stagger, cut_w, cut_h, ov);
  term_typ* via = make_instance_via(inst, tmpl);
  padstack_typ* head = tmpl->va_instances;
  // A 1 x 1 instance at the head keeps its place and the new one goes second: 1x1, A becomes 1x1,
  // B, A. Otherwise the new one becomes the head.
  if (head && head->va_instance->rows == 1 && head->va_instance->columns == 1) {
    inst->va_instance->next = head->va_instance->next;
    head->va_instance->next = inst;
  } else {
    inst->va_instance->next = head;
    tmpl->va_instances = inst;
  }
  return via;
}

term_typ* via_array_with_overhangs(const term_typ* via, int first, int second, const int32_t overhang[4]) {
  padstack_typ* inst = via ? via->p_pads : nullptr;
  padstack_typ* tmpl = via_array_template_of(inst);
  if (!tmpl || !tmpl->va_template->cuts || tmpl->va_template->cuts->next) return nullptr;
  // A via sitting on the template itself has no rows or columns yet, so the plain 1 x 1 array
  // stands for it.
  if (inst == tmpl) inst = get_array_of_template(tmpl->name, 1, 1, 0.0);
  if (!inst || !inst->va_instance) return nullptr;
  const via_array_instance_typ& a = *inst->va_instance;
  const via_array_cut_dims& d = a.cuts.front();
  int32_t ov[4];
  const bool swap = second < first;
  // With second below first, i = 0 and 1 fill ov[2] and ov[3]. The fallback is indexed by j, so an
  // overhang left at -1 comes from the layer it ends up on.
  for (int i = 0; i < 4; ++i) {
    const int j = swap ? (i + 2) % 4 : i;
    ov[j] = overhang[i] >= 0 ? overhang[i] : d.overhang[j / 2][j % 2];
  }
  // A size of 0 asks for the template's cut; only a changed size is handed on.
  return find_or_make_via_array(tmpl, a.rows, a.columns, a.stagger, true, d.size_changed ? d.size_x : 0,
                                d.size_changed ? d.size_y : 0, ov);
}

bool single_cut_layers(const term_typ* via, int* first, int* second) {
  padstack_typ* tmpl = via_array_template_of(via ? via->p_pads : nullptr);
  // The outputs are left untouched on failure, so the result must be checked before they are read.
  if (!tmpl || !tmpl->va_template->cuts || tmpl->va_template->cuts->next) return false;
  *first = tmpl->va_template->cuts->connect1;
  *second = tmpl->va_template->cuts->connect2;
  return true;
}

padstack_typ* get_array_of_template(const char* template_name, int rows, int columns, double) {
  padstack_typ* tmpl = via_array_template_of(find_padstack(template_name));
  if (!tmpl) return nullptr;
  // Overhangs of -1 and a cut size of 0 mean the template's own values.
  const int32_t asis[4] = {-1, -1, -1, -1};
  term_typ* v = find_or_make_via_array(tmpl, rows, columns, 0, true, 0, 0, asis);
  return v ? v->p_pads : nullptr;
}

// Stand-in until components carry their via mark: no terminal counts as a
// via for it.
bool via_marked_term(const term_typ*) { return false; }
