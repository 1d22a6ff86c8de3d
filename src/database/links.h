// The list cell of every ad-hoc list of wires, terminals, nets and shapes.
#pragma once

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
