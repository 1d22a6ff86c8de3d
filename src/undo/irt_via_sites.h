// The candidate via sites of interactive via placement: a list, newest
// first.  Making and removing a site record their undo.
#pragma once

#include <cstdint>

struct padstack_typ;

struct via_site_typ {
  int32_t via_x = 0, via_y = 0;
  int32_t bend_x = 0, bend_y = 0;
  padstack_typ* type = nullptr;  // the via's padstack
  int rotation = 0;
  int layer = 0;
  bool legal = false;
  bool reachable = false;
  via_site_typ* next = nullptr;
};

via_site_typ* first_via_site();
// Puts a new site at the head of the list; nothing when a site with the same
// via point, bend point and flags is there already.  Answers the new site or
// none.
via_site_typ* create_via_site(int32_t via_x, int32_t via_y, int32_t bend_x, int32_t bend_y, padstack_typ* type,
                              int rotation, int layer, bool legal, bool reachable);
// Removes the head of the list when it has that via point, bend point, type,
// rotation and layer; true when it did.
bool delete_via_site(int32_t via_x, int32_t via_y, int32_t bend_x, int32_t bend_y, padstack_typ* type, int rotation,
                     int layer, bool legal, bool reachable);
// Frees every site without recording (when interactive routing ends).
void clear_via_sites();
