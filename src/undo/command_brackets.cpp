// The bracket records of the interactive command frames and the wrappers
// that run each frame inside an undoable command.
#include "undo/command_brackets.h"

#include "database/net.h"
#include "database/status_vars.h"
#include "runtime/display_hooks.h"
#include "database/interactive/ie_state.h"
#include "database/interactive/move_tool.h"
#include "database/interactive/irt_state.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "selection/user_mode.h"
#include "undo/irt_state_undo.h"
#include "undo/undo.h"
#include "undo/undo_records.h"
#include "database/verify_nets.h"

// Set by delete_cmd_start, by the undo handlers of the routing and simple closing records, and by
// delete_shape_from_wire in edit_cleanup.cpp. delete_cmd_finish and the undo of a simple command's
// opening record read it, because neither is handed a net.
net_typ* command_net = nullptr;

namespace {

// Raised by begin_irt_command and lowered by finish_irt_command only. Undo and redo call
// irt_cmd_start and irt_cmd_finish directly, so a replayed command leaves the depth alone.
int same_net_check_depth = 0;

void bracket_record_none(int code) { undo_reserve<undo_rec_none>(code, 8); }
// Stores the uid and not the address, with 0 for no object; the undo handlers look the object up
// again from it. When undo_reserve gives no record, nothing is written and the frame still runs.
void record_ref(int code, const void* object) {
  if (auto* r = undo_reserve<undo_rec_id>(code, 8)) r->id = object ? uid(object) : 0;
}
net_typ* recorded_net(const void* r) { return undo_object<net_typ>(static_cast<const undo_rec_id*>(r)->id); }

void print_nl(FILE* f, const void*) { out_fprintf(f, "\n"); }
void print_net_id(FILE* f, const void* r) { out_fprintf(f, "net_id=%d\n", static_cast<const undo_rec_id*>(r)->id); }
void print_pnet_id(FILE* f, const void* r) { out_fprintf(f, "pnet_id=%d\n", static_cast<const undo_rec_id*>(r)->id); }
void print_ieso(FILE* f, const void* r) { out_fprintf(f, "_ieso_id=%d\n", static_cast<const undo_rec_id*>(r)->id); }

// The status variables are set for a null net as well; only the verification needs a net.
void verify_and_count(net_typ* net) {
  set_route_status_vars();
  if (net) irt_verify_net(net);
}

}  // namespace

// -- interactive routing ----------------------------------------------------------------

void irt_cmd_start(bool invalidate) {
  begin_batch_undraw();
  ghost_clear(nullptr);
  irt_globals().command_active = true;
  bracket_record_none(UT_UnStateCmdStart);
  // True for a fresh command from begin_irt_command, false when undo of the closing record reopens
  // the frame.
  if (invalidate) invalidate_conflict_count();
}

void irt_cmd_finish(bool refresh) {
  (void)refresh;
  end_batch_undraw();
  // The flag is lowered before the refresh, so whatever the refresh runs already sees the command
  // as over.
  irt_globals().command_active = false;
  irt_refresh(IRT_REFRESH_GUI);
  // The closing record takes its net from the mouse pick as it stands at this moment, not from
  // command_net.
  record_ref(UT_UnStateCmdEnd, irt_state_net(irt_globals().mouse_pick));
  undo_record_view();
}

// -- simple commands ---------------------------------------------------------------------

void simple_cmd_start() {
  bracket_record_none(UT_UnStateSimpleCmdStart);
  invalidate_conflict_count();
  begin_batch_undraw();
}

void simple_cmd_finish(net_typ* net) {
  // The opening record of a simple command carries no net, so this one must. With net id 42: undo
  // meets this record first, sets command_net to net 42 and runs simple_cmd_start; when it reaches
  // the opening record, simple_cmd_finish(command_net) verifies net 42.
  record_ref(UT_UnStateSimpleCmdEnd, net);
  end_batch_undraw();
  undo_record_view();
  verify_and_count(net);
}

// -- delete --------------------------------------------------------------------------------

void delete_cmd_start(net_typ* net) {
  record_ref(UT_UnStateDeleteCmdStart, net);
  begin_batch_undraw();
  if (net) draw_net_guides(net, false);
  invalidate_conflict_count();
  // Kept for delete_cmd_finish, which takes no argument and so works alike for the live command
  // and for undo.
  command_net = net;
}

void delete_cmd_finish() {
  record_ref(UT_UnStateDeleteCmdEnd, command_net);
  end_batch_undraw();
  undo_record_view();
  // A delete command may run without a net; then the verification is skipped and the status
  // variables are still set.
  if (command_net) {
    irt_verify_net(command_net);
    skip_dense_net_drawing(command_net);
  }
  set_route_status_vars();
}

// -- interactive global routing -------------------------------------------------------------

void igr_cmd_start() {
  begin_batch_undraw();
  ghost_clear(nullptr);
  irt_globals().command_active = true;
  bracket_record_none(UT_UnStateIGRouteCmdStart);
}

void igr_cmd_finish() {
  end_batch_undraw();
  irt_globals().command_active = false;
  irt_refresh(IRT_REFRESH_GLOBAL_GUI);
  bracket_record_none(UT_UnStateIGRouteCmdEnd);
  undo_record_view();
}

// -- move ------------------------------------------------------------------------------------

void move_cmd_start(bool reset) {
  bracket_record_none(UT_UnStateStartMoveCmd);
  begin_batch_undraw();
  invalidate_conflict_count();
  // In state 1 a move is under way, so its ghosts and feedback stay untouched here, and
  // move_cmd_finish likewise skips the feedback refresh.
  if (move_tool().cmd_state != 1) {
    if (reset) irt_refresh(IRT_REFRESH_MOVE_FEEDBACK);
    ghost_clear(nullptr);
  }
}

void move_cmd_finish() {
  bracket_record_none(UT_UnStateFinishMoveCmd);
  end_batch_undraw();
  if (move_tool().cmd_state != 1) irt_refresh(IRT_REFRESH_MOVE_FEEDBACK);
}

// -- copy-route ------------------------------------------------------------------------------

void copy_route_cmd_start() {
  begin_batch_undraw();
  invalidate_conflict_count();
  bracket_record_none(UT_CopyRCmdStrt);
}

void copy_route_cmd_finish() {
  // Unlike the routing, simple, delete and global routing frames, this one records no view; the
  // move and editing frames do not either.
  end_batch_undraw();
  irt_refresh(IRT_REFRESH_COPY_ROUTE);
  bracket_record_none(UT_CopyRCmdEnd);
}

// -- interactive editing ------------------------------------------------------------------------

void ie_cmd_start(ie_state_typ* object) {
  begin_batch_undraw();
  ghost_clear(nullptr);
  record_ref(UT_UnStartIECmd, object);
}

void ie_cmd_finish(ie_state_typ* object) {
  end_batch_undraw();
  irt_refresh(IRT_REFRESH_EDIT_OBJECT);
  record_ref(UT_UnFinishIECmd, object);
}

void set_select_finish() {
  // Undo of this record calls unset_select_finish, which writes the opposite record in turn, so
  // the flag can be flipped back and forth by undo and redo.
  bracket_record_none(UT_UnStateSetSelectFinish);
  ie_select_finish = true;
}

void unset_select_finish() {
  bracket_record_none(UT_UnStateUnsetSelectFinish);
  ie_select_finish = false;
}

// -- wrappers ------------------------------------------------------------------------------------

void begin_irt_command(const char* name, bool marker) {
  irt_init_snap_angle();
  ++same_net_check_depth;
  // The undoable command is opened before irt_cmd_start so that the bracket record falls inside
  // it; finish_irt_command closes the two in the reverse order.
  begin_undoable_command(name, 0, marker);
  if (user_mode() != kUserModeEdit) switch_select_mode(kUserModeEdit);
  irt_cmd_start(true);
}

void finish_irt_command() {
  irt_cmd_finish(true);
  finish_undoable_command();
  // The depth is 1 when begin and finish calls pair up without nesting. Two begins followed by one
  // finish give 2 here: the message appears if tracing is on, and the depth drops to 1 either way.
  if (same_net_check_depth != 1 && trace_output_on)
    out_printf("## setup_same_net_check and wrapup_same_net_check not match\n");
  --same_net_check_depth;
}

int irt_same_net_check_depth() { return same_net_check_depth; }

void begin_simple_command(const char* name) {
  // Has to come before the new undoable command is opened; of the wrappers, only this one and
  // begin_delete_command do it.
  cancel_undo_neutral();
  begin_undoable_command(name);
  simple_cmd_start();
}

void finish_simple_command(net_typ* net) {
  simple_cmd_finish(net);
  finish_undoable_command();
}

void begin_delete_command(net_typ* net, const char* name) {
  cancel_undo_neutral();
  begin_undoable_command(name);
  delete_cmd_start(net);
}

void finish_delete_command() {
  delete_cmd_finish();
  finish_undoable_command();
}

void begin_igr_command(const char* name) {
  begin_undoable_command(name);
  igr_cmd_start();
}

void finish_igr_command() {
  igr_cmd_finish();
  finish_undoable_command();
}

void begin_copy_route_command(const char* name) {
  begin_undoable_command(name);
  if (user_mode() != kUserModeCopying) switch_select_mode(kUserModeCopying);
  copy_route_cmd_start();
  // Done here and not in copy_route_cmd_start, so undo and redo, which call the frame step
  // directly, do not clear the ghosts or switch the mode.
  ghost_clear(nullptr);
}

void finish_copy_route_command() {
  copy_route_cmd_finish();
  finish_undoable_command();
}

void begin_ie_command(ie_state_typ* object, const char* name) {
  // Belongs to the fresh command only; replaying the frame through ie_cmd_start does not set the
  // snap angle up again.
  irt_init_snap_angle();
  begin_undoable_command(name);
  ie_cmd_start(object);
}

void finish_ie_command(ie_state_typ* object) {
  ie_cmd_finish(object);
  finish_undoable_command();
}

// -- record types ----------------------------------------------------------------------------------

void register_bracket_undo_types() {
  // Each handler runs the partner step, and that step writes its own bracket record, so undoing a
  // command leaves a complete frame for redo.
  KV_UNDO_REGISTER(UT_UnStateCmdStart, 8, undo_rec_none, print_nl, [](void*) { irt_cmd_finish(true); });
  KV_UNDO_REGISTER(UT_UnStateCmdEnd, 8, undo_rec_id, print_net_id, [](void* r) {
    command_net = recorded_net(r);
    irt_cmd_start(false);
  });
  KV_UNDO_REGISTER(UT_UnStateSimpleCmdStart, 8, undo_rec_none, print_nl,
                   [](void*) { simple_cmd_finish(command_net); });
  KV_UNDO_REGISTER(UT_UnStateSimpleCmdEnd, 8, undo_rec_id, print_net_id, [](void* r) {
    command_net = recorded_net(r);
    simple_cmd_start();
  });
  // The net id in this record serves only the printout: undo has already passed the closing
  // record, whose handler set command_net through delete_cmd_start.
  KV_UNDO_REGISTER(UT_UnStateDeleteCmdStart, 8, undo_rec_id, print_pnet_id, [](void*) { delete_cmd_finish(); });
  KV_UNDO_REGISTER(UT_UnStateDeleteCmdEnd, 8, undo_rec_id, print_pnet_id,
                   [](void* r) { delete_cmd_start(recorded_net(r)); });
  KV_UNDO_REGISTER(UT_UnStateIGRouteCmdStart, 8, undo_rec_none, print_nl, [](void*) { igr_cmd_finish(); });
  KV_UNDO_REGISTER(UT_UnStateIGRouteCmdEnd, 8, undo_rec_none, print_nl, [](void*) { igr_cmd_start(); });
  KV_UNDO_REGISTER(
      UT_UnStateStartMoveCmd, 8, undo_rec_none, [](FILE* f, const void*) { out_fprintf(f, "Start Move\n"); },
      [](void*) { move_cmd_finish(); });
  KV_UNDO_REGISTER(
      UT_UnStateFinishMoveCmd, 8, undo_rec_none, [](FILE* f, const void*) { out_fprintf(f, "Finish Move\n"); },
      [](void*) { move_cmd_start(false); });
  KV_UNDO_REGISTER(UT_CopyRCmdStrt, 8, undo_rec_none, print_nl, [](void*) { copy_route_cmd_finish(); });
  KV_UNDO_REGISTER(UT_CopyRCmdEnd, 8, undo_rec_none, print_nl, [](void*) { copy_route_cmd_start(); });
  // Both editing records carry the object's id, so neither handler depends on state left behind by
  // the other.
  KV_UNDO_REGISTER(UT_UnStartIECmd, 8, undo_rec_id, print_ieso, [](void* r) {
    ie_cmd_finish(undo_object<ie_state_typ>(static_cast<undo_rec_id*>(r)->id));
  });
  KV_UNDO_REGISTER(UT_UnFinishIECmd, 8, undo_rec_id, print_ieso, [](void* r) {
    ie_cmd_start(undo_object<ie_state_typ>(static_cast<undo_rec_id*>(r)->id));
  });
  KV_UNDO_REGISTER(UT_UnStateSetSelectFinish, 8, undo_rec_none, print_nl, [](void*) { unset_select_finish(); });
  KV_UNDO_REGISTER(UT_UnStateUnsetSelectFinish, 8, undo_rec_none, print_nl, [](void*) { set_select_finish(); });
}
