// The list cell of every ad-hoc list of wires, terminals, nets and shapes.
#pragma once

#include <cstdint>

struct link_typ {
  link_typ* next;
  void* item;
};

// A zeroed cell, remembered as the last cell made.
link_typ* new_link();
link_typ* new_link_to(void* item);
link_typ* last_link_made();
void free_link(link_typ* cell);
// Returns a whole chain of cells in one step; null is allowed.
void free_links(link_typ* first);
// Pushes item at the front unless present (skip_check skips the test).
bool link_up(link_typ** list, void* item, bool skip_check);
link_typ* push_link(link_typ** list, void* item);
link_typ* final_slink(link_typ* list);
int count_links(const link_typ* list);

// The bare cells of ad-hoc lists of pointers, made one by one with the
// program's allocation rather than from the pool.  They are link_typ cells, so
// the operations that only read or relink cells serve lists of either kind;
// cells made here go back with cell_free_list (or cell_remove), never to the pool.
using ptr_cell = link_typ;

ptr_cell* cell_new(ptr_cell* next, void* data);
ptr_cell* cell_last(ptr_cell* list);
// New cells holding the same data in the same order.
ptr_cell* cell_copy(const ptr_cell* list);
// a with b linked after its last cell; b when a is empty.
ptr_cell* cell_concat(ptr_cell* a, ptr_cell* b);
ptr_cell* cell_reverse(ptr_cell* list);
int cell_member(const ptr_cell* list, const void* data);
int cell_count(const ptr_cell* list);
// Links a new cell at the end; returns the cell it was linked after, or the
// new cell when the list was empty.
ptr_cell* cell_append(ptr_cell** list, void* data);
// The cell holding the data with bit 0 clear, or a new cell linked at the end
// with bit 0 set (cell_untag gives the cell).
ptr_cell* cell_add_unique(ptr_cell** list, void* data);
inline ptr_cell* cell_untag(ptr_cell* tagged) {
  auto bits = reinterpret_cast<uintptr_t>(tagged) & ~static_cast<uintptr_t>(1);
  return reinterpret_cast<ptr_cell*>(bits);
}
// Unlinks and frees every cell after the first that holds the data; the
// first cell is the caller's handle on the list and stays.
void cell_remove(ptr_cell* first, const void* data);
void cell_free_list(ptr_cell* list);
