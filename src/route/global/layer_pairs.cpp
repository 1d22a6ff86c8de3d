// Layer pairs of global routing: the candidate pairs ordered by free
// capacity, the pairs chosen by electrical figures, and the assignment of
// a pair to a gnet through the layer cost factors.
#include "route/global/layer_pairs.h"

#include <algorithm>
#include <vector>

#include "database/layers.h"
#include "database/properties.h"
#include "database/units.h"
#include "route/global/groute_model.h"
#include "route/global/groute_search.h"
#include "route/global/length_detours.h"

namespace {

// The candidate list owns its nodes; cursor and tail only point into it. rc_pair is owned on its
// own and is not linked into the list. Nets borrow these pointers through layer_pair, so
// free_layer_pairs has to clear them too.
glayer_pair_typ* candidate_pairs = nullptr;
glayer_pair_typ* cursor = nullptr;
glayer_pair_typ* tail = nullptr;
glayer_pair_typ* rc_pair = nullptr;

int layer_direction(int z) {
  const layer_typ* l = layer_record(z);
  return l ? l->direction : 0;
}

int pair_free(const glayer_pair_typ* p) { return glayer.info[p->layer_a].free_tracks + glayer.info[p->layer_b].free_tracks; }

// The layer property as a number; false when missing or not numeric.
bool layer_number(int z, const char* name, double* out) {
  // out is left untouched on failure, so callers must handle false themselves.
  layer_typ* l = layer_record(z);
  if (!l) return false;
  int object_kind = PROP_LAYER, kind = 0;
  property_value_text value;
  if (find_object_property(l, &object_kind, name, &value, &kind, false) != 0) return false;
  if (kind == 1) *out = value.int_value;
  else if (kind == 2) *out = value.real_value;
  else return false;
  return true;
}

// The better pair by a per-layer figure: the smaller minimum, then the
// smaller maximum; the first found on a full tie.
bool choose_by(const std::vector<double>& figure, int* best_i, int* best_j) {
  // One negative figure on any layer rejects the whole choice, which is how layer_rc_per_length
  // reports a layer it cannot rate. With figures 3, 1, 2 and all pairs valid, pairs 1-2 and 2-3
  // tie on the minimum 1, and 2-3 wins by its smaller maximum.
  for (int z = 1; z <= glayer.n; ++z)
    if (figure[z] < 0) return false;
  bool found = false;
  double best_min = 0, best_max = 0;
  for (int i = 1; i <= glayer.n; ++i)
    for (int j = i + 1; j <= glayer.n; ++j) {
      if (!layer_pair_valid(i, j)) continue;
      const double lo = std::min(figure[i], figure[j]), hi = std::max(figure[i], figure[j]);
      if (!found || lo < best_min || (lo == best_min && hi < best_max)) {
        found = true;
        best_min = lo, best_max = hi;
        *best_i = i, *best_j = j;
      }
    }
  return found;
}

}  // namespace

bool layer_pair_valid(int i, int j) {
  if (i < 1 || j <= i || j > glayer.n || glayer.pair_via.empty() || !glayer.pair_via[glayer.idx(i, j)]) return false;
  const int style = groute.local_direction_mode;
  // Stand-in until the layers keep the conduit direction that the
  // layer-direction command sets: the conduit style weighs the routing
  // directions as the layer-panel style does.
  if (style != 2 && style != 3) return false;
  const int a = layer_direction(i), b = layer_direction(j);
  // Only two vertical or two horizontal layers are refused; a layer with some other direction may
  // pair with either.
  return !((a == LAYER_VERTICAL && b == LAYER_VERTICAL) || (a == LAYER_HORIZONTAL && b == LAYER_HORIZONTAL));
}

void build_layer_pairs() {
  free_layer_pairs();
  for (int z = 1; z <= glayer.n; ++z) {
    glayer_info& g = glayer.info[z];
    g.free_tracks = 0;
    g.utilisation = 100;
    // At least 1, because the unit is a divisor below.
    const int32_t unit = std::max(g.track_unit, 1);
    for (int r = 1; r <= gtile_grid.rows; ++r)
      for (int c = 1; c <= gtile_grid.cols; ++c) {
        const gtile_typ* t = gtile_grid.at(c, r, z);
        if (!t) continue;
        const int32_t v = t->cap_v - t->use_v, h = t->cap_h - t->use_h;
        const uint32_t pref = (t->dir_word & gtile_dir::kPreferMask) >> 8;
        // The division truncates per tile, so leftovers do not add up across tiles: 50 free at a
        // unit of 20 gives 2 tracks. An overfilled tile has a negative remainder and can lower the
        // sum. Without a preferred direction the scarcer one counts.
        g.free_tracks += (pref == 2 ? v : pref == 1 ? h : std::min(h, v)) / unit;
      }
  }
  std::vector<glayer_pair_typ*> list;
  // Each pair goes in at the front, so the stable sort below leaves pairs with equal capacity in
  // reverse order of discovery.
  for (int i = 1; i <= glayer.n; ++i)
    for (int j = i + 1; j <= glayer.n; ++j)
      if (layer_pair_valid(i, j)) list.insert(list.begin(), new glayer_pair_typ{nullptr, i, j, 0});
  std::stable_sort(list.begin(), list.end(), [](const glayer_pair_typ* a, const glayer_pair_typ* b) {
    return -pair_free(a) < -pair_free(b);
  });
  for (size_t k = 0; k < list.size(); ++k) list[k]->next = k + 1 < list.size() ? list[k + 1] : nullptr;
  candidate_pairs = cursor = list.empty() ? nullptr : list.front();
  tail = list.empty() ? nullptr : list.back();
}

void reset_layer_utilisation() {
  for (int z = 1; z <= glayer.n; ++z) glayer.info[z].utilisation = 100;
}

void advance_layer_pair_cursor() {
  for (glayer_pair_typ* p = cursor; p; p = p->next) {
    if (p->kind != 0) continue;
    const int a = glayer.info[p->layer_a].free_tracks, b = glayer.info[p->layer_b].free_tracks;
    // A pair needs at least twice the free tracks of the tail pair: with 100 at the tail, 180 ends
    // the search. The list runs from most to least free, so the pairs behind would fail as well.
    if (tail && a + b < 2 * pair_free(tail)) break;
    const glayer_info& ga = glayer.info[p->layer_a];
    const glayer_info& gb = glayer.info[p->layer_b];
    // Dividing before multiplying rounds down to whole hundreds: 250 free tracks at utilisation
    // 100 allow a length of 200, and fewer than 100 tracks allow none.
    if ((a / 100) * ga.utilisation >= ga.h_length + ga.v_length && (b / 100) * gb.utilisation >= gb.h_length + gb.v_length) {
      cursor = p;
      return;
    }
  }
  // A null cursor stays null on later calls, until build_layer_pairs starts the list afresh.
  cursor = nullptr;
}

double layer_rc_per_length(int z) {
  double side = 0, area = 0, sheet = 0;
  if (!layer_number(z, "side_wall_capacitance_coeff", &side)) side = 0;
  if (!layer_number(z, "area_capacitance_coeff", &area) || !layer_number(z, "sheet_resistance", &sheet)) return -1;
  const double w = to_user_units(z >= 1 && z <= glayer.n ? glayer.info[z].wire_width : 0);
  if (w == 0) return -1;
  // Capacitance per length (area part plus two side walls) times resistance per length. Width 2,
  // area 3, side 1 and sheet 4 give (6 + 2) * 2 = 16.
  return (w * area + 2 * side) * (sheet / w);
}

void choose_rc_layer_pair() {
  std::vector<double> figure(glayer.n + 1, 0.0);
  for (int z = 1; z <= glayer.n; ++z) figure[z] = layer_rc_per_length(z);
  int i = 0, j = 0;
  // Returning before the delete keeps the earlier pair when no choice is possible.
  if (!choose_by(figure, &i, &j)) return;
  delete rc_pair;
  rc_pair = new glayer_pair_typ{nullptr, i, j, 1};
}

glayer_pair_typ* choose_delay_layer_pair() {
  const std::vector<double>& w = groute_delay_weights();
  // The weights come from the last layer_delay_weights call; entry 0 is not positive when no layer
  // had a factor.
  if (static_cast<int>(w.size()) < glayer.n + 1 || w[0] <= 0) return nullptr;
  int i = 0, j = 0;
  if (!choose_by(w, &i, &j)) return nullptr;
  // The new node goes in front of the list, which then owns it. The cursor does not move, and its
  // search skips this kind.
  candidate_pairs = new glayer_pair_typ{candidate_pairs, i, j, 2};
  if (!tail) tail = candidate_pairs;
  return candidate_pairs;
}

void assign_layer_pair(gnet_typ* net, bool bundle_phase, int last_pass, int pass, bool first_wire, int length_state) {
  if (!net) return;
  const bool critical = (net->route_flags & gnet_route_flags::kCritical) != 0;
  if (!(pass == 1 || critical || length_state == 2)) return;
  for (int z = 1; z <= glayer.n; ++z) {
    // A cost already set on any layer blocks the assignment, so the costs must be back at zero
    // before a net is handled.
    if (glayer.info[z].cost_a != 0) return;
    const layer_typ* l = layer_record(z);
    if (l && (l->kind_flags & layer_kind_bits::kSignal) && !l->routable) return;
  }
  glayer_pair_typ* pair = net->layer_pair;
  if (!pair) {
    // A pair is picked only for the first wire in pass 1; later calls reuse the one stored in the
    // net.
    if (pass != 1 || !first_wire) return;
    if (critical && rc_pair) {
      pair = rc_pair;
    } else {
      if (critical && (bundle_phase || !grun.layer_pair_mode)) return;
      if (length_state == 2) {
        pair = choose_delay_layer_pair();
      } else {
        advance_layer_pair_cursor();
        pair = cursor;
      }
    }
    if (!pair) return;
    net->layer_pair = pair;
  }
  for (int z = 1; z <= glayer.n; ++z) {
    const layer_typ* l = layer_record(z);
    if (z == pair->layer_a || z == pair->layer_b || !l || !l->routable) continue;
    glayer_info& g = glayer.info[z];
    // The pair's own layers were skipped above and keep cost 0. For a capacity pair the cost fades
    // with the passes: with last_pass 3 it is 5 in pass 1 and 1 in pass 3.
    if (pair->kind == 1) g.cost_a = 1, g.cost_b = 3;
    else if (pair->kind == 2) g.cost_a = g.cost_b = 1;
    else if (g.utilisation == 100) g.cost_a = g.cost_b = 2 * (last_pass - pass) + 1;
  }
}

glayer_pair_typ* layer_pair_list() { return candidate_pairs; }
glayer_pair_typ* layer_pair_cursor() { return cursor; }
glayer_pair_typ* rc_layer_pair() { return rc_pair; }

void free_layer_pairs() {
  while (candidate_pairs) {
    glayer_pair_typ* n = candidate_pairs->next;
    delete candidate_pairs;
    candidate_pairs = n;
  }
  cursor = tail = nullptr;
  delete rc_pair;
  rc_pair = nullptr;
  // The nets would otherwise keep pointers to deleted pairs; a rebuild therefore drops all
  // assignments.
  for (gnet_typ* g = groute.gnets; g; g = g->next) g->layer_pair = nullptr;
}
