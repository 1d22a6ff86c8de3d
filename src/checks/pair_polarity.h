// Polarity of a pair or bundle: the member orders its wiring can take, read
// from one side of the wiring to the other, and per fat terminal which
// order wiring leaving it on a layer in a direction has.
#pragma once

#include <cstdint>
#include <vector>

struct dp_group_typ;

// Rows of member orders, appended as an order and its reverse, so that
// indexes 2k-1 and 2k (1-based) are partners.
struct dp_polarity_array {
  int capacity = 0;
  int used = 0;
  int width = 0;
  std::vector<int> rows;  // capacity x width
};

constexpr int dp_polarity_none() { return 0; }
constexpr int dp_polarity_undetermined() { return 255; }

dp_polarity_array* dp_new_polarity_array(int capacity, int width);
// Makes (or clears for reuse) the group's array for c connections.
void dp_reset_polarity_array(dp_group_typ* group, int connections);
void dp_free_polarity_array(dp_polarity_array* array);
// The index of the appended order (its reverse is index + 1); 0 when full.
int dp_append_polarity_array(dp_polarity_array* array, const int* order);
int dp_find_polarity_row(const dp_polarity_array* array, const int* order);
// Found, else appended; 0 without an array.
int dp_polarity_index(dp_polarity_array* array, const int* order);
// A used row (1 .. used), or a row slot (1 .. capacity); null outside.
const int* dp_polarity_row(const dp_polarity_array* array, int index);
int* dp_polarity_slot(dp_polarity_array* array, int index);
int dp_polarity_partner(int index);

// The per-terminal table: a polarity per layer (0 .. layer count) and
// direction (1 North, 2 South, 3 East, 4 West), and a flag word.
struct dp_polarity_table {
  std::vector<int> entries;
  int flags = 0;
};
dp_polarity_table* dp_new_polarity_table(int layers);
int dp_get_polar(const dp_polarity_table* table, int layer, int direction);
void dp_put_polar(dp_polarity_table* table, int layer, int direction, int value);
void dp_set_polar_flags(dp_polarity_table* table, int flags);
int dp_polar_flags(const dp_polarity_table* table);

// One direction North or South and the other East or West, or one
// Northeast or Southwest and the other Southeast or Northwest.
bool dp_dirs_cross(int a, int b);
