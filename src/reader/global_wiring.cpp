#include "reader/global_wiring.h"

#include <algorithm>
#include <cstdlib>

#include "database/component.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/shapes/shape_chains.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "database/term.h"
#include "database/units.h"
#include "database/keywords.h"
#include "database/path_list.h"
#include "database/wire_chain_delete.h"
#include "reader/fromto_reader.h"
#include "reader/gpath_builder.h"
#include "reader/reader_services.h"
#include "runtime/links.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/token_reader.h"

namespace {

struct gwiring_state {
  std::vector<global_net_record> nets;
  int read_count = 0;
  bool gpaths_present = false;
  int32_t tile_size = 0;
};

gwiring_state& the_gwiring_state() {
  static auto* s = new gwiring_state;
  return *s;
}

global_net_record& net_record(net_typ* net) {
  for (global_net_record& r : the_gwiring_state().nets)
    if (r.net == net) return r;
  the_gwiring_state().nets.push_back({net->name ? net->name : "", net, {}, false});
  return the_gwiring_state().nets.back();
}

// (terminal pin|smd <component>-<pin>)
int read_terminal(term_typ** out) {
  char token[kTokenBuffer];
  int code;
  if (read_token(&code, token) != 0 || !is_open(token)) return report_expected_parens(token, "connect");
  if (read_token(&code, token) != 0 || !word_is(token, "terminal")) return report_unrecognized_token(token, "connect");
  if (read_token(&code, token) != 0) return report_unexpected_eof("terminal");
  if (!word_is(token, "pin") && !word_is(token, "smd")) return report_unrecognized_token(token, "terminal");
  std::string reference;
  if (read_token_text(&code, reference, 0) != 0) return report_unexpected_eof("terminal");
  bool no_dash = false;
  *out = find_pin_reference(reference.c_str(), &no_dash);
  if (no_dash) {
    emit_message("unlawRefDsgntr", reference.c_str());
    return 1;
  }
  if (!*out) {
    return report_unrecognized_token(reference.c_str(), "terminal");
  }
  return read_list_close("terminal");
}

// (gpath (layer <layer> {<layer>}) <width> <x> <y> {<x> <y>}) after "gpath".
int read_gpath(global_wire_record& g) {
  char token[kTokenBuffer];
  int code;
  if (read_token(&code, token) != 0 || !is_open(token)) return report_expected_parens(token, "gpath");
  if (read_token(&code, token) != 0 || !word_is(token, "layer")) return report_unrecognized_token(token, "gpath");
  int lo = 0, hi = 0;
  for (;;) {
    std::string name;
    if (read_token_text(&code, name, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("layer");
    if (is_close(name.c_str())) break;
    const layer_typ* layer = find_design_layer(name.c_str());
    if (!layer || !layer->index) {
      emit_message("layerNotFound", name.c_str());
      return 1;
    }
    lo = lo ? std::min<int>(lo, layer->index) : layer->index;
    hi = std::max<int>(hi, layer->index);
  }
  int32_t width;
  if (read_coord_checked(&width, "gpath") != 0) return 1;
  width = (width / 2) * 2;
  int32_t px, py;
  if (read_point_checked(&px, &py, "gpath") != 0) return 1;
  for (;;) {
    if (read_token(&code, token) != 0) return report_unexpected_eof("gpath");
    if (is_close(token)) return 0;
    unread_token();
    int32_t x, y;
    if (read_point_checked(&x, &y, "gpath") != 0) return 1;
    gpath_rect r;
    r.width = width;
    r.x1 = px, r.y1 = py, r.x2 = x, r.y2 = y;
    const int32_t half = width / 2;
    r.xlo = std::min(px, x) - half, r.xhi = std::max(px, x) + half;
    r.ylo = std::min(py, y) - half, r.yhi = std::max(py, y) + half;
    r.zlo = lo, r.zhi = hi;
    g.paths.push_back(r);
    px = x, py = y;
  }
}

}  // namespace

const std::vector<global_net_record>& recorded_global_wiring() { return the_gwiring_state().nets; }

void reset_global_wiring() {
  the_gwiring_state().nets.clear();
  the_gwiring_state().read_count = 0;
  the_gwiring_state().gpaths_present = false;
  the_gwiring_state().tile_size = 0;
}

int read_gwire(net_typ* override_net) {
  char token[kTokenBuffer];
  int code;
  global_wire_record g;
  net_typ* named = nullptr;
  int terminals = 0;
  for (;;) {
    if (read_token(&code, token) != 0) return report_unexpected_eof("gwire");
    if (is_close(token)) break;
    if (!is_open(token)) return report_expected_parens(token, "gwire");
    if (read_token(&code, token) != 0) return report_unexpected_eof("gwire");
    int result = 0;
    if (word_is(token, "net")) {
      std::string name;
      if (read_token_text(&code, name, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("net");
      named = find_net(name.c_str());
      if (!named) {
        emit_message("netNotFound", name.c_str());
        return 1;
      }
      result = read_list_close("net");
    } else if (word_is(token, "connect")) {
      for (;;) {
        if (read_token(&code, token) != 0) return report_unexpected_eof("connect");
        if (is_close(token)) break;
        unread_token();
        term_typ* t = nullptr;
        if (read_terminal(&t) != 0) return 1;
        if (terminals == 0) g.from = t;
        else if (terminals == 1) g.to = t;
        else return report_unrecognized_token("terminal", "connect");
        ++terminals;
      }
    } else if (word_is(token, "gpath")) {
      result = read_gpath(g);
    } else if (word_is(token, "type")) {
      if (read_token(&code, token) != 0 || !word_prefix(token, "user_defined", 4)) return 1;
      g.user_defined = true;
      result = read_list_close("type");
    } else {
      return report_unrecognized_token(token, "gwire");
    }
    if (result != 0) return 1;
  }
  if (g.from && g.to && g.from->net() != g.to->net()) {
    const place_typ* cf = g.from->component();
    const place_typ* ct = g.to->component();
    emit_message("differentNet", cf ? cf->pname : "", g.from->name(), ct ? ct->pname : "",
                 g.to->name(), net_name(g.from->net()), net_name(g.to->net()));
    return 1;
  }
  net_typ* net = override_net ? override_net : (g.from && g.from->net() ? g.from->net() : named);
  if (!net) {
    emit_message("optionMissing", "gwire", "[connect|net]");
    return 1;
  }
  global_net_record& r = net_record(net);
  if (!g.from || !g.to) r.unresolved = true;
  r.wires.push_back(std::move(g));
  ++the_gwiring_state().read_count;
  return 0;
}

int read_gwiring() {
  char token[kTokenBuffer];
  bool unit_pushed = false;
  the_gwiring_state().read_count = 0;
  int failed = 0;
  for (;;) {
    const int entry = next_list_keyword(token, "gwiring");
    if (entry < 0) break;
    if (entry > 0) {
      failed = 1;
      break;
    }
    int result;
    if (word_prefix(token, "resolution", 4)) result = read_section_unit(true, &unit_pushed, true);
    else if (word_prefix(token, "unit", 4)) result = read_section_unit(false, &unit_pushed, true);
    else if (word_is(token, "gwire")) result = read_gwire(nullptr);
    else {
      failed = report_unrecognized_token(token, "gwiring");
      break;
    }
    if (result != 0) {
      failed = 1;
      break;
    }
  }
  end_section_resolution();
  if (unit_pushed) pop_unit();
  if (!failed) emit_message("numGwires", format_int(the_gwiring_state().read_count));
  return failed;
}

void pack_gpath_layers(gpath_typ* g, int low, int high) {
  g->gpath_word = ((static_cast<uint32_t>(high) & 31u) << 5) | (static_cast<uint32_t>(low) & 31u) | (g->gpath_word & 0x400u);
}

bool design_has_gpaths() { return the_gwiring_state().gpaths_present; }
void set_design_has_gpaths(bool on) { the_gwiring_state().gpaths_present = on; }
int32_t recorded_gwiring_tile_size() { return the_gwiring_state().tile_size; }

namespace {

bool same_rect(const gpath_rect& a, const gpath_rect& b) {
  return a.xlo == b.xlo && a.ylo == b.ylo && a.xhi == b.xhi && a.yhi == b.yhi && a.zlo == b.zlo && a.zhi == b.zhi;
}

// The live connection of the net between the two terminals, in either
// direction; reversed tells that it runs from `to` to `from`.
wire_typ* connection_between(net_typ* net, const term_typ* from, const term_typ* to, bool* reversed) {
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (w->state() == WIRE_DELETED || w->fixed()) continue;
    if (w->termFrom() == from && w->termTo() == to) return *reversed = false, w;
    if (w->termFrom() == to && w->termTo() == from) return *reversed = true, w;
  }
  return nullptr;
}

// A global wire names two terminals that no connection of the net joins:
// the net's longest open connection on the way between them gives way to
// one that does, so the net keeps its count of connections and stays a
// tree.  None when every connection on the way is routed or fixed (the
// global wire is then kept for the writers only).
wire_typ* connection_for_global_wire(net_typ* net, term_typ* from, term_typ* to, bool* reversed) {
  if (from == to) return nullptr;
  net->rebuildTermLinks();
  link_typ* way = wires_between_terms(from, to, false);
  if (!way) return nullptr;
  // A connection that already took a read corridor keeps it.
  for (link_typ* l = way; l; l = l->next)
    if (l->item && static_cast<const wire_typ*>(l->item)->gpaths) l->item = nullptr;
  const bool dropped = drop_longest_connection(way, nullptr);
  free_wire_list(way);
  if (!dropped) return nullptr;
  make_guide(net, from, to);
  net->rebuildTermLinks();
  return connection_between(net, from, to, reversed);
}

// Whether one of the terminal's shapes overlaps the rectangle's box on a
// layer of its range.
bool terminal_touches(const term_typ* t, const gpath_rect& r) {
  for (const shape_typ* s = t ? t->shape : nullptr; s; s = s->next)
    if (s->xlo <= r.xhi && r.xlo <= s->xhi && s->ylo <= r.yhi && r.ylo <= s->yhi && s->zlo <= r.zhi && r.zlo <= s->zhi)
      return true;
  return false;
}

bool open_for_corridor(const wire_typ* w) { return w->state() != WIRE_DELETED && !w->fixed() && !w->gpaths; }

// A terminal of the net other than `not_this` that touches the rectangle.
term_typ* net_terminal_at(net_typ* net, const gpath_rect& r, const term_typ* not_this) {
  for (term_typ* t = net->first_term; t; t = t->pterm)
    if (t != not_this && terminal_touches(t, r)) return t;
  return nullptr;
}

// A read global wire that names fewer than two terminals takes them from
// its end rectangles: a named terminal must touch the first or the last
// one, and the other end is the far end of an open connection at it that
// touches the other rectangle, else any terminal of the net there; with
// none named, an open connection whose two ends touch the two end
// rectangles gives both, else the terminals found there.  What stays open
// is traced through the rectangles with the net's other open wires.
void complete_terminals(net_typ* net, global_wire_record& g) {
  if (g.paths.empty() || (g.from && g.to)) return;
  const gpath_rect& head = g.paths.front();
  const gpath_rect& tail = g.paths.back();
  if (g.from && !terminal_touches(g.from, head) && !terminal_touches(g.from, tail)) g.from = nullptr;
  if (g.from) {
    const bool at_head = terminal_touches(g.from, head);
    const gpath_rect& other = at_head ? tail : head;
    term_typ* end = nullptr;
    for (const link_typ* l = g.from->wireLinks(); l && !end; l = l->next) {
      const auto* w = static_cast<const wire_typ*>(l->item);
      if (!w || !open_for_corridor(w)) continue;
      term_typ* far = w->termFrom() == g.from ? w->termTo() : w->termFrom();
      if (far && far != g.from && terminal_touches(far, other)) end = far;
    }
    if (!end) end = net_terminal_at(net, other, g.from);
    if (!end) return;
    if (at_head) g.to = end;
    else g.to = g.from, g.from = end;
    return;
  }
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (!open_for_corridor(w) || !w->termFrom() || !w->termTo() || w->termFrom() == w->termTo()) continue;
    for (const bool turned : {false, true}) {
      term_typ* a = turned ? w->termTo() : w->termFrom();
      term_typ* b = turned ? w->termFrom() : w->termTo();
      if (terminal_touches(a, head) && terminal_touches(b, tail)) {
        g.from = a, g.to = b;
        return;
      }
    }
  }
  term_typ* to = net_terminal_at(net, tail, nullptr);
  term_typ* from = to ? net_terminal_at(net, head, to) : nullptr;
  if (from) g.from = from, g.to = to;
}

// The record's rectangles as a chain of gpaths of the net, owned by the
// connection, in the connection's direction.
gpath_typ* make_chain(net_typ* net, wire_typ* owner, const global_wire_record& g, bool reversed) {
  std::vector<const gpath_rect*> rects;
  for (const gpath_rect& r : g.paths)
    if (rects.empty() || !same_rect(*rects.back(), r)) rects.push_back(&r);
  if (reversed) std::reverse(rects.begin(), rects.end());
  gpath_typ* head = nullptr;
  gpath_typ* tail = nullptr;
  for (const gpath_rect* r : rects) {
    const bool forward = !reversed;
    gpath_typ* p = create_path_gpath(&net->gpath_list, kGpathOwnerKind, forward ? r->x1 : r->x2,
                                     forward ? r->y1 : r->y2, forward ? r->x2 : r->x1, forward ? r->y2 : r->y1,
                                     r->width, 0, r->zlo);
    p->setLayers(r->zlo, r->zhi);
    pack_gpath_layers(p, r->zlo, r->zhi);
    p->setOwner(owner, kGpathOwnerKind);
    p->setUserDefinedGPath(g.user_defined);
    // A one-point piece runs nowhere.
    if (p->xpt == p->xsize && p->ypt == p->ysize) p->setDir(DIR_NONE);
    if (tail) tail->setNext(p);
    else head = p;
    tail = p;
  }
  return head;
}

}  // namespace

namespace {

// The wires of the net a path traced through the read rectangles may go
// to: live, not fixed and without a path of their own; an open connection
// whose ends lie within two tiles of each other on both axes needs none.
std::vector<wire_typ*> wires_to_trace(net_typ* net, int32_t tile) {
  std::vector<wire_typ*> out;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    const term_typ* a = w->termFrom();
    const term_typ* b = w->termTo();
    if (w->state() == WIRE_DELETED || w->fixed() || w->gpaths || !a || !b) continue;
    if (!w->shape && std::llabs(int64_t{a->x} - b->x) < 2LL * tile && std::llabs(int64_t{a->y} - b->y) < 2LL * tile)
      continue;
    out.push_back(w);
  }
  return out;
}

long long distance_between(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  return std::llabs(x1 - x2) + std::llabs(y1 - y2);
}

// The traced rectangles as the wire's chain of gpaths of the net: each runs
// along its centre line the way the route goes, from the end nearer to
// where the one before it left off (the from terminal for the first).
gpath_typ* chain_along(net_typ* net, wire_typ* owner, const std::vector<const gpath_typ*>& pieces, bool user_defined) {
  int64_t px = owner->termFrom()->x, py = owner->termFrom()->y;
  gpath_typ* head = nullptr;
  gpath_typ* tail = nullptr;
  for (const gpath_typ* r : pieces) {
    int32_t x1 = r->xpt, y1 = r->ypt, x2 = r->xsize, y2 = r->ysize;
    if (distance_between(x2, y2, px, py) < distance_between(x1, y1, px, py)) std::swap(x1, x2), std::swap(y1, y2);
    gpath_typ* p = create_path_gpath(&net->gpath_list, kGpathOwnerKind, x1, y1, x2, y2, r->diameter, 0, r->zlo);
    p->setLayers(r->zlo, r->zhi);
    pack_gpath_layers(p, r->zlo, r->zhi);
    p->setOwner(owner, kGpathOwnerKind);
    p->setUserDefinedGPath(user_defined);
    if (x1 == x2 && y1 == y2) p->setDir(DIR_NONE);
    if (tail) tail->setNext(p);
    else head = p;
    tail = p;
    px = x2, py = y2;
  }
  return head;
}

// The global wires of a net that name fewer than two terminals give their
// rectangles to the net's wires that have no path: each such wire takes the
// fewest rectangles that lead from one of its ends to the other.  A second
// try also counts the paths the net's wires hold by then; a routed wire
// that still has none is left for the global router (untraced).
void trace_open_global_wires(global_net_record& n, int32_t tile, std::vector<wire_typ*>& given,
                             std::vector<wire_typ*>* untraced) {
  struct read_piece {
    gpath_typ* piece;
    bool user_defined;
  };
  std::vector<read_piece> read;
  for (global_wire_record& g : n.wires) {
    if ((g.from && g.to) || g.traced) continue;
    g.traced = true;
    for (const gpath_rect& r : g.paths) {
      gpath_typ* p = create_path_gpath(nullptr, kGpathOwnerKind, r.x1, r.y1, r.x2, r.y2, r.width, 0, r.zlo);
      p->list_next = nullptr;
      p->setLayers(r.zlo, r.zhi);
      read.push_back({p, g.user_defined});
    }
  }
  if (read.empty()) return;
  std::vector<wire_typ*> open = wires_to_trace(n.net, tile);
  std::vector<const gpath_typ*> pieces;
  for (const read_piece& r : read) pieces.push_back(r.piece);
  for (int round = 0; round < 2 && !open.empty() && !pieces.empty(); ++round) {
    if (round == 1)
      for (const gpath_typ* g = n.net->gpath_list; g; g = g->list_next) pieces.push_back(g);
    gpath_builder_prepare_pieces(n.net, 0, pieces);
    std::vector<wire_typ*> failed;
    std::vector<const gpath_typ*> chain;
    for (wire_typ* w : open) {
      if (!gpath_builder_build(w, &chain)) {
        failed.push_back(w);
        continue;
      }
      // User-defined when every rectangle of the way was read as such.
      bool user_defined = true;
      for (const gpath_typ* c : chain) {
        bool mine = false;
        for (const read_piece& r : read) mine = mine || (r.piece == c && r.user_defined);
        user_defined = user_defined && mine;
      }
      w->gpaths = chain_along(n.net, w, chain, user_defined);
      given.push_back(w);
    }
    gpath_builder_release();
    open.swap(failed);
  }
  for (const read_piece& r : read) delete_gpath(r.piece);
  if (untraced)
    for (wire_typ* w : open)
      if (w->shape) untraced->push_back(w);
}

}  // namespace

std::vector<wire_typ*> repair_global_wires(std::vector<wire_typ*>* untraced) {
  gwiring_state& st = the_gwiring_state();
  std::vector<wire_typ*> given;
  long long sides = 0, count = 0;
  for (const global_net_record& n : st.nets)
    for (const global_wire_record& g : n.wires)
      for (const gpath_rect& r : g.paths) sides += std::min(r.xhi - r.xlo, r.yhi - r.ylo), ++count;
  if (count == 0) return given;
  st.tile_size = static_cast<int32_t>(sides / count);
  for (global_net_record& n : st.nets) {
    if (!n.net) continue;
    bool open_end = false;
    n.net->rebuildTermLinks();
    for (global_wire_record& g : n.wires) {
      if (!g.traced) complete_terminals(n.net, g);
      // Global wires still without both of their terminals are traced
      // below, net by net.
      if (!g.from || !g.to) {
        open_end = true;
        continue;
      }
      bool reversed = false;
      wire_typ* w = connection_between(n.net, g.from, g.to, &reversed);
      if (!w) w = connection_for_global_wire(n.net, g.from, g.to, &reversed);
      if (!w || w->gpaths) continue;
      // A path drawn from the far end of the connection is taken the other
      // way round.
      if (!g.paths.empty()) {
        const term_typ* first = w->termFrom();
        const gpath_rect& head = g.paths.front();
        const gpath_rect& tail = g.paths.back();
        auto holds = [](const gpath_rect& r, const term_typ* t) {
          return r.xlo <= t->x && t->x <= r.xhi && r.ylo <= t->y && t->y <= r.yhi;
        };
        if (holds(head, first) != holds(tail, first)) reversed = holds(tail, first);
      }
      w->gpaths = make_chain(n.net, w, g, reversed);
      if (w->gpaths) st.gpaths_present = true, given.push_back(w);
    }
    n.unresolved = open_end;
    if (open_end) trace_open_global_wires(n, st.tile_size, given, untraced);
  }
  if (!given.empty()) st.gpaths_present = true;
  return given;
}

namespace {

// A gpath piece as the centre line it is written as: a path keeps its own
// ends and width; a rectangle runs along its longer side, as wide as its
// shorter one.
gpath_rect rect_of_gpath(const gpath_typ* g) {
  gpath_rect r;
  r.xlo = g->xlo, r.ylo = g->ylo, r.xhi = g->xhi, r.yhi = g->yhi;
  if (g->isPath()) {
    r.width = g->diameter;
    r.x1 = g->xpt, r.y1 = g->ypt, r.x2 = g->xsize, r.y2 = g->ysize;
  } else {
    const int32_t w = g->xhi - g->xlo, h = g->yhi - g->ylo;
    r.width = std::min(w, h);
    const int32_t half = r.width / 2;
    if (w >= h) {
      r.y1 = r.y2 = g->ylo + h / 2;
      r.x1 = g->xlo + half, r.x2 = g->xhi - half;
    } else {
      r.x1 = r.x2 = g->xlo + w / 2;
      r.y1 = g->ylo + half, r.y2 = g->yhi - half;
    }
  }
  // The layers the global router gave the piece, not those the detail
  // router may have opened since.
  r.zlo = g->gzLo() >= 1 ? g->gzLo() : g->zlo;
  r.zhi = g->gzLo() >= 1 ? g->gzHi() : g->zhi;
  if (r.zhi < r.zlo) r.zhi = r.zlo;
  return r;
}

}  // namespace

global_wire_record global_wire_of_connection(const wire_typ* w) {
  global_wire_record g;
  if (!w) return g;
  g.from = w->termFrom();
  g.to = w->termTo();
  for (const gpath_typ* p = w->gpaths; p; p = p->nextGPath()) {
    g.paths.push_back(rect_of_gpath(p));
    g.user_defined = g.user_defined || p->userDefinedGPath();
  }
  return g;
}

std::vector<global_net_record> global_wiring_to_write() {
  std::vector<global_net_record> out;
  const std::vector<global_net_record>& recorded = the_gwiring_state().nets;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    global_net_record r{n->name ? n->name : "", n, {}, false};
    for (const wire_typ* w = n->first_wire; w; w = w->next_in_net)
      if (w->state() != WIRE_DELETED && w->gpaths) r.wires.push_back(global_wire_of_connection(w));
    for (const global_net_record& rec : recorded) {
      if (rec.net != n) continue;
      for (const global_wire_record& g : rec.wires) {
        bool reversed = false;
        const wire_typ* w = g.from && g.to ? connection_between(n, g.from, g.to, &reversed) : nullptr;
        if ((!w || !w->gpaths) && !g.traced) r.wires.push_back(g);
      }
    }
    if (!r.wires.empty()) out.push_back(std::move(r));
  }
  return out;
}
