/*
 * Reads the arguments of the fence command and builds the fences from the digitised outline or
 * from four dimensions taken in the order x1, y1, x2, y2; a failed build, a missing outline or a
 * bad dimension gives 1.
 */
#include "route/control/route_commands.h"

#include <strings.h>

#include "database/controls.h"
#include "geometry/area_points.h"
#include "geometry/fences.h"
#include "runtime/messages.h"
#include "runtime/token_reader.h"
#include "shell/command_table.h"

int cmd_fence(const char* word) {
  char what[kTokenBuffer];
  int code = 0;
  if (read_token(&code, what, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof(word);
  if (strcasecmp(what, "digitized") == 0) {
    const point_typ* outline = digitized_area_points();
    if (!outline) {
      emit_message("noEditAreaPoints");
      return 1;
    }
    // Stand-in until the session writer keeps digitised areas: with the
    // control "digitized" set the outline is not stored but fenced.
    (void)get_ctrl_value("digitized");
    return build_fences_from_points(outline) ? 0 : 1;
  }
  // The first token was read only to test for the keyword, so it goes back to be read again as x1.
  unread_token();
  int x1, y1, x2, y2;
  if (read_dimension_or_report(&x1, word) != 0 || read_dimension_or_report(&y1, word) != 0 ||
      read_dimension_or_report(&x2, word) != 0 || read_dimension_or_report(&y2, word) != 0)
    return 1;
  return build_fence_net(x1, y1, x2, y2, true) ? 0 : 1;
}

void register_route_commands() { add_cmd("fence", 0, cmd_fence, 2); }
