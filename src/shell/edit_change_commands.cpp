// "edit_change_wire_params (width w)", "edit_change_wire",
// "edit_change_via_params (via_type name)" and "edit_change_via": what the
// change-wire and change-via modes give, and the words their boxes end in.
#include <cstring>
#include <strings.h>

#include "database/layers.h"
#include "database/library.h"
#include "interactive/edit/change_layer.h"
#include "interactive/edit/change_polygon.h"
#include "interactive/edit/polygon_borders.h"
#include "interactive/edit/polygon_cut.h"
#include "database/net.h"
#include <string>
#include "interactive/edit/change_via.h"
#include "interactive/edit/change_wire.h"
#include "reader/command_words.h"
#include "interactive/edit/irt_commands.h"
#include "runtime/messages.h"
#include "runtime/token_reader.h"
#include "shell/command_table.h"

namespace {

int edit_change_wire_params_command(const char*) {
  int width = 0;
  if (!next_word_is("(") || !next_word_is("width") || read_nonneg_dimension(&width) != 0 || !next_word_is(")")) {
    emit_message("cmdSyntaxError", "edit_change_wire_params");
    return 1;
  }
  set_change_wire_width(width);
  return 0;
}

int change_in_box(int x1, int y1, int x2, int y2) { return edit_change_wire(x1, y1, x2, y2); }
int edit_change_wire_command(const char*) { return parse_box_args(change_in_box); }

// The via type, as "(via_type name)" or a bare name.  Stand-in until the
// fanout, testpoint and probe attributes take part in the change: their
// items are refused, and nothing is set.
int edit_change_via_params_command(const char*) {
  char token[kTokenBuffer];
  int code = 0;
  const bool grouped = next_word_is("(");
  if (read_token(&code, token) != 0) {
    emit_message("cmdSyntaxError");
    return 1;
  }
  if (grouped) {
    if (strcasecmp(token, "via_type") != 0) {
      emit_message("unknownOption", "edit_change_via_params", token);
      return 1;
    }
    if (read_token(&code, token) != 0) {
      emit_message("cmdSyntaxError");
      return 1;
    }
  }
  padstack_typ* padstack = find_padstack(token);
  if (!padstack || (grouped && !next_word_is(")"))) {
    emit_message("unrecognizedToken", token, "edit_change_via_params");
    return 1;
  }
  set_change_via_padstack(padstack);
  return 0;
}

int change_vias_in_box(int x1, int y1, int x2, int y2) { return edit_change_via(x1, y1, x2, y2); }
int edit_change_via_command(const char*) { return parse_box_args(change_vias_in_box); }
int rotate_vias_in_box(int x1, int y1, int x2, int y2) { return edit_rotate_via(x1, y1, x2, y2); }
int edit_rotate_via_command(const char*) { return parse_box_args(rotate_vias_in_box); }

// A design layer of that name: 0, reported, when there is none; -1,
// reported, when it is not a signal layer.
int change_layer_number(const char* name) {
  const layer_typ* l = find_layer(name);
  if (!l) {
    emit_message("layerNotFound", name);
    return 0;
  }
  if (l->index == 0 || layer_record(l->index) != l || !(l->kind_flags & layer_kind_bits::kSignal) || (l->kind_flags & layer_kind_bits::kPower)) {
    emit_message("layerNotSignal", name);
    return -1;
  }
  return l->index;
}

// "(layer l)" and "(keepout_layer all_signals | l ...)" items, and for the
// polygon word "(net n)", read until the line ends or a token is no "(".
int read_change_params(const char* command, bool with_net) {
  char token[kTokenBuffer];
  int code = 0;
  int layer = 0, lo = 0, hi = 0;
  bool layer_given = false, keepout_given = false;
  net_typ* net = nullptr;
  const std::string layer_item = std::string(command) + " (layer";
  while (next_word_is("(")) {
    if (read_token(&code, token) != 0) return report_expected_parens("", command);
    if (with_net && strcasecmp(token, "net") == 0) {
      if (read_token(&code, token, TOKEN_STRIP_QUOTES) != 0) return report_expected_parens("", command);
      net = find_net(token);
      if (!net) {
        emit_message("netNotFound", token);
        return 1;
      }
      if (!next_word_is(")")) return report_expected_parens(token, command);
    } else if (strcasecmp(token, "layer") == 0) {
      if (read_token(&code, token, TOKEN_STRIP_QUOTES) != 0) return report_expected_parens("", layer_item.c_str());
      layer = change_layer_number(token);
      if (layer <= 0) return 1;
      if (!next_word_is(")")) return report_expected_parens(token, layer_item.c_str());
      layer_given = true;
    } else if (strcasecmp(token, "keepout_layer") == 0) {
      lo = hi = 0;
      while (read_token(&code, token, TOKEN_STRIP_QUOTES) == 0 && strcmp(token, ")") != 0) {
        if (strcasecmp(token, "all_signals") == 0) {
          for (int z = 1; z <= design_layer_count; ++z) {
            const layer_typ* l = layer_record(z);
            if (!l || !(l->kind_flags & layer_kind_bits::kSignal) || (l->kind_flags & layer_kind_bits::kPower)) continue;
            if (lo == 0) lo = z;
            hi = z;
          }
          continue;
        }
        const int z = change_layer_number(token);
        if (z == 0) return 1;
        if (z < 0) continue;
        lo = lo == 0 ? z : (z < lo ? z : lo);
        hi = z > hi ? z : hi;
      }
      keepout_given = true;
    } else {
      emit_message("unrecognizedToken", token, command);
      return 1;
    }
  }
  if (net) set_change_target_net(net);
  set_change_layer_params(layer, layer_given, lo, hi, keepout_given);
  return 0;
}

int edit_change_layer_params_command(const char*) { return read_change_params("edit_change_layer_params", false); }
int edit_change_polygon_params_command(const char*) {
  return read_change_params("edit_change_polygon_params", true);
}
int change_polygon_in_box(int x1, int y1, int x2, int y2) { return edit_change_polygon(x1, y1, x2, y2); }
int edit_change_polygon_command(const char*) { return parse_box_args(change_polygon_in_box); }
int ghost_cut_polygon_in_box(int x1, int y1, int x2, int y2) { return ghost_cut_polygon(x1, y1, x2, y2); }
int ghost_cut_polygon_command(const char*) { return parse_four_int_args(ghost_cut_polygon_in_box); }
int cut_polygon_in_box(int x1, int y1, int x2, int y2) { return cut_polygon(x1, y1, x2, y2); }
int cut_polygon_command(const char*) { return parse_box_args(cut_polygon_in_box); }
int merge_poly_wire_in_box(int x1, int y1, int x2, int y2) { return merge_poly_wire(x1, y1, x2, y2); }
int merge_poly_wire_command(const char*) { return parse_box_args(merge_poly_wire_in_box); }
int merge_keepout_in_box(int x1, int y1, int x2, int y2) { return merge_keepout(x1, y1, x2, y2); }
int merge_keepout_command(const char*) { return parse_box_args(merge_keepout_in_box); }
int convert_segments_in_box(int x1, int y1, int x2, int y2) { return convert_to_polygon(x1, y1, x2, y2, false); }
int convert_segment_to_polygon_command(const char*) { return parse_box_args(convert_segments_in_box); }
int convert_wires_in_box(int x1, int y1, int x2, int y2) { return convert_to_polygon(x1, y1, x2, y2, true); }
int convert_wire_to_polygon_command(const char*) { return parse_box_args(convert_wires_in_box); }

int pick_poly_border_at(int x, int y) { return edit_pick_poly_border(x, y); }
int ghost_poly_border_add_pt_at(int x, int y) { return ghost_poly_border_add_pt(x, y); }
int poly_border_add_pt_at(int x, int y) { return edit_poly_border_add_pt(x, y); }
int ghost_poly_border_select_at(int x, int y) { return ghost_poly_border_select(x, y); }
int poly_border_select_at(int x, int y) { return RPBSelectPolygon(x, y); }
int move_poly_border_pick_at(int x, int y) { return MovePolygonBorderPick(x, y); }
int create_polygon_init_at(int x, int y) { return create_polygon_init(x, y); }
int ghost_poly_add_pt_at(int x, int y) { return ghost_poly_add_pt(x, y); }
int create_poly_add_pt_at(int x, int y) { return create_poly_add_pt(x, y); }
int create_rect_in_box(int x1, int y1, int x2, int y2) { return edit_create_rect(x1, y1, x2, y2); }
int ghost_create_rect_init_at(int x, int y) { return ghost_create_rect_init(x, y); }
int ghost_create_rect_box(int x1, int y1, int x2, int y2) { return ghost_create_rect(x1, y1, x2, y2); }
int ghost_edit_polygon_box(int x1, int y1, int x2, int y2) { return ghost_edit_polygon(x1, y1, x2, y2); }
int ghost_poly_border_drop_at(int x, int y) { return GhostPolygonBorderDrop(x, y); }
int move_poly_border_drop_at(int x, int y) { return MovePolygonBorderDrop(x, y); }

int change_layer_in_box(int x1, int y1, int x2, int y2) { return edit_change_layer(x1, y1, x2, y2, false); }
int edit_change_layer_command(const char*) { return parse_box_args(change_layer_in_box); }
int change_layer_extend_in_box(int x1, int y1, int x2, int y2) { return edit_change_layer(x1, y1, x2, y2, true); }
int edit_change_layer_extend_command(const char*) { return parse_box_args(change_layer_extend_in_box); }

void register_edit_change_commands() {
  irt_set_handler("edit_change_layer_params", edit_change_layer_params_command);
  irt_set_handler("edit_change_polygon_params", edit_change_polygon_params_command);
  irt_set_handler("edit_change_polygon", edit_change_polygon_command);
  irt_set_handler("ghost_cut_polygon", ghost_cut_polygon_command);
  irt_set_handler("cut_polygon", cut_polygon_command);
  irt_set_handler("merge_poly_wire", merge_poly_wire_command);
  irt_set_handler("merge_keepout", merge_keepout_command);
  irt_set_handler("edit_pick_poly_border", [](const char*) { return parse_point_args(pick_poly_border_at); });
  irt_set_handler("ghost_poly_border_add_pt", [](const char*) { return parse_point_args(ghost_poly_border_add_pt_at); });
  irt_set_handler("edit_poly_border_add_pt", [](const char*) { return parse_point_args(poly_border_add_pt_at); });
  irt_set_handler("ghost_poly_border_select", [](const char*) { return parse_point_args(ghost_poly_border_select_at); });
  irt_set_handler("edit_poly_border_select", [](const char*) { return parse_point_args(poly_border_select_at); });
  irt_set_handler("edit_poly_abort", [](const char*) { return edit_poly_abort(); });
  irt_set_handler("create_polygon_init", [](const char*) { return parse_point_args(create_polygon_init_at); });
  irt_set_handler("ghost_poly_add_pt", [](const char*) { return parse_point_args(ghost_poly_add_pt_at); });
  irt_set_handler("create_poly_add_pt", [](const char*) { return parse_point_args(create_poly_add_pt_at); });
  irt_set_handler("edit_poly_finish", [](const char*) { return EPFinish(); });
  irt_set_handler("edit_create_rect", [](const char*) { return parse_four_int_args(create_rect_in_box); });
  irt_set_handler("ghost_create_rect_init", [](const char*) { return parse_point_args(ghost_create_rect_init_at); });
  irt_set_handler("ghost_create_rect", [](const char*) { return parse_four_int_args(ghost_create_rect_box); });
  irt_set_handler("ghost_edit_polygon", [](const char*) { return parse_four_int_args(ghost_edit_polygon_box); });
  irt_set_handler("move_poly_border_pick", [](const char*) { return parse_point_args(move_poly_border_pick_at); });
  irt_set_handler("ghost_poly_border_drop", [](const char*) { return parse_point_args(ghost_poly_border_drop_at); });
  irt_set_handler("move_poly_border_drop", [](const char*) { return parse_point_args(move_poly_border_drop_at); });
  irt_set_handler("convert_segment_to_polygon", convert_segment_to_polygon_command);
  irt_set_handler("convert_wire_to_polygon", convert_wire_to_polygon_command);
  irt_set_handler("edit_change_layer", edit_change_layer_command);
  irt_set_handler("edit_change_layer_extend", edit_change_layer_extend_command);
  irt_set_handler("edit_change_wire_params", edit_change_wire_params_command);
  irt_set_handler("edit_change_wire", edit_change_wire_command);
  irt_set_handler("edit_change_via_params", edit_change_via_params_command);
  irt_set_handler("edit_change_via", edit_change_via_command);
  irt_set_handler("edit_rotate_via", edit_rotate_via_command);
}

}  // namespace

void install_edit_change_commands() { register_edit_change_commands(); }
