// What a user or a developer sees of the global router's state: the global
// view settings and the debug print of a connection's global path.
#include <cstdint>

#include "database/shapes/shape_report.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "route/control/router_debug.h"
#include "route/global/groute_stages.h"
#include "runtime/controls.h"
#include "runtime/output.h"

namespace {

namespace view_bits {
constexpr uint32_t kInspectTracks = 1u << 1;
constexpr uint32_t kCurrentConnection = 1u << 2;
}  // namespace view_bits

uint32_t view_flags = 0;
wire_typ* view_connection = nullptr;

}  // namespace

uint32_t global_view_flags() { return view_flags; }

void global_view_settings() {
  const int v = get_ctrl_value("global_view");
  if (v >= 0) view_flags = static_cast<uint32_t>(v);
  if (view_flags == 0) return;
  // The inspect switch belongs to the settings even where nothing is drawn.
  const int inspect = get_ctrl_value("global_inspect_tracks");
  if (inspect > 0) view_flags |= view_bits::kInspectTracks;
  else if (inspect == 0) view_flags &= ~view_bits::kInspectTracks;
  // Stand-in until the design view draws the global view (its reference
  // record, the connection line and the global-path shapes): nothing is
  // drawn.
}

void groute_debug_gwire_shape(const shape_typ* s) {
  print_dir_short(s->dir(), s->zlo);
  print_dbu_point(s->xlo, s->ylo, " ");
  print_dbu_point(s->xhi, s->yhi, " ");
  print_dbu_point(s->xsize, s->ysize, " ");
  out_printf("\n");
}

void groute_debug_gwires(wire_typ* conn, const char* caption) {
  view_connection = conn;
  view_flags |= view_bits::kCurrentConnection;
  out_printf("%s \n", caption ? caption : "");
  for (const gpath_typ* g = conn ? conn->gpaths : nullptr; g; g = g->nextGPath()) groute_debug_gwire_shape(g);
  rtr_debug_connection(conn ? conn->from : nullptr, conn ? conn->to : nullptr, caption);
  view_connection = nullptr;
  view_flags &= ~view_bits::kCurrentConnection;
}
