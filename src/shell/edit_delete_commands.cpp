// "edit_delete_wire", "edit_delete_segment", "edit_delete_net", "edit_delete_marker", "edit_delete_poly_wire",
// "edit_delete_keepout", "edit_delete_io_port", "edit_delete_port",
// "edit_cut"
// and the global-routing delete words: the words that
// the delete and cut modes end a click or a drag in, typed alike in a do
// file with the press and release points.
#include "interactive/edit/delete_wires.h"
#include "interactive/edit/irt_commands.h"
#include "runtime/layout_mode.h"
#include "shell/command_table.h"

namespace {

int delete_wires_in_box(int x1, int y1, int x2, int y2) { return delete_segments_or_wires(x1, y1, x2, y2, false); }
int delete_segments_in_box(int x1, int y1, int x2, int y2) { return delete_segments_or_wires(x1, y1, x2, y2, true); }
int poly_wires_in_box(int x1, int y1, int x2, int y2) { return delete_poly_wires_in_box(x1, y1, x2, y2); }
int nets_in_box(int x1, int y1, int x2, int y2) { return delete_nets_in_box(x1, y1, x2, y2); }
int markers_in_box(int x1, int y1, int x2, int y2) { return delete_markers_in_box(x1, y1, x2, y2); }
int keepouts_in_box(int x1, int y1, int x2, int y2) { return delete_keepouts_in_box(x1, y1, x2, y2); }
int io_ports_in_box(int x1, int y1, int x2, int y2) { return delete_io_ports_in_box(x1, y1, x2, y2); }
int cut_in_box(int x1, int y1, int x2, int y2) { return cut_wires(x1, y1, x2, y2); }

int edit_delete_wire_command(const char*) { return parse_box_args(delete_wires_in_box); }
int edit_delete_segment_command(const char*) { return parse_box_args(delete_segments_in_box); }
int edit_delete_poly_wire_command(const char*) { return parse_box_args(poly_wires_in_box); }
int edit_delete_keepout_command(const char*) { return parse_box_args(keepouts_in_box); }
int edit_delete_io_port_command(const char*) { return parse_box_args(io_ports_in_box); }
int edit_cut_command(const char*) { return parse_box_args(cut_in_box); }
int edit_delete_net_command(const char*) { return parse_box_args(nets_in_box); }
int edit_delete_marker_command(const char*) { return parse_box_args(markers_in_box); }
// Ports are IC objects: in a PCB the word is known but does nothing.
int edit_delete_port_command(const char*) {
  if (!is_ic_mode()) return -2;
  return parse_box_args([](int x1, int y1, int, int) { return delete_port_near(x1, y1); });
}

void register_edit_delete_commands() {
  irt_set_handler("edit_delete_wire", edit_delete_wire_command);
  irt_set_handler("edit_delete_segment", edit_delete_segment_command);
  irt_set_handler("edit_delete_poly_wire", edit_delete_poly_wire_command);
  irt_set_handler("edit_cut", edit_cut_command);
  irt_set_handler("edit_delete_keepout", edit_delete_keepout_command);
  irt_set_handler("edit_delete_io_port", edit_delete_io_port_command);
  irt_set_handler("edit_delete_net", edit_delete_net_command);
  irt_set_handler("edit_delete_marker", edit_delete_marker_command);
  irt_set_handler("edit_delete_port", edit_delete_port_command);
  // The global-routing words delete as the plain ones do; with no
  // interactive global routing under way they take the plain words'
  // undo names too.
  irt_set_handler("edit_global_delete_wire", edit_delete_wire_command);
  irt_set_handler("edit_global_delete_segment", edit_delete_segment_command);
  irt_set_handler("edit_global_delete_net", edit_delete_net_command);
}

}  // namespace

void install_edit_delete_commands() { register_edit_delete_commands(); }
