#include "place/model/floor_plan_section.h"

#include "database/keywords.h"
#include "database/units.h"
#include "place/model/floor_plan_model.h"
#include "reader/reader_services.h"
#include "runtime/token_reader.h"

namespace {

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
      // Stand-in until nested floor-plan files are read with the floor-plan entries.
      if (skip_unread_list("Floor plan entry", token) != 0) return report_unexpected_eof("floor_plan");
    } else if (word_is(token, "room") || word_is(token, "cluster")) {
      if ((word_is(token, "room") ? read_room_definition() : define_cluster(false)) != 0) return 1;
    } else if (word_is(token, "row_column_cluster") ||
               word_is(token, "row") || word_is(token, "component_spacing") || word_is(token, "column") ||
               word_is(token, "image_property") || word_is(token, "io_port_type")) {
      // Stand-in until the floor-plan entries of the placement model and the
      // device-level placer are read.
      if (skip_unread_list("Floor plan entry", token) != 0) return report_unexpected_eof("floor_plan");
    } else {
      return report_unrecognized_token(token, "floor_plan");
    }
  }
}

}  // namespace

int read_floor_plan_section() {
  bool unit_pushed = false;
  reset_floor_plan();
  floor_plan_reading = true;
  const int result = floor_plan_entries(&unit_pushed);
  floor_plan_reading = false;
  if (unit_pushed) pop_unit();
  end_section_resolution();
  return result;
}
