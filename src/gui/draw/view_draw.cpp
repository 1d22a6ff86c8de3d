#include "gui/draw/view_draw.h"

#include "runtime/output.h"
#include "runtime/run_flags.h"

namespace {
int batch_depth = 0;
long long requests = 0;
int32_t window[4] = {0, 0, 0, 0};
}  // namespace

void begin_batch_undraw() { ++batch_depth; }
void end_batch_undraw() {
  if (batch_depth <= 0) {
    if (trace_output_on) out_printf("## batching undraw would have gone negative\n");
    return;
  }
  if (--batch_depth == 0) ++requests;  // the outermost end repaints once
}
int batch_undraw_depth() { return batch_depth; }
void draw_shape(const shape_typ*) { ++requests; }
void erase_shape(const shape_typ*) { ++requests; }
void repaint_area(int32_t, int32_t, int32_t, int32_t) { ++requests; }
void draw_connection(const wire_typ*) { ++requests; }
void erase_connection(const wire_typ*) { ++requests; }
void draw_net_guides(const net_typ*, bool) { ++requests; }
void redraw_terminal(const term_typ*) { ++requests; }
void draw_chain(const shape_typ*) { ++requests; }
void draw_line(int32_t, int32_t, int32_t, int32_t, int) { ++requests; }
void repaint_whole_view() { ++requests; }
void view_window(int32_t* xlo, int32_t* ylo, int32_t* xhi, int32_t* yhi) {
  *xlo = window[0], *ylo = window[1], *xhi = window[2], *yhi = window[3];
}
void zoom_to_box(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, bool) {
  window[0] = xlo, window[1] = ylo, window[2] = xhi, window[3] = yhi;
  ++requests;
}
long long view_draw_count() { return requests; }

bool ratsnest_enabled = false;
int ratsnest_mode = 0;
