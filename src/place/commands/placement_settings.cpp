// The placement setting words that act on the placement grid and the image
// sites: "site" hands its line to the image-site reader, "snap_place on|off"
// switches snapping to the placement grid, "place_status_file [name]" keeps
// the placement status file.
#include <string>

#include "database/keywords.h"
#include "place/commands/place_command_words.h"
#include "place/model/floor_plan_model.h"
#include "place/model/image_sites.h"
#include "place/model/place_history.h"
#include "place/model/placement_grid.h"
#include "runtime/messages.h"
#include "runtime/token_reader.h"

int plc_site_word(const char*) { return plc_read_site(); }

int plc_room_rule_word(const char*) { return room_rule_command(); }

int plc_snap_place_word(const char* word) {
  char token[kTokenBuffer];
  int code = 0;
  if (read_token(&code, token) != 0) return report_unexpected_eof(word);
  if (word_is(token, "on")) plc_place_grid().snapping_off = false;
  else if (word_is(token, "off")) plc_place_grid().snapping_off = true;
  plc_pass_over_statement();
  return 0;
}

int plc_place_status_file_word(const char*) {
  char token[kTokenBuffer];
  int code = 0;
  std::string name;
  if (read_token(&code, token, TOKEN_FILE_NAME) == 0) name = token;
  plc_pass_over_statement();
  return plc_keep_status_file(name);
}
