/*
 * Keeps the one current user mode, a plain index, and runs the hooks that react when it changes. A
 * full switch goes through leave, the assignment, enter, an undo record of the old mode, then
 * show. The other setters run just part of that sequence. Hooks are tested before each call, so an
 * unset one is skipped.
 */
#include "selection/user_mode.h"

#include <cstdint>

#include "undo/undo_commands.h"
#include "undo/undo_records.h"

namespace {

int current_mode = 0;

// The position of a name is its mode number, so inserting or reordering entries shifts the ranges
// tested in same_tool_family. "selectCluster" stands at both 82 and 87, so a name does not always
// identify one mode.
const char* const kModeNames[] = {
    "measure", "highlight", "checkArea", "reportConduit", "fence", "copying", "edit", "editGlobal", "push", "pull",
    "criticWire", "changeVia", "rotateVia", "changeWire", "changePolygon", "cut", "cutPolygon", "delSeg", "delWire",
    "delPolyWire", "delIOPort", "delMarker", "delNet", "delPort", "delKeepout", "delGlobalSeg", "delGlobalWire",
    "delGlobalNet", "repairNet", "testgetpath", "testgetremove", "dummy", "space_debug", "editruler", "editpolygon",
    "pproute", "editPort", "convertPin", "convertConductor", "mergePolyWire", "mergeKeepout", "changeConn",
    "copypolygon", "convertWire2Poly", "changeLayer", "editBoundary", "editGroute", "editFence", "editKeepout",
    "editPlcBoundary", "editRegion", "editRoom", "editRowCol", "changeRowCol", "editIOPort", "align", "applySmall",
    "associate", "editAlign", "editSpace", "flip", "highlightcompNet", "lockPos", "mirror", "moveComp", "moveSuper",
    "placeConnect", "placeList", "pushComp", "spin", "trade", "SwapGate", "SwapSubgate", "SwapPin", "SwapTerminator",
    "selectNet", "selectWire", "selectPolyWire", "selectIOPort", "selectGuide", "selectComp", "selectRoom",
    "selectCluster", "selectPin", "selectSubgate", "selectGate", "selectImage", "selectCluster", "selectEquivPin",
    "selectEquivSubgate", "selectEquivGate", "selectTerminator", "selectLogic", "selectPhysic", "deviceFlip",
    "deviceFold", "deviceResize", "deviceReorder", "deviceSpace", "tePickNet", "tePinAttrib", "teReorderGuide",
    "teReorderByComp", "teForgetFromTo", "teAddVP", "teRemVP", "teMovVP", "teFixPin", "teSetFromToRules",
    "zoom_click", "zoom_query"};
constexpr int kModeCount = static_cast<int>(sizeof kModeNames / sizeof kModeNames[0]);

}  // namespace

int user_mode() { return current_mode; }

const char* user_mode_name(int mode) { return mode >= 0 && mode < kModeCount ? kModeNames[mode] : "UNKNOWN"; }

namespace {

// Both modes share one tool: the topology edits keep their net pick, the
// global-route edits their global edit.
bool same_tool_family(int a, int b) {
  // 99 to 108 run from "tePickNet" to "teSetFromToRules"; 7 is "editGlobal" and 25 to 27 are the
  // "delGlobal" entries. Going from 25 to 7 therefore skips the leave hook, while 25 to 28 runs
  // it.
  auto topology = [](int m) { return m >= 99 && m <= 108; };
  auto global = [](int m) { return m == 7 || (m >= 25 && m <= 27); };
  return (topology(a) && topology(b)) || (global(a) && global(b));
}

}  // namespace

user_mode_hooks_table user_mode_hooks;

// Leave runs while user_mode() still returns the old mode. Choosing the current mode again skips
// leave but still runs enter and asks for an undo record.
void switch_select_mode(int mode) {
  const int old = current_mode;
  if (mode != old && !same_tool_family(mode, old) && user_mode_hooks.leave) user_mode_hooks.leave(old);
  // The tools entered read the mode they are entered in.
  current_mode = mode;
  if (user_mode_hooks.enter) user_mode_hooks.enter(mode);
  // Without a reserved record the switch still stands, but its old mode is not recorded.
  if (auto* r = undo_reserve<undo_rec_id>(UT_UnStateSetUserMode, 8)) r->id = static_cast<uint32_t>(old);
  if (user_mode_hooks.show) user_mode_hooks.show();
}

bool mode_switched_by_undo() {
  const undo_command_state& c = undo_state();
  return c.undoing || c.redoing;
}

void set_select_mode(int mode) { switch_select_mode(mode); }

void reenter_select_mode() {
  if (user_mode_hooks.enter) user_mode_hooks.enter(current_mode);
}

// Runs neither leave nor enter and records no undo.
void set_user_mode_directly(int mode) {
  current_mode = mode;
  if (user_mode_hooks.show) user_mode_hooks.show();
}

// Here show comes before enter, the reverse of switch_select_mode.
void start_select_mode(int mode) {
  set_user_mode_directly(mode);
  reenter_select_mode();
}
