/*
 * Keeps undo records in one heap block that fills downward: base marks the oldest end and top the
 * newest record, and when space below top runs out the stack may wrap into free space above base.
 * Record types register a size and handlers by code, and init_undo_record_types runs their init
 * operations once. getUndoRecord reserves space and stamps the code, while
 * release_old_undo_commands empties the history but keeps the block. Saved positions survive a
 * reallocation as depths from base. Whatever moves top or replaces the block must then call
 * refresh_undo_room_floor, since the floor is a cached value.
 */
#include "undo/undo_stack.h"

#include "runtime/pool.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "runtime/assertions.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "undo/undo_commands.h"

namespace {

// The index of a name is its record code, and undo_record_type_code searches the table by halving,
// so the names must stay in strcmp order. That is byte order, with capitals before small letters:
// UnCreateGPin comes before UnCreateGlobalNet because 'P' sorts below 'l'. A name inserted in the
// middle shifts the codes after it.
const char* const kTypeNames[kUndoRecordTypeCount] = {
    "CompoundCommandMarker", "CopyRCmdEnd", "CopyRCmdStrt", "UnAddDBPointArray", "UnAddPtrToPtrSetBase",
    "UnAttachShield", "UnBuildSuperNow", "UnBuildSuperOnUndo", "UnChangeTermNet", "UnChangeWireLayer",
    "UnChangeWireNet", "UnConstructFromUnzonedBorders", "UnConvertViaFields", "UnCreateFillPin",
    "UnCreateGPin", "UnCreateGlobalNet", "UnCreateGuide", "UnCreateKeepoutTerminal", "UnCreateMarker",
    "UnCreateShape", "UnCreateSpecialNet", "UnCreateTerm", "UnCreateUnassignedNet", "UnCreateViaSite",
    "UnCreateWire", "UnCreateWireTerminal", "UnDeleteCircleShape", "UnDeleteEditGPathShape",
    "UnDeleteFillPin", "UnDeleteGPathShape", "UnDeleteGPin", "UnDeleteGlobalNet", "UnDeleteGuide",
    "UnDeleteKeepoutTerminal", "UnDeleteMarker", "UnDeletePathShape", "UnDeletePenaltyShape",
    "UnDeletePolygonShape", "UnDeletePort", "UnDeletePseudoTerm", "UnDeleteRectangleShape", "UnDeleteRuler",
    "UnDeleteSpecialNet", "UnDeleteTrapezoidShape", "UnDeleteUnassignedNet", "UnDeleteVia", "UnDeleteViaSite",
    "UnDeleteWire", "UnDeleteWireTerminal", "UnDestructKeepUnzonedBorders", "UnDetachShield",
    "UnDisableLayer", "UnDrawAllOnRedo", "UnDrawAllOnUndo", "UnDrawComponentOnRedo", "UnDrawComponentOnUndo",
    "UnDrawGuide", "UnDrawGuidesOfNet", "UnDrawNetOnRedo", "UnDrawNetOnUndo", "UnDrawTermOnRedo",
    "UnDrawTermOnUndo", "UnDrawTerminal", "UnDrawWireOnRedo", "UnDrawWireOnUndo", "UnEPAddVertex",
    "UnEPAllocateNoonArray", "UnEPFreeNoonArray", "UnEPRemoveVertex", "UnEPSetLastCoordinate",
    "UnEPSetNoonArray", "UnEPSetPickCoordinate", "UnEPSetShapePtr", "UnEPSetState", "UnEPSetTerm",
    "UnEditDevice", "UnEditPort", "UnEnableLayer", "UnFinishChangePolygonCmd", "UnFinishChangeTermNet",
    "UnFinishEPCmd", "UnFinishIECmd", "UnFinishMPBCmd", "UnFinishMovePolygon", "UnFinishSimpleIPECmd",
    "UnFinishUnzonePolygon", "UnFinishZonePolygon", "UnFixPathEnvelope", "UnFixPathEnvelopeOnUndo",
    "UnGuiListvarAddSelectIndices", "UnGuiListvarRemoveSelectIndices", "UnGuiSetVariable",
    "UnGuideSetSystemFixed", "UnGuideSetUserDefined", "UnHideShape", "UnIncNewKeepoutAdd", "UnInsertRuler",
    "UnInsertShapeAfterShape", "UnInsertShpAsFirstOfTerm", "UnInsertShpAsFirstOfWire", "UnInvertGPathPath",
    "UnInvertShapePath", "UnLockDirect", "UnMPSAddPolygon", "UnMPSRemovePolygon", "UnModifyConnectBitInShape",
    "UnModifyRectangleShape", "UnModifyWireShape", "UnMoveComponent", "UnMoveRectangle", "UnMoveTerm",
    "UnMoveTrapezoid", "UnPickDevice", "UnPopGraphicsMode", "UnPositionCircle", "UnPositionPath",
    "UnPowerTermOnRedo", "UnPowerTermOnUndo", "UnPrintCmdRedo", "UnPrintCmdUndo", "UnPrintMessage",
    "UnPushGraphicsMode", "UnRPBSelectPolygonMessage", "UnRemoveDBPointArray", "UnRemoveFirstShapeOfTerm",
    "UnRemoveFirstShapeOfWire", "UnRemovePtrFromPtrSetBase", "UnRemoveShapeAfterShape", "UnResetMarkerObject",
    "UnResetMarkerShapePtr", "UnResetShapePtr", "UnResetTermObject", "UnResetTermShapePtr",
    "UnResetWireObject", "UnResetWireShapePtr", "UnSelectComponent", "UnSelectNet", "UnSelectTerm",
    "UnSelectWire", "UnSetActiveMoveMode", "UnSetAlignType", "UnSetAlignWay", "UnSetAt", "UnSetDBPoint",
    "UnSetEditCopyBaseTerm", "UnSetEditCopyMirror", "UnSetEditCopyPower", "UnSetExtendMoveShape",
    "UnSetFirstBorder", "UnSetGUIEventFns", "UnSetGlobalExtraGtilesNeeded", "UnSetGlobalPathShape",
    "UnSetGlobalPathShapeForNet", "UnSetGlobalShapePtr", "UnSetGrHasNewPlacement", "UnSetGraphicsMode",
    "UnSetGuide", "UnSetHead", "UnSetIEDupPolyPending", "UnSetIEDupWirePending", "UnSetIEMirror",
    "UnSetIEMirrorDefault", "UnSetIEMirrorIncrement", "UnSetIEMode", "UnSetIERotate", "UnSetIERotateDefault",
    "UnSetIERotateIncrement", "UnSetIOPortActive", "UnSetIsRect", "UnSetLastBorder", "UnSetLastNet",
    "UnSetLastPlace", "UnSetModified", "UnSetMoveShape", "UnSetMoveWiresActive", "UnSetNetKeepoutAdded",
    "UnSetNetName", "UnSetNetPterm", "UnSetNextNetGPath", "UnSetPickBase", "UnSetPickCopyMode",
    "UnSetPickedBusWire", "UnSetPolygonShape", "UnSetPolygonStart", "UnSetPrev", "UnSetPullArea",
    "UnSetPullState", "UnSetRelocateState", "UnSetRoutingModified", "UnSetRulerState", "UnSetShapeDirect",
    "UnSetShapeKeepoutStart", "UnSetShapeLeadExt", "UnSetShapeShape", "UnSetShapeTrailExt",
    "UnSetShapeZbounds", "UnSetShieldFromInner", "UnSetShieldFromLoop", "UnSetShieldFromNone",
    "UnSetShieldFromStub", "UnSetShieldRequired", "UnSetShortTerm", "UnSetSnapComponent", "UnSetSuperTerm",
    "UnSetTermFields", "UnSetTermName", "UnSetTermNode", "UnSetTermOverlapped", "UnSetTermPnear",
    "UnSetTermPnet", "UnSetTermPterm", "UnSetTermXY", "UnSetTermZBounds", "UnSetWholePolygon",
    "UnSetWireSelect", "UnShiftShieldPointers", "UnSimplifyKeepouts", "UnSplitShapeListAfter",
    "UnStartChangePolygonCmd", "UnStartChangeTermNet", "UnStartEPCmd", "UnStartIECmd", "UnStartMPBCmd",
    "UnStartMovePolygon", "UnStartSimpleIPECmd", "UnStartUnzonePolygon", "UnStartZonePolygon",
    "UnStateCmdEnd", "UnStateCmdStart", "UnStateCreateBusData", "UnStateCreateEditState",
    "UnStateDeleteBusData", "UnStateDeleteCmdEnd", "UnStateDeleteCmdStart", "UnStateDeleteEditState",
    "UnStateExchangePickExtendWire", "UnStateFinishMoveCmd", "UnStateIGRouteCmdEnd", "UnStateIGRouteCmdStart",
    "UnStateReverseBusData", "UnStateSetActualPickTerm", "UnStateSetAllowFloatingNet",
    "UnStateSetAllowTandem", "UnStateSetAutoAdjustLength", "UnStateSetAutoShield", "UnStateSetAutoVia",
    "UnStateSetAxAy", "UnStateSetBusControl", "UnStateSetBusCursorOrientation", "UnStateSetBusCutStatus",
    "UnStateSetBusPitch", "UnStateSetBusViaSearch", "UnStateSetCurXY", "UnStateSetCurrentTerm",
    "UnStateSetDragAttr", "UnStateSetDrawWire", "UnStateSetDroppedWires", "UnStateSetEditState",
    "UnStateSetEditWidth", "UnStateSetFirstLastStates", "UnStateSetGatherWires", "UnStateSetGlobalDeltas",
    "UnStateSetGuideWasPicked", "UnStateSetGuideWire", "UnStateSetHlNet", "UnStateSetIndex",
    "UnStateSetIrtStatePtr", "UnStateSetLastCursor", "UnStateSetLayer", "UnStateSetMousePick",
    "UnStateSetMoveCmd", "UnStateSetMultiConnect", "UnStateSetNextState", "UnStateSetNumBusWires",
    "UnStateSetOverride", "UnStateSetPickExtendWire", "UnStateSetPickPlace", "UnStateSetPickShape",
    "UnStateSetPickTerm", "UnStateSetPickTermWasVia", "UnStateSetPickWire", "UnStateSetRouteMode",
    "UnStateSetRouteType", "UnStateSetSegStyle", "UnStateSetSelectFinish", "UnStateSetSelectingBusTarget",
    "UnStateSetSnapAngle", "UnStateSetSpacing", "UnStateSetTemplateWire", "UnStateSetUseLayerDir",
    "UnStateSetUserMode", "UnStateSetViaPattern", "UnStateSetViaSiteRadius", "UnStateSetWireStatus",
    "UnStateSetZ1Z2", "UnStateSimpleCmdEnd", "UnStateSimpleCmdStart", "UnStateStartMoveCmd",
    "UnStateTrivialCmdEnd", "UnStateTrivialCmdStart", "UnStateUnsetSelectFinish", "UnUndrawGuide",
    "UnUndrawGuidesOfNet", "UnUndrawTerminal", "UnUnhideShape", "UnUnselectComponent", "UnUnselectNet",
    "UnUnselectTerm", "UnUnselectWire", "UnUnzoneShape", "UnUpdGUIListvarNow", "UnUpdGUIListvarOnUndo",
    "UnUpdateViaCapacity", "UnWireInvert", "UnWireResetErcerr", "UnWireResetLenerr", "UnWireSetBridged",
    "UnWireSetErcerr", "UnWireSetFixed", "UnWireSetLenerr", "UnWireSetTermfrom", "UnWireSetTermto",
    "UnWireSetType", "UnWireSetUserDefinedFromTo", "UnZoneAddShape", "UndoAddAlignShape", "UndoAddMoveShape",
    "UndoDeleteAlignShape", "UndoDeleteMoveShape", "UndoDummy", "UndoFinishAlignCmd", "UndoFinishBoundRedraw",
    "UndoFinishBoundRedrawOnUndo", "UndoFinishPushCmd", "UndoFinishRelocateCmd", "UndoFinishSpaceCmd",
    "UndoInitBoundRedraw", "UndoOrientShape", "UndoOrientTerm", "UndoPlcLockComp", "UndoPlcMoveComp",
    "UndoPlcNextComp", "UndoPlcPlaceComp", "UndoPlcSetPlaceInfo", "UndoRebuildTermLinksNow",
    "UndoRebuildTermLinksOnUndo", "UndoRedrawNow", "UndoRedrawOnUndo", "UndoRestoreState", "UndoSetOrientBase",
    "UndoShowWindowNow", "UndoShowWindowOnUndo", "UndoStartAlignCmd", "UndoStartPushCmd",
    "UndoStartRelocateCmd", "UndoStartSpaceCmd", "UndoUnfixDummyWiresOfCompNow",
    "UndoUnfixDummyWiresOfCompOnUndo", "UndoUpdateCompNow", "UndoUpdateCompOnUndo", "UndoZoomHereOnRedo",
    "UndoZoomHereOnUndo", "UnsetControlValue", "UnsetNetProtection", "UnsetObjectWord",
    "UnsetTermProtection", "UnsetUserProperty", "UnsetWireProtection",
};

// The descriptors by code; their names are filled when the table is first
// handed out, the rest by the types' init operations.  The state and the
// table are plain globals, ready before any constructor runs: every record
// made or walked reads them, and a first-use guard on each read is
// measurable.

undo_record_type* type_table() {
  // The static initialiser runs on the first call alone, so later calls pay just for its guard.
  // Code that needs neither names nor this guard reads undo_type_slots directly.
  static const bool named = [] {
    for (int i = 0; i < kUndoRecordTypeCount; ++i) undo_type_slots[i].name = kTypeNames[i];
    return true;
  }();
  (void)named;
  return undo_type_slots;
}

// Until this is set, registering a type just stores its init operation and defining one does not
// touch the scratch buffer. Afterwards both take effect at once.
bool types_initialised = false;
// Largest rounded record size seen so far, which sets the minimum size of the scratch buffer. It
// does not shrink when a type is redefined with a smaller size.
uint32_t largest_size = 8;


// Makes the scratch buffer hold a record of the given size plus a trailer, whether or not trailers
// are in use at the moment. The old bytes are carried over because getUndoRecord may read the
// record held there while an undo runs, and calloc leaves the added tail zero. Growth moves the
// buffer, so pointers into it do not survive this call.
void grow_scratch(uint32_t size) {
  undo_stack_state& s = undo_stack();
  const uint32_t need = size + kUndoTrailerBytes;
  if (s.scratch && s.scratch_size >= need) return;
  char* fresh = static_cast<char*>(std::calloc(need, 1));
  if (s.scratch) {
    std::memcpy(fresh, s.scratch, s.scratch_size);
    std::free(s.scratch);
  }
  s.scratch = fresh;
  s.scratch_size = need;
}

// The depth of an address: from base, or through the newer part of a
// wrapped stack.
int64_t depth_of(const char* p) {
  // Depth counts the bytes from the oldest end of the stack, so it stays the same when the records
  // move to another block. A null position gives -1, which keeps it apart from depth 0, the
  // address of base itself.
  const undo_stack_state& s = undo_stack();
  if (!p) return -1;
  // While wrapped the newer part [top, end) lies above base.
  if (s.wrap && p >= s.top) return (s.end - p) + (s.base - s.wrap);
  return s.base - p;
}

}  // namespace

constinit undo_record_type undo_type_slots[kUndoRecordTypeCount];
constinit undo_stack_state undo_stack_data;

undo_record_type* undo_record_types() { return type_table(); }

const char* undo_record_type_name(int code) {
  if (code < 0 || code >= kUndoRecordTypeCount) return "?";
  return kTypeNames[code];
}

// Binary search over the sorted names. A null or unknown name gives -1, which
// undo_record_type_name in turn shows as "?".
int undo_record_type_code(const char* name) {
  if (!name) return -1;
  int lo = 0, hi = kUndoRecordTypeCount - 1;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const int c = std::strcmp(kTypeNames[mid], name);
    if (c == 0) return mid;
    if (c < 0) lo = mid + 1;
    else hi = mid - 1;
  }
  return -1;
}

// Called to fill in a descriptor, typically from a type's init operation. A type defined after
// start-up may be larger than those before it, so the scratch buffer is enlarged here; during
// start-up that waits for one call at the end of init_undo_record_types.
void define_undo_record_type(undo_record_type* type, uint32_t size, undo_print_fn print, undo_op_fn undo,
                             undo_op_fn release) {
  // Rounds up to a multiple of 8: 20 becomes 24, and 24 stays 24.
  type->size = (size + 7u) & ~7u;
  type->print = print;
  type->undo = undo;
  type->release = release;
  // A type with a release operation gets span 0, as does one without an undo operation. The first
  // must pass through getUndoRecord, where undo_releasable_recorded is set, and the second is
  // refused there.
  type->short_span = undo && !release ? type->size : 0;
  if (type->size > largest_size) largest_size = type->size;
  if (types_initialised) grow_scratch(largest_size);
}

// Stores the init operation for a code and ignores a code outside the table. Before start-up the
// operation waits for init_undo_record_types; after it, the operation runs immediately, so a late
// registration is usable on return.
void register_undo_record_type(int code, undo_init_fn init) {
  if (code < 0 || code >= kUndoRecordTypeCount) return;
  undo_record_type* t = &type_table()[code];
  t->init = init;
  if (types_initialised && init) init(t);
}

void register_core_undo_record_types();

// Runs once; later calls return at the first test. The core types are registered first so that the
// loop below finds their init operations in the table.
void init_undo_record_types() {
  if (types_initialised) return;
  register_core_undo_record_types();
  undo_record_type* table = type_table();
  for (int i = 0; i < kUndoRecordTypeCount; ++i) {
    table[i].name = kTypeNames[i];
    if (table[i].init) table[i].init(&table[i]);
    if (table[i].size > largest_size) largest_size = table[i].size;
  }
  // The flag must be set before the refresh, which reads it to decide whether the short path may
  // open. Setting it after the loop also keeps the init operations from growing the scratch buffer
  // one type at a time.
  types_initialised = true;
  refresh_undo_short_path_ready();
  grow_scratch(largest_size);
}


void* undo_stack_first() {
  if (undo_stack_empty()) return nullptr;
  return undo_stack().top;
}


// The inverse of depth_of. In an unwrapped stack a depth that would fall below begin gives null,
// as do a negative depth and a stack without storage.
char* undo_stack_address_at_depth(int64_t depth) {
  undo_stack_state& s = undo_stack();
  if (depth < 0 || !s.begin) return nullptr;
  if (!s.wrap) return depth <= s.base - s.begin ? s.base - depth : nullptr;
  const int64_t older = s.base - s.wrap;
  // Depths up to the size of the older part lie below base and the rest count down from end. With
  // 300 older bytes, depth 300 gives wrap and depth 340 gives end - 40.
  if (depth <= older) return s.base - depth;
  return s.end - (depth - older);
}

uint32_t undo_record_id(const void* record) {
  // Ids exist just in stacks recorded with trailers, so 0 stands for no id here.
  if (!undo_stack().trailers) return 0;
  uint32_t id;
  std::memcpy(&id, static_cast<const char*>(record) + undo_type_slots[undo_record_code(record)].size, 4);
  return id;
}

// Takes the larger of the two sizes, so a small span cannot leave the buffer too short for the
// largest defined type.
void grow_undo_scratch_for(uint32_t span) {
  grow_scratch(std::max(largest_size, span));
}

// Drops the newest record without calling its release operation; on an empty stack it does
// nothing. The saved positions such as next_undo are left as they are, so a caller that depends on
// them has to update them itself.
void undo_stack_pop() {
  undo_stack_state& s = undo_stack();
  if (undo_stack_empty()) return;
  char* n = s.top + undo_record_span(s.top);
  // Reaching end means the newer part is used up. The next older record then starts at wrap, and
  // the stack is in one piece again.
  if (s.wrap && n == s.end) {
    s.top = s.wrap;
    s.wrap = nullptr;
  } else {
    s.top = n;
  }
  --s.records;
  refresh_undo_room_floor();
}

// Set when a record whose type has a release operation is reserved, and cleared when the history
// is released. While it is false, release_old_undo_commands can skip its walk over the records.
// Popping such a record does not clear it, which costs at worst a needless walk.
bool undo_releasable_recorded = false;
namespace {
// Works out from the sources what the cached flag undo_short_path_open should be, so that
// undo_short_path_agrees can compare the two.
bool undo_short_path_state() {
  const undo_command_state& c = undo_state_data;
  return types_initialised && !undo_stack_data.trailers && !c.redoing && !c.neutral;
}
}  // namespace

// Must be called after a change to types_initialised or to the trailers flag, the two conditions
// cached here. The conditions that come from the command state are left to
// refresh_undo_short_path.
void refresh_undo_short_path_ready() {
  undo_short_path_ready = types_initialised && !undo_stack_data.trailers;
  refresh_undo_short_path();
}

// A consistency check on the two cached values of the short path. The floor is tested by saving
// it, recomputing it and comparing, so a stale floor is reported but also replaced; the flag is
// compared without being changed.
bool undo_short_path_agrees() {
  const uintptr_t floor = undo_stack_data.room_floor;
  refresh_undo_room_floor();
  if (undo_stack_data.room_floor != floor) {
    report_unexpected_condition("zor_undo_core", __LINE__, "undo room floor is stale");
    return false;
  }
  if (undo_short_path_open == undo_short_path_state()) return true;
  report_unexpected_condition("zor_undo_core", __LINE__, "undo short path flag is stale");
  return false;
}

// The long way of a reservation: the short one (undo_records.h) comes here
// for everything it does not cover (the first record, growth, a wrap, the
// trailers, a refused type, the warnings).
void* getUndoRecord(uint32_t size, int code) {
  if (!types_initialised) init_undo_record_types();
  undo_stack_state& s = undo_stack();
  undo_command_state& c = undo_state();
  if (code < 0 || code >= kUndoRecordTypeCount || !undo_type_slots[code].undo) {
    // Recording an edit that nothing could undo would leave a history that
    // lies: refuse the record and let the command discard the history.
    report_unexpected_condition("zor_undo_core", __LINE__, "undo record type without handlers");
    if (trace_output_on) out_printf("## Internal error: undo record type %s has no handlers\n", undo_record_type_name(code));
    // The error flag also keeps the checks at the end of this function from reporting again for
    // the same command.
    c.error_noted = true;
    return nullptr;
  }
  const uint32_t declared = undo_type_slots[code].size;
  // A caller may ask for more than the declared size but cannot get less, so passing 0 reserves
  // the declared size.
  if (size < declared) size = declared;
  // The choice of trailers is made while the stack is empty and then holds until it is empty
  // again. Walking the records and reading their ids depend on one flag for the whole stack, so
  // records with and without trailers must not mix.
  if (undo_stack_empty()) {
    s.trailers = trace_output_on;
    refresh_undo_short_path_ready();
  }
  const uint32_t n = size + (s.trailers ? kUndoTrailerBytes : 0);
  // 1. Find room.
  bool room = false;
  if (s.begin) {
    if (s.wrap) {
      // The comparison is strict so that top stays above base after the reservation. If they met,
      // an address equal to both could belong to either part. With a gap of 64 bytes, a record of
      // 56 fits but one of 64 forces growth.
      room = s.top - s.base > static_cast<std::ptrdiff_t>(n);
    } else if (s.top - s.begin >= static_cast<std::ptrdiff_t>(n)) {
      // An exact fit is allowed here, since top may come down to begin.
      room = true;
    } else if (s.end - s.base > static_cast<std::ptrdiff_t>(n)) {
      // An empty stack is moved to the end of the block instead of wrapping, so there is no older
      // part of zero length. Otherwise the live records stay where they are: in a block of 4096
      // bytes with top at 100 and base at 400, a record of 200 bytes sets wrap to 100 and starts
      // at 4096 - 200 = 3896.
      if (s.top == s.base) {
        s.top = s.base = s.end;
      } else {
        s.wrap = s.top;
        s.top = s.end;
      }
      room = true;
    }
  }
  // No second test for room is needed, because the block grows by at least n bytes and the copy
  // gathers the free space below top.
  if (!room) ensure_undo_space(n);
  // 2. Reserve.
  s.top -= n;
  ++s.records;
  refresh_undo_room_floor();
  const uint32_t word = static_cast<uint32_t>(code);
  std::memcpy(s.top, &word, 4);
  if (undo_type_slots[code].release) undo_releasable_recorded = true;
  c.nothing_recorded_yet = false;
  // 3. The engineering trailer.
  if (s.trailers) {
    const uint32_t id = s.next_record_id++;
    uint32_t from = 0;
    // While an undo runs, the scratch buffer is read as the record being undone, and its id is
    // stored as the origin of the new one. The range check on the code protects the table lookup.
    // An origin of 0 means none, and the dump then leaves it out.
    if (c.undoing && s.scratch) {
      const uint32_t scode = undo_record_code(s.scratch);
      if (scode < kUndoRecordTypeCount) std::memcpy(&from, s.scratch + undo_type_slots[scode].size, 4);
    }
    // The id sits directly behind the record and the origin 8 bytes after the id, the same offsets
    // that dump_undo_stack reads.
    std::memcpy(s.top + size, &id, 4);
    std::memcpy(s.top + size + 8, &from, 4);
  }
  // 4. Ordinary recording moves the undo and redo positions.
  if (!c.undoing && !c.redoing) {
    // A new edit becomes the next thing to undo. Records made by an undo or a redo must not do
    // this, or they would shift the position that operation is working from.
    s.next_undo = s.last_redo = s.top;
    c.next_undo_is_redo = false;
    c.next_redo_is_compound_undo = false;
  }
  // 5. Checks.
  if (c.redoing && trace_output_on) out_printf("## Internal error: tried to record undo operation during redo\n");
  // These checks note an error but still return the record. Testing error_noted first keeps one
  // faulty command from filling the output with repeated messages.
  if (!c.checkpoint_outside_command && !c.error_noted) {
    if (c.neutral) {
      if (trace_output_on) out_printf("## Internal error: command declared undo-neutral did undoable action\n");
      c.error_noted = true;
    } else if (!c.in_undoable_command && !c.undoing) {
      if (trace_output_on)
        out_printf("## Internal error: undo action recorded outside of undo or begin/finish undoable command\n");
      c.error_noted = true;
    }
  }
  return s.top;
}

void ensure_undo_space(uint32_t bytes) {
  const uint32_t capacity = undo_stack_capacity();
  // Doubles the block, or adds the request when that is larger, with a step of at least 1024. A
  // first request for 40 bytes gives 1024, a full block of 1024 goes to 2048, and a request for
  // 5000 at capacity 4096 gives 9096.
  const uint32_t m = bytes < 1024 ? 1024 : bytes;
  resize_undo_stack(m < capacity ? capacity * 2 : capacity + m);
}

// Moves the stack to a new block of the given size, pushed up against its end and no longer
// wrapped. The capacity must be at least the bytes in use, since the copy does not check it.
// Capacity 0 frees the block and forgets the history without calling release operations.
void resize_undo_stack(uint32_t capacity) {
  undo_stack_state& s = undo_stack();
  if (capacity == 0) {
    std::free(s.begin);
    s.begin = s.end = s.top = s.base = s.wrap = nullptr;
    s.last_redo = s.next_undo = s.undo_to_cp = s.compound_undo_start = nullptr;
    s.records = 0;
    refresh_undo_room_floor();
    return;
  }
  char* fresh = static_cast<char*>(std::malloc(capacity));
  if (!fresh) program_allocation_failure(capacity);
  char* fresh_end = fresh + capacity;
  if (!s.begin) {
    s.begin = fresh;
    s.end = s.top = s.base = fresh_end;
    s.last_redo = s.next_undo = nullptr;
    s.wrap = nullptr;
    refresh_undo_room_floor();
    return;
  }
  // The depths have to be taken before anything moves, because they are computed from the old
  // base, wrap and end, which are overwritten below.
  const int64_t d_top = depth_of(s.top);
  const int64_t d_last = depth_of(s.last_redo), d_next = depth_of(s.next_undo);
  const int64_t d_cp = depth_of(s.undo_to_cp), d_cmp = depth_of(s.compound_undo_start);
  char* dst = fresh_end;
  if (s.wrap) {
    // The older part goes against the new end and the newer part directly below it, which restores
    // a single run from oldest to newest. With 300 older and 200 newer bytes in a block of 4096,
    // they start at 3796 and 3596.
    const size_t older = static_cast<size_t>(s.base - s.wrap);
    dst -= older;
    std::memcpy(dst, s.wrap, older);
    const size_t newer = static_cast<size_t>(s.end - s.top);
    dst -= newer;
    std::memcpy(dst, s.top, newer);
  } else {
    const size_t used = static_cast<size_t>(s.base - s.top);
    dst -= used;
    std::memcpy(dst, s.top, used);
  }
  std::free(s.begin);
  s.begin = fresh;
  s.end = s.base = fresh_end;
  s.wrap = nullptr;
  // Turns a depth back into an address in the new block. The value -1 from a null position becomes
  // null again, and depth 0 becomes the new base.
  auto at = [&](int64_t d) -> char* { return d < 0 ? nullptr : fresh_end - d; };
  s.top = at(d_top < 0 ? 0 : d_top);
  s.last_redo = at(d_last);
  s.next_undo = at(d_next);
  s.undo_to_cp = at(d_cp);
  s.compound_undo_start = at(d_cmp);
  refresh_undo_room_floor();
}

// Empties the history but keeps the block for later records. It does nothing during an undo or a
// redo, whose records are still being used.
void release_old_undo_commands() {
  undo_command_state& c = undo_state();
  if (c.undoing || c.redoing) return;
  undo_stack_state& s = undo_stack();
  if (undo_stack_empty()) return;
  // The release operations must run before base and wrap are reset, since the walk needs both to
  // find the records.
  if (undo_releasable_recorded)
    for (void* r = undo_stack_first(); r; r = undo_stack_next(r)) {
      const undo_record_type& t = undo_type_slots[undo_record_code(r)];
      if (t.release) t.release(r);
    }
  undo_releasable_recorded = false;
  // Setting base to top makes the stack empty without moving memory. The space above base becomes
  // free, and getUndoRecord can use it by wrapping or by moving back to end.
  s.base = s.top;
  s.wrap = nullptr;
  s.next_undo = s.last_redo = nullptr;
  s.undo_to_cp = s.compound_undo_start = nullptr;
  s.records = 0;
  refresh_undo_room_floor();
}

void reclaim_undo_storage() {
  undo_command_state& c = undo_state();
  if ((c.undoing || c.redoing) && trace_output_on) out_printf("## Internal error: storage reclaim during undo/redo\n");
  if (!undo_stack().begin) return;
  // Shrinks the block to exactly the bytes in use. The next record will usually need to grow it
  // again, so this pays off when little more recording is expected. A depth of 0 frees the block.
  resize_undo_stack(undo_stack_depth(undo_stack().top));
}

uint32_t undo_stack_capacity() {
  const undo_stack_state& s = undo_stack();
  return s.begin ? static_cast<uint32_t>(s.end - s.begin) : 0u;
}

uint32_t undo_stack_bytes_used() { return undo_stack_empty() ? 0u : undo_stack_depth(undo_stack().top); }

int undo_stack_record_count() {
#ifndef NDEBUG
  // Builds with assertions walk the stack, so that a change that forgets the
  // count is caught by any test that counts.
  uint32_t n = 0;
  for (void* r = undo_stack_first(); r; r = undo_stack_next(r)) ++n;
  if (n != undo_stack_data.records) {
    report_unexpected_condition("zor_undo_core", __LINE__, "undo record count is stale");
    std::abort();
  }
#endif
  return static_cast<int>(undo_stack_data.records);
}

void dump_undo_stack(FILE* stream) {
  const undo_stack_state& s = undo_stack();
  const undo_command_state& c = undo_state();
  out_fprintf(stream, "******************************************\n");
  out_fprintf(stream, "Undo stack dump (most recent first):\n");
  int position = 0;
  uint32_t used = 0;
  const char* previous = nullptr;
  for (void* r = undo_stack_first(); r; r = undo_stack_next(r)) {
    const char* p = static_cast<const char*>(r);
    ++position;
    used += undo_record_span(r);
    // Going from newer to older, addresses rise within each part. A drop therefore marks the step
    // from the end of the block to the older part at wrap.
    if (previous && p < previous) out_fprintf(stream, "---WRAP---\n");
    previous = p;
    // A saved position equal to top is not labelled, so a missing label can mean either null or
    // the newest record.
    if (p != s.top) {
      if (p == s.last_redo) out_fprintf(stream, "last_redo:\n");
      if (p == s.next_undo) out_fprintf(stream, "next_undo:\n");
      if (p == s.undo_to_cp) out_fprintf(stream, "undo_to_cp:\n");
      if (p == s.compound_undo_start) out_fprintf(stream, "compound_undo_start:\n");
    }
    const uint32_t code = undo_record_code(r);
    if (s.trailers) {
      uint32_t id = 0, from = 0;
      std::memcpy(&id, p + type_table()[code].size, 4);
      std::memcpy(&from, p + type_table()[code].size + 8, 4);
      if (from) out_fprintf(stream, "%u, undo of %u: ", id, from);
      else out_fprintf(stream, "%u: ", id);
    } else {
      out_fprintf(stream, "Record %d: ", position);
    }
    if (undo_record_boundary(r)) out_fprintf(stream, "***BOUNDARY*** ");
    out_fprintf(stream, "%s ", undo_record_type_name(static_cast<int>(code)));
    // A print operation has to end the line itself, as the newline is written here just for types
    // without one.
    if (type_table()[code].print) type_table()[code].print(stream, r);
    else out_fprintf(stream, "\n");
  }
  if (position == 0) out_fprintf(stream, "(empty stack)\n");
  out_fprintf(stream, "Stack has %d bytes of storage, of which %d are in use\n", static_cast<int>(undo_stack_capacity()),
              static_cast<int>(used));
  out_fprintf(stream, "nextUndoIsRedo=%s  nextRedoIsCompoundUndo=%s\n", c.next_undo_is_redo ? "true" : "false",
              c.next_redo_is_compound_undo ? "true" : "false");
  out_fprintf(stream, "******************************************\n");
  std::fflush(stream);
}

void report_undo_stack_usage() {
  int records = 0;
  uint32_t used = 0;
  // Counts by walking the stack and adding up the spans, so the figures do not depend on the
  // stored record count.
  for (void* r = undo_stack_first(); r; r = undo_stack_next(r)) {
    ++records;
    used += undo_record_span(r);
  }
  out_fprintf(stderr, "## Undo stack has %d records, consuming %d bytes.  The stack has room for %d bytes.\n", records,
              static_cast<int>(used), static_cast<int>(undo_stack_capacity()));
}

// Tests the order of the pointers and returns false after reporting a mismatch; a stack without
// storage passes.
bool check_undo_stack() {
  const undo_stack_state& s = undo_stack();
  if (!s.begin) return true;
  bool ok = s.begin <= s.top && s.top <= s.end && s.begin <= s.base && s.base <= s.end;
  // While wrapped, base must be strictly below top, the condition that getUndoRecord keeps with
  // its strict comparisons and that depth_of needs to tell the parts apart.
  if (s.wrap) ok = ok && s.wrap <= s.base && s.base < s.top;
  else ok = ok && s.top <= s.base;
  const int64_t d_top = depth_of(s.top);
  // A saved position may not be deeper than the newest record, which would place it in free space.
  // Null positions are accepted.
  if (s.last_redo) ok = ok && depth_of(s.last_redo) <= d_top;
  if (s.next_undo) ok = ok && depth_of(s.next_undo) <= d_top;
  if (!ok) out_printf("## Internal error: undo stack inconsistent\n");
  return ok;
}
