/*
 * Keeps a group's distinct member orders in a flat array of rows addressed by 1-based index, and a
 * separate table of values per layer and direction. Orders are stored in pairs, each followed by
 * its reverse, so an index also tells where the mirrored order sits. A lookup searches the filled
 * rows first and appends only on a miss. Resetting the group's array must come first, because it
 * sets the row width and forgets earlier indices.
 */
#include "checks/pair_polarity.h"

#include <algorithm>

#include "database/pair_access.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

namespace {

// Traces of the pair code print while debugging output is on.
template <typename... A>
void trace(const char* format, A... args) {
  if (view_engr) out_printf(format, args...);
}

}  // namespace

dp_polarity_array* dp_new_polarity_array(int capacity, int width) {
  auto* a = new dp_polarity_array;
  a->capacity = std::max(capacity, 0);
  a->width = std::max(width, 0);
  a->rows.assign(static_cast<size_t>(a->capacity) * static_cast<size_t>(a->width), 0);
  return a;
}

void dp_free_polarity_array(dp_polarity_array* array) { delete array; }

void dp_reset_polarity_array(dp_group_typ* group, int connections) {
  if (!group) return;
  const int n = group->member_count;
  // With 2 connections this asks for 48 rows, but three members have only 6 permutations, so 6 are
  // enough.
  int capacity = (connections + 1) * 16;
  // No more orders than the members have permutations.
  static const int kPermutations[] = {1, 1, 2, 6, 24, 120};
  if (n >= 2 && n <= 5) capacity = std::min(capacity, kPermutations[n]);
  dp_polarity_array* a = group->polarity;
  if (a && a->capacity >= capacity && static_cast<int>(a->rows.size()) >= capacity * n) {
    a->width = n;
    a->used = 0;
    std::fill(a->rows.begin(), a->rows.end(), 0);
    return;
  }
  // Replacing the array invalidates row pointers obtained from the old one.
  dp_free_polarity_array(a);
  group->polarity = dp_new_polarity_array(capacity, n);
}

// Bounded by capacity, not by the used count, so an append can write rows that dp_polarity_row
// still refuses to return.
int* dp_polarity_slot(dp_polarity_array* array, int index) {
  if (!array || index < 1 || index > array->capacity) return nullptr;
  return array->rows.data() + static_cast<size_t>(index - 1) * static_cast<size_t>(array->width);
}

const int* dp_polarity_row(const dp_polarity_array* array, int index) {
  if (!array || index < 1 || index > array->used) return nullptr;
  return array->rows.data() + static_cast<size_t>(index - 1) * static_cast<size_t>(array->width);
}

int dp_append_polarity_array(dp_polarity_array* array, const int* order) {
  if (!array || !order) return 0;
  const int k = array->used + 1;
  // Both k and k + 1 must fit. With capacity 6 the last pair starts at 5; the next attempt, 7,
  // fails and returns 0, which is no valid index.
  if (k >= array->capacity) {
    trace("## dp_append_polarity_array()  max=%d, attempted=%d\n", array->capacity, k);
    return 0;
  }
  int* row = dp_polarity_slot(array, k);
  int* reverse = dp_polarity_slot(array, k + 1);
  std::copy(order, order + array->width, row);
  std::reverse_copy(order, order + array->width, reverse);
  array->used += 2;
  return k;
}

int dp_find_polarity_row(const dp_polarity_array* array, const int* order) {
  if (!array || !order) return 0;
  for (int i = 1; i <= array->used; ++i)
    if (std::equal(order, order + array->width, dp_polarity_row(array, i))) return i;
  return 0;
}

// An order first stored as another's reverse is found at its even index, so no second pair is
// added.
int dp_polarity_index(dp_polarity_array* array, const int* order) {
  if (!array) return 0;
  const int found = dp_find_polarity_row(array, order);
  return found ? found : dp_append_polarity_array(array, order);
}

// Pairs start at odd indices: 3 gives 4 and 4 gives 3. The two special values have no mirror and
// come back unchanged.
int dp_polarity_partner(int index) {
  if (index == dp_polarity_none() || index == dp_polarity_undetermined()) return index;
  return index % 2 ? index + 1 : index - 1;
}

dp_polarity_table* dp_new_polarity_table(int layers) {
  auto* t = new dp_polarity_table;
  // One extra layer row makes layer numbers 0 through layers valid.
  t->entries.assign(static_cast<size_t>(std::max(layers, 0) + 1) * 4, 0);
  return t;
}

namespace {

// Layer 2, direction 3 lands on entry 2 * 4 + 2 = 10. Directions above 4 have no entry. The
// const_cast lets reading and writing share this lookup.
int* polar_entry(const dp_polarity_table* table, int layer, int direction) {
  if (!table || direction < 1 || direction > 4 || layer < 0) return nullptr;
  const size_t i = static_cast<size_t>(layer) * 4 + static_cast<size_t>(direction - 1);
  return i < table->entries.size() ? const_cast<int*>(&table->entries[i]) : nullptr;
}

}  // namespace

int dp_get_polar(const dp_polarity_table* table, int layer, int direction) {
  if (const int* e = polar_entry(table, layer, direction)) return *e;
  if (table) trace("## dp_get_polar() data=%08x, z=%d, direct=%d\n", 0u, layer, direction);
  // An entry never set also reads 0, so callers can't tell it from a failed lookup.
  return 0;
}

void dp_put_polar(dp_polarity_table* table, int layer, int direction, int value) {
  if (int* e = polar_entry(table, layer, direction)) *e = value;
  else if (table) trace("## dp_put_polar() data=%08x, z=%d, direct=%d\n", 0u, layer, direction);
}

void dp_set_polar_flags(dp_polarity_table* table, int flags) {
  if (table) table->flags = flags;
}

int dp_polar_flags(const dp_polarity_table* table) { return table ? table->flags : 0; }

// True only for perpendicular directions, in either argument order: 1 and 3 cross, while 1 and 5
// do not.
bool dp_dirs_cross(int a, int b) {
  auto vertical = [](int d) { return d == 1 || d == 2; };
  auto horizontal = [](int d) { return d == 3 || d == 4; };
  auto rising = [](int d) { return d == 5 || d == 6; };
  auto falling = [](int d) { return d == 7 || d == 8; };
  return (vertical(a) && horizontal(b)) || (horizontal(a) && vertical(b)) || (rising(a) && falling(b)) ||
         (falling(a) && rising(b));
}
