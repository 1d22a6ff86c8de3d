// Connectivity groups: sets of components tied together by several medium
// nets get a group number, and what was found becomes placement priorities
// (big groups, neighbours of fixed components, cluster members, and on
// crowded two-sided boards the images that should prefer one side).
#pragma once

struct plc_group_state {
  int group_counter = 0;  // last group number given
  int last_group_size = 0;
};
extern plc_group_state plc_groups;

// What grouping asks of the engine's model of the design: whether a
// component is confined to rooms, and the sides it may take.  Unset, no
// component is confined and every component may take either side.
struct plc_group_call_table {
  bool (*confined_to_rooms)(int comp) = nullptr;
  // 0 front only, 1 back only, 2 either.
  int (*permitted_sides)(int comp) = nullptr;
};
extern plc_group_call_table plc_group_calls;

// mode 1 clears the groups only; mode 0 forms them and sets the priorities.
void plc_form_connectivity_groups(int mode);
// Gives a group number to the components that share enough grouped nets
// with `current`; true when it did.
bool plc_mark_group(int current, int candidate, int shared, double big_ratio, int pass);
