// The checker's services that the design's own queries use: the search for
// what touches a shape, whether region rules skip an object, and forgetting
// the net pair groups with the other rule holders.  The checker stands above
// the design, so it registers them here (install_check_service_hooks);
// unset, nothing touches anything, no object is exempt and there are no
// pair groups to forget.
#pragma once

#include <cstdint>

struct link_typ;
struct shape_typ;

using touch_skip_fn = bool (*)(shape_typ*, shape_typ*, int);

struct check_service_hooks {
  int (*find_conflicts)(link_typ** out, shape_typ* shape, touch_skip_fn callback, uint32_t filter, bool visible_only,
                        bool exact) = nullptr;
  bool (*region_exempt)(const void* owner) = nullptr;
  void (*reset_pair_groups)() = nullptr;
};
check_service_hooks& check_service_hook_table();

// The shapes that touch the shape (within 1, or exactly with exact), pushed
// on *out; the callback skips a candidate when it answers true.
int find_conflicts(link_typ** out, shape_typ* shape, bool (*callback)(shape_typ*, shape_typ*, int), uint32_t filter,
                   bool visible_only, bool exact);
// Whether region rules do not apply to the owner (a wire or a terminal).
bool region_exempt(const void* owner);
// Whether the two shapes still conflict: both are zoned and a search around
// the first finds the second.
bool shapes_still_conflict(shape_typ* a, shape_typ* b);
// Forgets every net pair group and every pair rule (a new design).
void reset_pair_groups();
