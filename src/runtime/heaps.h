// A growable array of pointers that doubles as a binary min-heap, a heap sort
// and a sorted array for binary search; and a bin grid that files items by
// their bounding boxes into a rectangle of cells for area searches.  Both live
// in a memory group.  Results are 0 for success.
#pragma once

#include <cstdint>

struct memGroup;
struct lstPackage;
struct lstList;

// (a, b, data) -> negative when a orders before b.
using hppCompareFn = int (*)(const void* a, const void* b, void* data);
using hppIndexFn = void (*)(void* item, int index, void* data);
using hppApplyFn = void (*)(void* item, void* data);

struct hppArray {
  memGroup* group;
  hppCompareFn compare;  // none: the pointers in address order
  hppIndexFn index_callback;
  hppApplyFn apply;
  int capacity;
  int count;
  void* data;
  void** items;
};

hppArray* hppCreate(int capacity, memGroup* group);
void hppInit(hppArray* array, int n);
// Beyond the capacity the items are given up for a new array of n; the count
// becomes n in every case.
void hppReserve(hppArray* array, int n);
void hppFree(hppArray* array);
void hppFreeItems(hppArray* array);
void hppSetCompare(hppArray* array, hppCompareFn compare);
void hppSetCompareData(hppArray* array, void* data);
void hppSetApply(hppArray* array, hppApplyFn apply);
// Stores the callback and tells it the position of every item.
void hppSetIndexCallback(hppArray* array, hppIndexFn callback);
int hppForEach(hppArray* array);

int hppParent(int i);
int hppCount(const hppArray* array);
bool hppIsLeaf(const hppArray* array, int i);
// The largest power of two not above n; 0 for n <= 1.
int hppLargestPowerOfTwo(int n);

void hppSiftDown(hppArray* array, int i, int n);
void hppHeapify(hppArray* array);
void hppSort(hppArray* array);
// Repositions the item at i after its key changed.
void hppSiftUp(hppArray* array, int i);
// 0 and the position of a match, or 1 and the position of the last item probed.
int hppBinarySearch(int* position, const hppArray* array, const void* key);

// Bin grids.
struct hppBox {
  int32_t xlo, ylo, xhi, yhi;
};
using hppBoxFn = void (*)(hppBox* box, const void* item);
using hppCellFn = void (*)(struct hppCell* cell, void* data);

struct hppCell {
  int32_t xlo, ylo, xhi, yhi;
  lstList* items;
  intptr_t user;
};

struct hppBinGrid {
  memGroup* group;
  lstPackage* package;
  int package_supplied;
  hppBox box;
  int cell_width, cell_height;
  int column_pitch, row_pitch;
  hppBoxFn box_callback;
  int rows, columns;
  hppCell** cells;  // rows of `columns` cells
};

int hppBinGridCreate(hppBinGrid** out, const hppBox* box, int cell_width, int cell_height,
                     int column_pitch, int row_pitch, hppBoxFn box_callback, memGroup* group,
                     lstPackage* package);
int hppBinGridFree(hppBinGrid* grid);
int hppBinGridSetCallback(hppBinGrid* grid, hppBoxFn box_callback);
void hppBoxCopy(hppBox* to, const hppBox* from);
// Adds the items whose boxes overlap the query strictly; a list made here
// holds each item once.
int hppBinGridSearch(hppBinGrid* grid, const hppBox* query, lstList** list);
int hppBinGridInsert(hppBinGrid* grid, void* item, lstList* cells);
int hppBinGridRemove(hppBinGrid* grid, void* item, lstList* cells);
int hppBinGridCellRange(const hppBinGrid* grid, const hppBox* box, int* first_column,
                        int* last_column, int* first_row, int* last_row);
int hppBinGridClear(hppBinGrid* grid);
int hppBinGridIndexCells(hppBinGrid* grid);
int hppBinGridForEachCell(hppBinGrid* grid, hppCellFn fn, void* data);
int hppBinGridTranslate(hppBinGrid* grid, int dx, int dy);

hppCell* hppBinGridCell(const hppBinGrid* grid, int row, int column);
int hppBinGridRows(const hppBinGrid* grid);
int hppBinGridColumns(const hppBinGrid* grid);
int hppCellCount(const hppCell* cell);
// 0 and the n-th item of the cell, else 1.
int hppCellItem(const hppCell* cell, int n, void** item);
lstList* hppCellList(const hppCell* cell);
intptr_t hppCellUser(const hppCell* cell);
void hppCellSetUser(hppCell* cell, intptr_t user);
void hppCellClear(hppCell* cell);
