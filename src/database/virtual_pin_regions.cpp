/*
 * Keeps a diamond-shaped region per virtual pin and derives such regions from the length limits of
 * the pin's connections. A diamond is a range of u = x + y and of v = x - y, which turns Manhattan
 * distance limits into interval arithmetic. collect_virtual_pin_neighbours makes neighbour records
 * from guides, with the length matrix when paths are given, and intersect_neighbour_diamonds
 * combines them. Shared state is the region table keyed by terminal, one cached matrix, a mark bit
 * on terminals and their subnet field. Paths must match the net's second_guides in order, as
 * make_guide_paths builds them.
 */
#include "database/virtual_pin_regions.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "database/design.h"
#include "database/guide.h"
#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "database/units.h"
#include "geometry/shape.h"
#include "database/routing/conn_limits.h"
#include "database/rules.h"
#include "database/shapes/shape_queries.h"
#include "runtime/hash_table.h"
#include "runtime/output.h"
#include "runtime/pool.h"

namespace {

// -3 gives -2, where plain division gives -1, so midpoints round the same way on both sides of
// zero.
int64_t half(int64_t v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }  // floor
int32_t region_clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
int64_t manhattan(int64_t x0, int64_t y0, int64_t x1, int64_t y1) { return std::llabs(x1 - x0) + std::llabs(y1 - y0); }
int64_t term_distance(const term_typ* a, const term_typ* b) { return manhattan(a->x, a->y, b->x, b->y); }

typed_pool& region_pool() {
  static typed_pool* pool = new typed_pool("diamond_typ", sizeof(diamond_typ), 512, true);
  return *pool;
}

// Must give the same bucket as key_hash for the same terminal, or lookups miss the record. Since
// the hash reads the terminal, a record has to leave the table before its terminal changes.
uint32_t region_hash(const void* record, const hash_table* table) {
  auto key = reinterpret_cast<uintptr_t>(static_cast<const diamond_typ*>(record)->terminal);
  return static_cast<uint32_t>((key / 4) % table->bucket_count());
}
uint32_t key_hash(const void* key, const hash_table* table) {
  return static_cast<uint32_t>((reinterpret_cast<uintptr_t>(key) / 4) % table->bucket_count());
}
bool same_record(const void* a, const void* b, bool) { return a == b; }
bool key_matches(const void* key, const void* in_table, bool) {
  return static_cast<const diamond_typ*>(in_table)->terminal == key;
}

hash_table& region_table() {
  static hash_table* table =
      new hash_table("virtual pin diamond", 509, false, region_hash, key_hash, same_record, key_matches);
  return *table;
}

void free_region(diamond_typ* r) {
  // Records are built by placement new in pool memory, so the destructor is called by hand before
  // the memory goes back.
  r->~diamond_typ();
  region_pool().free(r);
}

bool given_position(const term_typ* t) { return (t->kind_word & term_kind::kVirtualPlaced) != 0; }
bool member(const term_typ* t) { return t->isVirtualMember(); }
bool ends_at(const guide_typ* g, const term_typ* t) { return g->from == t || g->to == t; }

constexpr uint32_t kNeighbourMark = term_kind::kVisitClique;
bool marked(const term_typ* t) { return (t->kind_word & kNeighbourMark) != 0; }
void mark(term_typ* t, bool on) { t->kind_word = on ? (t->kind_word | kNeighbourMark) : (t->kind_word & ~kNeighbourMark); }

// -- the cached length matrix --------------------------------------------------------------

struct length_matrix {
  // A symmetric table of lengths between the net's terminals, stored row by row; 0 means no length
  // is known. terms[i] is the terminal whose subnet was set to i.
  net_typ* net = nullptr;
  int n = 0;
  std::vector<term_typ*> terms;
  std::vector<int64_t> cells;
  int64_t& at(int i, int j) { return cells[static_cast<size_t>(i) * n + j]; }
};
length_matrix* cached_matrix = nullptr;

void drop_matrix() {
  delete cached_matrix;
  cached_matrix = nullptr;
}

int term_index(const term_typ* t) {
  // The subnet field serves as the index but is believed only when terms holds the same terminal
  // at that place, since a value from elsewhere could also be in range. -1 means not in the
  // matrix.
  if (!cached_matrix || !t || t->pnet != cached_matrix->net) return -1;
  int i = t->subnet;
  return i >= 0 && i < cached_matrix->n && cached_matrix->terms[i] == t ? i : -1;
}

bool path_contains(const link_typ* path, const term_typ* t) {
  for (const link_typ* l = path; l; l = l->next)
    if (l->item == t) return true;
  return false;
}

int count_terms(const net_typ* net) {
  int n = 0;
  for (const term_typ* t = net->first_term; t; t = t->pterm) ++n;
  return n;
}

vp_neighbour record_from_guide(const guide_typ* g, term_typ* t) {
  // Kind works as two bits: 1 for a minimum, 2 for a maximum, 3 for both. INT32_MAX and INT32_MIN
  // stand for an absent limit. A maximum of 500 alone gives kind 2 with lengths 500 and 0;
  // negative limits are raised to 0.
  vp_neighbour r;
  r.term = t;
  int32_t mx, mn;
  bool fromto = false;
  bool any = get_conn_length_limits(g, &mx, &mn, &fromto);
  bool has_max = any && mx != INT32_MAX, has_min = any && mn != INT32_MIN;
  r.kind = has_max && has_min ? 3 : has_max ? 2 : has_min ? 1 : 0;
  if (r.kind) {
    r.max_length = has_max ? std::max(0, mx) : 0;
    r.min_length = has_min ? std::max(0, mn) : 0;
  }
  r.limit_flag = fromto;
  return r;
}

// The length of a path over its terminals that are not virtual-pin members.
int64_t known_length(const link_typ* path) {
  // Members are bridged: for (0, 0), a virtual pin, then (30, 40), the length is 70 wherever the
  // pin stands now.
  int64_t sum = 0;
  const term_typ* prev = nullptr;
  for (const link_typ* l = path; l; l = l->next) {
    auto* t = static_cast<const term_typ*>(l->item);
    if (member(t)) continue;
    if (prev) sum += term_distance(prev, t);
    prev = t;
  }
  return sum;
}

}  // namespace

// -- diamonds ----------------------------------------------------------------------------

diamond diamond_of_point(int32_t x, int32_t y, int32_t c) {
  // A point within Manhattan distance c has both u and v within c of the centre's: (10, 4) with c
  // 5 gives u 9..19 and v 1..11. A radius of 0 or less becomes 2.
  if (c <= 0) c = 2;
  int64_t u = int64_t{x} + y, v = int64_t{x} - y;
  return diamond{region_clamp32(u - c), region_clamp32(u + c), region_clamp32(v - c), region_clamp32(v + c)};
}

diamond diamond_grow(const diamond& d, int32_t a) {
  return diamond{region_clamp32(int64_t{d.ulo} - a), region_clamp32(int64_t{d.uhi} + a), region_clamp32(int64_t{d.vlo} - a),
                 region_clamp32(int64_t{d.vhi} + a)};
}

diamond diamond_intersect(const diamond& d1, const diamond& d2) {
  // Ranges that do not meet collapse to the middle of the gap: 0..10 and 20..30 give 15..15.
  // Callers get a compromise point and no sign that the limits conflict.
  auto meet = [](int64_t a, int64_t b, int64_t e, int64_t f, int32_t* lo, int32_t* hi) {
    if (f < a) *lo = *hi = region_clamp32(half(f + 1) + half(a));
    else if (b < e) *lo = *hi = region_clamp32(half(b + 1) + half(e));
    else *lo = region_clamp32(std::max(a, e)), *hi = region_clamp32(std::min(b, f));
  };
  diamond r;
  meet(d1.ulo, d1.uhi, d2.ulo, d2.uhi, &r.ulo, &r.uhi);
  meet(d1.vlo, d1.vhi, d2.vlo, d2.vhi, &r.vlo, &r.vhi);
  return r;
}

void diamond_centre(const diamond& d, int32_t* x, int32_t* y) {
  // For u 9..19 and v 1..11, mu is 14, p is 0 and q is 6, which gives x = 7 + 3 = 10 and y = 7 - 3
  // = 4.
  int64_t mu = half(int64_t{d.uhi} + 1) + half(d.ulo);
  int64_t p = half(d.vlo), q = half(int64_t{d.vhi} + 1);
  *x = region_clamp32(half(mu) + half(p + q + 1));
  *y = region_clamp32(half(mu) + half(1 - p - q));
}

bool diamond_contains(const diamond& d, int32_t x, int32_t y) {
  int64_t u = int64_t{x} + y, v = int64_t{x} - y;
  return d.ulo <= u && u <= d.uhi && d.vlo <= v && v <= d.vhi;
}

// -- regions ------------------------------------------------------------------------------

diamond_typ* region_of(const term_typ* t) {
  return t ? static_cast<diamond_typ*>(region_table().find(t)) : nullptr;
}

diamond_typ* new_region(term_typ* t, const diamond& bounds) {
  // An old record goes first, so a terminal has at most one region; this also drops the length
  // matrix if it covers the terminal.
  forget_region(t);
  auto* r = new (region_pool().alloc()) diamond_typ;
  r->terminal = t;
  r->bounds = r->saved = bounds;
  r->slack = INT32_MAX;
  region_table().insert_keyed(t, r);
  return r;
}

void set_region(diamond_typ* r, const diamond& bounds, bool valid) {
  if (!r) return;
  r->saved = r->bounds;
  r->bounds = bounds;
  // A frozen region takes the new bounds but keeps its via fields, its slack and its other flags.
  // Any other region has all its flags replaced below, the limit flag included.
  if (r->flags & region_flags::kFrozen) {
    r->flags |= region_flags::kValid;
    return;
  }
  r->via_assignment = 0;
  r->via_radius = 0;
  r->slack = INT32_MAX;
  r->flags = valid ? region_flags::kValid : 0;
}

void rekey_region(term_typ* t, term_typ* target) {
  diamond_typ* r = region_of(t);
  if (!r || t == target) return;
  // The record is taken out while terminal still holds the old key, which the hash reads. A region
  // the target already had is discarded.
  region_table().remove_object(r);
  forget_region(target);
  r->terminal = target;
  region_table().insert_keyed(target, r);
}

void drop_or_centre_region(term_typ* t) {
  diamond_typ* r = region_of(t);
  if (!r) return;
  // An invalid or limit-flagged region is discarded and the pin stays where it is; otherwise the
  // pin moves to the centre.
  if (!(r->flags & region_flags::kValid) || (r->flags & region_flags::kLimitFlag)) {
    region_table().remove_object(r);
    free_region(r);
    return;
  }
  diamond_centre(r->bounds, &t->x, &t->y);
}

void forget_region(const term_typ* t) {
  if (diamond_typ* r = region_of(t)) {
    region_table().remove_object(r);
    free_region(r);
  }
  // The matrix holds raw terminal pointers, so it goes when one of them is forgotten. The test
  // reads t->pnet, so call this while the terminal is alive and still on its net.
  if (cached_matrix && t && t->pnet == cached_matrix->net &&
      std::find(cached_matrix->terms.begin(), cached_matrix->terms.end(), t) != cached_matrix->terms.end())
    drop_matrix();
}

void clear_regions() {
  // Records are gathered first and freed only after the table is cleared, so the table does not
  // meet a freed record.
  std::vector<diamond_typ*> all;
  region_table().for_each([](void* rec, void* user) { static_cast<std::vector<diamond_typ*>*>(user)->push_back(
                                                          static_cast<diamond_typ*>(rec)); },
                          &all);
  region_table().clear();
  for (diamond_typ* r : all) free_region(r);
  drop_matrix();
}

int region_count() { return static_cast<int>(region_table().size()); }

int32_t region_neighbours(const term_typ* t, int32_t* nearest_x, int32_t* nearest_y, int32_t* second_x,
                          int32_t* second_y, int32_t* second_slack) {
  diamond_typ* r = region_of(t);
  if (!r) {
    if (second_slack) *second_slack = INT32_MAX;
    return INT32_MAX;
  }
  if (nearest_x) *nearest_x = r->nearest_x;
  if (nearest_y) *nearest_y = r->nearest_y;
  if (second_x) *second_x = r->second_x;
  if (second_y) *second_y = r->second_y;
  if (second_slack) *second_slack = r->slack2;
  return r->slack;
}

void region_set_via_assignment(term_typ* t, int32_t value) {
  if (diamond_typ* r = region_of(t)) r->via_assignment = value;
}

int32_t region_via_assignment(const term_typ* t) {
  diamond_typ* r = region_of(t);
  return r ? r->via_assignment : 0;
}

int32_t virtual_pin_rule_a() {
  // INT32_MAX stands for no usable rule, so callers compute with it in 64 bits. A scale factor of
  // 0 means unscaled.
  int32_t c = pcb_design_rule ? rule_clearance(pcb_design_rule, RULE_WIRE, RULE_WIRE) : -1;
  if (c < 0) return INT32_MAX;
  if (clearance_scale_factor != 0) c = static_cast<int32_t>(c * clearance_scale_factor);
  return c;
}

int32_t virtual_pin_rule_b() {
  int32_t w = pcb_design_rule ? pcb_design_rule->width : -1;
  return w < 0 ? INT32_MAX : w;
}

int32_t region_radius(const term_typ* t, int32_t* centre_x, int32_t* centre_y) {
  diamond_typ* r = region_of(t);
  if (!r) return 0;
  if (centre_x && centre_y) diamond_centre(r->bounds, centre_x, centre_y);
  // h is half the narrower side. With a via radius of 30, a pin with a given position gets 30 if h
  // is 50 and 0 if h is 20; any other pin gets 50 and 30.
  int64_t h = std::min(half(int64_t{r->bounds.uhi} - r->bounds.ulo), half(int64_t{r->bounds.vhi} - r->bounds.vlo));
  int64_t via = r->via_radius;
  if (given_position(t)) return h >= via ? static_cast<int32_t>(via) : 0;
  return region_clamp32(std::max(h, via));
}

void region_set_anchor(term_typ* t, term_typ* anchor, int32_t length) {
  diamond_typ* r = region_of(t);
  if (!r) return;
  // Cleared before the checks, so each early return below leaves a budget of 0; the anchor field
  // keeps its old value then.
  r->budget = 0;
  if (!anchor || (anchor->node() != SMD && anchor->node() != VIA)) return;
  const int64_t A = virtual_pin_rule_a(), B = virtual_pin_rule_b();
  // A known length is reduced by the clearance and capped at nine widths: length 100, clearance 8
  // and width 6 give min(92, 54) = 54.
  if (length >= 0) {
    r->anchor = anchor;
    int64_t budget = std::max<int64_t>(0, length - A);
    if (B != INT32_MAX) budget = std::min(budget, 9 * B);
    r->budget = region_clamp32(budget);
    return;
  }
  term_typ* q = anchor;
  if ((anchor->ttype & term_type::kReal) && anchor->real()) q = anchor->real();
  int32_t cx = 0, cy = 0;
  // Without a length the estimate is the region's radius plus the larger axis offset from its
  // centre to q, less the clearance. It counts only if a guide at q carries one of the flag bits
  // 11 to 13.
  int64_t c = region_radius(t, &cx, &cy) + std::max(std::llabs(int64_t{cx} - q->x), std::llabs(int64_t{cy} - q->y)) - A;
  if (c <= 0 || !t->pnet) return;
  auto carries = [&](guide_typ* list) {
    for (guide_typ* g = list; g; g = g->next)
      if (ends_at(g, q) && (g->flags & ((1u << 11) | (1u << 12) | (1u << 13)))) return true;
    return false;
  };
  if (!carries(t->pnet->first_guides) && !carries(t->pnet->second_guides)) return;
  r->anchor = anchor;
  r->budget = B == INT32_MAX ? 0 : region_clamp32(std::min(c, 9 * B));
}

int32_t region_anchor(const term_typ* t, term_typ** anchor) {
  diamond_typ* r = region_of(t);
  if (anchor) *anchor = r ? r->anchor : nullptr;
  return r ? r->budget : 0;
}

bool region_accepts_point(const term_typ* t, int32_t x, int32_t y) {
  diamond_typ* r = region_of(t);
  if (!r) return false;
  // For a diamond with equal sides this recovers centre and radius from three bounds: u 9..19 and
  // v 1..11 give cx 10, cy 4 and h 5. The test uses the upright square about the centre, which is
  // wider than the diamond.
  int64_t cx = (int64_t{r->bounds.vhi} + r->bounds.ulo) / 2, cy = (int64_t{r->bounds.ulo} - r->bounds.vlo) / 2;
  int64_t h = cx + cy - r->bounds.ulo;
  if (h == 0 && given_position(t)) h = pseudo_inch / 2;
  auto inside = [&](int64_t px, int64_t py) { return std::llabs(px - cx) <= std::llabs(h) && std::llabs(py - cy) <= std::llabs(h); };
  if (inside(x, y)) return true;
  // A point outside is still accepted when the pin itself already lies outside.
  return !inside(t->x, t->y);
}

int32_t virtual_pin_detour(const term_typ* a, const term_typ* b) {
  if (!a || !b) return 0;
  int32_t xlo = std::min(a->x, b->x), xhi = std::max(a->x, b->x), ylo = std::min(a->y, b->y),
          yhi = std::max(a->y, b->y);
  const int64_t A = virtual_pin_rule_a(), B = virtual_pin_rule_b();
  // The room needed is the clearance plus half a width, less the box's shorter side. Clearance 8,
  // width 6, a box of 100 by 20 and a reach radius of 15 give 8 + 3 - 20 + 15 = 6; a negative sum
  // counts as no detour.
  const int64_t f = A + B / 2 - std::min<int64_t>(int64_t{xhi} - xlo, int64_t{yhi} - ylo);
  link_typ* found = nullptr;
  query_rect_objects(&found, xlo, ylo, xhi, yhi, 1, 1, 0, 0);
  int64_t best = 0;
  std::vector<const term_typ*> seen;
  for (link_typ* l = found; l; l = l->next) {
    auto* s = static_cast<shape_typ*>(l->item);
    if (!s || s->objKind() != OBJ_TERM) continue;
    const term_typ* t = s->term();
    if (!t || t == a || t == b || std::find(seen.begin(), seen.end(), t) != seen.end()) continue;
    seen.push_back(t);
    if (t->x < xlo || t->x > xhi || t->y < ylo || t->y > yhi) continue;
    // A via whose real terminal is a is not an obstacle to a's own connection.
    bool tied = t->isVia() && (t->ttype & term_type::kReal) && t->real() == a;
    if (t->node() != PIN && !(t->isVia() && !tied)) continue;
    best = std::max(best, f + t->reach_radius);
  }
  free_links(found);
  return region_clamp32(best);
}

link_typ* find_fromto_path(const guide_typ* g) {
  // The search runs backward from T over the owner's first_guides until it reaches F. The caller
  // owns the returned links; a guide without an owner gives null.
  if (!g || !g->owner) return nullptr;
  term_typ *F = g->from, *T = g->to;
  struct record {
    guide_typ* conn;
    // Index of the record this one extends, -1 at T. An index stays good when recs reallocates as
    // it grows.
    int pred;
    term_typ* entered;  // the end the connection was entered at
    bool dead = false;
  };
  std::vector<record> recs;
  std::vector<int> queue;
  std::vector<guide_typ*> waiting;  // head first
  int found = -1;
  auto far_end = [](const record& r) { return r.conn->from == r.entered ? r.conn->to : r.conn->from; };
  for (guide_typ* c = g->owner->first_guides; c && found < 0; c = c->next) {
    if (ends_at(c, T)) {
      recs.push_back(record{c, -1, T});
      if (far_end(recs.back()) == F) found = static_cast<int>(recs.size()) - 1;
      else queue.push_back(static_cast<int>(recs.size()) - 1);
    } else {
      waiting.insert(waiting.begin(), c);
    }
  }
  while (found < 0) {
    bool extended = false;
    // Each live record takes at most one waiting connection per pass, and new records are visited
    // in the same pass, so the path found need not be the shortest. A connection is used once,
    // which ends the search on loops.
    for (size_t qi = 0; qi < queue.size() && found < 0; ++qi) {
      int ri = queue[qi];
      if (recs[ri].dead) continue;
      term_typ* end = far_end(recs[ri]);
      auto it = std::find_if(waiting.begin(), waiting.end(), [&](guide_typ* c) { return ends_at(c, end); });
      if (it == waiting.end()) {
        recs[ri].dead = true;
        continue;
      }
      guide_typ* c = *it;
      waiting.erase(it);
      recs.push_back(record{c, ri, end});
      int ni = static_cast<int>(recs.size()) - 1;
      queue.push_back(ni);
      extended = true;
      if (ends_at(c, F)) found = ni;
    }
    if (!extended) break;
  }
  link_typ* out = nullptr;
  auto prepend = [&](term_typ* t) {
    if (!term_in_llist(t, out)) push_link(&out, t);
  };
  if (found >= 0) {
    // Following pred leads from F back toward T: for connections T-a and a-F it adds F, then a,
    // then T.
    for (int ri = found; ri >= 0; ri = recs[ri].pred) prepend(far_end(recs[ri]));
    prepend(T);
  } else {
    prepend(F);
    prepend(T);
  }
  return out;
}

// -- neighbours ---------------------------------------------------------------------------

std::vector<link_typ*> make_guide_paths(net_typ* net) {
  // Null entries are kept too, so that entry k still belongs to guide k.
  std::vector<link_typ*> paths;
  for (guide_typ* g = net ? net->second_guides : nullptr; g; g = g->next) paths.push_back(find_fromto_path(g));
  return paths;
}

void free_guide_paths(std::vector<link_typ*>& paths) {
  for (link_typ* p : paths) free_links(p);
  paths.clear();
}

bool length_matrix_exists() { return cached_matrix != nullptr; }

int64_t length_matrix_entry(const term_typ* a, const term_typ* b) {
  int i = term_index(a), j = term_index(b);
  return i < 0 || j < 0 ? 0 : cached_matrix->at(i, j);
}

void build_length_matrix(term_typ* t, const std::vector<link_typ*>& paths) {
  diamond_typ* region = region_of(t);
  net_typ* net = t ? t->pnet : nullptr;
  if (!region || !(region->flags & region_flags::kValid) || !net) {
    drop_matrix();
    return;
  }
  int n = count_terms(net);
  // The same net with the same number of terminals keeps its cells; the subnet numbers are written
  // again in case other code has changed them.
  if (cached_matrix && cached_matrix->net == net && cached_matrix->n == n) {
    for (int i = 0; i < n; ++i) cached_matrix->terms[i]->subnet = i;
  } else {
    drop_matrix();
    cached_matrix = new length_matrix;
    cached_matrix->net = net;
    cached_matrix->n = n;
    int i = 0;
    for (term_typ* q = net->first_term; q; q = q->pterm, ++i) {
      q->subnet = i;
      cached_matrix->terms.push_back(q);
    }
    cached_matrix->cells.assign(static_cast<size_t>(n) * n, 0);
  }
  length_matrix& m = *cached_matrix;
  // Only maxima enter the matrix. A maximum of 0 reads the same as an unknown length.
  auto enter = [&](const guide_typ* g) {
    int32_t mx, mn;
    bool ft;
    if (!get_conn_length_limits(g, &mx, &mn, &ft) || mx == INT32_MAX) return;
    int i = term_index(g->from), j = term_index(g->to);
    if (i < 0 || j < 0) return;
    m.at(i, j) = m.at(j, i) = std::max(0, mx);
  };
  for (guide_typ* g = net->first_guides; g; g = g->next) enter(g);
  struct used_path {
    const guide_typ* guide;
    std::vector<int> terms;
  };
  std::vector<used_path> used;
  size_t k = 0;
  for (guide_typ* g = net->second_guides; g; g = g->next, ++k) {
    if (k >= paths.size() || !paths[k]) continue;
    enter(g);
    int gi = term_index(g->from), gj = term_index(g->to);
    if (gi < 0 || gj < 0 || m.at(gi, gj) == 0) continue;
    used_path up{g, {}};
    for (const link_typ* l = paths[k]; l; l = l->next) up.terms.push_back(term_index(static_cast<term_typ*>(l->item)));
    if (up.terms.size() < 3 || std::count(up.terms.begin(), up.terms.end(), -1)) continue;
    used.push_back(std::move(up));
  }
  auto guide_entry = [&](const used_path& p) { return m.at(term_index(p.guide->from), term_index(p.guide->to)); };
  // A path with exactly one unknown step gives that step the rest of its guide's limit: limit 1000
  // with 300 and 450 known leaves 250. The scan restarts after each fill, as the new value may
  // settle another path.
  for (bool filled = true; filled;) {
    filled = false;
    for (const used_path& p : used) {
      int missing = -1, gaps = 0;
      int64_t sum = 0;
      for (size_t s = 0; s + 1 < p.terms.size(); ++s) {
        int64_t e = m.at(p.terms[s], p.terms[s + 1]);
        if (e == 0) ++gaps, missing = static_cast<int>(s);
        else sum += e;
      }
      if (gaps != 1) continue;
      int64_t v = std::max<int64_t>(0, guide_entry(p) - sum);
      // Writing 0 would leave the step unknown yet set filled, and the loop would not end.
      if (v == 0) continue;
      m.at(p.terms[missing], p.terms[missing + 1]) = m.at(p.terms[missing + 1], p.terms[missing]) = v;
      filled = true;
      break;
    }
  }
  // A terminal on the board's lower left corner is taken as not placed, so distances to it are
  // left out of the sums.
  auto unplaced = [&](const term_typ* q) { return q->x == design_bounds.xlo && q->y == design_bounds.ylo; };
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j) {
      if (m.at(i, j) != 0) continue;
      bool any = false;
      int64_t best = 0;
      for (const used_path& p : used) {
        if (std::find(p.terms.begin(), p.terms.end(), i) == p.terms.end() ||
            std::find(p.terms.begin(), p.terms.end(), j) == p.terms.end())
          continue;
        // Spare length is divided by the number of unknown steps plus one. Limit 1000, 400 known
        // and unknown steps 200 and 100 long leave 300, and u of 3 gives 100.
        int64_t sum = 0, u = 1;
        for (size_t s = 0; s + 1 < p.terms.size(); ++s) {
          int64_t e = m.at(p.terms[s], p.terms[s + 1]);
          if (e != 0) {
            sum += e;
            continue;
          }
          ++u;
          const term_typ *a = m.terms[p.terms[s]], *b = m.terms[p.terms[s + 1]];
          if (!unplaced(a) && !unplaced(b)) sum += term_distance(a, b);
        }
        int64_t v = (guide_entry(p) - sum) / u;
        if (!any || v < best) best = v, any = true;
      }
      // The tightest path's share is added to the pair's present distance. Later pairs in this
      // loop read the value, so the order of the terminals affects the result.
      if (any) m.at(i, j) = m.at(j, i) = term_distance(m.terms[i], m.terms[j]) + best;
    }
}

bool collect_virtual_pin_neighbours(term_typ* t, const link_typ* exclude, const std::vector<link_typ*>* paths,
                                    vp_neighbours& out) {
  out = vp_neighbours{};
  if (!t) {
    out_printf("### pterm == NULL\n");
    return false;
  }
  net_typ* net = t->pnet;
  if (!net) return false;
  // Old marks are cleared over the net; t and the excluded pins are then marked so that guide ends
  // equal to them are not counted.
  for (term_typ* q = net->first_term; q; q = q->pterm) mark(q, false);
  mark(t, true);
  for (const link_typ* l = exclude; l; l = l->next) mark(static_cast<term_typ*>(l->item), true);
  int counted = 0;
  auto count_guide_ends = [&](guide_typ* list) {
    for (guide_typ* g = list; g; g = g->next) {
      if (!ends_at(g, t)) continue;
      for (term_typ* e : {g->from, g->to})
        if (e && !marked(e)) mark(e, true), ++counted;
    }
  };
  if (paths) {
    for (link_typ* p : *paths) {
      link_typ* prev = nullptr;
      for (link_typ* l = p; l; prev = l, l = l->next) {
        if (l->item != t) continue;
        for (link_typ* side : {prev, l->next}) {
          if (!side || term_in_llist(static_cast<term_typ*>(side->item), exclude)) continue;
          ++counted;
          mark(static_cast<term_typ*>(side->item), true);
        }
      }
    }
  } else {
    count_guide_ends(net->second_guides);
  }
  count_guide_ends(net->first_guides);
  out.counted = counted;
  if (counted == 0) return false;
  // From here on a mark means a neighbour that has no record yet.
  mark(t, false);
  for (const link_typ* l = exclude; l; l = l->next) mark(static_cast<term_typ*>(l->item), false);
  std::vector<vp_neighbour>& recs = out.list;
  if (paths) {
    build_length_matrix(t, *paths);
    size_t k = 0;
    for (guide_typ* g = net->second_guides; g; g = g->next, ++k) {
      link_typ* p = k < paths->size() ? (*paths)[k] : nullptr;
      if (!path_contains(p, t)) continue;
      int64_t a = known_length(p);
      term_typ *before = nullptr, *after = nullptr;
      for (link_typ* l = p; l; l = l->next) {
        auto* q = static_cast<term_typ*>(l->item);
        if (q == t) {
          if (l->next && marked(static_cast<term_typ*>(l->next->item))) after = static_cast<term_typ*>(l->next->item);
          break;
        }
        if (marked(q)) before = q;
      }
      if (!before) {
        a = 0;
      } else if (after) {
        int64_t eb = length_matrix_entry(before, t), ea = length_matrix_entry(after, t);
        // Known lengths on both sides replace the even split: each side gets its own maximum.
        if (length_matrix_exists() && eb != 0 && ea != 0) {
          recs.push_back(vp_neighbour{before, nullptr, 0, region_clamp32(eb), 2, false, false});
          recs.push_back(vp_neighbour{after, nullptr, 0, region_clamp32(ea), 2, false, false});
          continue;
        }
        // This leaves the path length outside the stretch from before to after. On A, t, B, C with
        // t a virtual pin, AB 300 and BC 200, a is 500 - 300 = 200.
        a = member(before) || member(after) ? 0 : a - term_distance(before, after);
      } else {
        a = 0;
      }
      size_t first_new = recs.size();
      for (term_typ* side : {before, after})
        if (side) recs.push_back(record_from_guide(g, side));
      bool both = before && after;
      for (size_t i = first_new; i < recs.size(); ++i) {
        vp_neighbour& r = recs[i];
        if (r.kind != 2 && r.kind != 3) continue;
        int64_t limit = r.max_length;
        // Both sides share what the rest of the path leaves: limit 1000 with a of 200 gives each
        // 400.
        r.max_length = region_clamp32(both ? (limit - a) / 2 : limit - a);
        r.path_flag = true;
        if (both) r.partner = i == first_new ? after : before;
      }
    }
    // A side with a maximum of its own passes the difference to its partner: a share of 400
    // against a limit of 250 becomes 2 * 400 - 250 = 550. Looping over a copy keeps the limits
    // read here unaffected by the changes.
    for (const vp_neighbour& r : std::vector<vp_neighbour>(recs)) {
      if (r.partner || r.path_flag || (r.kind != 2 && r.kind != 3)) continue;
      for (vp_neighbour& o : recs)
        if (&o != &r && o.partner == r.term && o.path_flag)
          o.max_length = region_clamp32(2 * int64_t{o.max_length} - r.max_length);
    }
    // Clearing the marks stops the first_guides loop from adding a second record for the same
    // neighbour.
    for (vp_neighbour& r : recs) mark(r.term, false);
  } else {
    for (guide_typ* g = net->second_guides; g; g = g->next) {
      if (!ends_at(g, t)) continue;
      term_typ* e = g->from && marked(g->from) ? g->from : g->to && marked(g->to) ? g->to : nullptr;
      if (!e) continue;
      recs.push_back(record_from_guide(g, e));
      mark(e, false);
    }
  }
  for (guide_typ* g = net->first_guides; g; g = g->next) {
    if (!ends_at(g, t)) continue;
    term_typ* e = g->from && marked(g->from) ? g->from : g->to && marked(g->to) ? g->to : nullptr;
    if (!e) continue;
    recs.push_back(record_from_guide(g, e));
    mark(e, false);
  }
  for (const vp_neighbour& r : recs) {
    if (r.kind == 2 || r.kind == 3) ++out.max_count;
    if (r.kind == 1 || r.kind == 3) ++out.min_count;
  }
  return true;
}

void free_virtual_pin_neighbours(vp_neighbours& n) {
  n.list.clear();
  // The matrix goes too, since it can hold distances taken at the present positions, which placing
  // a pin changes.
  drop_matrix();
}

bool intersect_neighbour_diamonds(const vp_neighbours& n, diamond_typ* region, diamond* d) {
  bool have = region != nullptr;
  diamond D = region ? region->bounds : diamond{};
  bool used = false;
  // Only a maximum is a reach. A minimum taken as a radius would pull the
  // pin onto its neighbour, the one place where the route is shortest; the
  // minimum is left to the elongation of the routed wire.
  if (n.max_count > 0) {
    for (const vp_neighbour& r : n.list) {
      diamond_typ* own = region_of(r.term);
      if (region && !(own && (own->flags & region_flags::kValid))) continue;
      if (r.kind != 2 && r.kind != 3) continue;
      const int32_t c = r.max_length;
      diamond E;
      if (!own) {
        // A neighbour without a region is a fixed point: maxima of 100 around (0, 0) and (150, 0)
        // intersect in a diamond centred on (75, 0).
        E = diamond_of_point(r.term->x, r.term->y, c);
      } else if (!region || !have || given_position(r.term)) {
        E = diamond_grow(own->bounds, c);
      } else {
        // Here both pins can move, so each region grows by half the length, and a diamond of that
        // half around the meeting point becomes the reach.
        int32_t hc = c / 2;
        diamond meet = diamond_intersect(diamond_grow(own->bounds, hc), diamond_grow(D, hc));
        int32_t cx, cy;
        diamond_centre(meet, &cx, &cy);
        E = diamond_of_point(cx, cy, hc);
      }
      D = have ? diamond_intersect(D, E) : E;
      have = used = true;
    }
  }
  // When some neighbours have no limit, the region is narrowed toward the mean of those that are
  // not XYZ points. The radius is the distance from that mean to the region's centre, which puts
  // the old centre on the new border.
  if (!region && have && n.max_count < static_cast<int>(n.list.size()) &&
      n.min_count < static_cast<int>(n.list.size())) {
    int64_t sx = 0, sy = 0, count = 0;
    for (const vp_neighbour& r : n.list)
      if (r.kind == 0 && r.term->node() != XYZ) sx += r.term->x, sy += r.term->y, ++count;
    if (count) {
      int32_t mx = static_cast<int32_t>(sx / count), my = static_cast<int32_t>(sy / count), cx, cy;
      diamond_centre(D, &cx, &cy);
      D = diamond_intersect(D, diamond_of_point(mx, my, region_clamp32(manhattan(mx, my, cx, cy))));
    }
  }
  // The result is true only if some maximum took part. With a region given and none used, d is
  // that region's bounds; without a region, d is left as it was.
  if (have) *d = D;
  return used;
}
