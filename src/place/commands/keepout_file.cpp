#include "place/commands/keepout_file.h"

#include <algorithm>
#include <cstdlib>
#include <strings.h>
#include <string>
#include <vector>

#include "database/design.h"
#include "runtime/units.h"
#include "database/interactive/polygon.h"
#include "database/net.h"
#include "database/term.h"
#include "geometry/polygon_part.h"
#include "geometry/shape.h"
#include "output/output_files.h"
#include "output/session_library.h"
#include "output/wires_writer.h"

#include "reader/command_words.h"
#include "reader/design_reader.h"
#include "reader/keepouts.h"
#include "reader/reader_services.h"
#include "place/commands/forget_keepouts.h"
#include "place/model/floor_plan_model.h"
#include "place/model/place_rules.h"
#include "route/global/groute_stages.h"
#include "runtime/display_hooks.h"
#include "runtime/messages.h"
#include "runtime/paths.h"
#include "runtime/strings.h"
#include "runtime/token_reader.h"

namespace {

bool is_read_keepout_kind(const char* k) {
  // Elongate keepouts are not carried from one session to the next.
  return word_is(k, "keepout") || word_is(k, "place_keepout") || word_is(k, "via_keepout") ||
         word_is(k, "bend_keepout") || word_is(k, "horizontal_keepout") || word_is(k, "vertical_keepout") ||
         word_is(k, "wire_keepout");
}

std::vector<const net_typ*> keepout_nets() {
  std::vector<const net_typ*> nets;
  for (const design_keepout& k : design_keepouts()) nets.push_back(k.net);
  return nets;
}

// "NewKeepout"N names go on from the highest N present at the first use in
// the run, even when lower numbers are free.
int next_new_keepout_number() {
  static int last = -1;
  if (last < 0) {
    last = 0;
    for (const design_keepout& k : design_keepouts())
      if (k.net && k.net->name && !k.anonymous && strncasecmp(k.net->name, "NewKeepout", 10) == 0)
        last = std::max(last, std::atoi(k.net->name + 10));
  }
  return ++last;
}

// A keepout the file gives no name is named like one the user just drew.
void name_new_keepout() {
  std::vector<design_keepout> list = design_keepouts();
  if (list.empty() || !list.back().anonymous || !list.back().net) return;
  design_keepout& k = list.back();
  const std::string name = "NewKeepout" + std::to_string(next_new_keepout_number());
  free_string(k.net->name);
  k.net->name = dup_string(name.c_str());
  k.anonymous = false;
  set_design_keepouts(list);
}

// The entries of the structure section up to its ")".
int read_structure_keepouts(section_unit_scope& units) {
  char token[kTokenBuffer];
  int code;
  for (;;) {
    if (read_token(&code, token) != 0) return report_unexpected_eof("structure");
    if (is_close(token)) return 0;
    if (!is_open(token)) return report_expected_parens(token, "structure");
    if (read_token(&code, token) != 0) return report_unexpected_eof("structure");
    int result;
    if (is_read_keepout_kind(token)) {
      keepout_read_flags flags;
      flags.own_net = true;
      flags.interactive = true;
      flags.make_terminal = true;
      flags.keep_polygons = true;
      flags.zone_now = true;
      const size_t before = design_keepouts().size();
      result = read_keepout(nullptr, nullptr, token, flags);
      if (result == 0 && design_keepouts().size() > before) name_new_keepout();
    } else if (word_is(token, "deleted_keepout")) {
      result = read_deleted_keepouts(false);
    } else if (word_prefix(token, "resolution", 4)) {
      result = read_section_unit(true, &units.pushed, true);
    } else {
      result = skip_sexpr();
    }
    if (result != 0) return 1;
  }
}

int read_session_keepouts() {
  char token[kTokenBuffer];
  int code;
  if (read_token(&code, token) != 0 || !is_open(token)) return 0;
  if (read_token(&code, token) != 0 || !word_is(token, "session")) return 0;
  if (read_token(&code, token) != 0) return 0;  // the session's name
  section_unit_scope units;
  for (;;) {
    if (read_token(&code, token) != 0 || is_close(token)) return 0;
    if (!is_open(token)) return report_expected_parens(token, "session");
    if (read_token(&code, token) != 0) return report_unexpected_eof("session");
    if (word_prefix(token, "structure", 4)) {
      // Whatever follows the first structure section is no business of a
      // keepout file.
      return read_structure_keepouts(units);
    }
    if (skip_sexpr() != 0) return 1;
  }
}

}  // namespace

namespace {

const char* keepout_keyword(int owner_kind) {
  switch (owner_kind) {
    case OBJ_KEEPOUT: return "keepout";
    case OBJ_BEND_KEEPOUT: return "bend_keepout";
    case OBJ_VIA_KEEPOUT: return "via_keepout";
    case OBJ_WIRE_KEEPOUT: return "wire_keepout";
    case OBJ_PLACE_KEEPOUT: return "place_keepout";
    case OBJ_ELONGATE_KEEPOUT_2: return "elongate_keepout";
    // The design reader reads these two as well: a session that left them
    // out would lose them.
    case OBJ_H_KEEPOUT: return "horizontal_keepout";
    case OBJ_V_KEEPOUT: return "vertical_keepout";
    default: return nullptr;
  }
}

// A design keepout the session still has: a live shape on its terminal.
const shape_typ* first_live_shape(const design_keepout& k) {
  if (!k.net || !k.net->first_term) return nullptr;
  for (const shape_typ* s = k.net->first_term->shape; s; s = s->next)
    if (!s->isDeleted()) return s;
  return nullptr;
}

// The deleted numbers no keepout of the design has taken back (an undone
// deletion brings the keepout back with its number).
std::vector<int> numbers_still_deleted() {
  std::vector<int> numbers;
  for (int n : deleted_keepout_numbers()) {
    bool held = false;
    for (const design_keepout& k : design_keepouts())
      if (!k.user && k.sequence == n && first_live_shape(k)) held = true;
    if (!held) numbers.push_back(n);
  }
  return numbers;
}

// The writers' own file_writer, with the structure section's point layout
// and shape descriptors.
struct structure_writer : file_writer {
  void points(const std::vector<std::pair<int32_t, int32_t>>& p) {
    for (size_t i = 0; i < p.size(); ++i) {
      if (i == 3 || (i > 3 && (i - 3) % 4 == 0)) put("\n     ");
      put(" %d %d", p[i].first, p[i].second);
    }
  }
  // The shape's descriptor; a path or a polygon takes the shapes that go
  // on from it (same kind and layer, each starting where the last ended).
  // The shape after the descriptor comes back.
  const shape_typ* shape(const shape_typ* s) {
    const std::string layer = design_name_text(shape_layer_name(s));
    const char* l = layer.c_str();
    const int kind = s->shapeKind();
    if (kind == PATH || kind == POLYGON) {
      // The border of an area split into pieces for the zone index (a
      // keepout a cut made) is its outline.
      const bool area_border = kind == PATH && s->polygonShape();
      put(kind == PATH && !area_border ? "(path %s %d" : "(polygon %s %d", l, s->diameter);
      std::vector<std::pair<int32_t, int32_t>> p{{s->xpt, s->ypt}};
      const shape_typ* t = s;
      for (;;) {
        p.push_back({t->xsize, t->ysize});
        const shape_typ* n = t->next;
        if (!n || n->isDeleted() || n->shapeKind() != kind || n->zlo != s->zlo || n->xpt != t->xsize ||
            n->ypt != t->ysize || ((kind == POLYGON || area_border) && n->polygonStart()))
          break;
        t = n;
      }
      points(p);
      put(")");
      return t->next;
    }
    if (kind == CIRCLE) put("(circle %s %d %d %d)", l, s->diameter, s->xpt, s->ypt);
    else put("(rect %s %d %d %d %d)", l, s->xlo, s->ylo, s->xhi, s->yhi);
    return s->next;
  }
};

// The polygon a keepout's shapes make, when they make one.
const polygon_typ* keepout_polygon(const shape_typ* first) {
  for (const shape_typ* s = first; s; s = s->next)
    if (s->isPolygonPart())
      if (const polygon_typ* p = static_cast<const PolygonPart*>(s)->wholePolygon) return p;
  return nullptr;
}

// Whether the outline's corners are those of its box (lower left, upper
// right into box), each corner once.
bool outline_is_box(const std::vector<std::pair<int32_t, int32_t>>& p, int32_t box[4]) {
  if (p.size() != 4) return false;
  box[0] = box[2] = p[0].first;
  box[1] = box[3] = p[0].second;
  for (const auto& [x, y] : p) {
    box[0] = std::min(box[0], x), box[2] = std::max(box[2], x);
    box[1] = std::min(box[1], y), box[3] = std::max(box[3], y);
  }
  if (box[0] == box[2] || box[1] == box[3]) return false;
  for (size_t i = 0; i < 4; ++i) {
    const auto& [x, y] = p[i];
    const auto& [nx, ny] = p[(i + 1) % 4];
    if ((x != box[0] && x != box[2]) || (y != box[1] && y != box[3])) return false;
    if ((x == nx) == (y == ny)) return false;  // each side runs along one axis
  }
  return true;
}

// A length of a keepout's rule as the section's resolution reads it.
std::string database_length(int32_t v) { return std::to_string(v); }

// Whether no other design keepout goes by the keepout's name: a number
// names the design's keepout a session entry replaces, and a name two of
// them share would have the entry replace the other's shapes as well.
bool name_unique(const design_keepout& k) {
  int n = 0;
  for (const design_keepout& o : design_keepouts())
    if (!o.anonymous && o.net && o.net->name && strcasecmp(o.net->name, k.net->name) == 0) ++n;
  return n == 1;
}

// One keepout entry: its outline and windows, then its name or number.
void write_keepout_entry(structure_writer& w, const design_keepout& k, const char* keyword) {
  const shape_typ* first = first_live_shape(k);
  const std::string layer = design_name_text(shape_layer_name(first));
  const std::string name = k.net->name && !k.anonymous ? design_name_text(k.net->name) : std::string();
  auto open = [&]() {
    w.put("  (%s ", keyword);
    if (!name.empty() && (k.user || name_unique(k))) w.put("%s ", name.c_str());
  };
  auto close = [&]() {
    if (const std::string rule = keepout_rule_clauses(k.net->own_rule, database_length); !rule.empty())
      w.put("\n   (rule%s)", rule.c_str());
    if (const std::string words = keepout_type_entries(k); !words.empty()) w.put("\n  %s", words.c_str());
    if (const kept_place_rule* r = plc_keepout_rule_text(k.net))
      w.put("\n   (place_rule %s)", rule_text_in_unit(*r, master_unit_name()).c_str());
    if (!k.user && k.sequence > 0) w.put("\n   (sequence_number %d)", k.sequence);
    w.put(")\n");
  };
  if (const keepout_outline* o = standing_outline(k)) {
    // A round or path keepout with windows: the outline and the windows as
    // given, not what the cut made of them.
    shape_typ on;
    on.zlo = o->zlo;
    on.zhi = o->zhi;
    const char* layer_name = shape_layer_name(&on);
    const std::string l = design_name_text(layer_name);
    open();
    if (o->kind == CIRCLE) {
      w.put("(circle %s %d %d %d)", l.c_str(), o->width, o->points[0].first, o->points[0].second);
    } else {
      w.put("(path %s %d", l.c_str(), o->width);
      w.points(o->points);
      w.put(")");
    }
    w.put("%s", window_entries(o->windows, layer_name).c_str());
    close();
    return;
  }
  if (const polygon_typ* polygon = keepout_polygon(first)) {
    open();
    std::vector<std::pair<int32_t, int32_t>> p;
    polygon_vertex_iter vertices(polygon);
    int32_t x, y;
    while (vertices.next(x, y)) p.push_back({x, y});
    int32_t box[4];
    if (k.rect_outline && outline_is_box(p, box)) {
      w.put("(rect %s %d %d %d %d)", layer.c_str(), box[0], box[1], box[2], box[3]);
    } else {
      w.put("(polygon %s 0", layer.c_str());
      if (!p.empty()) p.push_back(p.front());
      w.points(p);
      w.put(")");
    }
    if (polygon->writeWindows(w.f, layer.c_str())) w.failed = true;
    close();
    return;
  }
  // Shapes with no polygon object over them, the windows already cut out:
  // one entry each, the first carrying the name or number.
  bool first_entry = true;
  // The pieces of an area stand under the outline written after them, when
  // the shapes hold that outline.
  bool has_border = false;
  for (const shape_typ* s = first; s; s = s->next)
    if (!s->isDeleted() && s->shapeKind() == PATH && s->polygonShape()) has_border = true;
  for (const shape_typ* s = first; s;) {
    const bool piece = s->polygonShape() && s->shapeKind() != PATH && s->shapeKind() != POLYGON;
    if (s->isDeleted() || (has_border && piece)) {
      s = s->next;
      continue;
    }
    if (first_entry) open();
    else w.put("  (%s ", keyword);
    s = w.shape(s);
    if (first_entry) close();
    else w.put(")\n");
    first_entry = false;
  }
}

}  // namespace

bool plc_structure_changed() {
  for (const design_keepout& k : design_keepouts())
    if ((k.user || k.replaced) && first_live_shape(k)) return true;
  return !numbers_still_deleted().empty();
}

int plc_write_structure_section(FILE* f) {
  if (!plc_structure_changed()) return 0;
  structure_writer w{{f}};
  w.put(" (structure \n");
  w.put("  (resolution %s %d)\n", master_unit_name(), master_resolution());
  for (const design_keepout& k : design_keepouts()) {
    const char* keyword = keepout_keyword(k.owner_kind);
    if (!keyword || !first_live_shape(k) || (!k.user && k.sequence <= 0)) continue;
    write_keepout_entry(w, k, keyword);
  }
  const std::vector<int> deleted = numbers_still_deleted();
  for (size_t i = 0; i < deleted.size(); ++i) {
    if (i == 0) w.put("  (deleted_keepout %d\n", deleted[i]);
    else if ((i - 1) % 5 == 0) w.put("   %d ", deleted[i]);
    else w.put("%d ", deleted[i]);
    if (i > 0 && i % 5 == 0 && i + 1 < deleted.size()) w.put("\n");
  }
  if (!deleted.empty()) w.put("  )\n");
  w.put(" ) \n");
  return w.failed ? 1 : 0;
}

int plc_read_keepout_file(const char* path) {
  if (!path || !*path) {
    emit_message("openfileFail", "");
    return 1;
  }
  if (open_sexpr_file(expand_file_name(path).c_str(), false) != 0) return 1;
  record_design_keepouts_for_undo();
  const std::vector<const net_typ*> before = keepout_nets();
  const int result = read_session_keepouts();
  if (result != 0) show_token_error_context(true);
  close_sexpr_file();
  // The global cells' capacities were measured with the keepouts as they
  // were; a file that adds, replaces or deletes one leaves them stale.
  if (keepout_nets() != before) groute_free_data();
  gui_update_listvar("keepout");
  repaint_whole_view();
  return result;
}
