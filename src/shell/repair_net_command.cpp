#include "shell/repair_net_command.h"

#include <algorithm>
#include <vector>

#include "database/net.h"
#include "database/shapes/shape_queries.h"
#include "database/wire_utils.h"
#include "database/zones/design_zoning.h"
#include "geometry/shape.h"
#include "interactive/edit/delete_wires.h"
#include "route/cleanup/net_continuity.h"
#include "interactive/edit/irt_commands.h"
#include "runtime/display_hooks.h"
#include "runtime/event_hooks.h"
#include "runtime/links.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "shell/command_table.h"
#include "undo/undo_commands.h"

namespace {

bool net_wiring(const shape_typ* s) { return s && (s->objKind() == OBJ_WIRE || s->objKind() == OBJ_TERM); }

int edit_repair_net_command(const char*) { return parse_box_args(repair_nets_in_box); }

void register_repair_net_command() { irt_set_handler("edit_repair_net", edit_repair_net_command); }

}  // namespace

int repair_nets_in_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // A design just read keeps its wiring out of the index until the first
  // check or route: the pick searches the index.
  zone_whole_design();
  link_typ* found = nullptr;
  query_rect_objects(&found, x1, y1, x2, y2, 1, 255, 0, 0);
  const bool point = x1 == x2 && y1 == y2;
  std::vector<net_typ*> nets;
  bool picked = false;
  for (link_typ* l = found; l; l = l->next) {
    const auto* s = static_cast<const shape_typ*>(l->item);
    if (!net_wiring(s)) continue;
    picked = true;
    net_typ* net = shape_net(s);
    if (point && !net) {
      emit_message("noNetForShape");
      break;
    }
    if (net && std::find(nets.begin(), nets.end(), net) == nets.end()) nets.push_back(net);
    if (point) break;
  }
  free_links(found);
  // Missing the wiring is a click like any other: the beep says so, and a
  // do file goes on.
  if (!picked) {
    report_no_pick();
    declare_undo_neutral();
    return 0;
  }
  // A repair keeps no undo record: the command leaves the history cleared,
  // as the mode's question warned.
  for (net_typ* net : nets) repair_net(net, false);
  repaint_view(0);
  process_pending_events();
  return 0;
}

void install_repair_net_command() { register_repair_net_command(); }
