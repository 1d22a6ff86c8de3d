/*
 * Keeps the markers on one singly linked list, reads them from a parenthesised file or section,
 * and writes them back. Reading an entry builds its shapes, makes the marker their owner, enters
 * them in the zone index and pushes the marker on the list, so a box search reaches markers
 * through their shapes. Two flags, one for a read and one for a removal, decide whether the list
 * is written at all. A file can also be parked by name; it is then read once, ahead of the next
 * section body.
 */
#include "checks/markers.h"

#include <cstring>
#include <string>

#include "database/design.h"
#include "database/layers.h"
#include "database/units.h"
#include "geometry/polygon_part.h"
#include "geometry/shape.h"
#include "database/shapes/shape_queries.h"
#include "database/zones/zone.h"
#include "gui/draw/repaint.h"
#include "output/output_files.h"
#include "output/wires_writer.h"
#include "reader/design_reader.h"
#include "reader/keywords.h"
#include "reader/reader_services.h"
#include "reader/shape_descriptor.h"
#include "runtime/messages.h"
#include "runtime/strings.h"
#include "runtime/token_reader.h"

namespace {

marker_typ* marker_list = nullptr;
bool list_changed = false;
bool read_flag = false;
std::string pending_file;
bool pending = false;

// Keywords of the markers format are told by their first four letters.
bool keyword4(const char* token, const char* keyword) { return word_prefix(token, keyword, 4); }

// Database units per inch of the master unit.
int32_t dbu_per_inch() {
  // Indexed by the unit code, each entry is that unit's size in inches; entry 0 only fills the
  // unused slot. With 1000 database units to a master unit of 0.001 inch, 1000 / 0.001 gives
  // 1000000 per inch. The added 0.5 rounds to the nearest whole number.
  static const double inches[] = {0.0, 1.0, 0.001, 1.0 / 2.54, 1.0 / 25.4, 1.0 / 25400.0, 1.0 / 25400000.0};
  const int unit = lookup_unit(master_unit_name());
  // A unit outside the table leaves the resolution unconverted and also keeps entry 0 from being
  // used as a divisor.
  if (unit < 1 || unit > 6) return master_resolution();
  return static_cast<int32_t>(master_resolution() / inches[unit] + 0.5);
}

// Reads the shape after "(" of a marker entry: one descriptor, decomposed
// as the zone index needs it.
int read_marker_shape(shape_typ** out) {
  char token[kTokenBuffer];
  int code;
  if (read_token(&code, token) != 0 || !is_open(token)) return report_expected_parens(token, "marker");
  shape_typ* shape = nullptr;
  if (read_shape_descriptor(&shape, true) != 0) return 1;
  // Stays null when the decomposition yields no pieces, and the shape as read is then used.
  // Otherwise the pieces replace it and the original chain is deleted, so the caller owns exactly
  // one chain.
  shape_typ* pieces = nullptr;
  decompose_shape(shape, &pieces, 0, false);
  if (pieces) {
    delete_shape_chain(shape, false);
    shape = pieces;
  }
  *out = shape;
  return 0;
}

}  // namespace

marker_typ* first_marker() { return marker_list; }

// From here the list owns the marker: delete_all_markers frees the record with its shapes and
// strings. Neither flag is touched.
void add_marker(marker_typ* m) {
  if (!m) return;
  m->next = marker_list;
  marker_list = m;
}

void remove_marker(marker_typ* m) {
  // The flag is set even for a marker no longer listed: an undo may have
  // taken it out already, and the session must still carry the list.
  list_changed = true;
  // p points at the link that leads to the marker, so taking out the head needs no special case.
  // The marker is only unlinked, not freed.
  for (marker_typ** p = &marker_list; *p; p = &(*p)->next) {
    if (*p != m) continue;
    *p = m->next;
    m->next = nullptr;
    return;
  }
}

void delete_all_markers() {
  while (marker_typ* m = marker_list) {
    // The head moves on before the record is deleted, since m->next cannot be read afterwards.
    marker_list = m->next;
    delete_shape_chain(m->shape, true);
    free_string(m->rule_id);
    free_string(m->info);
    delete m;
  }
  repaint_view(2);
}

bool marker_list_changed() { return list_changed; }
bool markers_read() { return read_flag; }
void set_markers_read() { read_flag = true; }
// Forgets a parked file as well, but leaves the list itself alone.
void reset_marker_flags() {
  read_flag = list_changed = pending = false;
  pending_file.clear();
}

// Expects the shape, then the ruleID list, then an optional info list. The marker is created only
// after the whole entry has parsed, so a failure has just the shape chain to delete and leaves the
// list and the zones as they were.
int read_marker() {
  shape_typ* shape = nullptr;
  if (read_marker_shape(&shape) != 0) return 1;
  char token[kTokenBuffer];
  int code;
  auto fail = [&]() {
    delete_shape_chain(shape, false);
    return 1;
  };
  if (expect_keyword_or_report("(", token, "marker") != 0) return fail();
  if (read_token(&code, token) != 0 || !keyword4(token, "ruleID"))
    return report_failed_to_get_token("ruleID", "marker"), fail();
  char id[kTokenBuffer];
  if (read_token(&code, id, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("ruleID"), fail();
  if (read_list_close("ruleID") != 0) return fail();
  std::string info;
  bool has_info = false;
  if (read_token(&code, token) != 0) return report_unexpected_eof("marker"), fail();
  if (is_open(token)) {
    if (expect_keyword_or_report("info", token, "marker") != 0) return fail();
    if (read_tokens_until(")", info) != 0) return report_unexpected_eof("info"), fail();
    has_info = true;
    if (read_list_close("marker") != 0) return fail();
  } else if (!is_close(token)) {
    return report_failed_to_get_token(")", "marker"), fail();
  }
  auto* m = new marker_typ;
  m->rule_id = dup_string(id);
  m->info = has_info ? dup_string(info.c_str()) : nullptr;
  m->shape = shape;
  // A shape may have become several pieces. Each one needs the owner, because show_marker_details
  // gets from a shape back to its marker through it.
  for (shape_typ* s = shape; s; s = s->next) {
    s->setOwner(m, OBJ_MARKER);
    zone_add_shape(s);
  }
  add_marker(m);
  return 0;
}

// The first entry that fails ends the loop, but the section's resolution is still closed. Markers
// read before the failure stay on the list.
int read_markers_body() {
  char token[kTokenBuffer];
  bool unit_pushed = false;
  int failed = 0;
  for (;;) {
    const int entry = next_list_keyword(token, "markers");
    if (entry < 0) break;
    if (entry > 0) {
      failed = 1;
      break;
    }
    int result;
    if (keyword4(token, "resolution")) result = read_section_unit(true, &unit_pushed, true);
    else if (keyword4(token, "unit")) result = read_section_unit(false, &unit_pushed, true);
    else if (keyword4(token, "marker")) result = read_marker();
    // An entry of another kind is passed over whole, without a message.
    else result = skip_sexpr();
    if (result != 0) {
      failed = 1;
      break;
    }
  }
  // The unit stays pushed, as the routes reader leaves it; the load around
  // the markers decides when it goes.
  end_section_resolution();
  return failed;
}

int read_markers_file(const char* path) {
  if (open_sexpr_file(path, false) != 0) return 1;
  char token[kTokenBuffer];
  int result = expect_keyword_or_report("(", token, "markers");
  if (result == 0) result = expect_keyword_or_report("markers", token, "markers");
  if (result == 0) result = read_markers_body();
  // Closing and repainting also happen after a failure, since some markers may already have been
  // added.
  close_sexpr_file();
  repaint_view(2);
  return result != 0 ? 1 : 0;
}

void set_pending_markers_file(const char* path) {
  pending_file = path ? path : "";
  pending = !pending_file.empty();
}

int load_pending_markers_file() {
  if (!pending) return 0;
  // Dropped before the read, so a file that fails is not tried a second time.
  pending = false;
  return read_markers_file(pending_file.c_str());
}

int read_markers_section() {
  if (load_pending_markers_file() != 0) return 1;
  return read_markers_body();
}

int write_marker(FILE* f, const marker_typ* m) {
  file_writer w{f};
  w.put("  (marker ");
  if (m->shape) write_shape_descriptor(w, m->shape, nullptr);
  w.put("\n   (ruleID %s)\n", m->rule_id ? m->rule_id : "");
  // A missing text leaves the whole info list out, which read_marker accepts.
  if (m->info) w.put("   (info %s)\n", m->info);
  w.put("  )\n");
  return w.failed ? 1 : 0;
}

int write_markers(FILE* f) {
  // An empty list, or one neither read nor changed, writes nothing and counts as success.
  if (!marker_list || !(read_flag || list_changed)) return 0;
  file_writer w{f};
  if (!w.put(" (markers\n") || !w.put("  (resolution %s %d)\n", "INCH", dbu_per_inch())) return 1;
  for (const marker_typ* m = marker_list; m; m = m->next)
    if (write_marker(f, m) != 0) return 1;
  return w.put(" )\n") ? 0 : 1;
}

void find_markers_in_box(link_typ** list, int xlo, int ylo, int xhi, int yhi) {
  next_visit_stamp(1);
  for (int layer = 1; layer <= design_layer_count; ++layer) {
    ZoneSearch* z = zone_search_box(xlo, ylo, xhi, yhi, layer, 3, OBJ_MARKER);
    while (shape_typ* s = zone_search_next(z)) push_shape_ref(list, s);
    z->release();
  }
}

void show_marker_details(const shape_typ* s) {
  // The owner is cast without a check of its type, so the caller must pass a shape that belongs to
  // a marker.
  const marker_typ* m = s ? static_cast<const marker_typ*>(s->p_object) : nullptr;
  if (!m) return;
  emit_message("showMarkerObject");
  emit_message("showMarkerRuleID", m->rule_id ? m->rule_id : "");
  emit_message("showMarkerInfo", m->info ? m->info : "");
}
