#include "reader/keepouts.h"
#include "reader/method_rule_reader.h"
#include "rules/method_rules.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string>
#include <vector>

#include "database/layers.h"
#include "database/library.h"
#include "database/net.h"
#include "database/term.h"
#include "geometry/polygon_part.h"
#include "geometry/shape.h"
#include "database/keywords.h"
#include "database/interactive/polygon.h"
#include "database/keepout_windows.h"
#include "database/shapes/shape_chains.h"
#include "reader/placement_model_hooks.h"
#include "reader/reader_services.h"
#include "database/reader_state.h"
#include "reader/rule_descriptor.h"
#include "reader/shape_descriptor.h"
#include "database/rules.h"
#include "database/rule_record.h"
#include "runtime/messages.h"
#include "runtime/strings.h"
#include "runtime/token_reader.h"
#include "database/session/switches.h"
#include "database/zones/design_zoning.h"

namespace {

struct keepout_reader_state {
  std::vector<design_keepout> keepouts;
  int sequence = 0;
  int mosfet_warnings = 0;
  std::vector<int> deleted;  // numbers of keepouts a session or an ECO deleted
};

keepout_reader_state& the_keepout_reader_state() {
  static auto* s = new keepout_reader_state;
  return *s;
}

struct keepout_kind_entry {
  const char* keyword;
  int owner_kind;
};
const keepout_kind_entry kKinds[] = {
    {"keepout", OBJ_KEEPOUT},           {"conductor", OBJ_KEEPOUT},        {"place_keepout", OBJ_PLACE_KEEPOUT},
    {"via_keepout", OBJ_VIA_KEEPOUT},   {"wire_keepout", OBJ_WIRE_KEEPOUT}, {"bend_keepout", OBJ_BEND_KEEPOUT},
    {"elongate_keepout", OBJ_ELONGATE_KEEPOUT_2}, {"horizontal_keepout", OBJ_H_KEEPOUT},
    {"vertical_keepout", OBJ_V_KEEPOUT},
};

design_keepout* keepout_of(net_typ* net) {
  for (design_keepout& k : the_keepout_reader_state().keepouts)
    if (k.net == net) return &k;
  return nullptr;
}

design_keepout* keepout_named(const std::string& name) {
  for (design_keepout& k : the_keepout_reader_state().keepouts)
    if (!k.anonymous && k.net && compare_names_by_rule(k.net->name, name.c_str())) return &k;
  return nullptr;
}

struct word_bits {
  const char* word;
  uint32_t bits;
};
// The type words of wiring (fix, route, protect, soft, normal) as terminal
// type bits.
const word_bits kTypeWords[] = {{"fix", term_type::kFix},         {"route", term_type::kRoute},
                                {"protect", term_type::kProtect}, {"soft", term_type::kSoft},
                                {"normal", 0}};
// The attribute words of wiring as the bits of the attribute word; the
// first word of a bit is the one written.
const word_bits kAttrWords[] = {{"fanout", 0x1},     {"pin_escape", 0x1}, {"test", 0x40000},     {"diode", 0x10000},
                                {"tie", 0x20000},    {"bus", 0x8},        {"via_at_smd", 0x4000}, {"via_on_pin", 0x4000},
                                {"jumper", 0x2000},  {"filler", 0x800},   {"virtual_pin", 0x80}};

// -1 for a word that is no type word.
int type_bits(const char* word) {
  for (const word_bits& t : kTypeWords)
    if (word_is(word, t.word)) return static_cast<int>(t.bits);
  return -1;
}

// 0 for a word that is no attribute word.
uint32_t attr_bits(const char* word) {
  for (const word_bits& a : kAttrWords)
    if (word_is(word, a.word)) return a.bits;
  return 0;
}

void mosfet_warning(const char* key) {
  if (the_keepout_reader_state().mosfet_warnings++ < 10) emit_message(key);
}

// The shapes of a filled keepout (a polygon, or a rectangle made one)
// become a polygon object over their border.
polygon_typ* make_polygon_object(shape_typ** chain) {
  shape_typ* first = *chain;
  if (!first) return nullptr;
  if (first->shapeKind() == RECTANGLE) {
    shape_typ* border = rect_to_polygon(first);
    delete_shape(first);
    *chain = first = border;
  }
  if (first->shapeKind() != POLYGON) return nullptr;
  return new polygon_typ(nullptr, first, true, first->next && !first->next->next);
}

// The box of a polygon border without aperture whose outline is an upright
// rectangle (repeated and collinear vertices passed over): such a polygon
// is one rectangle, not a polygon of its own.
bool polygon_is_box(const shape_typ* border, int32_t box[4]) {
  if (!border || border->shapeKind() != POLYGON) return false;
  std::vector<std::pair<int32_t, int32_t>> v;
  for (const shape_typ* s = border; s; s = s->next) {
    if (s->shapeKind() != POLYGON || s->diameter > 0) return false;
    if (v.empty() || v.back() != std::make_pair(s->xpt, s->ypt)) v.emplace_back(s->xpt, s->ypt);
  }
  while (v.size() > 1 && v.front() == v.back()) v.pop_back();
  // Drop every vertex that lies on the line of its two neighbours.
  for (bool dropped = true; dropped && v.size() > 2;) {
    dropped = false;
    for (size_t i = 0; i < v.size(); ++i) {
      const auto& a = v[(i + v.size() - 1) % v.size()];
      const auto& b = v[i];
      const auto& c = v[(i + 1) % v.size()];
      if ((a.first == b.first && b.first == c.first) || (a.second == b.second && b.second == c.second)) {
        v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
        dropped = true;
        break;
      }
    }
  }
  if (v.size() != 4) return false;
  for (size_t i = 0; i < 4; ++i) {
    const auto& a = v[i];
    const auto& b = v[(i + 1) % 4];
    if (a.first != b.first && a.second != b.second) return false;
  }
  box[0] = std::min({v[0].first, v[1].first, v[2].first});
  box[2] = std::max({v[0].first, v[1].first, v[2].first});
  box[1] = std::min({v[0].second, v[1].second, v[2].second});
  box[3] = std::max({v[0].second, v[1].second, v[2].second});
  return box[0] < box[2] && box[1] < box[3];
}

}  // namespace

// The windows of a keepout or copper that is no polygon object are
// subtracted from its shapes once they are all read: the shapes become
// rectangles (a large circle or a polygon decomposed; a small circle, or a
// path segment, where a window meets it) with the windows cut out.  A
// keepout's pieces keep a unit off the window; copper's abut it.
read_windows::~read_windows() {
  for (shape_typ* w : *this) delete_shape_chain(w, false);
}

shape_typ* area_descriptor_last(shape_typ* s) {
  const int kind = s->shapeKind();
  if (kind != POLYGON && kind != PATH) return s;
  shape_typ* last = s;
  while (last->next && last->next->shapeKind() == kind && last->next->xpt == last->xsize &&
         last->next->ypt == last->ysize && last->next->zlo == s->zlo && last->next->zhi == s->zhi) {
    if (kind == POLYGON && last != s && last->xsize == s->xpt && last->ysize == s->ypt) break;
    last = last->next;
  }
  return last;
}

namespace {

shape_typ* cut_windows_from_shape(shape_typ* shapes, const std::vector<shape_typ*>& windows, bool abutting) {
  shape_typ* rects = nullptr;
  const int kind = shapes->shapeKind();
  if (kind == POLYGON || kind == CIRCLE) {
    decompose_shape(shapes, &rects, 0, false);
    if (rects) delete_shape_chain(shapes, false);
  }
  // A small circle or a path is made pieces only where a window opens it.
  const bool whole_shapes = !rects && kind != RECTANGLE;
  if (!rects) rects = shapes;
  shape_typ* cutters = nullptr;
  for (const shape_typ* w : windows) {
    DBPointArray* points = polygon_typ::uAttachPolygonWindow(w);
    if (!points) continue;
    shape_typ* inside = window_rectangles(*points, rects);
    delete points;
    append_shape(&cutters, inside);
  }
  shape_typ* cut = nullptr;
  // Copper's pieces meet each other and the window's edge exactly, so no
  // slit opens between them; a keepout's keep a unit off the window.
  if (abutting && !whole_shapes) cut = cut_windows_abutting(rects, cutters);
  else subtract_shapes(rects, &cut, cutters, abutting);
  delete_shape_chain(cutters, false);
  return cut;
}

}  // namespace

shape_typ* cut_windows_from_area(shape_typ* shapes, const std::vector<shape_typ*>& windows, bool abutting) {
  if (!shapes || windows.empty()) return shapes;
  // Each shape of the area is cut on its own: a window may open any of
  // them.
  shape_typ* result = nullptr;
  for (shape_typ* s = shapes; s;) {
    shape_typ* last = area_descriptor_last(s);
    shape_typ* rest = last->next;
    last->next = nullptr;
    append_shape(&result, cut_windows_from_shape(s, windows, abutting));
    s = rest;
  }
  return result;
}

namespace {

// An image's filled keepout keeps its windows beside its border: its parts
// may turn it by any angle, which rectangles cut from it here would not
// follow, and each part's copy is cut where it stands.  A rectangle
// becomes a border for that.
bool image_keeps_windows(const image_typ* image, bool conductor, const term_typ* term,
                         const std::vector<shape_typ*>& windows, shape_typ** shapes) {
  shape_typ* first = *shapes;
  if (!image || conductor || !term || windows.empty() || !first) return false;
  if (first->shapeKind() == RECTANGLE && !first->next) {
    shape_typ* border = rect_to_polygon(first);
    delete_shape(first);
    *shapes = first = border;
  }
  return first && first->shapeKind() == POLYGON && !area_descriptor_last(first)->next;
}

std::vector<keepout_window> window_corners(const std::vector<shape_typ*>& windows) {
  std::vector<keepout_window> out;
  for (const shape_typ* w : windows) {
    DBPointArray* points = polygon_typ::uAttachPolygonWindow(w);
    if (!points) continue;
    keepout_window corners;
    for (int i = 0; i < points->size(); ++i) corners.emplace_back(points->x(i), points->y(i));
    delete points;
    if (corners.size() >= 3) out.push_back(std::move(corners));
  }
  return out;
}

// A print of the shapes a keepout holds: their kinds, boxes and widths,
// each once whatever its layers (the zoning gives a shape on several layers
// a copy per layer).
uint64_t shapes_print(const shape_typ* first) {
  std::vector<std::array<int64_t, 6>> seen;
  for (const shape_typ* s = first; s; s = s->next)
    if (!s->isDeleted()) seen.push_back({s->shapeKind(), s->xlo, s->ylo, s->xhi, s->yhi, s->diameter});
  std::sort(seen.begin(), seen.end());
  seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
  uint64_t h = 1469598103934665603ull;
  for (const auto& entry : seen)
    for (int64_t v : entry) h = (h ^ static_cast<uint64_t>(v)) * 1099511628211ull;
  return seen.empty() ? 0 : h;
}

// The outline of a lone circle or path that windows were given for.
keepout_outline outline_before_cut(const shape_typ* shapes, const std::vector<shape_typ*>& windows) {
  keepout_outline o;
  if (windows.empty() || !shapes || area_descriptor_last(const_cast<shape_typ*>(shapes))->next) return o;
  if (shapes->shapeKind() == CIRCLE) {
    o.points.emplace_back(shapes->xpt, shapes->ypt);
  } else if (shapes->shapeKind() == PATH && !shapes->polygonShape()) {
    o.points.emplace_back(shapes->xpt, shapes->ypt);
    for (const shape_typ* s = shapes; s; s = s->next) o.points.emplace_back(s->xsize, s->ysize);
  } else {
    return o;
  }
  o.kind = shapes->shapeKind();
  o.zlo = shapes->zlo;
  o.zhi = shapes->zhi;
  o.width = shapes->diameter;
  for (keepout_window& w : window_corners(windows)) o.windows.push_back(std::move(w));
  return o;
}

}  // namespace

const keepout_outline* standing_outline(const design_keepout& k) {
  if (!k.outline.kind || !k.net || !k.net->first_term) return nullptr;
  return shapes_print(k.net->first_term->shape) == k.outline.shapes_print ? &k.outline : nullptr;
}

int keepout_owner_kind(const char* keyword) {
  for (const keepout_kind_entry& k : kKinds)
    if (word_is(keyword, k.keyword)) return k.owner_kind;
  return 0;
}

const std::vector<design_keepout>& design_keepouts() { return the_keepout_reader_state().keepouts; }

const design_keepout* design_keepout_of(const net_typ* net) {
  for (const design_keepout& k : design_keepouts())
    if (k.net == net) return &k;
  return nullptr;
}

int read_keepout_rule(rule_typ* rule) {
  bool reorder_given;
  const method_rule_object_scope object_scope(8);
  const int result = read_rule_descriptor(rule, &reorder_given);
  if (result == 0) hs_rule_prune(rule);
  return result;
}

std::string keepout_rule_clauses(const rule_typ* r, std::string (*length)(int32_t)) {
  if (!r) return {};
  std::string out;
  auto clause = [&](const char* head, int32_t v, const char* type) {
    out += std::string(" (") + head + " " + length(v);
    if (type) out += std::string(" (type ") + type + ")";
    out += ")";
  };
  if (r->width >= 0) clause("width", r->width, nullptr);
  static constexpr int kKinds[] = {RULE_PIN, RULE_WIRE, RULE_VIA, RULE_SMD, RULE_AREA, RULE_TEST};
  // No clearance type names cell 0: only a clearance for every kind sets it.
  const int32_t all = r->clearance[0][0];
  if (all >= 0) clause("clearance", all, nullptr);
  for (size_t i = 0; i < std::size(kKinds); ++i)
    for (size_t j = i; j < std::size(kKinds); ++j) {
      const int32_t v = r->clearance[kKinds[i]][kKinds[j]];
      if (v < 0 || v == all) continue;
      const std::string type = std::string(rule_object_word(kKinds[i])) + "_" + rule_object_word(kKinds[j]);
      clause("clearance", v, type.c_str());
    }
  // The same-net, turn, plane and drill gaps belong to the clearances a
  // keepout's shapes take from its rule; a clearance for every kind leaves
  // them alone, so each is given by its own type word (the words both
  // modes read).
  static const struct {
    int32_t rule_typ::*gap;
    const char* word;
  } kGaps[] = {{&rule_typ::smd_via_same_net, "smd_via_same_net"}, {&rule_typ::via_via_same_net, "via_via_same_net"},
               {&rule_typ::pin_to_turn_gap, "pad_to_turn_gap"},   {&rule_typ::smd_to_turn_gap, "smd_to_turn_gap"},
               {&rule_typ::antipad_gap, "antipad_gap"},           {&rule_typ::buried_via_gap, "buried_via_gap"},
               {&rule_typ::drill_gap, "drill_gap"}};
  for (const auto& g : kGaps)
    if (r->*g.gap >= 0) clause("clearance", r->*g.gap, g.word);
  return out;
}

std::string keepout_type_entries(const design_keepout& k) {
  std::string out;
  if (k.type_word)
    for (const word_bits& t : kTypeWords)
      if (t.bits == (k.type_word & ~1u)) {
        out += std::string(" (type ") + t.word + ")";
        break;
      }
  std::string attrs;
  uint32_t left = k.attr_word;
  for (const word_bits& a : kAttrWords)
    if (left & a.bits) {
      attrs += std::string(" ") + a.word;
      left &= ~a.bits;
    }
  if (!attrs.empty()) out += " (attr" + attrs + ")";
  return out;
}

void number_design_keepout(net_typ* net) {
  if (design_keepout* k = keepout_of(net)) k->sequence = ++the_keepout_reader_state().sequence;
}

const std::vector<int>& deleted_keepout_numbers() { return the_keepout_reader_state().deleted; }

void drop_design_keepout(net_typ* net) {
  std::vector<design_keepout>& list = the_keepout_reader_state().keepouts;
  // A keepout of the design that goes stays gone in the session written
  // next; one a numbered keepout replaces takes its number off again.
  auto& deleted = the_keepout_reader_state().deleted;
  for (const design_keepout& k : list)
    if (k.net == net && !k.user && k.sequence > 0 &&
        std::find(deleted.begin(), deleted.end(), k.sequence) == deleted.end())
      deleted.push_back(k.sequence);
  list.erase(std::remove_if(list.begin(), list.end(), [net](const design_keepout& k) { return k.net == net; }),
             list.end());
}

bool is_original_keepout(const net_typ* net) {
  const design_keepout* k = design_keepout_of(net);
  return k && !k->user && k->sequence > 0;
}

void note_original_keepout_deleted(const net_typ* net) {
  const design_keepout* k = design_keepout_of(net);
  if (!k || k->user || k->sequence <= 0) return;
  auto& deleted = the_keepout_reader_state().deleted;
  if (std::find(deleted.begin(), deleted.end(), k->sequence) == deleted.end())
    deleted.insert(deleted.begin(), k->sequence);
}

void set_design_keepouts(const std::vector<design_keepout>& keepouts) { the_keepout_reader_state().keepouts = keepouts; }

void reset_keepout_reader() {
  the_keepout_reader_state().keepouts.clear();
  the_keepout_reader_state().sequence = 0;
  the_keepout_reader_state().mosfet_warnings = 0;
  the_keepout_reader_state().deleted.clear();
}

void (*remove_keepout_net_hook)(net_typ* net) = nullptr;

int read_deleted_keepouts(bool must_exist) {
  char token[kTokenBuffer];
  int code;
  for (;;) {
    if (read_token(&code, token) != 0) return report_unexpected_eof("deleted_keepout");
    if (is_close(token)) return 0;
    unread_token();
    int n = 0;
    if (read_int_or_report(&n, "deleted_keepout") != 0) return 1;
    if (!delete_numbered_keepout(n) && must_exist) {
      emit_message("keepoutNumberUnknown", std::to_string(n).c_str());
      return 1;
    }
  }
}

bool delete_numbered_keepout(int sequence) {
  net_typ* net = nullptr;
  for (const design_keepout& k : the_keepout_reader_state().keepouts)
    if (k.sequence == sequence && k.net) net = k.net;
  if (!net || !remove_keepout_net_hook) return false;
  remove_keepout_net_hook(net);
  auto& deleted = the_keepout_reader_state().deleted;
  if (std::find(deleted.begin(), deleted.end(), sequence) == deleted.end()) deleted.push_back(sequence);
  return true;
}

int read_window(shape_typ** window) {
  *window = nullptr;
  char token[kTokenBuffer];
  int code;
  if (read_token(&code, token) != 0 || !is_open(token)) return report_expected_parens(token, "window");
  shape_typ* shape = nullptr;
  if (read_shape_descriptor(&shape, true) != 0) return 1;
  if (read_token(&code, token) != 0 || !is_close(token)) {
    delete_shape_chain(shape, false);
    return report_expected_parens(token, "window");
  }
  // A round window opens the polygon of its outline, its corners on the
  // circle, so that it opens no more than the circle.
  if (shape && shape->shapeKind() == CIRCLE) circle_to_outline(&shape);
  for (shape_typ* s = shape; s; s = s->next) s->setObjKind(OBJ_QUERY_RECT);
  *window = shape;
  return 0;
}

int read_keepout(shape_typ** out, image_typ* image, const char* keyword, const keepout_read_flags& flags) {
  if (out) *out = nullptr;
  const int owner_kind = keepout_owner_kind(keyword);
  if (!owner_kind) return 1;
  const bool conductor = word_is(keyword, "conductor");
  char token[kTokenBuffer];
  int code;
  // The optional name.
  std::string name;
  bool named = false;
  if (read_token(&code, token) != 0) return report_unexpected_eof(keyword);
  if (!is_open(token)) {
    unread_token();
    read_token_text(&code, name, TOKEN_STRIP_QUOTES);
    // An empty name, quoted in whatever way, names no keepout.
    named = !name.empty() && name != "\"\"";
    if (read_token(&code, token) != 0) return report_unexpected_eof(keyword);
  }
  // An existing design keepout of that name takes the new shapes; an
  // anonymous keepout never replaces another.
  design_keepout* existing = named && flags.own_net ? keepout_named(name) : nullptr;
  if (!is_open(token)) return report_expected_parens(token, keyword);
  shape_typ* shapes = nullptr;
  shape_typ* tail = nullptr;
  for (;;) {
    shape_typ* chain = nullptr;
    if (read_shape_descriptor(&chain, true) != 0) {
      delete_shape_chain(shapes, false);
      return 1;
    }
    for (shape_typ* s = chain; s; s = s->next) s->setObjKind(owner_kind);
    append_shape_tracked(&shapes, &tail, chain);
    if (!conductor) break;
    if (read_token(&code, token) != 0) break;
    unread_token();
    if (!is_open(token)) break;
    // Another shape of the conductor, or the first entry.
    read_token(&code, token);
    char kind[kTokenBuffer];
    if (read_token(&code, kind) != 0) break;
    unread_token();
    const bool shape_next = word_prefix(kind, "rect", 4) || word_prefix(kind, "circ", 4) ||
                            word_prefix(kind, "path", 4) || word_prefix(kind, "poly", 4) || word_is(kind, "arc") ||
                            word_is(kind, "qarc");
    if (!shape_next) {
      unread_token();
      break;
    }
  }
  if (!shapes) return 1;
  // Only a polygon that is not one rectangle becomes a polygon object.  An
  // image's keepout stays a polygon: its components may turn it by any
  // angle, which a rectangle would not follow.
  if (int32_t box[4]; !conductor && !image && polygon_is_box(shapes, box)) {
    shape_typ* rect = new_shape(shapes);
    set_shape_fields(rect, RECTANGLE, nullptr, shapes->objKind(), DIR_N,
                     static_cast<int32_t>((static_cast<int64_t>(box[0]) + box[2]) >> 1),
                     static_cast<int32_t>((static_cast<int64_t>(box[1]) + box[3]) >> 1), box[2] - box[0],
                     box[3] - box[1], 0, box[0], box[1], box[2], box[3], shapes->zlo, shapes->zhi);
    rect->next = nullptr;
    rect->setPolygonShape(false);
    rect->setPolygonStart(false);
    delete_shape_chain(shapes, false);
    shapes = rect;
  }
  const bool rect_outline = shapes->shapeKind() == RECTANGLE && !shapes->next;
  const bool filled = shapes->shapeKind() == POLYGON || shapes->shapeKind() == RECTANGLE;
  // A rectangle stays one until a window is cut out of it.
  const bool polygon_kept = filled && flags.keep_polygons && !conductor;
  polygon_typ* polygon = nullptr;
  if (polygon_kept && !rect_outline) polygon = make_polygon_object(&shapes);

  // The terminal that carries the shapes.
  net_typ* net = nullptr;
  term_typ* term = nullptr;
  // In image-sampler mode the shapes are read and not kept.
  if (flags.make_terminal && !startup.image_sampler) {
    if (existing) {
      // The design's keepout of that name takes new shapes: a session
      // written next carries them.
      if (flags.interactive || flags.numbers_name_keepouts) existing->replaced = true;
      existing->rect_outline = rect_outline;
      net = existing->net;
      term = net->first_term;
      if (term) {
        delete_shape_chain(term->shape, true);
        term->shape = nullptr;
      }
    } else if (flags.own_net) {
      term = make_centre_terminal(shapes, OBJ_KEEPOUT, &net);
      set_current_net(net);
    } else if (image) {
      if (conductor) {
        term = make_centre_terminal(shapes, OBJ_TERM, &net);
        term->next_in_list = image->conductors;
        image->conductors = term;
      } else {
        term = make_centre_terminal(shapes, OBJ_KEEPOUT, &net);
        term->next_in_list = image->keepouts;
        image->keepouts = term;
      }
    } else {
      delete_shape_chain(shapes, false);
      return 1;
    }
  }
  design_keepout record;
  net_typ* replaced = nullptr;  // the design keepout the sequence number names
  record.owner_kind = owner_kind;
  record.anonymous = !named;
  record.rect_outline = rect_outline;
  read_windows windows;
  // The entries.
  for (;;) {
    if (read_token(&code, token) != 0) break;
    if (is_close(token)) break;
    if (!is_open(token)) {
      report_expected_parens(token, keyword);
      return 1;
    }
    if (read_token(&code, token) != 0) return report_unexpected_eof(keyword);
    int result = 0;
    if (word_is(token, "rule")) {
      if (flags.make_terminal && net) {
        if (!net->own_rule) net->own_rule = clone_rule(nullptr);
        result = read_keepout_rule(net->own_rule);
      } else {
        result = skip_sexpr();
      }
    } else if (word_is(token, "sequence_number")) {
      int n;
      if (read_int_or_report(&n, "sequence_number") != 0 || n < 1) return 1;
      if (flags.numbers_name_keepouts) {
        replaced = nullptr;
        for (const design_keepout& k : the_keepout_reader_state().keepouts)
          if (k.sequence == n && k.net && (!existing || k.net != existing->net)) replaced = k.net;
        auto& deleted = the_keepout_reader_state().deleted;
        const auto was_deleted = std::find(deleted.begin(), deleted.end(), n);
        const bool own = existing && existing->sequence == n;
        if (!replaced && !own && was_deleted == deleted.end()) {
          emit_message("keepoutNumberUnknown", std::to_string(n).c_str());
          return 1;
        }
        if (!replaced && was_deleted != deleted.end()) deleted.erase(was_deleted);
      }
      record.sequence = n;
      record.numbered = true;
      if (read_token(&code, token) != 0 || !is_close(token)) return report_expected_parens(token, "sequence_number");
    } else if (word_is(token, "place_rule")) {
      // Only a keepout with a terminal of its own has a placement record.
      result = flags.make_terminal && net ? placement_hooks::read_keepout_place_rule(net) : skip_sexpr();
    } else if (word_is(token, "window")) {
      shape_typ* window = nullptr;
      result = read_window(&window);
      if (result == 0 && !polygon && polygon_kept) polygon = make_polygon_object(&shapes);
      if (result == 0 && polygon) {
        polygon->uAddWindow(window, true, false);
        delete_shape_chain(window, false);
      } else if (result == 0) {
        windows.push_back(window);
      }
    } else if (word_is(token, "attr") || word_is(token, "type")) {
      const bool type = word_is(token, "type");
      for (;;) {
        if (read_token(&code, token) != 0) return report_unexpected_eof(keyword);
        if (is_close(token)) break;
        if (type) {
          const int bits = type_bits(token);
          if (bits < 0) return report_unrecognized_token(token, "type");
          record.type_word = static_cast<uint32_t>(bits) | 1u;
        } else {
          record.attr_word |= attr_bits(token);
        }
      }
    } else if (word_is(token, "mosfet")) {
      if (!conductor) mosfet_warning("ignoringNonConductorMosfet");
      else if (shapes->zlo != shapes->zhi) mosfet_warning("ignoringMultiLayerMosfet");
      else if (const layer_typ* l = layer_record(shapes->zlo); !l || l->function != LAYER_FN_POLYSILICON)
        mosfet_warning("ignoringNonPolyMosfet");
      else if (term)
        term->flags2 |= term_flags2::kMosfet;
      result = skip_sexpr();
    } else {
      result = skip_sexpr();
    }
    if (result != 0) return 1;
  }
  if (image_keeps_windows(image, conductor, term, windows, &shapes)) {
    set_keepout_windows(term, window_corners(windows));
  } else if (!polygon) {
    if (flags.own_net && !conductor) record.outline = outline_before_cut(shapes, windows);
    shapes = cut_windows_from_area(shapes, windows, false);
  }
  if (startup.image_sampler) {
    delete_shape_chain(shapes, false);
    return 0;
  }
  if (term) {
    attach_shapes_to_term(term, shapes, net, owner_kind);
    if (record.type_word) term->ttype = static_cast<uint16_t>(term->ttype | (record.type_word & ~1u));
    if (conductor) {
      term->ttype = static_cast<uint16_t>(term->ttype | term_type::kConductor);
      if (!record.type_word) term->ttype = static_cast<uint16_t>(term->ttype | term_type::kRoute);
    }
  }
  // A keepout read after the load (a keepout file, a definition) is in the
  // index at once, so that nothing searching the index before the next
  // whole-design zoning passes through it.
  if (flags.zone_now && term && net) zone_keepout_terminal(term, net);
  if (record.outline.kind && term) record.outline.shapes_print = shapes_print(term->shape);
  if (existing && term) existing->outline = record.outline;
  if (out) *out = shapes;
  // The keepout the number named gives way to the new one, before the new
  // one joins the list: the list that its removal keeps for undo then never
  // names a keepout that the same undo takes apart.
  if (replaced && remove_keepout_net_hook) remove_keepout_net_hook(replaced);
  if (flags.own_net && net && !existing) {
    if (named) {
      free_string(net->name);
      net->name = dup_string(name.c_str());
    }
    record.net = net;
    const int given = record.sequence;
    // A keepout a command or a session adds is the user's, named rather
    // than numbered; one that names a number stands for the design's.
    record.user = (flags.interactive || flags.numbers_name_keepouts) && !record.numbered;
    record.replaced = flags.numbers_name_keepouts && record.numbered;
    the_keepout_reader_state().keepouts.push_back(record);
    if (!flags.interactive && !record.user) number_design_keepout(net);
    if (given) {
      the_keepout_reader_state().keepouts.back().sequence = given;
      auto& deleted = the_keepout_reader_state().deleted;
      deleted.erase(std::remove(deleted.begin(), deleted.end(), given), deleted.end());
    }
  }
  return 0;
}
