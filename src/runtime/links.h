// The list cell of every ad-hoc list of pointers, with the operations that
// only read or relink cells; those that know shapes, terminals, wires and
// nets sit with the design records (database/links.h).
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

// The cell made without remembering it as the last cell made.
link_typ* new_link_cell(void* item);
// Appends the item unless present (skip_check skips the test).
bool link_at_end(link_typ** list, void* item, bool skip_check);
// b joined behind a; either may be empty.
link_typ* append_links(link_typ* a, link_typ* b);
link_typ* copy_link_list(const link_typ* list);
// One cell per record of a chain linked through its first word, in reverse
// chain order.
link_typ* links_from_chain(void* first);
link_typ* reverse_links(link_typ* list);
bool shape_in_llist(const void* item, const link_typ* list);
bool wire_in_list(const link_typ* list, const void* item);
using link_order_fn = int (*)(const void* a, const void* b);
// Sorts the items and keeps the first of every run of equal neighbours; the
// new list holds the items in the reverse of the sorted order.
void sort_links(link_typ** list, link_order_fn order, link_order_fn equal);
// Order by the item's second word (its virtual value) then by address;
// equality by address.
void sort_links_by_value(link_typ** list);
// The same order; equality by the integer the item points at.
void sort_links_by_value_int(link_typ** list);
void purge_empty_links(link_typ** list);
void print_links(const link_typ* list);
// Removes later cells whose item already occurred; the number removed.
int remove_duplicate_links(link_typ** list);
// Set by long-running operations that walk long lists on purpose.
extern bool quiet_list_warnings;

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
