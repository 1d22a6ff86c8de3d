// Coupling matches of a pair's facing points, the uncoupled ends of a path,
// the phase checks and the readers of pair-rule values.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "database/links.h"
#include "database/net.h"
#include "database/pair_access.h"
#include "database/pair_measure.h"
#include "database/path_list.h"
#include "database/term.h"
#include "database/units.h"
#include "database/wire.h"
#include "database/wire_length.h"
#include "database/routing/pair_rule_values.h"
#include "database/pair_hugging.h"
#include "database/rules.h"

void measure_forget_wire_stretches(const wire_typ* wire);

namespace {

const double kSin45 = std::sin(M_PI / 4.0);

// Allocated once and never freed, so it stays usable while other statics are destroyed. It holds
// the address of each record coupling_record_of has made and measure_forget_wire has not yet
// deleted.
std::unordered_set<coupling_record*>& live_records() {
  static auto* set = new std::unordered_set<coupling_record*>;
  return *set;
}

// The set lookup must come before rec->wire is read, because measure_forget_wire leaves the given
// wire's own coupling pointer set after deleting the record. The last test, that the record names
// this wire on one side, also covers a new record allocated at the old address.
coupling_record* live_record_of(const wire_typ* wire) {
  auto* rec = wire ? static_cast<coupling_record*>(wire->coupling) : nullptr;
  if (!rec || !live_records().count(rec) || (rec->wire != wire && rec->partner != wire)) return nullptr;
  return rec;
}

double distance(double x0, double y0, double x1, double y1) { return std::hypot(x1 - x0, y1 - y0); }

bool same_point(const match_record& a, const match_record& b) { return a.x == b.x && a.y == b.y; }

// The foot of the perpendicular from (x, y) to segment s0-s1, when it lies on it.
bool perpendicular_foot(int32_t x, int32_t y, const measure_point& s0, const measure_point& s1, int32_t* fx,
                        int32_t* fy) {
  // Codes 1 and 2 are handled as vertical, 3 and 4 as horizontal, 5 to 8 as the two diagonals, and
  // higher ones as free slopes.
  int code = measure_direction(s0.x, s0.y, s1.x, s1.y);
  if (code == 0) return false;
  double A = double(s1.y) - s0.y, B = double(s0.x) - s1.x, C = -(A * s0.x + B * s0.y);
  double norm = std::sqrt(A * A + B * B);
  auto line_distance = [&](double px, double py) { return std::fabs(A * px + B * py + C) / norm; };
  int64_t rx, ry;
  if (code <= 2) {
    rx = s0.x, ry = y;
  } else if (code <= 4) {
    rx = x, ry = s0.y;
  } else if (code <= 8) {
    // X is the perpendicular distance split into equal x and y steps. The foot lies on one side of
    // the point, so both sides are tried and the one nearer the line wins. For (60, 20) and the
    // line y = x, X is about 20, the candidates are near (80, 0) and (40, 40), and the second is
    // taken.
    double X = line_distance(x, y) * kSin45;
    int64_t c1x, c1y, c2x, c2y;
    if (code <= 6) c1x = int64_t(x + X), c1y = int64_t(y - X), c2x = int64_t(x - X), c2y = int64_t(y + X);
    else c1x = int64_t(x + X), c1y = int64_t(y + X), c2x = int64_t(x - X), c2y = int64_t(y - X);
    if (line_distance(double(c2x), double(c2y)) > line_distance(double(c1x), double(c1y))) rx = c1x, ry = c1y;
    else rx = c2x, ry = c2y;
  } else {
    double dx = double(s1.x) - s0.x, dy = double(s1.y) - s0.y;
    double t = ((x - s0.x) * dx + (y - s0.y) * dy) / (dx * dx + dy * dy);
    rx = int64_t(s0.x + t * dx), ry = int64_t(s0.y + t * dy);
  }
  // Must precede the casts below, which would otherwise change an out-of-range value silently.
  if (rx < INT32_MIN || rx > INT32_MAX || ry < INT32_MIN || ry > INT32_MAX) return false;
  // The foot so far belongs to the endless line; one beyond either end of the segment is dropped
  // here.
  if (!measure_on_edge(int32_t(rx), int32_t(ry), s0.x, s0.y, s1.x, s1.y)) return false;
  *fx = int32_t(rx), *fy = int32_t(ry);
  return true;
}

// A facing match of vertex v (index vi of line P) against segment j of line
// Q; false when none is made.
bool facing_match(const measure_point* p, int np, int vi, const measure_point* q, int nq, int j, int32_t lower,
                  int32_t upper, int32_t* fx, int32_t* fy) {
  const measure_point& v = p[vi];
  // Directions from v to its neighbours on its own line, 0 where the line ends.
  int next_code = vi + 1 < np ? measure_direction(v.x, v.y, p[vi + 1].x, p[vi + 1].y) : 0;
  int prev_code = vi > 0 ? measure_direction(v.x, v.y, p[vi - 1].x, p[vi - 1].y) : 0;
  if (!perpendicular_foot(v.x, v.y, q[j], q[j + 1], fx, fy)) return false;
  // The distance is cut to whole units before the inclusive window test: with a window of 10 to
  // 12, 12.9 passes as 12 and 9.9 fails as 9.
  int64_t d = int64_t(distance(v.x, v.y, *fx, *fy));
  if (d < lower || d > upper) return false;
  // A foot in the direction of v's own line lies ahead of or behind the trace, not beside it, so
  // it is no facing point.
  int foot_code = measure_direction(v.x, v.y, *fx, *fy);
  if (foot_code == next_code || foot_code == prev_code) return false;
  // v lies along the following segment, seen from its shared end.
  if (*fx == q[j + 1].x && *fy == q[j + 1].y && j + 2 < nq &&
      foot_code == measure_direction(q[j + 2].x, q[j + 2].y, *fx, *fy))
    return false;
  return true;
}

// Inserts a pair (W record, W' record) walking back from the tail.
void place_pair(std::vector<match_record>& list, const match_record& w, const match_record& wp,
                const measure_point* partner_line) {
  const measure_point& first = partner_line[wp.index];
  double dist = distance(first.x, first.y, wp.x, wp.y);
  auto insert_at = [&](size_t pos) {
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(pos), {w, wp});
  };
  // Entries go in twos, the W record at the even place and the W' record after it; the walk
  // compares partner indexes.
  for (int k = static_cast<int>(list.size()) / 2 - 1; k >= 0; --k) {
    const match_record &a = list[2 * k], &b = list[2 * k + 1];
    // Two vertices that face each other are found by both passes of measure_coupling_matches, so
    // the second find is dropped.
    if (same_point(a, w) && same_point(b, wp)) return;
    if (b.index < wp.index) return insert_at(2 * k + 2);
    if (b.index == wp.index) {
      bool farther = dist > distance(first.x, first.y, b.x, b.y);
      return insert_at(farther ? 2 * k + 2 : 2 * k);
    }
  }
  // Reached only when the list is empty or each listed pair has a higher partner index.
  insert_at(0);
}

// Whether a record of the stretch list lies on the centre line between two
// match records.
bool stretch_holds(const stretch_list* list, const measure_point* line, int n, const match_record& r1,
                   const match_record& r2) {
  if (!list || list->points.empty()) return false;
  // Stretch points come in start and end twos; an odd count has no complete pairing and counts as
  // a hit.
  if (list->points.size() % 2) return true;
  if (r2.index < r1.index) return false;
  // For records on segments 1 and 3 the stretch is checked as r1 to line[2], line[2] to line[3],
  // then line[3] to r2.
  auto on = [&](int32_t px, int32_t py) {
    if (r1.index == r2.index) return measure_on_edge(px, py, r1.x, r1.y, r2.x, r2.y);
    if (r1.index + 1 < n && measure_on_edge(px, py, r1.x, r1.y, line[r1.index + 1].x, line[r1.index + 1].y))
      return true;
    for (int i = r1.index + 1; i < r2.index && i + 1 < n; ++i)
      if (measure_on_edge(px, py, line[i].x, line[i].y, line[i + 1].x, line[i + 1].y)) return true;
    return r2.index < n && measure_on_edge(px, py, line[r2.index].x, line[r2.index].y, r2.x, r2.y);
  };
  for (const stretch_point& p : list->points)
    if (on(p.x, p.y)) return true;
  return false;
}

// Gives each record its length along its own line, even entries on the wire and odd ones on the
// partner, then adds a closing pair at the two line ends. On (0,0), (100,0), (100,50) a record of
// index 1 at (100,20) gets 100 + 20 = 120. Both lines need at least one point.
void set_match_lengths(coupling_record* rec, const measure_point* wl, int nw, const measure_point* pl, int np) {
  std::vector<double> cw(nw, 0.0), cp(np, 0.0);
  for (int i = 1; i < nw; ++i) cw[i] = cw[i - 1] + distance(wl[i - 1].x, wl[i - 1].y, wl[i].x, wl[i].y);
  for (int i = 1; i < np; ++i) cp[i] = cp[i - 1] + distance(pl[i - 1].x, pl[i - 1].y, pl[i].x, pl[i].y);
  for (size_t i = 0; i < rec->matches.size(); ++i) {
    match_record& m = rec->matches[i];
    const measure_point* line = i % 2 ? pl : wl;
    const std::vector<double>& cum = i % 2 ? cp : cw;
    int idx = std::min<int>(m.index, static_cast<int>(cum.size()) - 1);
    m.length = cum[idx] + distance(line[idx].x, line[idx].y, m.x, m.y);
  }
  match_record we{wl[nw - 1].x, wl[nw - 1].y, MATCH_NEW, nw - 1, cw[nw - 1], 0.0};
  match_record pe{pl[np - 1].x, pl[np - 1].y, MATCH_NEW, np - 1, cp[np - 1], 0.0};
  rec->matches.push_back(we);
  rec->matches.push_back(pe);
}

// Codes each pair by the interval that follows it, then keeps only the pairs where the code
// changes. With C for coupled and U for uncoupled, U C C U C U becomes C U C U, and
// set_match_lengths adds the closing pair. A result that is not empty therefore has at least four
// records.
void classify_coupling_matches(coupling_record* rec, const stretch_list* ws, const stretch_list* ps,
                               const measure_point* wl, int nw, const measure_point* pl, int np) {
  std::vector<match_record>& m = rec->matches;
  if (m.size() % 2) return;
  // A single pair bounds no interval, so nothing can be called coupled.
  if (m.size() <= 2) {
    m.clear();
    return;
  }
  size_t pairs = m.size() / 2;
  for (size_t k = 0; k + 1 < pairs; ++k) {
    // A stretch point on either line is enough to make the interval uncoupled for both.
    bool uncoupled = stretch_holds(ws, wl, nw, m[2 * k], m[2 * k + 2]) ||
                     stretch_holds(ps, pl, np, m[2 * k + 1], m[2 * k + 3]);
    m[2 * k].code = m[2 * k + 1].code = uncoupled ? MATCH_UNCOUPLED : MATCH_COUPLED;
  }
  // No interval follows the last pair, so it is coded uncoupled and always kept.
  m[2 * pairs - 2].code = m[2 * pairs - 1].code = MATCH_UNCOUPLED;
  std::vector<match_record> kept;
  bool started = false;
  for (size_t k = 0; k < pairs; ++k) {
    int code = m[2 * k].code;
    bool last = k + 1 == pairs;
    // Leading uncoupled pairs are skipped, so the first kept pair is where coupling begins, or the
    // last pair when it never does.
    if (!started) {
      if (code != MATCH_COUPLED && !last) continue;
      started = true;
    } else if (!last && code == kept[kept.size() - 2].code) {
      continue;
    }
    kept.push_back(m[2 * k]);
    kept.push_back(m[2 * k + 1]);
  }
  m = std::move(kept);
  set_match_lengths(rec, wl, nw, pl, np);
}

int64_t wire_list_length(link_typ* path) {
  int64_t sum = 0;
  for (link_typ* l = path; l; l = l->next) sum += wire_weighted_length(static_cast<wire_typ*>(l->item));
  return sum;
}

bool deleting(const term_typ* t) { return (t->kind_word & term_kind::kBeingDeleted) != 0; }

// A missing path gives INT64_MAX, so an unreachable terminal compares as the farthest;
// wire_list_length alone would give 0.
int64_t path_length_between(term_typ* a, term_typ* b) {
  if (a == b) return 0;
  link_typ* path = wires_between_terms(a, b, false);
  int64_t len = path ? wire_list_length(path) : INT64_MAX;
  free_links(path);
  return len;
}

}  // namespace

// Both wires of a pair share one record. The wire's own pointer is tried first, then the
// partner's, and only then is a record made and hung on both, so measuring from either side fills
// the same matches.
coupling_record* coupling_record_of(wire_typ* wire) {
  if (!wire || !wire->net() || !wire->guide || !dp_conn_paired(wire)) return nullptr;
  if (coupling_record* own = live_record_of(wire)) return own;
  wire_typ* partner = find_hug_pair_wire(wire);
  if (coupling_record* theirs = live_record_of(partner)) return theirs;
  auto* rec = new coupling_record;
  rec->wire = wire;
  rec->partner = partner;
  live_records().insert(rec);
  wire->coupling = rec;
  if (partner) partner->coupling = rec;
  return rec;
}

coupling_record* own_coupling_record(const wire_typ* wire) { return live_record_of(wire); }

// Looks up like coupling_record_of but never creates a record, so a null result is normal.
const coupling_record* existing_coupling_record(const wire_typ* wire) {
  if (const coupling_record* own = live_record_of(wire)) return own;
  return live_record_of(find_hug_pair_wire(wire));
}

// Returns -1 when the wire or its partner cannot be measured and 0 otherwise, even with no match
// found. Even records belong to the wire passed in, whichever side the shared record names first,
// so measuring the partner later swaps the sides. Wire (0,0)-(100,0) and partner (0,10)-(100,10),
// with 10 in the window and no stretches, give pairs at x = 0 and x = 100 plus the closing pair:
// six records.
int measure_coupling_matches(wire_typ* wire) {
  if (!wire || !wire->net() || !wire->guide || !dp_conn_paired(wire) || !wire->shape) return -1;
  wire_typ* partner = find_hug_pair_wire(wire);
  if (!partner || !partner->shape) return -1;
  coupling_record* rec = coupling_record_of(wire);
  if (!rec) return -1;
  rec->matches.clear();
  int32_t upper, lower;
  measure_coupling_window(wire, &upper, &lower);
  measure_state& st = measure_state::instance();
  // The lines sit in the shared measure_state, partner in a and wire in b, and last only until a
  // buffer is filled again.
  int np = measure_centre_line(partner, st.a);
  int nw = measure_centre_line(wire, st.b);
  if (np < 2 || nw < 2) return 0;
  const measure_point *pl = st.a, *wl = st.b;
  int32_t fx, fy;
  // Partner vertices go first and in order, so the list enters the second pass sorted by partner
  // index, which place_pair relies on.
  for (int e = 0; e < np; ++e)
    for (int j = 0; j + 1 < nw; ++j)
      if (facing_match(pl, np, e, wl, nw, j, lower, upper, &fx, &fy)) {
        rec->matches.push_back(match_record{fx, fy, MATCH_NEW, j});
        rec->matches.push_back(match_record{pl[e].x, pl[e].y, MATCH_NEW, e});
      }
  for (int j = 0; j < nw; ++j)
    for (int e = 0; e + 1 < np; ++e)
      if (facing_match(wl, nw, j, pl, np, e, lower, upper, &fx, &fy))
        place_pair(rec->matches, match_record{wl[j].x, wl[j].y, MATCH_NEW, j}, match_record{fx, fy, MATCH_NEW, e},
                   pl);
  if (rec->matches.empty()) return 0;
  classify_coupling_matches(rec, wire_stretch_list(wire), wire_stretch_list(partner), wl, nw, pl, np);
  double factor = wire_time_length_factor(wire);
  if (factor <= 0) factor = 0;
  // Runs after classification so that the closing pair gets a delay too; partner records use this
  // wire's factor as well.
  for (match_record& m : rec->matches) m.delay = factor * m.length;
  return 0;
}

// Sums the uncoupled stretch pieces before the first kept pair (end 1) or from the last kept pair
// on (any other end). It reads an existing record and never measures, so measure_coupling_matches
// must have run before; otherwise the result is 0.
double measure_uncoupled_ends(wire_typ* wire, int end) {
  if (!wire || !dp_conn_paired(wire)) return 0.0;
  coupling_record* rec = live_record_of(wire);
  if (!rec || rec->count() < 4 || rec->count() % 2) return 0.0;
  measure_state& st = measure_state::instance();
  int n = measure_centre_line(wire, st.b);
  if (n < 2) return 0.0;
  const measure_point* line = st.b;
  const measure_point& last = line[n - 1];
  const std::vector<match_record>& m = rec->matches;
  size_t fin = m.size() - 2;
  // The record may have been measured from either side, so the closing pair tells which column is
  // this wire's. If neither matches the line's present end, the result is 0.
  bool own_side = m[fin].x == last.x && m[fin].y == last.y;
  bool other_side = !own_side && m[fin + 1].x == last.x && m[fin + 1].y == last.y;
  if (!own_side && !other_side) return 0.0;
  // fin is the closing pair, so fin - 2 is the last pair kept by classification.
  size_t ref_pair = end == 1 ? 0 : fin - 2;
  const match_record& ref = m[ref_pair + (other_side ? 1 : 0)];
  stretch_list* list = wire_stretch_list(wire);
  if (!list || list->points.empty() || list->points.size() % 2) return 0.0;
  auto from_first = [&](int32_t x, int32_t y, int seg) {
    seg = std::clamp(seg, 0, n - 1);
    return distance(line[seg].x, line[seg].y, x, y);
  };
  double ref_dist = from_first(ref.x, ref.y, ref.index);
  const std::vector<stretch_point>& p = list->points;
  double sum = 0.0;
  auto piece = [&](size_t i) { return distance(p[i].x, p[i].y, p[i + 1].x, p[i + 1].y); };
  if (end == 1) {
    // A piece counts whole by where it starts. With the reference 40 along segment 0 and pieces
    // 0-30 and 60-80, the first adds 30 and the second ends the loop.
    for (size_t i = 0; i + 1 < p.size(); i += 2) {
      double d = from_first(p[i].x, p[i].y, p[i].segment);
      if (!(p[i].segment < ref.index || (p[i].segment == ref.index && d < ref_dist))) break;
      sum += piece(i);
    }
  } else {
    // Steps back over whole pieces; testing i before subtracting keeps the unsigned index from
    // wrapping.
    for (size_t i = p.size(); i >= 2; i -= 2) {
      size_t k = i - 2;
      double d = from_first(p[k].x, p[k].y, p[k].segment);
      if (!(p[k].segment > ref.index || (p[k].segment == ref.index && d >= ref_dist))) break;
      sum += piece(k);
    }
  }
  return sum;
}

// Only the outer ends count: the start of the path's first wire and the tail of its last, which
// may be the same wire.
double pin_pair_uncoupled_ends(term_typ* a, term_typ* b) {
  term_typ *first = nullptr, *second = nullptr;
  order_pin_pair(a, b, &first, &second);
  if (!first || !second) return 0.0;
  link_typ* path = find_oriented_wire(first, second);
  if (!path) return 0.0;
  double sum = measure_uncoupled_ends(static_cast<wire_typ*>(path->item), 1) +
               measure_uncoupled_ends(static_cast<wire_typ*>(final_slink(path)->item), 2);
  free_links(path);
  return sum;
}

double net_uncoupled_ends(net_typ* net) {
  if (!dp_net_paired(net)) return 0.0;
  link_typ* pairs = pair_pin_pairs(net);
  if (!pairs || !pairs->next) {
    free_links(pairs);
    return 0.0;
  }
  link_typ* last_pair = pairs;
  // The list is flat, two cells to a pair, so the step is two and last_pair stops on the first
  // cell of the final pair.
  for (link_typ* l = pairs; l && l->next; l = l->next->next) last_pair = l;
  double sum = 0.0;
  auto path_end = [&](link_typ* pair, int end) {
    link_typ* path = find_oriented_wire(static_cast<term_typ*>(pair->item), static_cast<term_typ*>(pair->next->item));
    if (!path) return 0.0;
    wire_typ* w = static_cast<wire_typ*>(end == 1 ? path->item : final_slink(path)->item);
    double v = measure_uncoupled_ends(w, end);
    free_links(path);
    return v;
  };
  sum = path_end(pairs, 1) + path_end(last_pair, 2);
  free_links(pairs);
  return sum;
}

// Returns a flat list of first and second terminals that the caller frees. With daisy ordering,
// source S, loads A and B and a terminator give S A S B. Otherwise it is the one pair with the
// longest path between its terminals.
link_typ* pair_pin_pairs(net_typ* net) {
  if (!net) return nullptr;
  link_typ* out = nullptr;
  auto pin_like = [](const term_typ* t) { return t->isPinOrSmd() && !deleting(t); };
  if (net->own_rule && net->own_rule->reorder == REORDER_DAISY) {
    for (term_typ* s = net->first_term; s; s = s->pterm) {
      if (!pin_like(s) || !(s->pin_type & term_pin_type::kSource)) continue;
      for (term_typ* t = net->first_term; t; t = t->pterm) {
        if (t == s || !pin_like(t) || (t->pin_type & (term_pin_type::kSource | term_pin_type::kTerminator)))
          continue;
        link_at_end(&out, s, true);
        link_at_end(&out, t, true);
      }
    }
    return out;
  }
  term_typ *best_a = nullptr, *best_b = nullptr;
  // Starting below 0 lets a pair without a path, of length 0, still be chosen on an unrouted net.
  int64_t best = -1;
  for (term_typ* a = net->first_term; a; a = a->pterm) {
    if (!pin_like(a)) continue;
    for (term_typ* b = a->pterm; b; b = b->pterm) {
      if (!pin_like(b)) continue;
      link_typ* path = wires_between_terms(a, b, false);
      int64_t len = wire_list_length(path);
      free_links(path);
      if (len > best) best = len, best_a = a, best_b = b;
    }
  }
  if (!best_a) return nullptr;
  // Puts the left terminal first, or the lower one at equal x, so the result does not depend on
  // terminal order.
  if (best_b->x < best_a->x || (best_b->x == best_a->x && best_b->y < best_a->y)) std::swap(best_a, best_b);
  link_at_end(&out, best_a, true);
  link_at_end(&out, best_b, true);
  return out;
}

void order_pin_pair(term_typ* a, term_typ* b, term_typ** first, term_typ** second) {
  *first = *second = nullptr;
  if (!a || !b || deleting(a) || deleting(b)) return;
  *first = a, *second = b;
  net_typ* net = a->net();
  link_typ* pairs = pair_pin_pairs(net);
  term_typ* head = pairs ? static_cast<term_typ*>(pairs->item) : nullptr;
  free_links(pairs);
  // Swaps only when b is strictly nearer the net's first listed terminal; ties, and two
  // unreachable terminals, keep the given order.
  if (head && path_length_between(b, head) < path_length_between(a, head)) *first = b, *second = a;
}

// Finds the text anywhere, also inside a longer word: "on" in "control" gives 1.
int find_word_in_text(const char* text, const char* word) {
  if (!text || !word) return -1;
  const char* at = std::strstr(text, word);
  return at ? static_cast<int>(at - text) : -1;
}

void trim_blanks(char* text) {
  if (!text) return;
  size_t start = 0, len = std::strlen(text);
  while (start < len && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
  while (len > start && std::isspace(static_cast<unsigned char>(text[len - 1]))) --len;
  // The ranges can overlap, hence memmove. Text of blanks only ends up empty.
  std::memmove(text, text + start, len - start);
  text[len - start] = '\0';
}

// Scales by the current resolution and rounds halves away from zero: "0.5" at resolution 25 is
// 12.5 and gives 13. Text after the number is ignored, and text without one gives 0.
int32_t parse_pair_length(const char* text) {
  if (!text || !*text) return 0;
  double v = std::strtod(text, nullptr) * current_resolution();
  double r = std::round(v);
  // Written as a negated test so that a NaN is caught here too, before the cast.
  if (!(r > -2147483647.0)) return -2147483647;
  if (r > 2147483647.0) return 2147483647;
  return static_cast<int32_t>(r);
}

// Not a boolean: "on" is 0, "off" is 1 and anything else, other letter case included, is -1.
int parse_on_off_word(const char* text) {
  if (!text) return -1;
  if (std::strcmp(text, "on") == 0) return 0;
  if (std::strcmp(text, "off") == 0) return 1;
  return -1;
}

int parse_phase_control_word(const char* text) {
  if (!text) return -1;
  if (std::strcmp(text, "individual") == 0) return 0;
  if (std::strcmp(text, "total") == 0) return 1;
  return -1;
}

// Has to run while both wires of the record still exist, since it writes to the other wire's
// coupling pointer. The shared record goes for both, so the other wire must be measured again.
void measure_forget_wire(const wire_typ* wire) {
  if (!wire) return;
  measure_forget_wire_stretches(wire);
  if (coupling_record* rec = live_record_of(wire)) {
    if (rec->partner && rec->partner != wire && rec->partner->coupling == rec) rec->partner->coupling = nullptr;
    if (rec->wire && rec->wire != wire && rec->wire->coupling == rec) rec->wire->coupling = nullptr;
    live_records().erase(rec);
    delete rec;
  }
  if (measure_state* st = measure_state::existing(); st && st->wire == wire) st->wire = nullptr, st->showing = 0;
}
