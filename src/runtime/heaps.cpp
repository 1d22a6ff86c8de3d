#include "runtime/heaps.h"

#include <cstring>

#include "runtime/access_lists.h"
#include "runtime/memory_groups.h"

namespace {

int compare(const hppArray* array, const void* a, const void* b) {
  if (array->compare) return array->compare(a, b, array->data);
  return utlComparePointers(a, b);
}

void swap_items(hppArray* array, int i, int j) {
  void* t = array->items[i];
  array->items[i] = array->items[j];
  array->items[j] = t;
  if (array->index_callback) {
    array->index_callback(array->items[i], i, array->data);
    array->index_callback(array->items[j], j, array->data);
  }
}

void** new_items(memGroup* group, int n) {
  return static_cast<void**>(memGroupAlloc(sizeof(void*) * static_cast<size_t>(n), group));
}

}  // namespace

hppArray* hppCreate(int capacity, memGroup* group) {
  auto* array = static_cast<hppArray*>(memGroupAlloc(sizeof(hppArray), group));
  array->group = group;
  hppInit(array, capacity);
  return array;
}

void hppInit(hppArray* array, int n) {
  if (n < 0) n = 0;
  array->capacity = array->count = n;
  array->items = new_items(array->group, n);
  array->compare = nullptr;
  array->index_callback = nullptr;
  array->apply = nullptr;
  array->data = nullptr;
}

void hppReserve(hppArray* array, int n) {
  if (n < 0) n = 0;
  if (n > array->capacity) {
    memFreeToGroup(array->items, array->group);
    array->items = new_items(array->group, n);
    array->capacity = n;
  }
  array->count = n;
}

void hppFree(hppArray* array) {
  if (!array) return;
  memFreeToGroup(array->items, array->group);
  memFreeToGroup(array, array->group);
}

void hppFreeItems(hppArray* array) {
  memFreeToGroup(array->items, array->group);
  array->items = nullptr;
  array->capacity = array->count = 0;
}

void hppSetCompare(hppArray* array, hppCompareFn compare) { array->compare = compare; }
void hppSetCompareData(hppArray* array, void* data) { array->data = data; }
void hppSetApply(hppArray* array, hppApplyFn apply) { array->apply = apply; }

void hppSetIndexCallback(hppArray* array, hppIndexFn callback) {
  array->index_callback = callback;
  if (callback)
    for (int i = 0; i < array->count; ++i) callback(array->items[i], i, array->data);
}

int hppForEach(hppArray* array) {
  if (array->apply)
    for (int i = 0; i < array->count; ++i) array->apply(array->items[i], array->data);
  return array->count;
}

int hppParent(int i) { return i <= 0 ? -1 : (i - 1) / 2; }
int hppCount(const hppArray* array) { return array->count; }
bool hppIsLeaf(const hppArray* array, int i) { return 2 * i + 1 >= array->count; }

int hppLargestPowerOfTwo(int n) {
  if (n <= 1) return 0;
  int p = 1;
  while (p <= n / 2) p *= 2;
  return p;
}

void hppSiftDown(hppArray* array, int i, int n) {
  while (2 * i + 1 < n) {
    int left = 2 * i + 1, right = left + 1, child;
    if (right < n) {
      void* item = array->items[i];
      if (compare(array, array->items[left], item) >= 0 &&
          compare(array, array->items[right], item) >= 0)
        return;
      child = compare(array, array->items[left], array->items[right]) > 0 ? right : left;
    } else {
      if (compare(array, array->items[left], array->items[i]) >= 0) return;
      child = left;
    }
    swap_items(array, i, child);
    i = child;
  }
}

void hppHeapify(hppArray* array) {
  for (int i = (array->count + 1) / 2; i >= 0; --i) hppSiftDown(array, i, array->count);
}

void hppSort(hppArray* array) {
  hppIndexFn callback = array->index_callback;
  array->index_callback = nullptr;
  hppHeapify(array);
  for (int i = array->count - 1; i >= 1; --i) {
    swap_items(array, 0, i);
    hppSiftDown(array, 0, i);
  }
  // The heap leaves the least item last.
  for (int i = 0, j = array->count - 1; i < j; ++i, --j) {
    void* t = array->items[i];
    array->items[i] = array->items[j];
    array->items[j] = t;
  }
  array->index_callback = callback;
  if (callback)
    for (int i = 0; i < array->count; ++i) callback(array->items[i], i, array->data);
}

void hppSiftUp(hppArray* array, int i) {
  int start = i;
  while (i > 0) {
    int parent = hppParent(i);
    if (compare(array, array->items[i], array->items[parent]) >= 0) break;
    swap_items(array, i, parent);
    i = parent;
  }
  hppSiftDown(array, start, array->count);
}

int hppBinarySearch(int* position, const hppArray* array, const void* key) {
  int lo = 0, hi = array->count - 1, mid = -1;
  while (lo <= hi) {
    mid = (lo + hi) / 2;
    int r = compare(array, key, array->items[mid]);
    if (r == 0) {
      *position = mid;
      return 0;
    }
    if (r < 0)
      hi = mid - 1;
    else
      lo = mid + 1;
  }
  *position = mid;
  return 1;
}

// ---------------------------------------------------------------------------
// Bin grids.

namespace {

bool overlaps(const hppBox& a, const hppBox& b) {
  return a.xlo < b.xhi && b.xlo < a.xhi && a.ylo < b.yhi && b.ylo < a.yhi;
}

// Cells along one axis: number, pitch and size from the extent.
void size_axis(long long extent, int* pitch, int* size, int* cells) {
  if (*pitch < 1) {
    *pitch = *size = static_cast<int>(extent > 0 ? extent : 1);
    *cells = 1;
    return;
  }
  long long n = (extent + *pitch - 1) / *pitch;
  *cells = static_cast<int>(n < 1 ? 1 : n);
}

}  // namespace

int hppBinGridCreate(hppBinGrid** out, const hppBox* box, int cell_width, int cell_height,
                     int column_pitch, int row_pitch, hppBoxFn box_callback, memGroup* group,
                     lstPackage* package) {
  auto* grid = static_cast<hppBinGrid*>(memGroupAlloc(sizeof(hppBinGrid), group));
  grid->group = group;
  grid->box = *box;
  grid->box_callback = box_callback;
  grid->package_supplied = package ? 1 : 0;
  grid->package = package ? package : lstCreatePackage(group);
  grid->cell_width = cell_width;
  grid->cell_height = cell_height;
  grid->column_pitch = column_pitch;
  grid->row_pitch = row_pitch;
  size_axis(static_cast<long long>(box->xhi) - box->xlo, &grid->column_pitch, &grid->cell_width,
            &grid->columns);
  size_axis(static_cast<long long>(box->yhi) - box->ylo, &grid->row_pitch, &grid->cell_height,
            &grid->rows);
  grid->cells = static_cast<hppCell**>(
      memGroupAlloc(sizeof(hppCell*) * static_cast<size_t>(grid->rows), group));
  for (int r = 0; r < grid->rows; ++r) {
    grid->cells[r] = static_cast<hppCell*>(
        memGroupAlloc(sizeof(hppCell) * static_cast<size_t>(grid->columns), group));
    for (int c = 0; c < grid->columns; ++c) {
      hppCell& cell = grid->cells[r][c];
      long long xlo = box->xlo + static_cast<long long>(c) * grid->column_pitch;
      long long ylo = box->ylo + static_cast<long long>(r) * grid->row_pitch;
      long long xhi = xlo + grid->cell_width, yhi = ylo + grid->cell_height;
      cell.xlo = static_cast<int32_t>(xlo);
      cell.ylo = static_cast<int32_t>(ylo);
      cell.xhi = static_cast<int32_t>(xhi < box->xhi ? xhi : box->xhi);
      cell.yhi = static_cast<int32_t>(yhi < box->yhi ? yhi : box->yhi);
      cell.items = lstCreateList(grid->package);
      cell.user = 0;
    }
  }
  *out = grid;
  return 0;
}

int hppBinGridFree(hppBinGrid* grid) {
  if (!grid) return 0;
  for (int r = 0; r < grid->rows; ++r) {
    if (grid->package_supplied)
      for (int c = 0; c < grid->columns; ++c) lstFreeList(grid->cells[r][c].items);
    memFreeToGroup(grid->cells[r], grid->group);
  }
  memFreeToGroup(grid->cells, grid->group);
  if (!grid->package_supplied) lstFreePackage(grid->package);
  memFreeToGroup(grid, grid->group);
  return 0;
}

int hppBinGridSetCallback(hppBinGrid* grid, hppBoxFn box_callback) {
  grid->box_callback = box_callback;
  return 0;
}

void hppBoxCopy(hppBox* to, const hppBox* from) { *to = *from; }

namespace {

// The cells of one axis that a span [lo, hi] reaches.
void axis_range(const hppBinGrid* g, bool x, int lo, int hi, int* first, int* last) {
  int count = x ? g->columns : g->rows;
  if (count == 1) {
    *first = *last = 0;
    return;
  }
  int origin = x ? g->box.xlo : g->box.ylo;
  int pitch = x ? g->column_pitch : g->row_pitch;
  auto cell_lo = [&](int i) { return x ? g->cells[0][i].xlo : g->cells[i][0].ylo; };
  auto cell_hi = [&](int i) { return x ? g->cells[0][i].xhi : g->cells[i][0].yhi; };
  long long f = (static_cast<long long>(lo) - origin) / pitch;
  long long l = (static_cast<long long>(hi) - origin) / pitch - 1;
  int a = static_cast<int>(f < 0 ? 0 : (f > count - 1 ? count - 1 : f));
  int b = static_cast<int>(l < 0 ? 0 : (l > count - 1 ? count - 1 : l));
  while (a > 0 && lo < cell_hi(a - 1)) --a;
  while (b < count - 1 && cell_lo(b + 1) < hi) ++b;
  // A span of zero width on a cell boundary still belongs to the cell it
  // starts in; otherwise such an item would be filed nowhere.
  if (b < a) b = a;
  *first = a;
  *last = b;
}

}  // namespace

int hppBinGridCellRange(const hppBinGrid* grid, const hppBox* box, int* first_column,
                        int* last_column, int* first_row, int* last_row) {
  axis_range(grid, true, box->xlo, box->xhi, first_column, last_column);
  axis_range(grid, false, box->ylo, box->yhi, first_row, last_row);
  return 0;
}

int hppBinGridSearch(hppBinGrid* grid, const hppBox* query, lstList** list) {
  bool made_here = false;
  if (!*list) {
    *list = lstCreateList(grid->package);
    made_here = true;
  }
  int c0, c1, r0, r1;
  hppBinGridCellRange(grid, query, &c0, &c1, &r0, &r1);
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c)
      for (lstMember* m = grid->cells[r][c].items->first; m; m = m->next) {
        hppBox box;
        grid->box_callback(&box, m->item);
        if (overlaps(box, *query)) lstAddHead(*list, m->item);
      }
  if (made_here) lstRemoveDuplicates(*list);
  return 0;
}

int hppBinGridInsert(hppBinGrid* grid, void* item, lstList* cells) {
  hppBox box;
  grid->box_callback(&box, item);
  int c0, c1, r0, r1;
  hppBinGridCellRange(grid, &box, &c0, &c1, &r0, &r1);
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) {
      lstAddHead(grid->cells[r][c].items, item);
      if (cells) lstAddTail(cells, &grid->cells[r][c]);
    }
  return 0;
}

int hppBinGridRemove(hppBinGrid* grid, void* item, lstList* cells) {
  hppBox box;
  grid->box_callback(&box, item);
  int c0, c1, r0, r1;
  hppBinGridCellRange(grid, &box, &c0, &c1, &r0, &r1);
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c)
      if (lstRemoveItem(grid->cells[r][c].items, item) == 0 && cells)
        lstAddTail(cells, &grid->cells[r][c]);
  return 0;
}

int hppBinGridClear(hppBinGrid* grid) {
  for (int r = 0; r < grid->rows; ++r)
    for (int c = 0; c < grid->columns; ++c) lstClear(grid->cells[r][c].items);
  return 0;
}

int hppBinGridIndexCells(hppBinGrid* grid) {
  for (int r = 0; r < grid->rows; ++r)
    for (int c = 0; c < grid->columns; ++c) lstAccessTable(grid->cells[r][c].items);
  return 0;
}

int hppBinGridForEachCell(hppBinGrid* grid, hppCellFn fn, void* data) {
  for (int r = 0; r < grid->rows; ++r)
    for (int c = 0; c < grid->columns; ++c) fn(&grid->cells[r][c], data);
  return 0;
}

int hppBinGridTranslate(hppBinGrid* grid, int dx, int dy) {
  grid->box.xlo += dx;
  grid->box.xhi += dx;
  grid->box.ylo += dy;
  grid->box.yhi += dy;
  for (int r = 0; r < grid->rows; ++r)
    for (int c = 0; c < grid->columns; ++c) {
      hppCell& cell = grid->cells[r][c];
      cell.xlo += dx;
      cell.xhi += dx;
      cell.ylo += dy;
      cell.yhi += dy;
    }
  return 0;
}

hppCell* hppBinGridCell(const hppBinGrid* grid, int row, int column) {
  if (row < 0 || row >= grid->rows || column < 0 || column >= grid->columns) return nullptr;
  return &grid->cells[row][column];
}

int hppBinGridRows(const hppBinGrid* grid) { return grid->rows; }
int hppBinGridColumns(const hppBinGrid* grid) { return grid->columns; }
int hppCellCount(const hppCell* cell) { return lstCount(cell->items); }
int hppCellItem(const hppCell* cell, int n, void** item) { return lstGetNth(cell->items, n, item); }
lstList* hppCellList(const hppCell* cell) { return cell->items; }
intptr_t hppCellUser(const hppCell* cell) { return cell->user; }
void hppCellSetUser(hppCell* cell, intptr_t user) { cell->user = user; }
void hppCellClear(hppCell* cell) { lstClear(cell->items); }
