/*
 * Keeps the markers in one singly linked list and owns their shapes and texts from add_marker
 * until they are deleted or taken out. Beside the list stand two flags, which tell a session
 * writer whether to carry the markers, and a one-shot file path. Searching goes through the zone
 * index rather than the list, and a shape found there leads back to its marker through p_object.
 */
#include "database/markers.h"

#include <cstring>
#include <string>

#include "database/design.h"
#include "database/layers.h"
#include "database/units.h"
#include "geometry/shape.h"
#include "database/shapes/shape_queries.h"
#include "database/zones/zone.h"
#include "runtime/display_hooks.h"
#include "database/keywords.h"
#include "runtime/messages.h"
#include "runtime/strings.h"

namespace {

marker_typ* marker_list = nullptr;
bool list_changed = false;
bool read_flag = false;
std::string pending_file;
bool pending = false;

}  // namespace

marker_typ* first_marker() { return marker_list; }

void add_marker(marker_typ* m) {
  if (!m) return;
  m->next = marker_list;
  marker_list = m;
}

void remove_marker(marker_typ* m) {
  // The flag is set even for a marker no longer listed: an undo may have
  // taken it out already, and the session must still carry the list.
  list_changed = true;
  // Walking the address of each link lets the head and a middle marker be taken out by the same
  // assignment. The caller holds the marker afterwards and may add it again.
  for (marker_typ** p = &marker_list; *p; p = &(*p)->next) {
    if (*p != m) continue;
    *p = m->next;
    m->next = nullptr;
    return;
  }
}

namespace {
// The marker must already be off the list, since its next link goes with the record.
void free_marker(marker_typ* m) {
  delete_shape_chain(m->shape, true);
  free_string(m->rule_id);
  free_string(m->info);
  delete m;
}
}  // namespace

void delete_all_markers() {
  while (marker_typ* m = marker_list) {
    // The head moves on before the record is freed, so the list does not point at a freed marker.
    marker_list = m->next;
    free_marker(m);
  }
  repaint_view(2);
}

void delete_markers_of_rule(const char* rule_id) {
  list_changed = true;
  for (marker_typ** p = &marker_list; *p;) {
    marker_typ* m = *p;
    // A marker without a rule identifier is kept, whatever rule is asked for. The rule_id argument
    // itself must not be null.
    if (!m->rule_id || std::strcmp(m->rule_id, rule_id) != 0) {
      p = &m->next;
      continue;
    }
    *p = m->next;
    free_marker(m);
  }
  repaint_view(2);
}

bool marker_list_changed() { return list_changed; }
bool markers_read() { return read_flag; }
void set_markers_read() { read_flag = true; }
void reset_marker_flags() {
  read_flag = list_changed = pending = false;
  pending_file.clear();
}

// A null or empty path cancels a pending file.
void set_pending_markers_file(const char* path) {
  pending_file = path ? path : "";
  pending = !pending_file.empty();
}

const char* take_pending_markers_file() {
  if (!pending) return nullptr;
  pending = false;
  // The text belongs to pending_file, so the pointer holds only until the next
  // set_pending_markers_file or reset_marker_flags.
  return pending_file.c_str();
}

void find_markers_in_box(link_typ** list, int xlo, int ylo, int xhi, int yhi) {
  next_visit_stamp(1);
  // Layers are numbered from 1, and each has its own search that must be released before the next
  // one starts.
  for (int layer = 1; layer <= design_layer_count; ++layer) {
    ZoneSearch* z = zone_search_box(xlo, ylo, xhi, yhi, layer, 3, OBJ_MARKER);
    while (shape_typ* s = zone_search_next(z)) push_shape_ref(list, s);
    z->release();
  }
}

void show_marker_details(const shape_typ* s) {
  // The cast is unchecked: the caller must pass a shape whose p_object is a marker or null.
  const marker_typ* m = s ? static_cast<const marker_typ*>(s->p_object) : nullptr;
  if (!m) return;
  emit_message("showMarkerObject");
  emit_message("showMarkerRuleID", m->rule_id ? m->rule_id : "");
  emit_message("showMarkerInfo", m->info ? m->info : "");
}
