// "forget keepout ..." and its kinds: the user keepouts of the design are
// deleted by name or by the area they meet, as one step of "undo".
#pragma once

// The words after the keyword, to the end of the command: 0, or 1 on a
// syntax error.
int plc_forget_keepouts(const char* keyword);

struct net_typ;
// Records the design keepouts for "undo" before a step changes them.
void record_design_keepouts_for_undo();
class state_snapshot;
// The design keepouts as they are now, for a step that records them only
// after it has made what the list will name (record_state_snapshot).
state_snapshot* snapshot_design_keepouts();

struct shape_typ;
// The keepout of the net goes with its net, recorded for "undo".
void remove_keepout_net(net_typ* net);
// The design file's keepout of the net is noted deleted (a session written
// next deletes it by its number); with remove the keepout goes as well.
void note_deleted_original_keepout(net_typ* net, bool remove);
// A polygon of a keepout about to go, by its first shape: the keepout, when
// the design file gave it, is noted deleted, or, when it keeps other
// polygons, changed.  Traced and left for any other keepout.
void MarkKeepoutDeleted(const shape_typ* first);
void MarkKeepoutModified(const shape_typ* first);
