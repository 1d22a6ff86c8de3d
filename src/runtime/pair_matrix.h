// One fixed-size cell for every unordered pair of n objects, in one zeroed
// block: the pairs are stored as (0,1), (0,2), (1,2), (0,3), (1,3), (2,3) ...
#pragma once

#include <cstdint>

struct pair_matrix {
  int32_t n;
  uint32_t cell_size;
  unsigned char* cells;  // directly after the header
};

// A matrix for n objects, or none when n <= 0, the cell size is 0 or the
// cells would not fit the 32-bit pair numbering.  Free it with operator delete.
struct pair_matrix* pair_matrix(int n, uint32_t cell_size);
// The pair's index, or -1 when i or j lies outside 0 .. n - 1 or i = j.
int pair_matrix_index(int i, int j, int n);
void* pair_matrix_cell(struct pair_matrix* matrix, int i, int j);
// Copies a cell's worth of bytes from the source into the pair's cell.
void pair_matrix_set(struct pair_matrix* matrix, int i, int j, const void* source);
// fn(j, i, cell, data) in storage order; returns n (0 for no matrix).
using pair_matrix_fn = void (*)(int j, int i, void* cell, void* data);
int pair_matrix_for_each(struct pair_matrix* matrix, pair_matrix_fn fn, void* data);
