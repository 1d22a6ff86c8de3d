// The frames of interactive commands: an opening step before the first edit
// and a closing step after the last, each recording its bracket record.
// Undoing the closing record runs the opening step and undoing the opening
// record runs the closing step, so an undone or redone command goes through
// the same frame (one repaint, net verification, GUI refresh) as the
// command did.
#pragma once

struct net_typ;

// The net of the running command (none at start).
extern net_typ* command_net;

// Interactive routing: the opening step clears the ghosts and sets the
// routing-command-active flag (with invalidate, the conflict count is
// invalidated too); the closing step refreshes the edit states and GUI
// variables and records the view.
void irt_cmd_start(bool invalidate);
void irt_cmd_finish(bool refresh);
// The shell's simple commands; the closing step verifies the net.
void simple_cmd_start();
void simple_cmd_finish(net_typ* net);
// The delete command: the opening step erases the net's guides and makes it
// the command net; the closing step verifies the command net.
void delete_cmd_start(net_typ* net);
void delete_cmd_finish();
// Interactive global routing.
void igr_cmd_start();
void igr_cmd_finish();
// The move command; ghosts are cleared and shown again unless the move
// state is MOVE (with reset, the ghost feedback is reset first).
void move_cmd_start(bool reset);
void move_cmd_finish();
// Copy-route.
void copy_route_cmd_start();
void copy_route_cmd_finish();
// Interactive editing, on the interactive-edit object.
struct ie_state_typ;
void ie_cmd_start(ie_state_typ* object);
void ie_cmd_finish(ie_state_typ* object);
// The select-finish flag of interactive editing ("edit_select_target",
// "edit_cancel_target").
void set_select_finish();
void unset_select_finish();

// The wrappers: an undoable command around each frame.
void begin_irt_command(const char* name, bool marker);
void finish_irt_command();
void begin_simple_command(const char* name);
void finish_simple_command(net_typ* net);
void begin_delete_command(net_typ* net, const char* name);
void finish_delete_command();
void begin_igr_command(const char* name);
void finish_igr_command();
void begin_copy_route_command(const char* name);
void finish_copy_route_command();
void begin_ie_command(ie_state_typ* object, const char* name);
void finish_ie_command(ie_state_typ* object);

// Nested interactive routing commands (the same-net check counter).
int irt_same_net_check_depth();
