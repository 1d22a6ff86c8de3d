#include "rules/class_pair_rules.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "database/layers.h"
#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "rules/compiled_rules.h"
#include "rules/layer_rules.h"
#include "rules/regions.h"
#include "database/rule_holders.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "rules/shield_rules.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

bool class_pair_rules_exist = false;
bool parallel_segment_rules_exist = false;
bool tandem_segment_rules_exist = false;

namespace {

// The layer sub-rules of a compiled record by layer number, so that a
// lookup on one layer does not walk the record's list of them.
struct layer_index {
  std::vector<const rule_typ*> by_layer;
};

struct pair_tables {
  int capacity = 0;
  std::vector<rule_typ*> read;      // (capacity + 1) squared
  std::vector<rule_typ*> compiled;  // the same shape, owning its records
  // The same shape again: the layer index of the compiled record, or none
  // when a layer holds more than one sub-rule (its list is walked then).
  std::vector<const layer_index*> indexes;
  std::vector<std::unique_ptr<layer_index>> index_store;
  // Counts every rebuild of the compiled records; answers remembered from
  // an older one are not used.
  uint64_t builds = 0;
  // Whether a class is bound to a region (its pair rules then depend on
  // where the shapes are, and answers are not remembered).
  bool region_classes = false;
  rule_typ*& at(std::vector<rule_typ*>& t, int a, int b) { return t[static_cast<size_t>(a) * (capacity + 1) + b]; }
  const layer_index* index_at(int a, int b) const {
    const size_t k = static_cast<size_t>(a) * (capacity + 1) + b;
    return k < indexes.size() ? indexes[k] : nullptr;
  }
  bool inside(int a, int b) const { return a >= 1 && b >= 1 && a <= capacity && b <= capacity; }
};

// The scaled clearance matrices of one compiled record, ready to read: its
// own and, by layer, the larger of its sub-rules for that layer (-1 where
// the layer has none).  The router asks these once per probe and layer, so
// a lookup must be a read, not a walk of rule lists.
struct pair_answers {
  int32_t own[64];
  std::vector<int32_t> sub;  // (layers + 1) * 64
};

// The compiled answers per cell of the compiled table (records shared by
// both directions share them), made on first use; all are dropped when the
// records, the rules, the clearance scale or the layers change.
struct pair_answer_table {
  std::vector<pair_answers*> by_cell;
  std::unordered_map<const rule_typ*, std::unique_ptr<pair_answers>> by_record;
  uint64_t builds = ~uint64_t{0}, changes = ~uint64_t{0};
  double scale = 0.0;
  int layers = -1;
};

// One index per compiled record (records shared by both directions share
// it); none for a record with two sub-rules on one layer.
void build_layer_indexes(pair_tables& t) {
  ++t.builds;
  ++rule_answer_epoch;
  t.region_classes = false;
  for (const net_class_typ* c = first_class(); c && !t.region_classes; c = c->next) t.region_classes = c->region != nullptr;
  t.indexes.assign(t.compiled.size(), nullptr);
  t.index_store.clear();
  std::unordered_map<const rule_typ*, const layer_index*> made;
  for (size_t k = 0; k < t.compiled.size(); ++k) {
    const rule_typ* r = t.compiled[k];
    if (!r || !r->layer_rules) continue;
    auto seen = made.find(r);
    if (seen != made.end()) {
      t.indexes[k] = seen->second;
      continue;
    }
    auto ix = std::make_unique<layer_index>();
    bool unique = true;
    for (const layer_rule_cell* c = r->layer_rules; c && unique; c = c->next) {
      if (!c->rule) continue;
      if (c->layer < 0) {
        unique = false;
        break;
      }
      const size_t l = static_cast<size_t>(c->layer);
      if (ix->by_layer.size() <= l) ix->by_layer.resize(l + 1, nullptr);
      unique = ix->by_layer[l] == nullptr;
      ix->by_layer[l] = c->rule;
    }
    const layer_index* kept = nullptr;
    if (unique) {
      kept = ix.get();
      t.index_store.push_back(std::move(ix));
    }
    made.emplace(r, kept);
    t.indexes[k] = kept;
  }
}

pair_tables& tables() {
  static auto* t = new pair_tables;
  return *t;
}

pair_answer_table& answer_table() {
  static auto* a = new pair_answer_table;
  return *a;
}

void fill_answers(pair_answers& a, const rule_typ* r, const layer_index* ix, int layers) {
  for (int c = 0; c < 64; ++c) a.own[c] = scaled(r->clearance[c / 8][c % 8]);
  a.sub.assign(static_cast<size_t>(layers + 1) * 64, -1);
  auto raise = [&](int layer, const rule_typ* s) {
    int32_t* row = &a.sub[static_cast<size_t>(layer) * 64];
    for (int c = 0; c < 64; ++c) row[c] = std::max(row[c], scaled(s->clearance[c / 8][c % 8]));
  };
  if (ix) {
    for (size_t l = 0; l < ix->by_layer.size() && static_cast<int>(l) <= layers; ++l)
      if (ix->by_layer[l]) raise(static_cast<int>(l), ix->by_layer[l]);
  } else {
    for (const layer_rule_cell* l = r->layer_rules; l; l = l->next)
      if (l->rule && l->layer >= 0 && l->layer <= layers) raise(l->layer, l->rule);
  }
}

// The answer table, emptied first when what its answers were made from
// has changed since.
pair_answer_table& current_answers(const pair_tables& t) {
  pair_answer_table& at = answer_table();
  if (at.builds != t.builds || at.changes != rule_change_count() || at.scale != clearance_scale_factor ||
      at.layers != design_layer_count || at.by_cell.size() != t.compiled.size()) {
    at.by_cell.assign(t.compiled.size(), nullptr);
    at.by_record.clear();
    at.builds = t.builds;
    at.changes = rule_change_count();
    at.scale = clearance_scale_factor;
    at.layers = design_layer_count;
  }
  return at;
}

// The answers of compiled cell [c][d] (inside the table); none when the
// cell holds no record.
const pair_answers* answers_at(pair_answer_table& at, const pair_tables& t, int c, int d) {
  const size_t k = static_cast<size_t>(c) * (t.capacity + 1) + d;
  if (pair_answers* a = at.by_cell[k]) return a;
  const rule_typ* r = t.compiled[k];
  if (!r) return nullptr;
  std::unique_ptr<pair_answers>& kept = at.by_record[r];
  if (!kept) {
    kept = std::make_unique<pair_answers>();
    fill_answers(*kept, r, t.index_at(c, d), at.layers);
  }
  return at.by_cell[k] = kept.get();
}

int32_t scaled_inter(int32_t v) { return inter_layer_scale == 0.0 ? v : static_cast<int32_t>(v * inter_layer_scale); }

void free_layer_cells(rule_typ* rule) {
  rule_typ::clear(rule);
}

// Frees a compiled record: its own layer sub-rules and inter-layer copies.
void free_compiled(rule_typ* rule) {
  if (!rule) return;
  free_layer_cells(rule);
  for (inter_layer_typ* il = rule->inter_layer; il;) {
    inter_layer_typ* next = il->next;
    free_inter_layer(il);
    il = next;
  }
  rule->inter_layer = nullptr;
  rule_typ::destroy(rule);
}

inter_layer_typ* copy_inter_layers(const inter_layer_typ* first) {
  inter_layer_typ* head = nullptr;
  inter_layer_typ** tail = &head;
  for (const inter_layer_typ* il = first; il; il = il->next) {
    inter_layer_typ* c = new_inter_layer();
    *c = *il;
    c->next = nullptr;
    *tail = c;
    tail = &c->next;
  }
  return head;
}

// Raises the wire row and column of the matrix to at least f (compared
// through the given scale).
template <typename Scale>
void raise_wire_cells(int32_t m[8][8], int32_t f, Scale scale) {
  for (int k = 0; k < 8; ++k) {
    if (scale(m[RULE_WIRE][k]) < f) m[RULE_WIRE][k] = f;
    if (scale(m[k][RULE_WIRE]) < f) m[k][RULE_WIRE] = f;
  }
}

void max_matrix(int32_t target[8][8], const int32_t other[8][8]) {
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j)
      if (scaled(other[i][j]) > scaled(target[i][j])) target[i][j] = other[i][j];
}

layer_rule_cell* find_cell(layer_rule_cell* list, int layer) {
  for (; list; list = list->next)
    if (list->layer == layer) return list;
  return nullptr;
}

void shield_minimums(rule_typ* rule, const net_class_typ* cls) {
  const uint8_t shield = rule->shield;
  if (shield == 2 || shield == 4) {
    const int32_t f = class_parallel_shield_clearance(cls, 0);
    raise_wire_cells(rule->clearance, f, [](int32_t v) { return scaled(v); });
  }
  if (shield == 3 || shield == 4) {
    tandem_shield_rules_present = true;
    if (!rule->inter_layer) rule->inter_layer = new_inter_layer();
    if (rule->inter_layer->all_layers < 1) rule->inter_layer->all_layers = 1;
    const int32_t h = class_tandem_shield_clearance(cls, 0);
    raise_wire_cells(rule->inter_layer->clearance, h, scaled_inter);
  }
}

bool region_admits(const net_class_typ* c, const net_class_typ* d, const shape_typ* a, const shape_typ* b) {
  if (!c->region && !d->region) return true;
  if (c->region != d->region) return false;
  return (a && overlaps_region_shape(a, c->region)) || (b && overlaps_region_shape(b, c->region));
}

template <typename Visit>
void for_pair_rules(const net_typ* a, const net_typ* b, const shape_typ* sa, const shape_typ* sb, Visit visit) {
  if (!class_pair_rules_exist || !a || !b || !a->classes || !b->classes) return;
  pair_tables& t = tables();
  for (link_typ* la = a->classes; la; la = la->next) {
    const auto* c = static_cast<const net_class_typ*>(la->item);
    if (!c->pair_rules) continue;
    for (link_typ* lb = b->classes; lb; lb = lb->next) {
      const auto* d = static_cast<const net_class_typ*>(lb->item);
      if (!d->pair_rules || !region_admits(c, d, sa, sb)) continue;
      if (!t.inside(c->index, d->index)) continue;
      if (rule_typ* r = t.at(t.compiled, c->index, d->index)) visit(r, c, d);
    }
  }
}

}  // namespace

int pair_rule_capacity() { return tables().capacity; }

rule_typ* read_pair_rule(int a, int b) {
  pair_tables& t = tables();
  return t.inside(a, b) ? t.at(t.read, a, b) : nullptr;
}

void set_read_pair_rule(int a, int b, rule_typ* rule) {
  pair_tables& t = tables();
  if (!t.inside(a, b)) grow_pair_rule_table();
  if (t.inside(a, b)) t.at(t.read, a, b) = rule;
}

rule_typ* compiled_pair_rule(int a, int b) {
  pair_tables& t = tables();
  return t.inside(a, b) ? t.at(t.compiled, a, b) : nullptr;
}

void grow_pair_rule_table() {
  pair_tables& t = tables();
  const int n = class_count();
  if (n < 0 || (!t.read.empty() && t.capacity >= n)) return;
  int cap = t.read.empty() ? 50 : t.capacity + 50;
  if (cap < n) cap += ((n - cap + 49) / 50) * 50;
  std::vector<rule_typ*> read(static_cast<size_t>(cap + 1) * (cap + 1), nullptr);
  std::vector<rule_typ*> compiled(read.size(), nullptr);
  const int old = t.read.empty() ? -1 : t.capacity;
  for (int i = 0; i <= old; ++i)
    for (int j = 0; j <= old; ++j) {
      read[static_cast<size_t>(i) * (cap + 1) + j] = t.at(t.read, i, j);
      compiled[static_cast<size_t>(i) * (cap + 1) + j] = t.at(t.compiled, i, j);
    }
  t.read.swap(read);
  t.compiled.swap(compiled);
  t.capacity = cap;
  build_layer_indexes(t);
}

void compile_class_pair_rules() {
  pair_tables& t = tables();
  const int cap = t.capacity;
  // 1. The old compiled records go, a shared one once.
  for (int i = 1; i <= cap; ++i)
    for (int j = 1; j <= cap; ++j) {
      rule_typ* r = t.at(t.compiled, i, j);
      if (!r) continue;
      if (t.at(t.compiled, j, i) == r) t.at(t.compiled, j, i) = nullptr;
      t.at(t.compiled, i, j) = nullptr;
      free_compiled(r);
    }
  // 2. Clones of the read rules, with the shielding minimums.
  for (int i = 1; i <= cap; ++i)
    for (int j = 1; j <= cap; ++j) {
      rule_typ* read = t.at(t.read, i, j);
      if (!read || t.at(t.compiled, i, j)) continue;
      rule_typ* c = rule_typ::allocate();
      rule_typ::copy(c, read);
      c->layer_rules = nullptr;
      c->testpoint_rule = c->hs_rule = c->hs_prop = nullptr;
      c->inter_layer = copy_inter_layers(read->inter_layer);
      for (const layer_rule_cell* s = read->layer_rules; s; s = s->next) {
        auto* cell = new layer_rule_cell;
        cell->layer = s->layer;
        cell->rule = rule_typ::clone(s->rule);
        own_segment_lists(cell->rule);
        cell->next = c->layer_rules;
        c->layer_rules = cell;
      }
      const net_class_typ* cls = class_by_index(i);
      shield_minimums(c, cls);
      if (c->shield == 2 || c->shield == 4)
        for (layer_rule_cell* cell = c->layer_rules; cell; cell = cell->next) {
          const int32_t f = class_parallel_shield_clearance(cls, cell->layer);
          raise_wire_cells(cell->rule->clearance, f, [](int32_t v) { return scaled(v); });
        }
      t.at(t.compiled, i, j) = c;
      if (t.at(t.read, j, i) == read) t.at(t.compiled, j, i) = c;
    }
  // 3. Symmetry.
  for (int j = 1; j <= cap; ++j)
    for (int k = 1; k <= cap; ++k) {
      if (j == k) continue;
      rule_typ* jk = t.at(t.compiled, j, k);
      rule_typ* kj = t.at(t.compiled, k, j);
      if (jk && kj && jk != kj) {
        max_matrix(jk->clearance, kj->clearance);
        if (kj->inter_layer && !jk->inter_layer) {
          jk->inter_layer = copy_inter_layers(kj->inter_layer);
        } else if (kj->inter_layer && jk->inter_layer && kj->inter_layer != jk->inter_layer) {
          for (int a = 0; a < 8; ++a)
            for (int b = 0; b < 8; ++b)
              jk->inter_layer->clearance[a][b] = std::max(jk->inter_layer->clearance[a][b], kj->inter_layer->clearance[a][b]);
          jk->inter_layer->all_layers = std::max(jk->inter_layer->all_layers, kj->inter_layer->all_layers);
        }
        for (layer_rule_cell* cell = jk->layer_rules; cell; cell = cell->next) {
          if (layer_rule_cell* other = find_cell(kj->layer_rules, cell->layer)) {
            max_matrix(cell->rule->clearance, other->rule->clearance);
          } else {
            auto* copy = new layer_rule_cell;
            copy->layer = cell->layer;
            copy->rule = rule_typ::clone(nullptr);
            std::copy(&cell->rule->clearance[0][0], &cell->rule->clearance[0][0] + 64, &copy->rule->clearance[0][0]);
            copy->next = kj->layer_rules;
            kj->layer_rules = copy;
          }
        }
      } else if (!jk && kj && (kj->shield == 2 || kj->shield == 4)) {
        rule_typ* r = rule_typ::clone(nullptr);
        std::copy(&kj->clearance[0][0], &kj->clearance[0][0] + 64, &r->clearance[0][0]);
        r->inter_layer = copy_inter_layers(kj->inter_layer);
        for (const layer_rule_cell* s = kj->layer_rules; s; s = s->next) {
          auto* cell = new layer_rule_cell;
          cell->layer = s->layer;
          cell->rule = rule_typ::clone(nullptr);
          std::copy(&s->rule->clearance[0][0], &s->rule->clearance[0][0] + 64, &cell->rule->clearance[0][0]);
          cell->next = r->layer_rules;
          r->layer_rules = cell;
        }
        t.at(t.compiled, j, k) = r;
      }
    }
  build_layer_indexes(t);
}

void reset_class_pair_rules() {
  pair_tables& t = tables();
  for (int i = 1; i <= t.capacity; ++i)
    for (int j = 1; j <= t.capacity; ++j) {
      if (rule_typ* r = t.at(t.compiled, i, j)) {
        if (t.at(t.compiled, j, i) == r) t.at(t.compiled, j, i) = nullptr;
        free_compiled(r);
      }
      if (rule_typ* r = t.at(t.read, i, j)) {
        if (t.at(t.read, j, i) == r) t.at(t.read, j, i) = nullptr;
        rule_typ::free_segment_lists(r);
        rule_typ::destroy(r);
      }
    }
  const uint64_t builds = t.builds;
  t = pair_tables();
  t.builds = builds + 1;
  ++rule_answer_epoch;
  class_pair_rules_exist = false;
  parallel_segment_rules_exist = tandem_segment_rules_exist = false;
}

// ---------------------------------------------------------------------------
// Lookups

namespace {
template <typename Cell>
int32_t pair_value(const net_typ* a, const net_typ* b, int first, int last, const shape_typ* sa, const shape_typ* sb,
                   Cell cell) {
  int32_t sub = -1, own = -1;
  const pair_tables& t = tables();
  for_pair_rules(a, b, sa, sb, [&](const rule_typ* r, const net_class_typ* c, const net_class_typ* d) {
    const layer_index* ix = first == last ? t.index_at(c->index, d->index) : nullptr;
    if (ix) {
      if (first >= 0 && static_cast<size_t>(first) < ix->by_layer.size())
        if (const rule_typ* s = ix->by_layer[static_cast<size_t>(first)]) sub = std::max(sub, cell(s));
    } else {
      for (const layer_rule_cell* l = r->layer_rules; l; l = l->next)
        if (l->layer >= first && l->layer <= last && l->rule) sub = std::max(sub, cell(l->rule));
    }
    own = std::max(own, cell(r));
  });
  return sub >= 0 ? sub : own;
}

}  // namespace

int32_t class_pair_rule_value_walked(const net_typ* a, const net_typ* b, int i, int j, int first, int last,
                                     const shape_typ* shape_a, const shape_typ* shape_b) {
  if (i < 0 || i > 7 || j < 0 || j > 7) return -1;
  return pair_value(a, b, first, last, shape_a, shape_b,
                    [i, j](const rule_typ* r) { return scaled(r->clearance[i][j]); });
}

namespace {

// The class-pair answers of two nets, by layer and cell, compiled per pair
// of class lists. A net's class list is known by a number (its key): the
// classes of the list that take part in class-pair rules, in order. The
// answer of a cell on a layer is what the walk gives: the largest of the
// class pairs' sub-rules for the layer when one is set, else the largest of
// their own matrices. Everything is made again when the records, the rules,
// the class lists, the clearance scale or the layers change.
struct pair_key_table {
  uint64_t generation = 1;
  uint64_t builds = ~uint64_t{0}, changes = ~uint64_t{0}, memberships = ~uint64_t{0};
  double scale = 0.0;
  int layers = -1;
  // By key: the class numbers, and whether one of the classes is bound to
  // a region (its answers depend on where the shapes lie, and are walked).
  std::vector<std::vector<int>> lists;
  std::vector<char> region;
  // [key a * keys + key b]: the answers, (layers + 1) * 64, made on first
  // use.
  std::vector<std::unique_ptr<int32_t[]>> answers;
  // The keys of the nets asked last, by the net's address: each valid while
  // the net's class list is the one it was found for, in this generation.
  // A net freed and made again at the address gets its classes anew, which
  // counts as a change of the class lists.
  struct known {
    const net_typ* net = nullptr;
    const link_typ* classes = nullptr;
    uint64_t generation = 0;
    uint32_t key = 0;
  };
  static constexpr size_t kKnownNets = 4096;
  std::vector<known> nets = std::vector<known>(kKnownNets);
  // The pair of nets asked last and its answers (none: the answer is -1),
  // valid as the keys are; never a pair with a region class.
  struct last_pair {
    const net_typ* a = nullptr;
    const net_typ* b = nullptr;
    const link_typ* classes_a = nullptr;
    const link_typ* classes_b = nullptr;
    uint64_t generation = 0;
    const int32_t* answers = nullptr;
  };
  last_pair last;
};

pair_key_table& key_table() {
  static auto* k = new pair_key_table;
  return *k;
}

// The key table, emptied first (a new generation) when what its keys and
// answers were made from has changed since.
pair_key_table& current_keys(const pair_tables& t) {
  pair_key_table& kt = key_table();
  if (kt.builds != t.builds || kt.changes != rule_change_count() || kt.memberships != class_membership_changes ||
      kt.scale != clearance_scale_factor || kt.layers != design_layer_count) {
    ++kt.generation;
    kt.builds = t.builds;
    kt.changes = rule_change_count();
    kt.memberships = class_membership_changes;
    kt.scale = clearance_scale_factor;
    kt.layers = design_layer_count;
    kt.lists.clear();
    kt.region.clear();
    kt.answers.clear();
  }
  return kt;
}

// The key of the net's class list, found again only when the net's list
// or the generation changed since: the last nets asked are remembered in a
// small table by their address.
uint32_t key_of(const net_typ* n, pair_key_table& kt) {
  pair_key_table::known& k = kt.nets[(reinterpret_cast<uintptr_t>(n) >> 4) % pair_key_table::kKnownNets];
  if (k.net == n && k.classes == n->classes && k.generation == kt.generation) return k.key;
  std::vector<int> list;
  bool region = false;
  for (const link_typ* l = n->classes; l; l = l->next) {
    const auto* c = static_cast<const net_class_typ*>(l->item);
    if (!c->pair_rules) continue;
    list.push_back(c->index);
    region = region || c->region;
  }
  size_t key = 0;
  while (key < kt.lists.size() && kt.lists[key] != list) ++key;
  if (key == kt.lists.size()) {
    const size_t old = kt.lists.size();
    kt.lists.push_back(std::move(list));
    kt.region.push_back(region ? 1 : 0);
    std::vector<std::unique_ptr<int32_t[]>> grown((old + 1) * (old + 1));
    for (size_t a = 0; a < old; ++a)
      for (size_t b = 0; b < old; ++b) grown[a * (old + 1) + b] = std::move(kt.answers[a * old + b]);
    kt.answers.swap(grown);
  }
  k = {n, n->classes, kt.generation, static_cast<uint32_t>(key)};
  return k.key;
}

// The answers of two keys without regions, made from the class pairs'
// compiled answers when first asked.
const int32_t* answers_of(pair_key_table& kt, const pair_tables& t, uint32_t ka, uint32_t kb) {
  std::unique_ptr<int32_t[]>& kept = kt.answers[ka * kt.lists.size() + kb];
  if (kept) return kept.get();
  const size_t rows = static_cast<size_t>(kt.layers + 1) * 64;
  std::vector<int32_t> sub(rows, -1);
  int32_t own[64];
  std::fill(own, own + 64, -1);
  pair_answer_table& at = current_answers(t);
  for (int c : kt.lists[ka])
    for (int d : kt.lists[kb]) {
      if (!t.inside(c, d)) continue;
      const pair_answers* ans = answers_at(at, t, c, d);
      if (!ans) continue;
      for (size_t k = 0; k < rows; ++k) sub[k] = std::max(sub[k], ans->sub[k]);
      for (int k = 0; k < 64; ++k) own[k] = std::max(own[k], ans->own[k]);
    }
  kept = std::make_unique<int32_t[]>(rows);
  for (size_t k = 0; k < rows; ++k) kept[k] = sub[k] >= 0 ? sub[k] : own[k % 64];
  return kept.get();
}

}  // namespace

int32_t class_pair_rule_value_compiled(const net_typ* a, const net_typ* b, int i, int j, int first, int last,
                                       const shape_typ* shape_a, const shape_typ* shape_b) {
  if (i < 0 || i > 7 || j < 0 || j > 7) return -1;
  if (first != last || first < 0 || first > design_layer_count || !class_pair_rules_exist || !a || !b ||
      !a->classes || !b->classes)
    return class_pair_rule_value_walked(a, b, i, j, first, last, shape_a, shape_b);
  // The router asks this for every probe on every layer: the answer is a
  // read of the compiled answers of the two nets' class lists.
  const pair_tables& t = tables();
  pair_key_table& kt = current_keys(t);
  const size_t at = static_cast<size_t>(first) * 64 + static_cast<size_t>(i * 8 + j);
  // The router asks for one pair of nets over and over (the connection it
  // routes against one neighbour, layer after layer).
  pair_key_table::last_pair& lp = kt.last;
  if (lp.a == a && lp.b == b && lp.classes_a == a->classes && lp.classes_b == b->classes &&
      lp.generation == kt.generation)
    return lp.answers ? lp.answers[at] : -1;
  const uint32_t ka = key_of(a, kt), kb = key_of(b, kt);
  if (kt.region[ka] || kt.region[kb]) {
    if (kt.lists[ka].empty() || kt.lists[kb].empty()) return -1;
    return class_pair_rule_value_walked(a, b, i, j, first, last, shape_a, shape_b);
  }
  const int32_t* answers = kt.lists[ka].empty() || kt.lists[kb].empty() ? nullptr : answers_of(kt, t, ka, kb);
  lp = {a, b, a->classes, b->classes, kt.generation, answers};
  return answers ? answers[at] : -1;
}

int32_t class_pair_pin_via_gap(const net_typ* a, const net_typ* b, int first, int last, const shape_typ* shape_a,
                               const shape_typ* shape_b) {
  return pair_value(a, b, first, last, shape_a, shape_b, [](const rule_typ* r) { return r->smd_via_same_net; });
}

int32_t class_pair_via_via_gap(const net_typ* a, const net_typ* b, int first, int last, const shape_typ* shape_a,
                               const shape_typ* shape_b) {
  return pair_value(a, b, first, last, shape_a, shape_b, [](const rule_typ* r) { return r->via_via_same_net; });
}

int32_t class_pair_inter_layer_value(const net_typ* a, const net_typ* b, int i, int j, int layer_a, int layer_b,
                                     const shape_typ* shape_a, const shape_typ* shape_b) {
  if (i < 0 || i > 7 || j < 0 || j > 7) return -1;
  const int lo = std::min(layer_a, layer_b), hi = std::max(layer_a, layer_b);
  int32_t best = -1;
  for_pair_rules(a, b, shape_a, shape_b, [&](const rule_typ* r, const net_class_typ*, const net_class_typ*) {
    for (const inter_layer_typ* il = r->inter_layer; il; il = il->next) {
      const bool applies = il->all_layers > 0 ? hi - lo <= il->all_layers
                                              : il->first_layer == lo && il->last_layer == hi;
      if (applies) best = std::max(best, il->clearance[i][j]);
    }
  });
  return best;
}

rule_typ* class_pair_rule_in_region(const rule_region* region, const net_typ* a, const net_typ* b,
                                    const shape_typ* shape_a, const shape_typ* shape_b) {
  rule_typ* last = nullptr;
  rule_typ* found = nullptr;
  for_pair_rules(a, b, shape_a, shape_b, [&](rule_typ* r, const net_class_typ* c, const net_class_typ*) {
    last = r;
    if (!found && c->region == region && ((shape_a && overlaps_region_shape(shape_a, region)) ||
                                          (shape_b && overlaps_region_shape(shape_b, region))))
      found = r;
  });
  return found ? found : last;
}

segment_rule_entry* class_pair_segment_list(const rule_typ* rule, int kind, int layer) {
  if (!rule) return nullptr;
  if (kind != 32 && kind != 64) {
    if (trace_output_on) out_printf("## error in decouple\n");
    return nullptr;
  }
  segment_rule_entry* rule_typ::*list = kind == 32 ? &rule_typ::tandem_segments : &rule_typ::parallel_segments;
  if (layer > 0)
    for (const layer_rule_cell* c = rule->layer_rules; c; c = c->next)
      if (c->layer == layer && c->rule) return c->rule->*list;
  return rule->*list;
}

segment_rule_entry* class_pair_rule_for_nets(const net_typ* a, const net_typ* b, int kind, int layer) {
  if (!class_pair_rules_exist || !(parallel_segment_rules_exist || tandem_segment_rules_exist)) return nullptr;
  segment_rule_entry* found = nullptr;
  for_pair_rules(a, b, nullptr, nullptr, [&](const rule_typ* r, const net_class_typ*, const net_class_typ*) {
    if (!found) found = class_pair_segment_list(r, kind, layer);
  });
  return found;
}

// ---------------------------------------------------------------------------
// Clearances between objects

namespace {
const net_typ* owner_net(const shape_typ* shape) {
  if (!shape) return nullptr;
  if (shape->objKind() == OBJ_WIRE) return shape->wire() ? shape->wire()->net() : nullptr;
  if (shape->objKind() == OBJ_TERM) return shape->term() ? shape->term()->net() : nullptr;
  return nullptr;
}

int32_t cell_of(const rule_typ* r, int i, int j) { return r ? scaled(r->clearance[i][j]) : -1; }

// The class-pair rule between the net whose rules are current and the
// shape's net, -1 when none applies; both lookups start from it.
int32_t class_pair_answer_for_shape(shape_typ* shape, int layer, int i, int j) {
  const net_typ* current = current_rules.net;
  if (!current || !current->classes || !class_pair_rules_exist) return -1;
  const net_typ* other = owner_net(shape);
  return other && other->classes ? class_pair_rule_value(current, other, i, j, layer, layer, shape, shape) : -1;
}
}  // namespace

int32_t clearance_for_shapes_walked(shape_typ* shape, int layer, int i, int j) {
  if (!shape || i < 0 || i > 7 || j < 0 || j > 7) return -1;
  const int32_t r = class_pair_answer_for_shape(shape, layer, i, j);
  const bool region_shape = shape->objKind() == OBJ_REGION;
  const rule_typ* rule = region_shape || shape->ruleCacheValid() ? shape->rule_cache : shape->computeRules();
  if (rule) {
    const int32_t v = cell_of(rule, i, j);
    if (v >= 0) {
      if (region_shape || (rule_region_list && overlaps_any_region(shape))) return v;
      if (r >= 0) return r;
      return std::max(v, cell_of(layer_current_rule_view(layer), i, j));
    }
  }
  if (r >= 0) return r;
  int32_t v = std::max(cell_of(layer_working_rule(layer), i, j), cell_of(layer_current_rule_view(layer), i, j));
  if (i == RULE_WIRE && j == RULE_TEST && rule && shape->objKind() == OBJ_TERM && shape->term()) {
    const int node = shape->term()->node();
    if (node >= 0 && node < 8) v = std::max(v, cell_of(rule, RULE_WIRE, node));
  }
  return v;
}

layer_clearance_answers compiled_layer_clearances[kMaxRoutingLayers + 1];

const layer_clearance_answers& compile_layer_clearances(int layer) {
  layer_clearance_answers& a = compiled_layer_clearances[layer];
  const rule_typ* working = layer_working_rule(layer);
  const rule_typ* current = layer_current_rule_view(layer);
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j) {
      const int k = i * 8 + j;
      a.current[k] = cell_of(current, i, j);
      a.working_or_current[k] = std::max(cell_of(working, i, j), a.current[k]);
      a.working_set[k] = working->clearance[i][j] < 0 ? -1 : scaled(working->clearance[i][j]);
      a.current_set[k] = current->clearance[i][j] < 0 ? -1 : scaled(current->clearance[i][j]);
      a.unowned[k] = std::max(a.working_set[k], a.current_set[k]);
    }
  for (int i = 0; i < 8; ++i) {
    const int pin = i * 8 + RULE_PIN, smd = i * 8 + RULE_SMD;
    a.current_pad[i] = std::max(a.current_set[pin], a.current_set[smd]);
    a.unowned_pad[i] = std::max(a.unowned[pin], a.unowned[smd]);
  }
  a.epoch = rule_answer_epoch;
  return a;
}

int32_t clearance_for_shapes_compiled(shape_typ* shape, int layer, int i, int j) {
  if (!shape || i < 0 || i > 7 || j < 0 || j > 7) return -1;
  const int32_t r = class_pair_answer_for_shape(shape, layer, i, j);
  const rule_typ* rule = shape->ruleCacheValid() ? shape->rule_cache : shape->computeRules();
  // Read after the shape's rule was computed, which may have changed what
  // the layer's answers come from.
  const layer_clearance_answers& at = layer_clearances(layer);
  const int cell = i * 8 + j;
  if (rule) {
    const int32_t v = cell_of(rule, i, j);
    if (v >= 0) return r >= 0 ? r : std::max(v, at.current[cell]);
  }
  return r >= 0 ? r : at.working_or_current[cell];
}

constinit shape_answer_memo shape_answers_asked_last;

int32_t clearance_for_shapes_remembered(shape_typ* shape, int layer, int i, int j) {
  if (!shape || i < 0 || i > 7 || j < 0 || j > 7) return -1;
  const int kind = shape->objKind();
  const int cell = i * 8 + j;
  // A shape that rule regions may cover and a region shape answer by where
  // they lie, and the test-point cell by the shape's terminal: walked.
  if (kind == OBJ_REGION || rule_region_list || cell == RULE_WIRE * 8 + RULE_TEST || layer < 0 ||
      layer > design_layer_count || design_layer_count > kMaxRoutingLayers)
    return clearance_for_shapes_walked(shape, layer, i, j);
  const int32_t v = clearance_for_shapes_compiled(shape, layer, i, j);
  // The walk may have computed the shape's rule, which drops the answers:
  // whether they still hold is asked after it.
  if (!shape->ruleCacheValid()) {
    shape_with_kept_answers = nullptr;
    return v;
  }
  shape_answer_memo& m = shape_answers_asked_last;
  if (!m.holds(shape, i, j) || m.layers != static_cast<unsigned>(design_layer_count)) {
    // Answers may stand up to the old count: all of them go, so that every
    // entry above the new count is kNotAsked.
    const unsigned highest = std::max(m.layers, static_cast<unsigned>(design_layer_count));
    std::fill(m.by_layer, m.by_layer + static_cast<size_t>(highest) + 1, shape_answer_memo::kNotAsked);
    shape_with_kept_answers = shape;
    m.stamp = shape_answer_memo::stamp_of(i, j);
    m.layers = static_cast<unsigned>(design_layer_count);
    m.every_layer = false;
  }
  m.by_layer[static_cast<size_t>(layer)] = v;
  return v;
}

const int32_t* clearances_by_layer_for_shape_remembered(shape_typ* shape, int i, int j) {
  // Answers the memo cannot keep (rule regions, the test-point cell, a
  // shape whose rule cannot be kept) are handed out from here.
  static std::vector<int32_t> asked;
  const int count = std::max(design_layer_count, 0);
  asked.resize(static_cast<size_t>(count) + 1);
  for (int layer = 0; layer <= count; ++layer) asked[static_cast<size_t>(layer)] = clearance_for_shapes(shape, layer, i, j);
  shape_answer_memo& m = shape_answers_asked_last;
  // A later layer's walk may have dropped what an earlier one remembered.
  if (!shape || !m.holds(shape, i, j) || m.layers != static_cast<unsigned>(count)) return asked.data();
  for (int layer = 0; layer <= count; ++layer)
    if (m.by_layer[layer] == shape_answer_memo::kNotAsked) return asked.data();
  m.every_layer = true;
  return m.by_layer;
}

int32_t clearance_for_shape_kind(shape_typ* shape, int kind, int layer) {
  if (!shape) return 0;
  switch (shape->objKind()) {
    case OBJ_WIRE:
      return clearance_for_shapes(shape, layer, RULE_WIRE, kind);
    case OBJ_TERM: {
      term_typ* t = shape->term();
      if (!t) return 0;
      const int node = (t->flags2 & term_flags2::kTestpoint) ? RULE_TEST : t->node();
      const int32_t c = clearance_for_shapes(shape, layer, kind, node);
      if (t->net() == current_rules.net && kind == RULE_VIA && (t->isVia() || t->node() == SMD)) {
        int32_t rule_typ::*gap = t->isVia() ? &rule_typ::via_via_same_net : &rule_typ::smd_via_same_net;
        const rule_typ* cur = layer_current_rule_view(layer);
        const rule_typ* cached = shape->currentRules();
        const rule_typ* own = cached ? cached : layer_working_rule(layer);
        const int32_t v = std::max(cur ? cur->*gap : -1, own ? own->*gap : -1);
        if (v >= 0) return v;
      }
      return c;
    }
    case OBJ_VIA_KEEPOUT:
      return kind == RULE_VIA ? clearance_for_shapes(shape, layer, kind, RULE_AREA) : 0;
    case OBJ_KEEPOUT:
      return clearance_for_shapes(shape, layer, kind, RULE_AREA);
    case OBJ_WIRE_KEEPOUT:
      return kind == RULE_WIRE ? clearance_for_shapes(shape, layer, RULE_WIRE, RULE_AREA) : 0;
    default:
      return 0;
  }
}

int32_t terminal_clearance(term_typ* term, int i, int j) {
  if (!term || (term->node() != PIN && term->node() != SMD) || i < 0 || i > 7 || j < 0 || j > 7) return 0;
  const net_typ* net = term->net();
  int32_t r = 0;
  if (net && net->own_rule && scaled(net->own_rule->clearance[i][j]) > 0) r = scaled(net->own_rule->clearance[i][j]);
  if (net && net->class_rule && scaled(net->class_rule->clearance[i][j]) > 0)
    r = scaled(net->class_rule->clearance[i][j]);
  term->rebuildLinks();
  int32_t group = 0, own = 0;
  for (link_typ* l = term->wireLinks(); l; l = l->next) {
    const auto* w = static_cast<const wire_typ*>(l->item);
    if (!w) continue;
    if (const rule_typ* g = w->groupRule()) group = std::max(group, scaled(g->clearance[i][j]));
    if (w->own_rule) own = std::max(own, scaled(w->own_rule->clearance[i][j]));
  }
  if (group > 0) r = group;
  return own > 0 ? own : r;
}

const rule_typ* merge_layer_clearances(rule_typ* target, const layer_rule_cell* list, int layer) {
  for (; list; list = list->next)
    if (list->layer == layer && list->rule) {
      rule_typ::merge_clearances(target, list->rule, &default_rule(), false);
      return list->rule;
    }
  return nullptr;
}

void merge_rule_clearances_for_shape(rule_typ* target, const rule_typ* rule, const shape_typ* shape, bool* started) {
  if (!target || !rule) return;
  if (started && !*started) {
    rule_typ::copy(target, &default_rule());
    *started = true;
  }
  rule_typ::merge_clearances(target, rule, &default_rule(), false);
  if (shape) merge_layer_clearances(target, rule->layer_rules, shape->zlo);
}

void refresh_shape_rule(shape_typ* shape) {
  if (!shape) return;
  const int k = shape->objKind();
  if (k == OBJ_REGION || k == OBJ_TERM_OWNED || k == OBJ_NO_RULES) return;
  shape->clearFlag14();
  shape->computeRules();
}
