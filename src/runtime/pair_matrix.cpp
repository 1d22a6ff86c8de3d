#include "runtime/pair_matrix.h"

#include <cstring>
#include <new>

namespace {
long long pair_count(long long n) { return n * (n - 1) / 2; }
}  // namespace

struct pair_matrix* pair_matrix(int n, uint32_t cell_size) {
  if (n <= 0 || cell_size == 0) return nullptr;
  // Pair indexes are plain ints.
  if (pair_count(n) > 2147483647LL) return nullptr;
  size_t header = sizeof(struct pair_matrix);
  size_t bytes = header + static_cast<size_t>(pair_count(n)) * cell_size;
  auto* block = static_cast<unsigned char*>(::operator new(bytes));
  std::memset(block, 0, bytes);
  auto* m = reinterpret_cast<struct pair_matrix*>(block);
  m->n = n;
  m->cell_size = cell_size;
  m->cells = block + header;
  return m;
}

int pair_matrix_index(int i, int j, int n) {
  if (i < 0 || j < 0 || i >= n || j >= n || i == j) return -1;
  long long lo = i < j ? i : j, hi = i < j ? j : i;
  return static_cast<int>(lo + hi * (hi - 1) / 2);
}

void* pair_matrix_cell(struct pair_matrix* matrix, int i, int j) {
  if (!matrix) return nullptr;
  int index = pair_matrix_index(i, j, matrix->n);
  if (index < 0) return nullptr;
  return matrix->cells + static_cast<size_t>(index) * matrix->cell_size;
}

void pair_matrix_set(struct pair_matrix* matrix, int i, int j, const void* source) {
  if (!source) return;
  void* cell = pair_matrix_cell(matrix, i, j);
  if (cell) std::memcpy(cell, source, matrix->cell_size);
}

int pair_matrix_for_each(struct pair_matrix* matrix, pair_matrix_fn fn, void* data) {
  if (!matrix) return 0;
  unsigned char* cell = matrix->cells;
  for (int i = 1; i < matrix->n; ++i)
    for (int j = 0; j < i; ++j) {
      fn(j, i, cell, data);
      cell += matrix->cell_size;
    }
  return matrix->n;
}
