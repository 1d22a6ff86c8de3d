/*
 * Keeps the ports of each net as a linked list on the net, and lets them be picked, defined,
 * deleted and undone. A pick fills one shared candidate list, and a later define looks up the
 * label it reads in that list, so the pick has to come first. Defining and deleting can both write
 * undo records, whose handlers call the opposite operation. Nodes come from two pools and return
 * to them, while a shared count follows the ports on the nets.
 */
#include "selection/ports.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "database/design.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "runtime/display_hooks.h"
#include "runtime/command_hooks.h"
#include "runtime/memory_groups.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/pool.h"
#include "runtime/run_flags.h"
#include "runtime/token_reader.h"
#include "runtime/work_files.h"
#include "runtime/shell_state.h"
#include "undo/undo.h"
#include "undo/undo_records.h"

namespace {

// Made on first use and never deleted, so the pool outlives the destruction of other statics at
// exit.
typed_pool& port_pool() {
  static typed_pool* pool = new typed_pool("port_typ", sizeof(port_typ), 1024, true);
  return *pool;
}
typed_pool& port_loc_pool() {
  static typed_pool* pool = new typed_pool("port_loc_typ", sizeof(port_loc_typ), 1024, true);
  return *pool;
}

// Raised by define_port, lowered by delete_port and zeroed by reset_ports.
int ports_made = 0;
// Candidates of the last pick, newest first. The nodes belong to this list; their shape pointers
// are borrowed from terminals and wires.
port_loc_typ* locations = nullptr;

struct rec_edit_port {
  uint32_t type;
  int32_t x, y;
  uint8_t zlo, zhi, pad[2];
};
struct rec_delete_port {
  uint32_t type;
  int32_t x, y;
  uint8_t zlo, zhi, pad[2];
  // An id, 0 for no net, which undo_object turns back into a pointer when the record is used.
  uint32_t net;
  const char* name;  // in the string arena
};

void record_edit_port(int32_t x, int32_t y, int zlo, int zhi) {
  if (auto* r = undo_reserve<rec_edit_port>(UT_UnEditPort, 16))
    r->x = x, r->y = y, r->zlo = static_cast<uint8_t>(zlo), r->zhi = static_cast<uint8_t>(zhi);
}

// The edges count as inside: a box from 10 to 20 holds both x = 10 and x = 20.
bool box_holds(const shape_typ* s, int32_t x, int32_t y) {
  return x >= s->xlo && x <= s->xhi && y >= s->ylo && y <= s->yhi;
}

const char* port_layer_name_of(int z) {
  const layer_typ* l = layer_record(z);
  return l && l->name ? l->name : "";
}

// Links the candidate in at the head, so the list runs against the order of discovery. The label
// is also the key that define_port_with_record looks up: net A on layers named M1 and M2 gives "A
// M1 & M2", with two blanks after the net name.
port_loc_typ* add_location(shape_typ* shape, int32_t x, int32_t y, int zlo, int zhi, const net_typ* net) {
  auto* p = static_cast<port_loc_typ*>(port_loc_pool().alloc());
  p->shape = shape;
  p->x = x, p->y = y;
  p->zlo = static_cast<uint8_t>(zlo), p->zhi = static_cast<uint8_t>(zhi);
  if (zlo == zhi)
    std::snprintf(p->label, sizeof p->label, "%s  %s", net_name(net), port_layer_name_of(zlo));
  else
    std::snprintf(p->label, sizeof p->label, "%s  %s & %s", net_name(net), port_layer_name_of(zlo), port_layer_name_of(zhi));
  p->next = locations;
  locations = p;
  return p;
}

// The text of a "( ... )" group without its parentheses and outer blanks;
// empty when there is none.
std::string read_group() {
  char* group = read_paren_group(false);
  if (!group) return {};
  std::string text(group);
  delete[] group;
  if (!text.empty() && text.front() == '(') text.erase(0, 1);
  if (!text.empty() && text.back() == ')') text.pop_back();
  // Only the outer blanks go: "( A  M1 )" becomes "A  M1", keeping the inner blanks that a
  // candidate label needs.
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// One shape must span the whole range: layers 1 to 3 cover the pair 2 and 3, layer 2 alone does
// not.
bool shape_on_layers(const shape_typ* s, int zlo, int zhi) { return s->zlo <= zlo && s->zhi >= zhi; }

void refuse(const char* text) {
  gui_beep();
  emit_message("oneCharString", text);
}

}  // namespace

port_typ* net_ports(const net_typ* net) { return net ? net->ports : nullptr; }
// The list itself answers: a mark of its own in the net's flag word shared
// the bit with the breakup's built-order marks, so every breakup (a delete
// of the net's wiring among them) dropped the net's ports.
bool net_has_ports(const net_typ* net) { return net && net->ports != nullptr; }
int port_count() { return ports_made; }
port_loc_typ* first_port_location() { return locations; }

net_typ* wire_or_term_shape_net(const shape_typ* s) {
  if (!s || !s->p_object) return nullptr;
  if (s->objKind() == OBJ_WIRE) return s->wire()->net();
  if (s->objKind() == OBJ_TERM) return s->term()->net();
  return nullptr;
}

// Reads each link before its node returns to the pool. The net's head pointer and the port count
// are left to the caller, as reset_ports shows.
void free_port_chain(port_typ* first) {
  while (port_typ* p = first) {
    first = p->next;
    port_pool().free(p);
  }
}

void free_port_locations(port_loc_typ* first) {
  while (port_loc_typ* p = first) {
    first = p->next;
    port_loc_pool().free(p);
  }
}

void pick_port_locations(int32_t x, int32_t y) {
  free_port_locations(locations);
  // add_location links new nodes to this head, so it must be cleared before refilling or the list
  // would run into freed nodes.
  locations = nullptr;
  // Every wire and terminal shape whose box holds the point.
  net_iter it;
  for (net_typ* n = it.first(true); n; n = it.next()) {
    auto offer = [&](shape_typ* s) {
      if (!box_holds(s, x, y) || s->zlo < 1) return;
      // A shape on layers 1 to 3 yields 1, 2 and 3, then the pairs 1 & 2 and 2 & 3.
      for (int z = s->zlo; z <= s->zhi; ++z) add_location(s, x, y, z, z, n);
      for (int z = s->zlo; z < s->zhi; ++z) add_location(s, x, y, z, z + 1, n);
    };
    for (term_typ* t = n->first_term; t; t = t->pterm)
      for (shape_typ* s = t->shape; s; s = s->next) offer(s);
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
      if (w->state() != WIRE_DELETED)
        for (shape_typ* s = w->shape; s; s = s->next) offer(s);
  }
  // Pairs across the layer ranges of two shapes of one terminal.
  std::vector<port_loc_typ*> in_order;
  // A snapshot in order of discovery: the loop below adds candidates to the list while it runs,
  // and those must not be paired again.
  for (port_loc_typ* p = locations; p; p = p->next) in_order.push_back(p);
  std::reverse(in_order.begin(), in_order.end());
  for (size_t i = 0; i < in_order.size(); ++i)
    for (size_t j = i + 1; j < in_order.size(); ++j) {
      port_loc_typ *p = in_order[i], *q = in_order[j];
      if (p->shape == q->shape || p->shape->objKind() != OBJ_TERM || q->shape->objKind() != OBJ_TERM ||
          p->shape->p_object != q->shape->p_object)
        continue;
      // Only ranges that meet end to end form a pair. With p on layer 3 and q on layer 2, q's top
      // plus 1 equals p's bottom, so lo = 2 and hi = 3.
      if (p->zhi + 1 != q->zlo && q->zhi + 1 != p->zlo) continue;
      const int lo = std::min(p->zhi, q->zhi), hi = std::max(p->zlo, q->zlo);
      add_location(p->shape, x, y, std::min(lo, hi), std::max(lo, hi), wire_or_term_shape_net(p->shape));
    }
  // Duplicates by label: a terminal's candidate wins over a wire's.
  in_order.clear();
  // Collected again so that the pairs just added take part in the comparison.
  for (port_loc_typ* p = locations; p; p = p->next) in_order.push_back(p);
  std::reverse(in_order.begin(), in_order.end());
  for (size_t i = 0; i < in_order.size(); ++i) {
    port_loc_typ* s = in_order[i];
    if (s->hidden) continue;
    for (size_t j = i + 1; j < in_order.size(); ++j) {
      port_loc_typ* t = in_order[j];
      if (t->hidden || std::strcmp(s->label, t->label) != 0) continue;
      // An earlier wire yields to a later terminal and needs no further comparing; in the other
      // cases the later one is hidden. One candidate per label stays visible, and hidden ones
      // remain in the list until it is freed.
      if (s->shape->objKind() != OBJ_TERM && t->shape->objKind() != OBJ_WIRE) {
        s->hidden = true;
        break;
      }
      t->hidden = true;
    }
  }
  if (locations) {
    gui_update_listvar("port");
    if (graphics_level > 0) run_command("popup_form define_port");
    return;
  }
  gui_beep();
  if (trace_output_on) out_printf("\n## no pick\n");
  emit_message("noObjectsPicked");
}

int define_port_from_form() { return define_port_with_record(1); }

// Reads two groups from the input, first the candidate label, then the port name. Returns 0 after
// reporting a missing group, and -2 when no visible candidate matches or its shape has no net.
int define_port_with_record(int record_kind) {
  const std::string label = read_group();
  if (label.empty()) {
    emit_message("optionMissing", "define port", "<port_net_id>");
    return 0;
  }
  port_loc_typ* loc = nullptr;
  for (port_loc_typ* p = locations; p && !loc; p = p->next)
    if (!p->hidden && strcasecmp(p->label, label.c_str()) == 0) loc = p;
  if (!loc) return -2;
  const std::string name = read_group();
  if (name.empty()) {
    emit_message("optionMissing", "define port", "<port_id>");
    return 0;
  }
  const shape_typ* s = loc->shape;
  int32_t x = loc->x, y = loc->y;
  // Moves the picked point onto the shape: a path takes the centre line across its direction and
  // keeps the picked place along it, clamped to the box. A rectangle takes its centre, so edges 10
  // and 21 give 15. Other shapes keep the point as picked.
  if (s->isPath() && (s->dir() == DIR_N || s->dir() == DIR_S)) {
    x = s->xpt;
    y = std::clamp(y, s->ylo, s->yhi);
  } else if (s->isPath() && (s->dir() == DIR_E || s->dir() == DIR_W)) {
    y = s->ypt;
    x = std::clamp(x, s->xlo, s->xhi);
  } else if (s->shapeKind() == RECTANGLE) {
    x = (s->xlo + s->xhi) >> 1;
    y = (s->ylo + s->yhi) >> 1;
  }
  net_typ* net = wire_or_term_shape_net(s);
  if (!net) return -2;
  define_port(name.c_str(), x, y, loc->zlo, loc->zhi, net, record_kind, true);
  return 0;
}

// Searches terminals before wires, so a terminal shape wins where both hold the point. Null means
// that no shape of the net fits.
shape_typ* find_port_shape(int32_t x, int32_t y, int zlo, int zhi, net_typ* net) {
  if (!net) return nullptr;
  const bool pair = zlo != zhi;
  for (term_typ* t = net->first_term; t; t = t->pterm)
    for (shape_typ* s = t->shape; s; s = s->next) {
      if (!box_holds(s, x, y)) continue;
      // A pair is tested against the terminal's range, not the shape's, because a pick also offers
      // pairs whose layers lie on two shapes of one terminal.
      if (pair ? (t->zlo <= zlo && t->zhi >= zhi) : shape_on_layers(s, zlo, zlo)) return s;
    }
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (w->state() == WIRE_DELETED) continue;
    // The degenerate test is made only once both ends of the wire are set.
    if (w->from && w->to && wire_is_degenerate(w)) continue;
    for (shape_typ* s = w->shape; s; s = s->next)
      if (box_holds(s, x, y) && shape_on_layers(s, zlo, zhi)) return s;
  }
  return nullptr;
}

// Returns the new port, or null without a net or after a refusal. A record_kind of 1 wraps the
// undo record in a command of its own, 2 adds it to the command already running, and other values
// record nothing.
port_typ* define_port(const char* name, int32_t x, int32_t y, int zlo, int zhi, net_typ* net, int record_kind,
                      bool check_shape) {
  if (!net) return nullptr;
  // Eight screen pixels in user units, so the distance depends on the zoom: at 2.5 units per pixel
  // it is 20.
  const int32_t tolerance = static_cast<int32_t>(8 * runner::view_units_per_pixel());
  shape_typ* shape = find_port_shape(x, y, zlo, zhi, net);
  for (port_typ* p = net->ports; p; p = p->next) {
    if (std::abs(x - p->x) <= tolerance && std::abs(y - p->y) <= tolerance && p->zlo == zlo && p->zhi == zhi) {
      refuse("port already defined in the given location");
      return nullptr;
    }
    // Finds the shape under each existing port afresh, since a port stores no shape. Undo passes
    // check_shape as false, which leaves only the location test above.
    if (check_shape && shape && find_port_shape(p->x, p->y, p->zlo, p->zhi, net) == shape) {
      refuse("port already defined for given shape");
      return nullptr;
    }
  }
  auto* p = static_cast<port_typ*>(port_pool().alloc());
  p->x = x, p->y = y;
  p->zlo = static_cast<uint8_t>(zlo), p->zhi = static_cast<uint8_t>(zhi);
  p->name = memInternName(name ? name : "");
  p->next = net->ports;
  net->ports = p;
  ++ports_made;
  repaint_view(2);
  if (record_kind == 1) {
    begin_undoable_command("define");
    record_edit_port(x, y, zlo, zhi);
    finish_undoable_command();
  } else if (record_kind == 2) {
    record_edit_port(x, y, zlo, zhi);
  }
  return p;
}

// The caller must have unlinked the port from its net already, as the node is freed here. With
// own_command false the record joins the command in progress.
void delete_port(port_typ* port, net_typ* net, bool own_command) {
  if (!port) return;
  if (own_command) begin_undoable_command("define");
  // Filled before the node is freed; if no record can be reserved, the port is still deleted.
  if (auto* r = undo_reserve<rec_delete_port>(UT_UnDeletePort, 24)) {
    r->x = port->x, r->y = port->y, r->zlo = port->zlo, r->zhi = port->zhi;
    r->net = net ? uid(net) : 0;
    r->name = port->name;
  }
  if (own_command) finish_undoable_command();
  --ports_made;
  port_pool().free(port);
}

// Needs an exact match of point and layers, unlike the tolerance in define_port, and removes the
// first match only.
bool delete_port_at(int32_t x, int32_t y, int zlo, int zhi) {
  net_iter it;
  for (net_typ* n = it.first(true); n; n = it.next())
    for (port_typ** pp = &n->ports; *pp; pp = &(*pp)->next) {
      port_typ* p = *pp;
      if (p->x != x || p->y != y || p->zlo != zlo || p->zhi != zhi) continue;
      *pp = p->next;
      delete_port(p, n, false);
      repaint_view(2);
      return true;
    }
  return false;
}

int delete_port_textings() {
  int deleted = 0;
  net_iter it;
  for (net_typ* n = it.first(true); n; n = it.next())
    while (port_typ* p = n->ports) {
      // The head moves on before delete_port frees the node, which also lets the loop end once the
      // net has none left.
      n->ports = p->next;
      delete_port(p, n, false);
      ++deleted;
    }
  if (deleted > 0) repaint_view(2);
  return deleted;
}

// Kind 0 means that these ports leave no undo record.
int define_net_ports() { return define_net_ports_with_record(0); }

// Reads net names up to the closing parenthesis and gives each net a port, named after it, near
// the design boundary. An unknown name or a failed read returns -2, while ports defined for
// earlier names stay.
int define_net_ports_with_record(int record_kind) {
  char word[kTokenBuffer];
  int code = 0;
  for (;;) {
    if (read_token(&code, word, TOKEN_STRIP_QUOTES) != 0) {
      emit_message("expectedParens", "", "port_net");
      return -2;
    }
    if (std::strcmp(word, ")") == 0) return 0;
    net_typ* net = find_net(word);
    if (!net) {
      emit_message("netNotFound", word);
      return -2;
    }
    const design_box& b = design_bounds;
    // Starts at the larger side of the design, and a candidate must come in below it to be taken.
    int32_t best = std::max(b.xhi - b.xlo, b.yhi - b.ylo);
    int32_t px = 0, py = 0;
    int zlo = 1, zhi = 1;
    bool found = false;
    // The smallest of the four gaps of a box to the boundary; side 0 left,
    // 1 right, 2 bottom, 3 top.
    auto gaps = [&](const shape_typ* s, int32_t* gap, int* side) {
      const int32_t g[4] = {s->xlo - b.xlo, b.xhi - s->xhi, s->ylo - b.ylo, b.yhi - s->yhi};
      for (int k = 0; k < 4; ++k)
        if (*gap == 0 || g[k] < *gap) *gap = g[k], *side = k;
    };
    for (term_typ* t = net->first_term; t; t = t->pterm) {
      int32_t gap = 0;
      int side = 0;
      for (const shape_typ* s = t->shape; s; s = s->next) gaps(s, &gap, &side);
      if (t->shape && gap < best) best = gap, px = t->x, py = t->y, zlo = t->zlo, zhi = t->zhi, found = true;
    }
    for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
      if (w->state() == WIRE_DELETED) continue;
      int32_t gap = 0;
      int side = 0;
      const shape_typ* nearest = nullptr;
      for (const shape_typ* s = w->shape; s; s = s->next) {
        const int32_t before = gap;
        gaps(s, &gap, &side);
        if (gap != before || !nearest) nearest = s;
      }
      // A tie keeps the earlier choice, so a wire must be strictly nearer than a terminal already
      // found.
      if (!nearest || gap >= best) continue;
      best = gap;
      const shape_typ* s = nearest;
      const bool in_y = s->dir() == DIR_N || s->dir() == DIR_S;
      const bool in_x = s->dir() == DIR_E || s->dir() == DIR_W;
      if (!in_x && !in_y) continue;
      // A wire running towards the nearest side gets its port at that end, one running along it at
      // its middle. In a design from 0 to 100 each way, a horizontal wire from x = 2 to 50 at y =
      // 30 is nearest the left, so its port lands at (2, 30).
      if (side <= 1) {
        if (in_y) px = s->xpt, py = (s->ylo + s->yhi) >> 1;
        else px = side == 0 ? s->xlo : s->xhi, py = s->ypt;
      } else {
        if (in_y) px = s->xpt, py = side == 2 ? s->ylo : s->yhi;
        else px = (s->xlo + s->xhi) >> 1, py = s->ypt;
      }
      zlo = zhi = w->layer;
      found = true;
    }
    if (found) define_port(net->name, px, py, zlo, zhi, net, record_kind, true);
  }
}

// Drops the ports and the candidates without undo records. The head pointers are cleared because
// free_port_chain leaves them dangling.
void reset_ports() {
  net_iter it;
  for (net_typ* n = it.first(true); n; n = it.next()) {
    free_port_chain(n->ports);
    n->ports = nullptr;
  }
  free_port_locations(locations);
  locations = nullptr;
  ports_made = 0;
}

// Each handler writes the opposite record as it runs: undoing a definition goes through
// delete_port, and undoing a deletion goes through define_port with kind 2.
void register_port_undo_types() {
  KV_UNDO_REGISTER(
      UT_UnEditPort, 16, rec_edit_port,
      [](FILE* f, const void* r) {
        auto* x = static_cast<const rec_edit_port*>(r);
        out_fprintf(f, "X= %d Y= %d zlo= %d zhi= %d\n", x->x, x->y, x->zlo, x->zhi);
      },
      [](void* r) {
        auto* x = static_cast<rec_edit_port*>(r);
        delete_port_at(x->x, x->y, x->zlo, x->zhi);
      });
  KV_UNDO_REGISTER(
      UT_UnDeletePort, 24, rec_delete_port,
      [](FILE* f, const void* r) {
        auto* x = static_cast<const rec_delete_port*>(r);
        out_fprintf(f, "NET= %s Text= %s X= %d Y= %d zlo= %d zhi= %d\n", net_name(undo_object<net_typ>(x->net)),
                    x->name ? x->name : "", x->x, x->y, x->zlo, x->zhi);
      },
      [](void* r) {
        auto* x = static_cast<rec_delete_port*>(r);
        define_port(x->name, x->x, x->y, x->zlo, x->zhi, undo_object<net_typ>(x->net), 2, false);
      });
}
