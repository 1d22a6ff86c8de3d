#include "reader/markers_reader.h"

#include <string>

#include "database/markers.h"
#include "geometry/polygon_part.h"
#include "geometry/shape.h"
#include "database/zones/zone.h"
#include "runtime/display_hooks.h"
#include "reader/design_reader.h"
#include "database/keywords.h"
#include "reader/reader_services.h"
#include "reader/shape_descriptor.h"
#include "runtime/strings.h"
#include "runtime/token_reader.h"

namespace {

// Keywords of the markers format are told by their first four letters.
bool keyword4(const char* token, const char* keyword) { return word_prefix(token, keyword, 4); }

// Reads the shape after "(" of a marker entry: one descriptor, decomposed
// as the zone index needs it.
int read_marker_shape(shape_typ** out) {
  char token[kTokenBuffer];
  int code;
  if (read_token(&code, token) != 0 || !is_open(token)) return report_expected_parens(token, "marker");
  shape_typ* shape = nullptr;
  if (read_shape_descriptor(&shape, true) != 0) return 1;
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
  for (shape_typ* s = shape; s; s = s->next) {
    s->setOwner(m, OBJ_MARKER);
    zone_add_shape(s);
  }
  add_marker(m);
  return 0;
}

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
    // A resolution scales the coordinates after it and leaves the unit the
    // user works in alone: a session's markers, written per inch, must not
    // turn a design in micrometres to inches when the session is read back.
    if (keyword4(token, "resolution")) result = read_section_unit(true, &unit_pushed, false);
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
  close_sexpr_file();
  repaint_view(2);
  return result != 0 ? 1 : 0;
}

int load_pending_markers_file() {
  const char* path = take_pending_markers_file();
  if (!path) return 0;
  return read_markers_file(path);
}

int read_markers_section() {
  if (load_pending_markers_file() != 0) return 1;
  return read_markers_body();
}
