// Selecting rooms and clusters by name, and the components a room's lists
// name: selecting such an object selects the components it holds.
#pragma once

#include <cstdint>

struct room_typ;
struct macro_typ;

// type: 0 select, 1 unselect, 2 toggle by the object's own mark.
void plc_set_room_selected(room_typ& room, int type);
// Room names (wildcards allowed) until the end of the line, or every room
// with all; a name that matches none is reported and the rest go on, so
// that what the other names selected stands.  0.
int plc_select_room_args(int type, bool all);
// The one selected room; none (reported) when no room or more than one is
// selected.
room_typ* plc_the_selected_room();
// The rest of "room_contents (room NAME|selected) (contents included|
// excluded) (type hard|soft|both)": the clusters and components whose
// room lists hold the room in the chosen lists.  0, or 1 after a report.
int plc_select_room_contents(int type);

// The cluster's subclusters first, then its mark and its component members.
void plc_set_cluster_selected(macro_typ& cluster, int type);
// Cluster names (wildcards allowed) until the end of the line, or every
// cluster with all; supers_only keeps to the super clusters.  A name that
// matches none is reported and the rest go on.  0.
int plc_select_cluster_args(int type, bool supers_only, bool all);

// The family's mark and, with it, every image of the family (type as for
// rooms; a toggle goes by the family's own mark).
void plc_set_family_selected(int family, int type);
// Image family names (wildcards allowed) until the end of the line, or every
// family with all; a name that matches none is reported and the rest go on.
// Selecting all where there is no family says so.  0.
int plc_select_families(int type, bool all);

// The rooms whose box, the clusters (or super clusters) with a component
// member, and the images of the components, that meet the area (x low,
// y low, x high, y high): each is set by type; a toggle of rooms goes the
// way the first room met asks.  0.
enum class plc_area_kind { kRoom, kCluster, kSuper, kImage };
int plc_select_in_area(plc_area_kind kind, int type, const int32_t area[4]);
