#include "output/gerber_files.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <strings.h>
#include <unordered_set>

#include "database/component.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/pour_copper.h"
#include "database/power.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/boolean/sla_bridge.h"
#include "geometry/path_outlines.h"
#include "geometry/pour_refill.h"
#include "geometry/shape.h"
#include "geometry/shape_pair.h"
#include "geometry/trapezoid.h"
#include "runtime/display_hooks.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/units.h"

namespace {

std::vector<gerber_aperture>& aperture_list() {
  static auto* list = new std::vector<gerber_aperture>;
  return *list;
}
// The D-code of each aperture as the table gave it (number times ten for
// the apertures this program makes).
std::vector<int>& aperture_codes() {
  static auto* codes = new std::vector<int>;
  return *codes;
}

// Pushes a user unit for the life of the object.
struct gerber_unit_scope {
  explicit gerber_unit_scope(const char* name) { push_unit(name); }
  ~gerber_unit_scope() { pop_unit(); }
  gerber_unit_scope(const gerber_unit_scope&) = delete;
  gerber_unit_scope& operator=(const gerber_unit_scope&) = delete;
};

gerber_aperture aperture_of(const shape_typ* s) {
  gerber_aperture a;
  a.kind = s->shapeKind();
  if (a.kind == PATH || a.kind == CIRCLE) {
    a.diameter = s->diameter;
  } else if (a.kind == RECTANGLE) {
    a.xl = s->xlo - s->xpt, a.yl = s->ylo - s->ypt;
    a.xh = s->xhi - s->xpt, a.yh = s->yhi - s->ypt;
  }
  return a;
}

bool round_kind(int kind) { return kind == PATH || kind == CIRCLE; }

bool same_aperture(const gerber_aperture& a, const gerber_aperture& b) {
  if (round_kind(a.kind) && round_kind(b.kind)) return a.diameter == b.diameter;
  if (a.kind == RECTANGLE && b.kind == RECTANGLE) return a.xl == b.xl && a.yl == b.yl && a.xh == b.xh && a.yh == b.yh;
  return false;
}

// Inches of a length in tenths of a mil.
double inches(int32_t tenths) { return tenths / 10000.0; }

// A rectangle whose box lies evenly about its position: a standard
// rectangle flashed there draws it.  Any other rectangle is written as a
// region, since a flash can only centre its aperture.
bool centred(const gerber_aperture& a) {
  return gerber_length(a.xl) + gerber_length(a.xh) == 0 && gerber_length(a.yl) + gerber_length(a.yh) == 0;
}

// Pieces of a decomposed polygon: the kinds that only ever stand for a part
// of an area.
bool piece_kind(int kind) { return kind == RECTANGLE || kind == TRIANGLE || kind == TRAPEZOID; }

// The statements of one layer file.  A stroke that does not carry on from
// where the pen stands is moved to first, and a change of aperture is
// selected, so that no draw starts from an unrelated point.
struct layer_writer {
  int layer = 0;
  std::string body;
  int aperture = 0;  // selected in this file; 0 none
  bool placed = false;
  bool arcs = false;  // a quarter arc was drawn
  int32_t x = 0, y = 0;

  void put(const char* format, ...) KV_PRINTF(2, 3) {
    char line[160];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    body += line;
  }

  // starts_wire: the shape is the first of the wire being written.
  void stroke(const shape_typ* s, bool starts_wire) {
    const int number = gerber_aperture_number(s);
    const int32_t x1 = gerber_length(s->xpt), y1 = gerber_length(s->ypt);
    const int32_t x2 = gerber_length(s->xsize), y2 = gerber_length(s->ysize);
    if (starts_wire || number != aperture) put("D%d0*\n", number);
    if (starts_wire || !placed || x != x1 || y != y1) put("X%dY%dD02*\n", x1, y1);
    if (is_arc_dir(s->dir())) {
      // A quarter arc turns about the corner of its box that its direction
      // names, the way from its start to its end.
      int32_t cx, cy;
      arc_centre(s, cx, cy);
      const int64_t turn = (static_cast<int64_t>(s->xpt) - cx) * (static_cast<int64_t>(s->ysize) - cy) -
                           (static_cast<int64_t>(s->ypt) - cy) * (static_cast<int64_t>(s->xsize) - cx);
      put("%s*\nX%dY%dI%dJ%dD01*\nG01*\n", turn > 0 ? "G03" : "G02", x2, y2, gerber_length(cx) - x1,
          gerber_length(cy) - y1);
      arcs = true;
    } else {
      put("X%dY%dD01*\n", x2, y2);
    }
    aperture = number, placed = true, x = x2, y = y2;
  }
  void flash(const shape_typ* s) {
    const int number = gerber_aperture_number(s);
    put("D%d0*X%dY%dD03*\n", number, gerber_length(s->xpt), gerber_length(s->ypt));
    // Readers differ on where a flash leaves the pen: the next stroke
    // moves first.
    aperture = number, placed = false;
  }
  // A filled area bounded by the ring; a hole joined to it by a slit is
  // part of its boundary.
  void region(const sla_ring& ring) {
    if (ring.size() < 3) return;
    body += "G36*\n";
    put("X%dY%dD02*\n", gerber_length(ring[0].x), gerber_length(ring[0].y));
    for (size_t i = 1; i < ring.size(); ++i) put("X%dY%dD01*\n", gerber_length(ring[i].x), gerber_length(ring[i].y));
    put("X%dY%dD01*\n", gerber_length(ring[0].x), gerber_length(ring[0].y));
    body += "G37*\n";
    placed = false;
  }

  // One owner's shapes on this layer, in chain order: paths stroked, round
  // and centred pads flashed, and the pieces a polygon was cut into drawn as
  // the polygon they make.  `wire`: the chain is a wire's, its first shape
  // starting the wire.
  void shapes(const shape_typ* chain, bool wire) {
    int pieces = 0;
    bool only_rectangles = true;
    for (const shape_typ* s = chain; s; s = s->next)
      if (shape_on_layer(s, layer) && piece_kind(s->shapeKind()))
        ++pieces, only_rectangles = only_rectangles && s->shapeKind() == RECTANGLE;
    const bool flash_rectangles = pieces == 1 && only_rectangles;
    std::vector<sla_ring> areas;
    sla_ring border;
    for (const shape_typ* s = chain; s; s = s->next) {
      if (!shape_on_layer(s, layer)) continue;
      switch (s->shapeKind()) {
        case PATH:
        case ARC:
          if (s->pathOutline()) break;
          if (s->squareAperture()) {
            areas.push_back(shape_ring(s));
          } else if (gerber_length(s->xpt) == gerber_length(s->xsize) &&
                     gerber_length(s->ypt) == gerber_length(s->ysize)) {
            // A round pad made as a path of no length: readers may draw
            // nothing for a draw that does not move, but flash its aperture.
            flash(s);
          } else {
            stroke(s, wire && s == chain);
          }
          break;
        case CIRCLE:
          flash(s);
          break;
        case RECTANGLE:
          if (flash_rectangles && centred(aperture_of(s))) flash(s);
          else areas.push_back(shape_ring(s));
          break;
        case TRIANGLE:
        case TRAPEZOID:
          areas.push_back(shape_ring(s));
          break;
        case POLYGON:
          // A border edge: the area itself when no pieces were cut from it.
          if (!pieces) border.push_back({s->xpt, s->ypt});
          break;
        default:
          break;
      }
    }
    if (border.size() >= 3) areas.push_back(border);
    for (const sla_ring& r : merged_rings(areas)) region(r);
  }

  // A plane's copper as the design has it now, poured around the other
  // nets' copper; its own pieces should the refill fail.  A plane that no
  // copper of its net reaches keeps no poured piece, yet the design draws
  // it: its area is written, cut around the other nets' copper.
  void plane(const term_typ* t) {
    pour_pieces poured = refilled_pour_pieces(t);
    if (poured.ok && poured.rings.empty()) poured = plane_pieces_as_drawn(t);
    if (!poured.ok) {
      shapes(t->shape, false);
      return;
    }
    for (const sla_ring& r : poured.rings) region(r);
  }
};

// The format, unit and aperture definitions that make a layer file whole
// for other readers; every aperture flashed or stroked is defined, with
// the standard circle and rectangle only.
std::string layer_file_header(bool arcs) {
  std::string text = "%FSLAX34Y34*%\n%MOIN*%\n";
  char line[200];
  const auto& list = aperture_list();
  for (size_t i = 0; i < list.size(); ++i) {
    const gerber_aperture& a = list[i];
    const int number = static_cast<int>(i + 1);
    if (round_kind(a.kind)) {
      std::snprintf(line, sizeof line, "%%ADD%d0C,%.4f*%%\n", number, inches(gerber_length(a.diameter)));
    } else if (a.kind == RECTANGLE && centred(a)) {
      const int32_t w = std::max(1, gerber_length(a.xh) - gerber_length(a.xl));
      const int32_t h = std::max(1, gerber_length(a.yh) - gerber_length(a.yl));
      std::snprintf(line, sizeof line, "%%ADD%d0R,%.4fX%.4f*%%\n", number, inches(w), inches(h));
    } else {
      continue;
    }
    text += line;
  }
  // Arcs, when the file has any, are given by the signed offset of their
  // centre from their start (multi-quadrant mode).
  if (arcs) text += "G75*\n";
  return text + "G01*\n";
}

// Copper drawn on a plane layer lies between the routing layers, in no
// layer file of its own: it is not copper of the layers about it.
bool plane_on_layer(const term_typ* t, int layer) {
  return is_plane_copper(t) && t->shape && !drawn_on_plane_layer(t) && shape_on_layer(t->shape, layer);
}

void write_layer_body(layer_writer& w) {
  auto planes = [&](net_typ* n) {
    for (term_typ* t = n->first_term; t; t = t->pterm)
      if (plane_on_layer(t, w.layer)) w.plane(t);
  };
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) planes(n);
  for (net_typ* n = first_special_net(); n; n = n->next) planes(n);
  std::unordered_set<const term_typ*> written;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
    for (term_typ* pin = c->pins; pin; pin = pin->next_in_list) {
      written.insert(pin);
      w.shapes(pin->shape, false);
    }
  auto net_objects = [&](net_typ* n) {
    for (term_typ* t = n->first_term; t; t = t->pterm)
      if ((t->node() == PIN || t->isVia()) && t->shape && written.insert(t).second) w.shapes(t->shape, false);
    for (wire_typ* x = n->first_wire; x; x = x->next_in_net) {
      if (x->state() == WIRE_DELETED || !x->shape) continue;
      bool on = false;
      for (const shape_typ* s = x->shape; s && !on; s = s->next) on = shape_on_layer(s, w.layer);
      if (on) w.shapes(x->shape, true);
    }
  };
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) net_objects(n);
  for (net_typ* n = first_special_net(); n; n = n->next) net_objects(n);
}

// -- reading ------------------------------------------------------------------------

// The statements of a file as tokens: the delimiters ("D", "*", "X", "Y",
// "=", "(", ")" and ","; in photoplot data also the arc centre's "I" and
// "J") each alone, words between them; "#" starts a comment.  The
// extended blocks (between "%" signs), "G04" comments and the end code
// carry nothing the drawing uses and are passed over.
struct gerber_tokens {
  std::vector<std::string> items;
  std::vector<int> lines;
  size_t at = 0;

  gerber_tokens(const std::string& text, const char* delimiters) {
    int line = 1;
    for (size_t i = 0; i < text.size();) {
      const char c = text[i];
      if (c == '\n') ++line;
      if (std::isspace(static_cast<unsigned char>(c))) {
        ++i;
        continue;
      }
      if (c == '#') {
        while (i < text.size() && text[i] != '\n') ++i;
        continue;
      }
      if (c == '%') {
        const size_t end = text.find('%', i + 1);
        for (size_t k = i; k < std::min(end, text.size()); ++k) line += text[k] == '\n';
        i = end == std::string::npos ? text.size() : end + 1;
        continue;
      }
      if (text.compare(i, 3, "G04") == 0 || text.compare(i, 3, "M02") == 0) {
        const size_t end = text.find('*', i);
        i = end == std::string::npos ? text.size() : end + 1;
        continue;
      }
      if (std::strchr(delimiters, c)) {
        items.emplace_back(1, c);
        lines.push_back(line);
        ++i;
        continue;
      }
      const size_t start = i;
      while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i])) && !std::strchr(delimiters, text[i]) &&
             text[i] != '#' && text[i] != '%')
        ++i;
      items.push_back(text.substr(start, i - start));
      lines.push_back(line);
    }
  }
  bool done() const { return at >= items.size(); }
  const std::string& peek() const {
    static const std::string none;
    return done() ? none : items[at];
  }
  bool take(const char* word) {
    if (done() || strcasecmp(items[at].c_str(), word) != 0) return false;
    ++at;
    return true;
  }
  bool number(double* out) {
    if (done()) return false;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(items[at].c_str(), &end);
    if (end == items[at].c_str() || *end || errno) return false;
    *out = v;
    ++at;
    return true;
  }
  bool integer(int* out) {
    double v;
    const size_t before = at;
    if (!number(&v) || v != std::floor(v) || std::fabs(v) > 1e9) {
      at = before;
      return false;
    }
    *out = static_cast<int>(v);
    return true;
  }
};

// Tenths of a mil to database units.
int32_t from_tenths(double tenths) {
  const double per_mil = to_user_units(1000000) / 1000000.0;  // mils per database unit
  return static_cast<int32_t>(std::lround(tenths / 10.0 / per_mil));
}

// One table entry; false (the position kept) when it does not fit.
bool read_aperture_entry(gerber_tokens& t) {
  const size_t start = t.at;
  int code = 0;
  auto fail = [&]() {
    t.at = start;
    return false;
  };
  if (!t.take("D") || !t.integer(&code) || !t.take("*") || !t.take("=") || !t.take("(")) return fail();
  const std::string word = t.peek();
  gerber_aperture a;
  if (strncasecmp(word.c_str(), "RECT", 4) == 0) {
    ++t.at;
    double v[4];
    const char* names[4] = {"xl", "yl", "xh", "yh"};
    for (int i = 0; i < 4; ++i)
      if (!t.take(",") || !t.take(names[i]) || !t.take("=") || !t.number(&v[i])) return fail();
    if (!t.take(")")) return fail();
    a.kind = RECTANGLE;
    a.xl = from_tenths(v[0]), a.yl = from_tenths(v[1]), a.xh = from_tenths(v[2]), a.yh = from_tenths(v[3]);
  } else if (strncasecmp(word.c_str(), "CIRC", 4) == 0) {
    ++t.at;
    double radius;
    if (!t.take(",") || !t.take("radius") || !t.take("=") || !t.number(&radius) || !t.take(")")) return fail();
    a.kind = CIRCLE;
    a.diameter = from_tenths(2 * radius);
  } else {
    return fail();
  }
  aperture_list().push_back(a);
  aperture_codes().push_back(code);
  return true;
}

const gerber_aperture* aperture_with_code(int code) {
  for (size_t i = 0; i < aperture_codes().size(); ++i)
    if (aperture_codes()[i] == code) return &aperture_list()[i];
  return nullptr;
}

// The photoplot statements, drawn into the view; false at a statement that
// does not fit.
bool read_photoplot(gerber_tokens& t) {
  // The plot stands alone in the view: the design comes back at the next
  // repaint.
  clear_view();
  int32_t px = 0, py = 0;
  int code = 0;
  bool in_region = false, arcs = false;
  while (!t.done()) {
    if (t.take("D")) {
      if (!t.integer(&code) || !t.take("*")) return false;
      continue;
    }
    // The codes this program writes: linear strokes (G01), quarter arcs
    // clockwise (G02) and anticlockwise (G03) about a centre given from
    // their start, and the bounds of a filled area (G36, G37), whose
    // outline is drawn.
    if (t.take("G01") || t.take("G1") || t.take("G02") || t.take("G2") || t.take("G03") || t.take("G3")) {
      arcs = t.items[t.at - 1].back() != '1';
      if (!t.take("*")) return false;
      continue;
    }
    if (t.take("G74") || t.take("G75")) {
      if (!t.take("*")) return false;
      continue;
    }
    if (t.take("G36") || t.take("G37")) {
      in_region = strcasecmp(t.items[t.at - 1].c_str(), "G36") == 0;
      if (!t.take("*")) return false;
      continue;
    }
    double xv, yv, iv = 0, jv = 0;
    int op;
    if (!t.take("X") || !t.number(&xv) || !t.take("Y") || !t.number(&yv)) return false;
    if (t.take("I") && !t.number(&iv)) return false;
    if (t.take("J") && !t.number(&jv)) return false;
    if (!t.take("D") || !t.integer(&op) || !t.take("*")) return false;
    const int32_t x = from_tenths(xv), y = from_tenths(yv);
    const gerber_aperture* a = aperture_with_code(code);
    if (!a && trace_output_on) out_printf("## Can not find pad definition %d \n", code);
    shape_typ s;
    if (in_region && op == 1) {
      init_path_shape(&s, px, py, x, y, 0, 1);
      draw_shape(&s);
      px = x, py = y;
    } else if (op == 1) {
      int32_t width = 0;
      if (a) width = a->kind == RECTANGLE ? std::max(a->xh - a->xl, a->yh - a->yl) : a->diameter;
      init_path_shape(&s, px, py, x, y, width, 1);
      if (arcs) resolve_arc_quarter(&s, px + from_tenths(iv), py + from_tenths(jv), 0);
      draw_shape(&s);
      px = x, py = y;
    } else if (op == 2) {
      px = x, py = y;
    } else if (op == 3 && a) {
      if (a->kind == RECTANGLE)
        init_shape_fields(&s, RECTANGLE, nullptr, 0, DIR_NONE, x, y, a->xh - a->xl, a->yh - a->yl, 0, x + a->xl,
                          y + a->yl, x + a->xh, y + a->yh, 1, 1);
      else
        init_shape_fields(&s, CIRCLE, nullptr, 0, DIR_NONE, x, y, 0, 0, a->diameter, x - a->diameter / 2,
                          y - a->diameter / 2, x + a->diameter / 2, y + a->diameter / 2, 1, 1);
      draw_shape(&s);
    }
  }
  return true;
}

}  // namespace

int32_t gerber_length(int32_t length) {
  double mils = 0;
  to_user_units_d(length, &mils);
  const int32_t tenths = static_cast<int32_t>(mils * 10.0);
  return tenths == 0 ? 1 : tenths;
}

const std::vector<gerber_aperture>& gerber_apertures() { return aperture_list(); }

void release_gerber_apertures() {
  aperture_list().clear();
  aperture_codes().clear();
}

int gerber_aperture_number(const shape_typ* shape) {
  const gerber_aperture a = aperture_of(shape);
  if (!round_kind(a.kind) && a.kind != RECTANGLE) return 0;
  auto& list = aperture_list();
  for (size_t i = 0; i < list.size(); ++i)
    if (same_aperture(list[i], a)) return static_cast<int>(i + 1);
  list.push_back(a);
  aperture_codes().push_back(static_cast<int>(list.size()) * 10);
  return static_cast<int>(list.size());
}

int write_gerber_apertures(const char* path) {
  FILE* f = std::fopen(path, "w");
  if (!f) {
    std::fprintf(stderr, "Error: %s can not be opened.\n", path);
    return 1;
  }
  bool ok = true;
  const auto& list = aperture_list();
  for (size_t i = 0; i < list.size() && ok; ++i) {
    const gerber_aperture& a = list[i];
    const int number = static_cast<int>(i + 1);
    if (round_kind(a.kind)) {
      ok = std::fprintf(f, "D%d0* = (CIRCLE, radius = %d )\n", number, gerber_length(a.diameter >> 1)) > 0;
    } else if (a.kind == RECTANGLE) {
      ok = std::fprintf(f, "D%d0* = (RECTANGLE, xl=%d,yl=%d, ", number, gerber_length(a.xl), gerber_length(a.yl)) > 0 &&
           std::fprintf(f, "xh=%d,yh=%d)\n", gerber_length(a.xh), gerber_length(a.yh)) > 0;
    } else if (trace_output_on) {
      out_printf("## Unrecognized shape.\n");
    }
  }
  if (std::fclose(f) != 0 || !ok) {
    std::fprintf(stderr, "Error: %s can not be opened.\n", path);
    return 1;
  }
  emit_message("infoFileDircet", "Gerber Aperture", path);
  return 0;
}

int write_gerber_files(const char* prefix) {
  gerber_unit_scope mil("MIL");
  const std::string base = prefix && *prefix ? prefix : "gerber";
  for (int layer = 1; layer <= design_layer_count; ++layer) {
    const std::string name = base + "_" + std::to_string(layer) + ".gb";
    layer_writer w;
    w.layer = layer;
    write_layer_body(w);
    FILE* f = std::fopen(name.c_str(), "w");
    bool ok = f != nullptr;
    if (ok) {
      const std::string header = layer_file_header(w.arcs);
      ok = std::fputs(header.c_str(), f) >= 0 && std::fputs(w.body.c_str(), f) >= 0 && std::fputs("M02*\n", f) >= 0;
      ok = std::fclose(f) == 0 && ok;
    }
    if (!ok) {
      std::fprintf(stderr, "Error: %s can not be opened.\n", name.c_str());
      release_gerber_apertures();
      return 1;
    }
    emit_message("infoFileDircet", "Gerber", name.c_str());
  }
  const int result = write_gerber_apertures((base + "_apt.gb").c_str());
  release_gerber_apertures();
  return result;
}

int read_gerber_file(const char* path) {
  if (trace_output_on) out_printf("## Processing Gerber File %s\n", path);
  gerber_unit_scope mil("MIL");
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    emit_message("openfileFail", path);
    return 1;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const bool table = aperture_list().empty();
  gerber_tokens t(text, table ? "D*XY=()," : "D*XYIJ=(),");
  bool fits;
  if (table) {
    if (trace_output_on) out_printf("## set up aperture definition table.\n");
    while (read_aperture_entry(t)) {
    }
    fits = t.done();
  } else {
    fits = read_photoplot(t);
  }
  if (!fits) {
    const int line = t.at < t.lines.size() ? t.lines[t.at] : (t.lines.empty() ? 0 : t.lines.back());
    emit_message("gerberBadStatement", path, std::to_string(line).c_str(), t.peek().c_str());
    return 1;
  }
  return 0;
}
