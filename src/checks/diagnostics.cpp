#include "checks/diagnostics.h"
#include "checks/push_debug_hooks.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "database/breakup.h"
#include "database/component.h"
#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "runtime/batch_answers.h"
#include "runtime/controls.h"
#include "runtime/event_hooks.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/pool.h"
#include "runtime/work_files.h"
#include "selection/selection.h"
#include "undo/undo_commands.h"

push_debug_hooks push_debug_hook_table;

namespace {

struct point {
  int64_t x, y;
};

// The offset turned by a quarter-turn multiple about the origin.
point turned(int64_t dx, int64_t dy, int rotation) {
  switch (rotation) {
    case 90: return {-dy, dx};
    case 180: return {-dx, -dy};
    case 270: return {dy, -dx};
    default: return {dx, dy};
  }
}

// The Manhattan length of the component's connections with its pins turned
// about the centre.
double rotated_length(const place_typ* c, int64_t cx, int64_t cy, int rotation) {
  double length = 0;
  for (const term_typ* p = c->pins; p; p = p->next_in_list) {
    const net_typ* n = p->net();
    if (!n || n->isPower()) continue;
    const point q = turned(p->x - cx, p->y - cy, rotation);
    const int64_t x = cx + q.x, y = cy + q.y;
    for (const link_typ* l = p->wireLinks(); l; l = l->next) {
      const auto* w = static_cast<const wire_typ*>(l->item);
      const term_typ* other = w ? (w->from == p ? w->to : w->from) : nullptr;
      if (!other || other == p) continue;
      // A connection between two pins of the component turns with it: its
      // length is the same at every rotation, never a saving.
      if (other->component() == c) {
        length += static_cast<double>(std::llabs(p->x - other->x) + std::llabs(p->y - other->y));
        continue;
      }
      length += static_cast<double>(std::llabs(x - other->x) + std::llabs(y - other->y));
    }
  }
  return length;
}

}  // namespace

// The test asks for no more than the machine could ever hand out: on a
// system that promises memory it has not got, the requests would otherwise
// go on until the system's out-of-memory killer ends this run or, worse,
// another program.  Under an address-space limit half of it is asked, so
// that the failure report still has room.  Reaching that ceiling counts as
// the failed request.
static size_t virtual_memory_ceiling() {
  const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGESIZE);
  size_t ceiling = pages > 0 && page > 0 ? static_cast<size_t>(pages) * static_cast<size_t>(page) : size_t{1} << 32;
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
    ceiling = std::min(ceiling, static_cast<size_t>(limit.rlim_cur) / 2);
  return ceiling;
}

void test_virtual_memory() {
  out_printf("Test the availability of virtual space...\n");
  const size_t ceiling = virtual_memory_ceiling();
  size_t block = 64 * 8192, total = 0;
  for (;;) {
    // The blocks are kept: the test ends only when the memory does.
    if (total + block <= ceiling && std::malloc(block)) {
      total += block;
      continue;
    }
    if (block > 512) {
      block /= 2;
      continue;
    }
    out_printf("Total space allocated: %zu bytes\n", total);
    program_allocation_failure(block);
  }
}

void pause_with_text(const char* text) {
  out_printf("%s\n", text ? text : "");
  if (someone_to_answer()) {
    emit_message("hitContinue");
    pause_mode = true;
  } else {
    // No one can look and continue: the run goes on as if continued, and
    // the next command is not refused for a pause.
    take_default_answer("Now hit continue!!!", "continue");
  }
  process_pending_events();
}

double best_rotation_pass() {
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) n->rebuildTermLinks();
  double total = 0;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    int pins = 0;
    int64_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
    for (const term_typ* p = c->pins; p; p = p->next_in_list) {
      if (pins++ == 0) {
        xlo = xhi = p->x;
        ylo = yhi = p->y;
        continue;
      }
      xlo = std::min<int64_t>(xlo, p->x), xhi = std::max<int64_t>(xhi, p->x);
      ylo = std::min<int64_t>(ylo, p->y), yhi = std::max<int64_t>(yhi, p->y);
    }
    if (pins == 0) continue;
    const int64_t cx = (xlo + xhi) / 2, cy = (ylo + yhi) / 2;
    const int64_t width = xhi - xlo, height = yhi - ylo;
    double aspect = height > 0 ? static_cast<double>(width / height) : 2.0;
    if (pins < 32) aspect = 1.2;
    const bool square = !(aspect > 1.1 || aspect < 0.9);
    const double before = rotated_length(c, cx, cy, 0);
    int best = 0;
    double best_length = before;
    for (int r : {90, 180, 270}) {
      if ((r == 90 || r == 270) && !square) continue;
      const double length = rotated_length(c, cx, cy, r);
      if (length < best_length) best = r, best_length = length;
    }
    if (best == 0 || pins <= 8) continue;
    const char* name = c->pname ? c->pname : "";
    out_printf("# Best Component %s rotation: %d (add %d) ratio %7.2f\n", name, (best + c->rotation / 100) % 360, best,
               before > 0 ? best_length / before : 0.0);
    declare_undo_neutral();
    select_components_by_kind(name, SELECT_ON, false, 2, false, false);
    pause_with_text("brief");
    select_components_by_kind(name, SELECT_OFF, false, 2, false, false);
    total += before - best_length;
  }
  out_printf("# Total length saved %7.2f\n", total);
  return total;
}

int32_t debug_selected_shape(const shape_typ* shape) {
  const int value = get_ctrl_value("debug_type");
  if (value <= 0 || !shape) return value;
  // Stand-in until push and shove offers its pin-shoving test to the
  // checks: the type 1 does nothing.
  if (value == 2 && shape->objKind() == OBJ_TERM && shape->term() && push_debug_hook_table.push_terminal)
    push_debug_hook_table.push_terminal(shape->term(), 3);
  if (value == 3 && shape->objKind() == OBJ_TERM) {
    const term_typ* t = shape->term();
    if (net_typ* n = t ? t->net() : nullptr) breakup_net(n, 0, false);
  }
  return value;
}

void check_net_shapes(const char* which, const char* net_name) {
  const bool all = which && std::strcmp(which, "ALL") == 0;
  if (!all && !(which && std::strcmp(which, "NN") == 0)) return;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    if (!all && (!net_name || !n->name || std::strcmp(n->name, net_name) != 0)) continue;
    for (const wire_typ* w = n->first_wire; w; w = w->next_in_net) {
      if (!w->from) out_printf("## wire with NULL termfrom\n");
      else if (!w->from->shape) out_printf("## termfrom with NULL shape\n");
      if (!w->to) out_printf("## wire with NULL termto\n");
      else if (!w->to->shape) out_printf("## termto with NULL shape\n");
    }
    for (const term_typ* t = n->first_term; t; t = t->pterm)
      if (!t->shape) out_printf("## terminal with NULL shape\n");
  }
}

void check_membership(const char* what, const void* owner, const void* object) {
  if (!what || !owner) return;
  bool found = false;
  if (std::strcmp(what, "WIN") == 0) {
    for (const wire_typ* w = static_cast<const net_typ*>(owner)->first_wire; w && !found; w = w->next_in_net)
      found = w == object;
    out_printf(found ? "## Yes, legal wire\n" : "## No,  illegal wire\n");
  } else if (std::strcmp(what, "TIN") == 0) {
    for (const term_typ* t = static_cast<const net_typ*>(owner)->first_term; t && !found; t = t->pterm)
      found = t == object;
    out_printf(found ? "## Yes, legal terminal\n" : "## No,  illegal terminal\n");
  } else if (std::strcmp(what, "SIS") == 0) {
    for (const shape_typ* s = static_cast<const shape_typ*>(owner); s && !found; s = s->next)
      found = s == object;
    out_printf(found ? "## Yes, legal shape\n" : "## No,  illegal shape\n");
  }
}
