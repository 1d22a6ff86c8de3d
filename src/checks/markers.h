// User markers: a rule id and an information text with the marker's shapes,
// on one program-wide list, newest first.
#pragma once

struct shape_typ;

struct marker_typ {
  char* rule_id = nullptr;  // own heap copies
  char* info = nullptr;
  shape_typ* shape = nullptr;
  marker_typ* next = nullptr;
};

marker_typ* first_marker();
// Pushes the marker on the list.
void register_marker(marker_typ* marker);
// Takes the marker out of the list (nothing when it is not there) and marks
// the list as changed.
void unregister_marker(marker_typ* marker);
// Set by every removal; cleared by whoever shows the list.
bool marker_list_changed();
void clear_marker_list_changed();
// The marker's report: its objects, its rule id and its text.
void marker_info_report(const marker_typ* marker);
