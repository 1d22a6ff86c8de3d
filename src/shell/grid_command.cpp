/*
 * Carries out the "grid" command: the entry function reads the kind of grid, opens an undoable
 * command, snapshots the settings and dispatches to a handler. Most handlers read a pitch, then
 * options and object names up to the end of the line, and change grids only once the whole line
 * has been accepted. Wire grids and the design's via grid are read, altered on the chosen axes and
 * written back, while the other grids are handed straight to their setters. Handlers return 0, or
 * 1 on failure, and that result closes the undoable command.
 */
#include "shell/grid_command.h"

#include <string>
#include <vector>

#include "database/layers.h"
#include "database/library.h"
#include "gui/draw/repaint.h"
#include "database/keywords.h"
#include "route/fanout/grid_settings.h"
#include "route/global/smart_grids.h"
#include "rules/grid_tests.h"
#include "rules/via_grid.h"
#include "database/routing/wire_grid.h"
#include "runtime/messages.h"
#include "runtime/token_reader.h"
#include "runtime/variables.h"
#include "shell/design_routines.h"
#include "shell/settings.h"
#include "place/model/placement_grid.h"
#include "shell/undoable_command.h"
#include "undo/undo.h"
#include "undo/undo_commands.h"

namespace {

// The options of one grid command.
struct grid_options {
  int direction = 0;  // 0 both, 1 x, 2 y
  int32_t offset = 0;
  bool offset_given = false;
};

// The grid with the pitch and offset put on the axes the options name.
axis_grid applied(axis_grid grid, int32_t pitch, const grid_options& o) {
  // An axis the options leave out keeps both its pitch and its offset. With x 10 and y 20,
  // direction 1, pitch 5 and offset 2, the result is x 5 with offset 2 and y still 20. On a chosen
  // axis the old offset is replaced even when none was given, by the default 0.
  if (o.direction != 2) {
    grid.x = pitch;
    grid.x_offset = o.offset;
  }
  if (o.direction != 1) {
    grid.y = pitch;
    grid.y_offset = o.offset;
  }
  return grid;
}

// The grid service's axis selector for the options' direction.
int service_axis(const grid_options& o) { return o.direction == 1 ? grid_axis::kX : o.direction == 2 ? grid_axis::kY : grid_axis::kBoth; }

axis_grid wire_grid_of(int layer) {
  axis_grid g;
  get_layer_wire_grid(layer, &g.x, &g.y, &g.x_offset, &g.y_offset);
  return g;
}

// Writes both axes every time. That is harmless for an unchosen axis only because the caller
// starts from wire_grid_of, so its old values go back in.
void put_wire_grid(int layer, const axis_grid& g) {
  set_layer_wire_grid(g.x, layer, grid_axis::kX, g.x_offset);
  set_layer_wire_grid(g.y, layer, grid_axis::kY, g.y_offset);
}

axis_grid design_via_grid() {
  axis_grid g;
  // A null padstack addresses the design's own via grid rather than that of a single via.
  get_via_grid(nullptr, &g.x, &g.y, &g.x_offset, &g.y_offset);
  // The via grid keeps 0 for none.
  if (g.x == 0) g.x = -1;
  // The result is written back through put_design_via_grid, so an empty axis the options do not
  // name goes back as -1, the value read_pitch also uses for none.
  if (g.y == 0) g.y = -1;
  return g;
}

void put_via_grid(padstack_typ* via, const axis_grid& g) {
  set_via_grid(g.x, via, grid_axis::kX, g.x_offset);
  set_via_grid(g.y, via, grid_axis::kY, g.y_offset);
}
void put_design_via_grid(const axis_grid& g) { put_via_grid(nullptr, g); }

// Folds each negative entry to -1 and keeps zero: -7 becomes -1, 0 stays 0, 25 stays 25. The
// target is left alone when reading fails.
int read_pitch(int32_t* pitch) {
  int v = 0;
  if (read_dimension_or_report(&v, "grid") != 0) return 1;
  *pitch = v < 0 ? -1 : v;
  return 0;
}

// Grid options up to the end of the line; a bare word is reported with the
// command text.
int read_options_only(grid_options* o, const char* command) {
  char token[kTokenBuffer];
  int code = 0;
  while (read_token(&code, token) == 0) {
    if (!is_open(token)) {
      emit_message("unknownOption", command, token);
      return 1;
    }
    // The opening parenthesis has already been consumed here; read_grid_option takes over from the
    // option's keyword.
    if (read_grid_option(&o->direction, &o->offset, &o->offset_given) != 0) return 1;
  }
  return 0;
}

// The named objects of a wire or via grid, with options between them.
template <typename Find>
int read_names_and_options(grid_options* o, const char* kind, Find find) {
  char token[kTokenBuffer];
  int code = 0;
  while (read_token(&code, token, TOKEN_STRIP_QUOTES) == 0) {
    if (is_open(token)) {
      if (read_grid_option(&o->direction, &o->offset, &o->offset_given) != 0) return 1;
      continue;
    }
    // The callback both checks and collects: it stores the object it finds and returns false for
    // an unknown name. Options are applied only after the loop, so one placed between two names
    // holds for both.
    if (!find(token)) {
      emit_message("unknownOption", kind, token);
      return 1;
    }
  }
  return 0;
}

int grid_wire() {
  int32_t pitch = 0;
  if (read_pitch(&pitch) != 0) return 1;
  grid_options o;
  std::vector<int> layers;
  if (read_names_and_options(&o, "layer", [&](const char* name) {
        const layer_typ* layer = find_layer(name);
        // Only layers with an index of at least 1 are accepted; one with index 0 is reported like
        // an unknown name.
        if (layer && layer->index > 0) layers.push_back(layer->index);
        return layer && layer->index > 0;
      }) != 0)
    return 1;
  // Without layer names the pitch goes to layers 1 to design_layer_count and the smart wire grid
  // is ended. Naming layers leaves the smart grid as it is.
  if (layers.empty()) {
    end_smart_grid(smart_grid_bits::kWire);
    for (int i = 1; i <= design_layer_count; ++i) layers.push_back(i);
  }
  // Each layer's own grid is read afresh, so layers that differ on the unchosen axis go on
  // differing.
  for (int n : layers) put_wire_grid(n, applied(wire_grid_of(n), pitch, o));
  repaint_view(2);
  return 0;
}

int grid_via() {
  int32_t pitch = 0;
  if (read_pitch(&pitch) != 0) return 1;
  grid_options o;
  std::vector<padstack_typ*> vias;
  if (read_names_and_options(&o, "via", [&](const char* name) {
        padstack_typ* via = find_padstack(name);
        if (via) vias.push_back(via);
        return via != nullptr;
      }) != 0)
    return 1;
  // No via named means the design's via grid, and only then is the smart via grid ended.
  if (vias.empty()) {
    end_smart_grid(smart_grid_bits::kVia);
    put_design_via_grid(applied(design_via_grid(), pitch, o));
  }
  // A via's own grid lives with its padstack in the grid service; only the
  // axes the options name change.
  for (padstack_typ* via : vias) set_via_grid(pitch, via, service_axis(o), o.offset);
  repaint_view(2);
  return 0;
}

// A grid of the grid service that takes only options: the via keep-out
// grid or the measure grid.
int grid_options_only(int (*define)(int32_t step, int axis, int32_t offset), const char* command) {
  int32_t pitch = 0;
  if (read_pitch(&pitch) != 0) return 1;
  grid_options o;
  if (read_options_only(&o, command) != 0) return 1;
  define(pitch, service_axis(o), o.offset);
  return 0;
}

// ( wire pitch ) ( via pitch ) and grid options.
int grid_smart() {
  grid_options o;
  // A clause left out looks the same as a negative pitch: (wire 10) alone gives wire 10 and via
  // -1.
  int32_t wire = -1, via = -1;
  char token[kTokenBuffer];
  int code = 0;
  while (read_token(&code, token) == 0) {
    if (!is_open(token)) return report_expected_parens(token, "grid");
    if (read_token(&code, token) != 0) return report_unexpected_eof("grid");
    if (word_is(token, "wire") || word_is(token, "via")) {
      int32_t* target = word_is(token, "wire") ? &wire : &via;
      if (read_pitch(target) != 0) return 1;
      // read_pitch takes only the number, so the closing parenthesis has to be consumed here
      // before the next clause.
      if (read_token(&code, token) != 0 || !is_close(token)) return report_expected_parens(token, "grid");
      continue;
    }
    // The token just read is the option's keyword, which read_grid_option wants to read itself, so
    // it is put back.
    unread_token();
    if (read_grid_option(&o.direction, &o.offset, &o.offset_given) != 0) return 1;
  }
  // Both axes take the offset unless the options name one.
  const int32_t x_offset = o.direction != 2 ? o.offset : 0;
  // With direction 1 and offset 5 the x offset is 5 and the y offset 0; with no direction both are
  // 5.
  const int32_t y_offset = o.direction != 1 ? o.offset : 0;
  if (grid_smart_command(wire, via, x_offset, y_offset) != 0) return 1;
  repaint_view(2);
  return 0;
}

// grid [by_center|by_edge|layer ...]
int grid_manufacturing() {
  int value = 0;
  if (read_dimension_or_report(&value, "grid manufacturing") != 0) return 1;
  std::vector<int> layers;
  bool by_center = false;
  char token[kTokenBuffer];
  int code = 0;
  while (read_token(&code, token, TOKEN_STRIP_QUOTES) == 0) {
    if (word_prefix(token, "by_center", 6)) {
      // The last by_center or by_edge on the line wins and applies to all the layers, including
      // those named before it.
      by_center = true;
    } else if (word_prefix(token, "by_edge", 6)) {
      by_center = false;
    } else {
      const layer_typ* layer = find_layer(token);
      if (!layer || layer->index < 1) {
        emit_message("unknownOption", "grid manufacturing", token);
        return 1;
      }
      layers.push_back(layer->index);
    }
  }
  // The layers' manufacturing grids are the grid service's: it checks the
  // via and wire widths and keeps a layer's own grid from a later setting
  // for all layers.
  reset_grid_conflict_reports();
  if (!layers.empty()) {
    for (int n : layers) set_layer_pitch(value, n, by_center, true, true);
  } else {
    // Setting all layers starts at index 0, which cannot be reached by name, and passes false as
    // the last argument, where named layers pass true.
    for (int i = 0; i <= design_layer_count; ++i) set_layer_pitch(value, i, by_center, true, false);
  }
  // The variable follows the pitch: a value above zero turns it on, zero or less turns it off.
  irtu_GuiSetVariable("enable_visit_manuf", value > 0 ? "on" : "off", nullptr, 2);
  return 0;
}

int grid_factor(int32_t* target, const char* name) {
  int v = 0;
  if (read_int_or_report(&v, name) != 0) return 1;
  // Values below -1 are ignored without a message and the old factor stays; -1 itself is stored.
  if (v >= -1) *target = v;
  return 0;
}

int run_grid(const char* kind) {
  grid_settings& g = route_grids;
  if (word_is(kind, "wire")) return grid_wire();
  if (word_is(kind, "via")) return grid_via();
  if (word_is(kind, "via_keepout")) {
    // The keep-out grid is built only after its new pitch and options have been accepted.
    if (grid_options_only(set_viakeepout_grid, "grid via_keepout") != 0) return 1;
    build_via_keepout_grid();
    return 0;
  }
  // Snap and measure set the same grid and differ only in the command text used for messages.
  if (word_is(kind, "snap")) return grid_options_only(set_measure_grid, "grid snap");
  if (word_is(kind, "measure")) return grid_options_only(set_measure_grid, "grid measure");
  if (word_is(kind, "view")) {
    int32_t pitch = 0;
    if (read_pitch(&pitch) != 0) return 1;
    g.view_grid = pitch;
    repaint_view(2);
    return 0;
  }
  if (word_is(kind, "smart")) return grid_smart();
  // The three words share one handler, which receives the kind so that it can tell them apart.
  if (word_is(kind, "place") || word_is(kind, "image") || word_prefix(kind, "component", 4)) return plc_grid_place(kind);
  if (word_prefix(kind, "manufacturing", 4)) return grid_manufacturing();
  if (word_prefix(kind, "route_major_factor", 11)) return grid_factor(&g.route_major_factor, "route_major_factor");
  if (word_prefix(kind, "place_major_factor", 11)) return grid_factor(&g.place_major_factor, "place_major_factor");
  emit_message("unknownOption", "grid", kind);
  return 1;
}

}  // namespace

int cmd_grid() {
  char kind[kTokenBuffer];
  int code = 0;
  if (read_token(&code, kind) != 0) {
    // Nothing has been changed at this point, so the command is declared neutral instead of
    // opening an undo step.
    declare_undo_neutral();
    return report_unexpected_eof("grid");
  }
  undoable_command command("grid");
  // The snapshot must come before run_grid, which writes some settings directly, such as the view
  // grid and the major factors.
  record_settings_snapshot();
  return command.finish(run_grid(kind));
}
