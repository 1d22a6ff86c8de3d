#include "shell/view_tool_commands.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <strings.h>

#include "database/component.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/area_points.h"
#include "geometry/shape.h"
#include "gui/draw/view_state.h"
#include "gui/toolkit/menu.h"
#include "runtime/display_hooks.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/token_reader.h"
#include "runtime/wildcard.h"
#include "runtime/work_files.h"
#include "runtime/shell_state.h"
#include "gui/draw/repaint.h"
#include "shell/command_step.h"
#include "shell/do_files.h"
#include "shell/start.h"
#include "database/library.h"
#include "database/session/switches.h"
#include "runtime/paths.h"
#include "selection/user_mode.h"

namespace {

constexpr double kDegree = 3.14159265358979323846 / 180.0;

int view_read_point(int32_t* x, int32_t* y) {
  int a = 0, b = 0;
  if (read_dimension(&a) != 0 || read_dimension(&b) != 0) return 1;
  *x = a, *y = b;
  return 0;
}

// Both points are read before anything moves, so that a short command
// draws nothing.
int read_two_points(int32_t p[4]) {
  if (view_read_point(&p[0], &p[1]) != 0) return 1;
  return view_read_point(&p[2], &p[3]);
}

int read_angle(int* degrees, const char* context) { return read_int_or_report(degrees, context); }

}  // namespace

int cmd_update_coord() {
  int32_t x, y;
  if (view_read_point(&x, &y) != 0) return 1;
  view_update_coord(x, y);
  return 0;
}

// The outline the define modes and the fence, define and write commands
// take their areas from, edited a point at a time; the view's clicks come
// back here as these commands, so a journal replays the outline.
int cmd_area() {
  char word[kTokenBuffer];
  int code = 0;
  if (read_token(&code, word) != 0) return 1;
  rubber_clear();
  const bool changes_outline = strcasecmp(word, "snap") != 0;
  if (strncasecmp(word, "init", 4) == 0 || strncasecmp(word, "add", 3) == 0) {
    int32_t x, y;
    if (view_read_point(&x, &y) != 0) return 1;
    if (digitised_area_closed()) {
      if (ask_message(true, "cantAddToCompletedPoly") == 1) {
        clear_digitised_area();
        repaint_view(2);
      }
      return 0;
    }
    add_digitised_point(x, y);
  } else if (strcasecmp(word, "clear") == 0) {
    clear_digitised_area();
  } else if (strncasecmp(word, "backup_pt", 4) == 0) {
    remove_last_digitised_point();
  } else if (strncasecmp(word, "close_poly", 5) == 0) {
    close_area_polygon();
  } else if (strcasecmp(word, "snap") == 0) {
    if (read_token(&code, word) != 0) return 1;
    if (strcasecmp(word, "ortho") == 0) {
      set_polygon_orthogonal(true, user_mode());
    } else if (strcasecmp(word, "none") == 0) {
      set_polygon_orthogonal(false, user_mode());
    } else {
      emit_message("unknownOption", "area snap", word);
      return 1;
    }
  } else {
    emit_message("unknownOption", "area", word);
    return 1;
  }
  // The view draws the outline as it now stands.
  if (changes_outline) repaint_view(2);
  return 0;
}

int cmd_ghost(const char* word) {
  int32_t p[4];
  // The area bands run from the newest point of the outline being drawn;
  // before its first point there is nothing to draw.
  if (strcasecmp(word, "ghost_area_line") == 0 || strcasecmp(word, "ghost_area_rect") == 0) {
    if (view_read_point(&p[0], &p[1]) != 0) return 1;
    rubber_clear();
    if (const point_typ* head = digitized_area_points()) {
      // The word may come in any case.
      if (std::tolower(static_cast<unsigned char>(word[11])) == 'l') {
        rubber_line_init(head->x, head->y);
        rubber_line_move(head->x, head->y, p[0], p[1]);
      } else {
        rubber_rect_init(head->x, head->y);
        rubber_rect_move(p[0], p[1]);
      }
    }
    view_update_coord(p[0], p[1]);
  } else if (strcasecmp(word, "ghost_rect_init") == 0 || strcasecmp(word, "ghost_measure_down") == 0) {
    if (view_read_point(&p[0], &p[1]) != 0) return 1;
    if (std::tolower(static_cast<unsigned char>(word[6])) == 'r')
      rubber_rect_init(p[0], p[1]);
    else
      rubber_line_init(p[0], p[1]);
  } else if (strcasecmp(word, "ghost_line_init") == 0) {
    if (view_read_point(&p[0], &p[1]) != 0) return 1;
    rubber_line_init(p[0], p[1]);
  } else if (strcasecmp(word, "ghost_rect_move") == 0) {
    if (read_two_points(p) != 0) return 1;
    rubber_rect_move(p[2], p[3]);
  } else if (strcasecmp(word, "ghost_line_move_ortho") == 0) {
    if (read_two_points(p) != 0) return 1;
    rubber_line_move_ortho(p[0], p[1], p[2], p[3]);
  } else if (strcasecmp(word, "ghost_line_move") == 0 || strcasecmp(word, "ghost_measure") == 0) {
    if (read_two_points(p) != 0) return 1;
    rubber_line_move(p[0], p[1], p[2], p[3]);
  } else {
    return -2;
  }
  return 0;
}

int cmd_measure() {
  int32_t p[4];
  if (read_two_points(p) != 0) return 1;
  rubber_clear();
  if (!measure_click(p[0], p[1], p[2], p[3])) return 0;
  const view_measure& m = view_measure_points(p[0], p[1], p[2], p[3]);
  const std::string dx = format_dbu(static_cast<int>(m.dx)), dy = format_dbu(static_cast<int>(m.dy));
  emit_message("dxdy", dx.c_str(), dy.c_str());
  emit_message("measureDelta", format_dbu(static_cast<int>(m.distance)));
  return 0;
}

int cmd_transcript_motion() {
  char word[kTokenBuffer];
  int code = 0;
  if (read_token_or_report(&code, word, 0, "transcript_motion") != 0) return 1;
  transcript_motion = std::strcmp(word, "on") == 0;
  return 0;
}

void report_wildcard_conflicts() {
  bool all[256] = {};
  bool part[256];
  bool disabled = false;
  bool (*const kinds[])(bool*) = {collect_net_name_chars, collect_layer_name_chars, collect_via_name_chars,
                                  collect_image_name_chars, has_special_char_in_component_names};
  for (auto collect : kinds) {
    std::memset(part, 0, sizeof part);
    if (collect(part)) disabled = true;
    for (int c = 0; c < 256; ++c) all[c] = all[c] || part[c];
  }
  if (!disabled) return;
  all[static_cast<unsigned char>('"')] = all[static_cast<unsigned char>('\'')] = true;
  all[static_cast<unsigned char>('(')] = all[static_cast<unsigned char>(')')] = true;
  std::string free_chars;
  for (int c = 0; c < 256; ++c) {
    if (all[c] || !std::ispunct(c)) continue;
    if (!free_chars.empty()) free_chars += ' ';
    free_chars += static_cast<char>(c);
  }
  emit_message("availableWildChars", free_chars.c_str());
}

int cmd_wildcard() {
  char word[kTokenBuffer];
  int code = 0;
  if (read_token_or_report(&code, word, 0, "wildcard") != 0) return 1;
  if (std::strlen(word) != 1) {
    emit_message("wildcardMustBeChar", word);
    return 1;
  }
  set_wildcard_char(word[0]);
  report_wildcard_conflicts();
  return 0;
}

int cmd_latitude_3d() {
  int degrees = 0;
  if (read_angle(&degrees, "latitude_3d") != 0) return 1;
  if (degrees > 90) degrees = 90;
  if (degrees < 10) degrees = 10;
  view_state().latitude = degrees * kDegree;
  return 0;
}

int cmd_longitude_3d() {
  int degrees = 0;
  if (read_angle(&degrees, "longitude_3d") != 0) return 1;
  degrees %= 360;
  if (degrees > 180) degrees -= 360;
  if (degrees < -180) degrees += 360;
  view_state().longitude = degrees * kDegree;
  return 0;
}

int cmd_view_transform() {
  char word[kTokenBuffer];
  int code = 0;
  if (read_token_or_report(&code, word, 0, "view_transform") != 0) return 1;
  view_state().transform_3d = strcasecmp(word, "3d") == 0;
  return 0;
}

void add_terminal_extent(const term_typ* t, view_box* box, int kind) {
  if (!t || (kind == kExtentSelected && !t->isSelected())) return;
  int32_t xlo, ylo, xhi, yhi;
  // The box holds the terminal's place also when it has no shapes.
  t->bbox(&xlo, &ylo, &xhi, &yhi);
  extend_box(xlo, ylo, xhi, yhi, box);
}

void add_wire_extent(const wire_typ* w, view_box* box, int kind) {
  // Protected wiring stays out, as it cannot be what the user wants to
  // look at after selecting.
  if (w->fixed()) return;
  if (kind == kExtentSelected && !w->isSelected()) return;
  add_terminal_extent(w->termFrom(), box, kExtentAll);
  add_terminal_extent(w->termTo(), box, kExtentAll);
  for (const shape_typ* s = w->shape; s; s = s->next)
    if (kind != kExtentHighlighted || s->stateBit(shape_state::kSelectMark))
      extend_box(s->xlo, s->ylo, s->xhi, s->yhi, box);
}

namespace {

// The selected wires with their end terminals, and the selected vias and
// pins wherever they are.
void add_selected_wire_extents(view_box* box) {
  for (net_typ* net = net_typ::firstNet(); net; net = net->next) {
    for (const term_typ* t = net->first_term; t; t = t->pterm) add_terminal_extent(t, box, kExtentSelected);
    for (wire_typ* w = net->first_wire; w; w = w->next_in_net) add_wire_extent(w, box, kExtentSelected);
  }
}

void add_selected_component_extents(view_box* box) {
  for (place_typ* p = place_typ::firstPlace(); p; p = p->nextInList()) {
    if (!p->isSelected()) continue;
    int32_t xlo, ylo, xhi, yhi;
    int zlo, zhi;
    if (component_bbox(p, &xlo, &ylo, &xhi, &yhi, &zlo, &zhi)) extend_box(xlo, ylo, xhi, yhi, box);
  }
}

}  // namespace

int cmd_viewfit() {
  char word[kTokenBuffer];
  int code = 0;
  if (read_token(&code, word) != 0 || std::strcmp(word, "(") != 0) return report_expected_parens(word, "viewfit");
  if (read_token_or_report(&code, word, 0, "viewfit") != 0) return 1;
  if (strcasecmp(word, "selected") != 0) return report_unrecognized_token(word, "viewfit");
  if (pause_mode) {
    emit_message("nocmdPauseMode", "viewfit");
    gui_beep();
    return 1;
  }
  view_box box = empty_extent();
  add_selected_wire_extents(&box);
  add_selected_component_extents(&box);
  zoom_to_extent(box);
  if (read_token(&code, word) != 0 || std::strcmp(word, ")") != 0) return report_expected_parens(word, "viewfit");
  return 0;
}

int cmd_stop() {
  char word[kTokenBuffer];
  int code = 0;
  // Without a routing pass running, a stop after the pass and a stop at
  // once both end the command sequence here.
  if (read_token(&code, word) == 0 && strcasecmp(word, "pass") != 0) unread_token();
  stop_requested = true;
  stop_command_ran = true;
  pause_mode = false;
  // A do file named later on the same line is not started, and the view
  // is not left with the do file's repaint suppression.
  repaint_skip_requested = true;
  if (repaints_deferred()) restore_do_file_repaint();
  return 0;
}

namespace {

constexpr size_t kMaxStartupArguments = 256;
std::vector<std::string> startup_arguments;
bool design_unreadable = false;

}  // namespace

const std::vector<std::string>& startup_command_arguments() { return startup_arguments; }
bool startup_design_unreadable() { return design_unreadable; }

int cmd_startup() {
  startup_arguments.clear();
  char word[kTokenBuffer];
  int code = 0;
  while (startup_arguments.size() < kMaxStartupArguments && read_token(&code, word, TOKEN_FILE_NAME) == 0) {
    if (std::strcmp(word, "(") != 0) {
      startup_arguments.emplace_back(word);
      continue;
    }
    unread_token();
    char* group = read_paren_group(true);
    if (!group) return 1;
    startup_arguments.emplace_back(group);
    delete[] group;
  }
  // A design already read keeps the place it was read from: the default
  // output names and the reports name that design, not the one the new
  // switches would name.
  const bool loaded = current_design_record() != nullptr;
  const std::string dir = startup.design_dir, name = startup.design_name;
  const int result = parse_command_switches(startup_arguments);
  if (loaded) startup.design_dir = dir, startup.design_name = name;
  FILE* design = std::fopen(expand_file_name(design_path().c_str()).c_str(), "r");
  design_unreadable = design == nullptr;
  if (design) std::fclose(design);
  return result;
}

int cmd_repeat_last_menu() {
  // A choice that repeats after its own first command ("zoom in;
  // repeat_last_menu") is remembered whole; repeating it inside its own
  // repeat would run it again and again until the nesting limit refused
  // the line and failed the whole repeat, so that inner repeat is passed
  // over.
  static bool repeating = false;
  const char* line = last_menu_command();
  if (!line || repeating) return 0;
  // The step that runs the line may remember another choice: run a copy.
  const std::string again = line;
  repeating = true;
  const int result = run_command(again.c_str());
  repeating = false;
  return result;
}
