#include "selection/user_mode.h"

#include <cstdint>

#include "undo/undo_records.h"

namespace {

int current_mode = 0;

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

// Stand-in until the mouse modes are built: switching leaves and enters no
// tool and installs no mouse behaviour; only the code changes.
void switch_select_mode(int mode) {
  if (auto* r = undo_reserve<undo_rec_id>(UT_UnStateSetUserMode, 8)) r->id = static_cast<uint32_t>(current_mode);
  current_mode = mode;
}
