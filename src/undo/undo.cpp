/*
 * Keeps a list of record type names that grows only while undo_recording_on is set; the edit
 * primitives add their name to it before they change the net or wire.
 */
#include "undo/undo.h"

#include <string>
#include <vector>

#include "database/net.h"
#include "database/wire.h"

bool undo_recording_on = false;
bool design_change_recording = false;

namespace {
std::vector<std::string>& records() {
  static auto* r = new std::vector<std::string>;
  return *r;
}
void record(const char* type) {
  if (undo_recording_on) records().emplace_back(type);
}
}  // namespace

int undo_record_count() { return static_cast<int>(records().size()); }
// The pointer leads into the newest string of the list, so it must not be kept past the next
// record or clear; an empty list gives null.
const char* last_undo_record_type() { return records().empty() ? nullptr : records().back().c_str(); }
void clear_undo_records() { records().clear(); }

void record_shape_lead_ext(shape_typ* shape, int old_index) { record("UnSetShapeLeadExt"); }
void record_shape_trail_ext(shape_typ* shape, int old_index) { record("UnSetShapeTrailExt"); }

void set_object_flag_undoable(net_typ* net, int value, int force) {
  if (!net) return;
  record("UnSetObjectFlag");
  if (value) net->flags |= net_flags::kChanged;
  else net->flags &= ~net_flags::kChanged;
}

void record_plain_undo(const char* type) { record(type); }

void irtu_WireInvert(wire_typ* wire) {
  record("UnWireInvert");
  wire->invert();
}
