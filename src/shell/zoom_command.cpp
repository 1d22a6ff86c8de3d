#include "shell/zoom_command.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string>

#include "gui/draw/view_redraw.h"
#include "gui/draw/view_state.h"
#include "runtime/controls.h"
#include "runtime/messages.h"
#include "runtime/token_reader.h"

namespace {

enum zoom_op { OP_BOX = 1, OP_NAMED = 2, OP_DYNAMIC = 3, OP_PREVIOUS = 4, OP_IN = 5, OP_OUT = 6 };

struct zoom_request {
  std::string kind;
  int op = 0;
  int values[4] = {0, 0, 0, 0};
  view_box box;
  double factor = 1.0;
  int window = -1;
};

bool is(const char* word, const char* name) { return strcasecmp(word, name) == 0; }

int read_four(int* values) {
  for (int i = 0; i < 4; ++i)
    if (read_int(&values[i]) != 0) return 1;
  return 0;
}

// An optional factor after "in" or "out"; anything else is put back.
bool read_factor(double* factor) {
  char word[kTokenBuffer];
  int code = 0;
  if (read_token(&code, word) != 0) return false;
  if (code != TOKEN_INT && code != TOKEN_REAL) {
    unread_token();
    return false;
  }
  double f = std::strtod(word, nullptr);
  *factor = f < 1.0 ? 1.0 : f;
  return true;
}

// The "( ... )" group; 1 on a syntax error, -1 when the command ends there
// with success.
int read_group(zoom_request* z) {
  char word[kTokenBuffer];
  int code = 0;
  if (read_token(&code, word) != 0) return report_unexpected_eof("zoom");
  if (is(word, "window")) {
    int n = -1;
    // The command ends here: what is left of the group is no extra token.
    if (read_int(&n) != 0 || n < 0) return skip_rest_of_line(), -1;
    z->window = n;
  } else if (is(word, "dynamic")) {
    // Animated when the view has a canvas; without one the box is zoomed to.
    z->op = OP_DYNAMIC;
  } else if (is(word, "3d")) {
    if (!view_state().transform_3d) {
      emit_message("no3DZoomCoord");
      return 1;
    }
  } else {
    return report_unrecognized_token(word, "zoom");
  }
  if (read_token(&code, word) != 0) return report_unexpected_eof("zoom");
  if (std::strcmp(word, ")") != 0) {
    emit_message("missRightParen", word);
    return 1;
  }
  return 0;
}

void perform_named(const zoom_request& z) {
  const std::string& k = z.kind;
  if (k == "all" || k == "base") {
    view_zoom_all();
  } else if (k == "in") {
    view_zoom_in(2.0);
  } else if (k == "out") {
    view_zoom_out(2.0);
  } else if (k == "center") {
    // A pixel of the canvas, as the view's own mouse handlers give it.
    zoom_center_at(z.values[0], z.values[1]);
  } else if (k == "v" || k == "back") {
    view_zoom_box(view_box{z.values[0], z.values[1], z.values[2], z.values[3]});
  } else if (k == "left") {
    view_pan_thirds(-1, 0);
  } else if (k == "right") {
    view_pan_thirds(1, 0);
  } else if (k == "down") {
    view_pan_thirds(0, -1);
  } else if (k == "up") {
    view_pan_thirds(0, 1);
  }
}

// Zooming in at the cursor moves every edge halfway towards it; zooming out
// reflects the cursor through each corner.
int cursor_zoom_box(view_box* box, bool in) {
  const view_state_rec& s = view_state();
  if (!s.coord_shown) return 1;
  const view_box v = current_view_box();
  const int64_t x = s.coord_x, y = s.coord_y;
  auto edge = [in](int64_t corner, int64_t cursor) {
    return static_cast<int32_t>(in ? (corner + cursor) / 2 : 2 * corner - cursor);
  };
  *box = view_box{edge(v.xlo, x), edge(v.ylo, y), edge(v.xhi, x), edge(v.yhi, y)};
  return 0;
}

}  // namespace

int cmd_zoom() {
  // While a graph holds the view (the "graphing" control 2 to 8) the view
  // keeps its box; the command still succeeds.
  const int graphing = get_ctrl_value("graphing");
  if (graphing >= 2 && graphing <= 8) {
    emit_message("zoomNotAllowed");
    skip_rest_of_line();
    return 0;
  }
  zoom_request z;
  char word[kTokenBuffer];
  int code = 0;
  if (read_token(&code, word) != 0) return report_unexpected_eof("zoom");
  do {
    if (is(word, "v") || is(word, "back")) {
      z.kind = is(word, "v") ? "v" : "back";
      if (read_four(z.values) != 0) return report_unexpected_eof("zoom");
      if (z.kind == "back") z.op = OP_NAMED;
    } else if (is(word, "center")) {
      z.kind = "center";
      if (read_int(&z.values[0]) != 0 || read_int(&z.values[1]) != 0) return report_unexpected_eof("zoom");
      z.values[2] = z.values[3] = 0;
    } else if (is(word, "coord")) {
      if (read_dimension(&z.box.xlo) != 0 || read_dimension(&z.box.ylo) != 0 || read_dimension(&z.box.xhi) != 0 ||
          read_dimension(&z.box.yhi) != 0)
        return report_unexpected_eof("zoom");
      z.op = OP_BOX;
    } else if (std::strcmp(word, "(") == 0) {
      int r = read_group(&z);
      if (r != 0) return r < 0 ? 0 : r;
    } else if (is(word, "left") || is(word, "right") || is(word, "down") || is(word, "up")) {
      z.kind = word;
      for (char& c : z.kind) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else if (is(word, "all") || is(word, "base")) {
      z.kind = is(word, "all") ? "all" : "base";
      z.op = OP_NAMED;
    } else if (is(word, "in") || is(word, "out")) {
      const bool in = is(word, "in");
      z.kind = in ? "in" : "out";
      z.op = read_factor(&z.factor) ? (in ? OP_IN : OP_OUT) : OP_NAMED;
    } else if (is(word, "in_at_cursor") || is(word, "out_at_cursor")) {
      const bool in = is(word, "in_at_cursor");
      z.kind = in ? "in" : "out";
      if (cursor_zoom_box(&z.box, in) != 0) return 1;
      z.op = OP_BOX;
    } else if (is(word, "previous")) {
      z.op = OP_PREVIOUS;
    } else {
      z.op = OP_NAMED;
    }
  } while (read_token(&code, word) == 0);

  // Only the main view exists without graphics: a sub-window is unknown.
  if (z.window >= 0) return 0;
  switch (z.op) {
    case OP_BOX:
      view_zoom_box(z.box);
      break;
    case OP_DYNAMIC:
      view_zoom_dynamic(z.box);
      break;
    case OP_PREVIOUS:
      view_zoom_previous();
      break;
    case OP_IN:
      view_zoom_in(z.factor);
      break;
    case OP_OUT:
      view_zoom_out(z.factor);
      break;
    default:
      perform_named(z);
      break;
  }
  return 0;
}
