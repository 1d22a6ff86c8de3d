#include "verify/halo.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "runtime/kw.h"
#include "verify/rule_reorganise.h"

namespace verify {

namespace {

constexpr int kBitsPerWord = 32;
constexpr int kLayerNumbers = 256;

// The bits of the layer numbers, given afresh by each set-up: a count
// begun again at each set-up over bits kept from the one before would give
// a new layer the bit of an old one, and a mask of either would then mean
// both.  A mask is read against the tasks of the set-up that made it.
std::array<halo_mask, kLayerNumbers> halo_bits{};

// What a set-up leaves for the halos asked for later: its own copy of the
// tasks, which the rules' later compilations cannot pull from under it,
// the technology numbers of the program's layers (-1 for none), and the
// halos found so far by mask.
struct halo_state {
  rule_program program;
  std::vector<int> numbers;
  std::unordered_map<uint64_t, int> cache;
  // The halos of cells by their cell views, with the masks they came from.
  std::unordered_map<std::string, std::pair<int, halo_mask>> cells;
};
std::unique_ptr<halo_state> state;

uint64_t key_of(const halo_mask& m) { return uint64_t(m.word[1]) << 32 | m.word[0]; }

bool shares(const halo_mask& a, const halo_mask& b) {
  return (a.word[0] & b.word[0]) != 0 || (a.word[1] & b.word[1]) != 0;
}

// Gives the layer its bit unless it has one; false when the set-up must stop.
bool assign_bit(int& counter, const rule_program& p, const std::vector<int>& numbers, int layer) {
  if (layer < 0 || size_t(layer) >= p.layers.size() || !p.layers[size_t(layer)].technology) return true;
  const int number = numbers[size_t(layer)];
  if (number < 0) return true;
  halo_mask& bit = halo_bits[size_t(number)];
  if (bit.word[0] != 0 || bit.word[1] != 0) return true;
  if (++counter >= 2 * kBitsPerWord) {
    kwWarn("Too many layers for hdrc\n");
    kwFlushWarning();
    return false;
  }
  const int k = counter - 1;
  bit.word[k / kBitsPerWord] = uint32_t(1) << (k % kBitsPerWord);
  return true;
}

bool assign_bits(int& counter, const rule_program& p, const std::vector<int>& numbers, const std::vector<int>& list) {
  return std::all_of(list.begin(), list.end(), [&](int l) { return assign_bit(counter, p, numbers, l); });
}

// The layers whose bits a task asks for: those it reads of the kinds whose
// results the halo follows (and of the route checks and off-grid markers).
std::vector<const std::vector<int>*> bit_lists(const rule_program& p, const task& t) {
  switch (t.kind) {
    case task_kind::check:
      if (t.from == check_statement::measure_fringe) return {};
      return {&t.first, &t.second};
    case task_kind::text_select:
    case task_kind::by_layer:
      return {&t.first, &t.second};
    case task_kind::save:
    case task_kind::purpose_select:
    case task_kind::off_grid:
      return {&t.first};
    case task_kind::edges:
      if (t.measure == edge_measure::related) return {&t.first};
      return {&t.first, &t.second};
    default:
      if (operation_code(p, t) != 0) return {&t.first, &t.second};
      return {};
  }
}

// One computation: a marked flag and a value per layer of the program,
// and the marker layer's after them.
struct propagation {
  std::vector<bool> marked;
  std::vector<double> value;
  size_t error_slot() const { return marked.size() - 1; }
  size_t slot(int layer) const { return layer < 0 ? error_slot() : size_t(layer); }
  void raise(int layer, double v) {
    const size_t s = slot(layer);
    marked[s] = true;
    value[s] = std::max(value[s], v);
  }
  // Marked when any layer of the list is; the largest value of those.
  std::pair<bool, double> list(const std::vector<int>& layers) const {
    bool any = false;
    double most = 0;
    for (int l : layers) {
      if (l < 0 || size_t(l) >= error_slot() || !marked[size_t(l)]) continue;
      any = true;
      most = std::max(most, value[size_t(l)]);
    }
    return {any, most};
  }
};

void propagate(const rule_program& p, const task& t, propagation& w) {
  const auto [m1, h1] = w.list(t.first);
  const auto [m2, h2] = w.list(t.second);
  switch (t.kind) {
    case task_kind::check:
      if (t.from != check_statement::drc) return;
      if (t.second.empty()) {
        if (m1) w.raise(t.output, t.check == check_kind::area ? h1 : t.max_distance + 2 * h1);
      } else if (m1 && m2) {
        w.raise(t.output, t.max_distance + h1 + h2);
      }
      return;
    case task_kind::save: {
      if (!m1) return;
      // The technology layer written, when the program reads it too.
      int onto = -1;
      if (!t.output_layer.empty())
        for (size_t i = 0; i < p.layers.size(); ++i)
          if (p.layers[i].technology && p.layers[i].name == t.output_layer) onto = int(i);
      const size_t error = w.error_slot();
      if (onto >= 0 || t.output_layer.empty()) w.raise(onto, h1);
      w.value[error] = std::max(w.value[error], onto >= 0 ? w.value[size_t(onto)] : h1);
      return;
    }
    case task_kind::edges:
      if (t.measure == edge_measure::related) {
        if (m1) {
          double most = w.list(t.first).second;
          for (const auto& [relation, layers] : t.edge_rules) most = std::max(most, w.list(layers).second);
          w.raise(t.output, most);
        }
        return;
      }
      break;
    case task_kind::purpose_select:
      if (m1) w.raise(t.output, h1);
      return;
    case task_kind::text_select:
      if (m1 && (!t.texted || m2)) w.raise(t.output, h1);
      return;
    case task_kind::by_layer:
      if (m1 && m2) w.raise(t.output, t.amount + h1 + h2);
      return;
    default:
      break;
  }
  const int code = operation_code(p, t);
  switch (operation_kind(code)) {
    case 28:
      if (code == 113 && m1 && m2) w.raise(t.output, std::max(h1, h2));
      else if (code == 114 && m1) w.raise(t.output, h1);
      else if ((code == 115 || code == 116) && (m1 || m2)) w.raise(t.output, std::max(h1, h2));
      return;
    case 29:
    case 31:
      if (m1) w.raise(t.output, t.amount + h1);
      return;
    case 30:
      if (m1) w.raise(t.output, std::max(h1, h2));
      return;
    case 117:
      w.raise(t.output, h1);
      return;
    case 39:
    case 43:
      if (m1 && m2) w.raise(t.output, std::max(h1, h2));
      return;
    case 32: case 33: case 34: case 35: case 36: case 37: case 38: case 40: case 41: case 42:
      // geomGetNon90 is carried as geomGetNon45 is: the same form of
      // selection.
      if (m1) w.raise(t.output, h1);
      return;
    default:
      return;
  }
}

}  // namespace

void hdClearMask(halo_mask& mask) { mask = {}; }
bool hdMasksEqual(const halo_mask& a, const halo_mask& b) { return a.word[0] == b.word[0] && a.word[1] == b.word[1]; }
void hdAddLayerBits(int number, halo_mask& mask) {
  const halo_mask& bit = halo_bits[size_t(number & 0xff)];
  mask.word[0] |= bit.word[0];
  mask.word[1] |= bit.word[1];
}
void hdOrMasks(const halo_mask& a, const halo_mask& b, halo_mask& out) {
  out.word[0] = a.word[0] | b.word[0];
  out.word[1] = a.word[1] | b.word[1];
}

void hdFreeHaloCache() { state.reset(); }

bool hdInitHalo(const rule_program& program, const std::vector<std::string>& technology_order) {
  hdFreeHaloCache();
  auto fresh = std::make_unique<halo_state>();
  fresh->program = program;
  for (const program_layer& l : program.layers) {
    const auto at = std::find(technology_order.begin(), technology_order.end(), l.name);
    const int number = l.technology && at != technology_order.end() ? int(at - technology_order.begin()) : -1;
    fresh->numbers.push_back(number < kLayerNumbers ? number : -1);
  }
  fresh->cache[0] = 0;
  halo_bits.fill({});
  int counter = 0;
  for (const task* t : vcRunOrder(fresh->program))
    for (const std::vector<int>* list : bit_lists(fresh->program, *t))
      if (!assign_bits(counter, fresh->program, fresh->numbers, *list)) return false;
  state = std::move(fresh);
  return true;
}

int hdComputeHalo(const halo_mask& mask) {
  if (!state) return 0;
  const rule_program& p = state->program;
  propagation w{std::vector<bool>(p.layers.size() + 1, false), std::vector<double>(p.layers.size() + 1, 0.0)};
  for (size_t i = 0; i < p.layers.size(); ++i)
    if (state->numbers[i] >= 0 && shares(halo_bits[size_t(state->numbers[i])], mask)) w.marked[i] = true;
  for (const task* t : vcRunOrder(p)) propagate(p, *t, w);
  return int(std::floor(w.value[w.error_slot()] + 0.5));
}

int hdMaskHalo(const halo_mask& mask) {
  // Before any set-up: the window margin of the figures written, which
  // stays 0.
  if (!state) return 0;
  const uint64_t key = key_of(mask);
  if (auto it = state->cache.find(key); it != state->cache.end()) return it->second;
  const int halo = hdComputeHalo(mask);
  state->cache[key] = halo;
  return halo;
}

namespace {
std::string cell_view_key(const rule_host& host) { return host.cell_name() + "/" + host.view_name(); }
}  // namespace

int extCellHalo(const rule_host& host) {
  const std::string key = cell_view_key(host);
  if (state)
    if (auto it = state->cells.find(key); it != state->cells.end()) return it->second.first;
  // The layers used in the cell: those of the technology it draws on.
  halo_mask mask;
  hdClearMask(mask);
  const std::vector<std::string> order = host.technology_layers();
  for (size_t n = 0; n < order.size() && n < size_t(kLayerNumbers); ++n)
    if (!host.layer_figures(order[n]).empty()) hdAddLayerBits(int(n), mask);
  const int halo = hdMaskHalo(mask);
  if (state) state->cells[key] = {halo, mask};
  return halo;
}

bool extCellHaloMask(const rule_host& host, halo_mask& mask) {
  hdClearMask(mask);
  if (!state) return false;
  const auto it = state->cells.find(cell_view_key(host));
  if (it == state->cells.end()) return false;
  mask = it->second.second;
  return true;
}

}  // namespace verify
