#include "place/model/floor_plan_section.h"

#include <string>

#include "database/keywords.h"
#include "database/library.h"
#include "database/units.h"
#include "ic/devplace/comp_types.h"
#include "ic/devplace/rows.h"
#include "place/model/floor_plan_model.h"
#include "place/model/place_properties.h"
#include "reader/design_reader.h"
#include "reader/reader_services.h"
#include "runtime/messages.h"
#include "runtime/token_reader.h"

namespace {

// A floor plan that holds rows holds all of them: its first row, column or
// cluster replaces those read before (a session's plan over its design's).
bool rows_replaced = false;
void replace_rows_once() {
  if (rows_replaced) return;
  rows_replaced = true;
  dlp_rows() = dlp_row_table{};
}

int read_row() { return replace_rows_once(), dlp_define_row_col(0); }
int read_column() { return replace_rows_once(), dlp_define_row_col(1); }
int read_row_cluster() { return replace_rows_once(), dlp_define_row_col_pair(); }
int read_port_type() { return dlp_define_port_type(true); }

// The reader of a device placement rule of the floor plan, or none.
int (*device_rule_reader(const char* word))() {
  if (word_is(word, "row")) return read_row;
  if (word_is(word, "column")) return read_column;
  if (word_is(word, "row_column_cluster")) return read_row_cluster;
  if (word_is(word, "component_spacing")) return dlp_define_spacing;
  if (word_is(word, "io_port_type")) return read_port_type;
  return nullptr;
}

int floor_plan_entries(bool* unit_pushed);

// (image_property NAME (property ...) ...): the image's placement
// properties, as its library entry gives them; an image the design lacks
// is told and its entry passed over.
int read_floor_plan_image_property() {
  std::string name;
  int code;
  if (read_token_text(&code, name, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("image_property");
  image_typ* image = find_image(name.c_str());
  if (!image) {
    emit_message("invalidImages", name.c_str());
    return skip_sexpr() != 0 ? report_unexpected_eof("image_property") : 0;
  }
  return plc_read_image_property(image);
}

// (file name): the file's entries belong to the floor plan; its end ends
// them.
int read_floor_plan_file(bool* unit_pushed) {
  std::string name;
  int code;
  if (read_token_text(&code, name, TOKEN_FILE_NAME) != 0) return report_unexpected_eof("file");
  if (expect_close("file") != 0) return 1;
  if (open_sexpr_file(design_relative_path(name).c_str(), false) != 0) return 1;
  const int result = floor_plan_entries(unit_pushed);
  if (result != 0) show_token_error_context(true);
  close_sexpr_file();
  return result;
}

int floor_plan_entries(bool* unit_pushed) {
  char token[kTokenBuffer];
  int code;
  for (;;) {
    if (read_token(&code, token) != 0) return 0;
    if (is_close(token)) return 0;
    if (!is_open(token)) return report_expected_parens(token, "floor_plan");
    if (read_token(&code, token) != 0) return report_unexpected_eof("floor_plan");
    if (word_prefix(token, "unit", 4) || word_prefix(token, "resolution", 4)) {
      if (read_section_unit(word_prefix(token, "resolution", 4), unit_pushed, true) != 0) return 1;
    } else if (word_is(token, "file")) {
      if (read_floor_plan_file(unit_pushed) != 0) return 1;
    } else if (word_is(token, "room") || word_is(token, "cluster")) {
      if ((word_is(token, "room") ? read_room_definition() : define_cluster(false)) != 0) return 1;
    } else if (int (*rule)() = device_rule_reader(token)) {
      // The device placer's rules read their form to its ")" as the define
      // command does.
      if (rule() != 0) return 1;
    } else if (word_is(token, "image_property")) {
      if (read_floor_plan_image_property() != 0) return 1;
    } else {
      return report_unrecognized_token(token, "floor_plan");
    }
  }
}

}  // namespace

int read_floor_plan_section() {
  bool unit_pushed = false;
  reset_floor_plan();
  rows_replaced = false;
  floor_plan_reading = true;
  const int result = floor_plan_entries(&unit_pushed);
  floor_plan_reading = false;
  if (unit_pushed) pop_unit();
  end_section_resolution();
  return result;
}
