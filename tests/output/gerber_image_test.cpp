// The photoplot files seen as another reader draws them: gerbv renders
// each layer file to an image, and the image must show the copper the
// design holds on that layer (its wires, pads, vias and poured planes),
// drawn here straight from the database, pixel for pixel but for the
// pixels an edge passes through.  Pads cut from polygons are seen from
// close by as well, where a slit between their pieces would show.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifdef KV_HAVE_PNG
#include <png.h>
#endif

#include "database/component.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/pour_copper.h"
#include "database/power.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/path_outlines.h"
#include "geometry/shape.h"
#include "geometry/shape_pair.h"
#include "geometry/trapezoid.h"
#include "output/gerber_files.h"
#include "runtime/display_hooks.h"
#include "runtime/units.h"
#include "support/capture.h"
#include "support/command_line.h"
#include "support/corpus_boards.h"
#include "support/design_builder.h"
#include "support/design_text.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

std::string contents(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A black and white picture of one layer: which pixels hold copper.  Pixel
// (i, j) covers inches [ox + i/dpi, ox + (i+1)/dpi] across and, counted from
// the top row, [oy + (h-1-j)/dpi, ...] up, as gerbv lays out its export
// with an origin, a resolution and a window given.
struct picture {
  int w = 0, h = 0;
  double dpi = 0, ox = 0, oy = 0;
  std::vector<uint8_t> on;

  picture(int w_, int h_, double dpi_, double ox_, double oy_) : w(w_), h(h_), dpi(dpi_), ox(ox_), oy(oy_) {
    on.assign(static_cast<size_t>(w) * h, 0);
  }
  bool at(int i, int j) const { return i >= 0 && j >= 0 && i < w && j < h && on[static_cast<size_t>(j) * w + i]; }
  // The centre of a pixel in inches.
  double cx(int i) const { return ox + (i + 0.5) / dpi; }
  double cy(int j) const { return oy + (h - 1 - j + 0.5) / dpi; }
  // The pixels whose centres may fall in [x0, x1] x [y0, y1].
  void span(double x0, double y0, double x1, double y1, int* i0, int* j0, int* i1, int* j1) const {
    *i0 = std::max(0, static_cast<int>(std::floor((x0 - ox) * dpi)) - 1);
    *i1 = std::min(w - 1, static_cast<int>(std::ceil((x1 - ox) * dpi)) + 1);
    *j0 = std::max(0, h - 1 - static_cast<int>(std::ceil((y1 - oy) * dpi)) - 1);
    *j1 = std::min(h - 1, h - 1 - static_cast<int>(std::floor((y0 - oy) * dpi)) + 1);
  }
  // gerbv draws a line thinner than a pixel one pixel wide; a line of no
  // width is no copper.
  void segment(double x1, double y1, double x2, double y2, double r) {
    if (r <= 0) return;
    r = std::max(r, 0.5 / dpi);
    int i0, j0, i1, j1;
    span(std::min(x1, x2) - r, std::min(y1, y2) - r, std::max(x1, x2) + r, std::max(y1, y2) + r, &i0, &j0, &i1, &j1);
    const double dx = x2 - x1, dy = y2 - y1, len2 = dx * dx + dy * dy;
    for (int j = j0; j <= j1; ++j)
      for (int i = i0; i <= i1; ++i) {
        const double px = cx(i) - x1, py = cy(j) - y1;
        const double t = len2 > 0 ? std::clamp((px * dx + py * dy) / len2, 0.0, 1.0) : 0.0;
        const double ex = px - t * dx, ey = py - t * dy;
        if (ex * ex + ey * ey <= r * r) on[static_cast<size_t>(j) * w + i] = 1;
      }
  }
  // Even-odd filling, so that a hole joined to its area by a slit stays a
  // hole.
  void polygon(const std::vector<std::pair<double, double>>& p) {
    if (p.size() < 3) return;
    double x0 = p[0].first, x1 = x0, y0 = p[0].second, y1 = y0;
    for (const auto& [x, y] : p) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    int i0, j0, i1, j1;
    span(x0, y0, x1, y1, &i0, &j0, &i1, &j1);
    if (i0 > i1 || j0 > j1) return;
    std::vector<double> cuts;
    for (int j = j0; j <= j1; ++j) {
      const double y = cy(j);
      cuts.clear();
      for (size_t k = 0; k < p.size(); ++k) {
        const auto& a = p[k];
        const auto& b = p[(k + 1) % p.size()];
        if ((a.second <= y) != (b.second <= y))
          cuts.push_back(a.first + (y - a.second) * (b.first - a.first) / (b.second - a.second));
      }
      std::sort(cuts.begin(), cuts.end());
      for (size_t k = 0; k + 1 < cuts.size(); k += 2)
        for (int i = i0; i <= i1; ++i)
          if (cx(i) >= cuts[k] && cx(i) <= cuts[k + 1]) on[static_cast<size_t>(j) * w + i] = 1;
    }
  }
};

// Inches of a length in design units.
double inch(int32_t v) {
  double mils = 0;
  to_user_units_d(v, &mils);
  return mils / 1000.0;
}

// A quarter arc as short strokes along the circle about the corner its
// direction names, from its start to its end the short way round.
void draw_quarter_arc(picture& pic, const shape_typ* s) {
  int32_t cx, cy;
  arc_centre(s, cx, cy);
  const double x0 = inch(cx), y0 = inch(cy);
  const double a0 = std::atan2(inch(s->ypt) - y0, inch(s->xpt) - x0);
  double sweep = std::atan2(inch(s->ysize) - y0, inch(s->xsize) - x0) - a0;
  if (sweep > M_PI) sweep -= 2 * M_PI;
  if (sweep < -M_PI) sweep += 2 * M_PI;
  const double r = std::hypot(inch(s->xpt) - x0, inch(s->ypt) - y0);
  constexpr int steps = 64;
  for (int k = 0; k < steps; ++k) {
    const double u = a0 + sweep * k / steps, v = a0 + sweep * (k + 1) / steps;
    pic.segment(x0 + r * std::cos(u), y0 + r * std::sin(u), x0 + r * std::cos(v), y0 + r * std::sin(v),
                inch(s->diameter) / 2);
  }
}

// One owner's copper on the layer, as its shapes lie.
void draw_chain(picture& pic, const shape_typ* chain, int layer) {
  bool pieces = false;
  for (const shape_typ* s = chain; s; s = s->next)
    pieces = pieces || (shape_on_layer(s, layer) && s->shapeKind() != POLYGON && s->shapeKind() != PATH &&
                        s->shapeKind() != CIRCLE);
  std::vector<std::pair<double, double>> border;
  for (const shape_typ* s = chain; s; s = s->next) {
    if (!shape_on_layer(s, layer)) continue;
    switch (s->shapeKind()) {
      case PATH:
        if (s->pathOutline()) break;
        if (s->squareAperture()) {
          int32_t xs[4], ys[4];
          shape_outline_points(s, xs, ys);
          pic.polygon({{inch(xs[0]), inch(ys[0])}, {inch(xs[1]), inch(ys[1])}, {inch(xs[2]), inch(ys[2])},
                       {inch(xs[3]), inch(ys[3])}});
        } else if (is_arc_dir(s->dir())) {
          draw_quarter_arc(pic, s);
        } else {
          pic.segment(inch(s->xpt), inch(s->ypt), inch(s->xsize), inch(s->ysize), inch(s->diameter) / 2);
        }
        break;
      case CIRCLE:
        pic.segment(inch(s->xpt), inch(s->ypt), inch(s->xpt), inch(s->ypt), inch(s->diameter) / 2);
        break;
      case RECTANGLE:
        pic.polygon({{inch(s->xlo), inch(s->ylo)}, {inch(s->xhi), inch(s->ylo)}, {inch(s->xhi), inch(s->yhi)},
                     {inch(s->xlo), inch(s->yhi)}});
        break;
      case TRIANGLE:
      case TRAPEZOID: {
        corner_point p[4];
        triangle_vertices(s, p[0], p[1], p[2], p[3]);
        pic.polygon({{inch(p[0].x), inch(p[0].y)}, {inch(p[1].x), inch(p[1].y)}, {inch(p[2].x), inch(p[2].y)},
                     {inch(p[3].x), inch(p[3].y)}});
        break;
      }
      case POLYGON:
        if (!pieces) border.emplace_back(inch(s->xpt), inch(s->ypt));
        break;
      default:
        break;
    }
  }
  pic.polygon(border);
}

// The outlines of a layer's planes as written, in inches: poured once
// for all the windows the layer is seen in.
using outlines = std::vector<std::vector<std::pair<double, double>>>;
outlines poured_planes(int layer) {
  outlines out;
  auto planes = [&](const net_typ* n) {
    for (const term_typ* t = n->first_term; t; t = t->pterm) {
      // Copper on a plane layer is in no routing layer's file; a plane that
      // no copper of its net reaches is its area cut round the other nets.
      if (!is_plane_copper(t) || !t->shape || drawn_on_plane_layer(t) || !shape_on_layer(t->shape, layer)) continue;
      pour_pieces poured = refilled_pour_pieces(t);
      if (poured.ok && poured.rings.empty()) poured = plane_pieces_as_drawn(t);
      ASSERT_TRUE(poured.ok);
      for (const sla_ring& r : poured.rings) {
        out.emplace_back();
        for (sla_point q : r) out.back().emplace_back(inch(q.x), inch(q.y));
      }
    }
  };
  for (const net_typ* n = net_typ::firstNet(); n; n = n->next) planes(n);
  for (const net_typ* n = first_special_net(); n; n = n->next) planes(n);
  return out;
}

// The layer's copper: its planes, then every pin, via and wire.
void draw_layer(picture& pic, int layer, const outlines& planes) {
  auto objects = [&](const net_typ* n) {
    for (const term_typ* t = n->first_term; t; t = t->pterm)
      if (t->node() == PIN || t->isVia()) draw_chain(pic, t->shape, layer);
    for (const wire_typ* x = n->first_wire; x; x = x->next_in_net)
      if (x->state() != WIRE_DELETED) draw_chain(pic, x->shape, layer);
  };
  for (const auto& p : planes) pic.polygon(p);
  for (const place_typ* c = place_typ::firstPlace(); c; c = c->next)
    for (const term_typ* pin = c->pins; pin; pin = pin->next_in_list) draw_chain(pic, pin->shape, layer);
  for (const net_typ* n = net_typ::firstNet(); n; n = n->next) objects(n);
  for (const net_typ* n = first_special_net(); n; n = n->next) objects(n);
}

// What lies on the layer near a point: the kinds of shape and owner, to
// name what a picture drew wrong.
std::string shapes_near(double x, double y, int layer) {
  std::string out;
  auto look = [&](const shape_typ* chain, const char* owner) {
    for (const shape_typ* s = chain; s; s = s->next)
      if (shape_on_layer(s, layer) && inch(s->xlo) - 0.01 <= x && x <= inch(s->xhi) + 0.01 && inch(s->ylo) - 0.01 <= y &&
          y <= inch(s->yhi) + 0.01)
        out += std::string(owner) + " shape kind " + std::to_string(s->shapeKind()) + "; ";
  };
  for (const place_typ* c = place_typ::firstPlace(); c; c = c->next)
    for (const term_typ* pin = c->pins; pin; pin = pin->next_in_list) look(pin->shape, "pin");
  for (const net_typ* n = net_typ::firstNet(); n; n = n->next) {
    for (const term_typ* t = n->first_term; t; t = t->pterm) look(t->shape, is_plane_copper(t) ? "plane" : "terminal");
    for (const wire_typ* w = n->first_wire; w; w = w->next_in_net)
      if (w->state() != WIRE_DELETED) look(w->shape, "wire");
  }
  return out;
}

#ifdef KV_HAVE_PNG
// The pixels of a PNG file brighter than half; false when it cannot be read
// or its size is not the picture's.
bool read_png(const fs::path& file, picture& pic) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str())) return false;
  image.format = PNG_FORMAT_GRAY;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  const bool read = png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
  if (!read || static_cast<int>(image.width) != pic.w || static_cast<int>(image.height) != pic.h) return false;
  for (size_t k = 0; k < pixels.size(); ++k) pic.on[k] = pixels[k] > 127;
  return true;
}
#endif

// Pixels copper in one picture with no copper within two pixels in the
// other: an edge may fall a pixel or two either way (gerbv sets a slanted
// stroke a little wider than its width), and a sliver a pixel thin may
// come out on either side of a row of pixel centres.  What counts is a
// solid patch: a wrong pixel most of whose neighbours are wrong the same
// way, as a missing via, pad or pour leaves at the resolutions used here.
struct mismatch {
  long extra = 0;    // drawn by gerbv, no copper there
  long missing = 0;  // copper gerbv did not draw
  long solid = 0;    // wrong pixels inside a patch of wrong ones
  long copper = 0;   // copper pixels of the design
  std::string first;  // the first solid one
  double x = 0, y = 0;
};
mismatch compare(const picture& gerbv, const picture& design) {
  mismatch m;
  auto near = [](const picture& p, int i, int j) {
    for (int dj = -2; dj <= 2; ++dj)
      for (int di = -2; di <= 2; ++di)
        if (p.at(i + di, j + dj)) return true;
    return false;
  };
  picture extra(design.w, design.h, design.dpi, design.ox, design.oy), missing = extra;
  for (int j = 0; j < design.h; ++j)
    for (int i = 0; i < design.w; ++i) {
      const bool g = gerbv.at(i, j), d = design.at(i, j);
      m.copper += d;
      if (g == d) continue;
      const size_t k = static_cast<size_t>(j) * design.w + i;
      if (g && !near(design, i, j)) extra.on[k] = 1, ++m.extra;
      if (d && !near(gerbv, i, j)) missing.on[k] = 1, ++m.missing;
    }
  for (const picture* wrong : {&extra, &missing})
    for (int j = 0; j < design.h; ++j)
      for (int i = 0; i < design.w; ++i) {
        if (!wrong->at(i, j)) continue;
        int around = 0;
        for (int dj = -1; dj <= 1; ++dj)
          for (int di = -1; di <= 1; ++di) around += wrong->at(i + di, j + dj);
        if (around < 5) continue;
        if (m.solid++ == 0) {
          char text[120];
          std::snprintf(text, sizeof text, "%s at %.4f, %.4f in", wrong == &extra ? "extra copper" : "missing copper",
                        design.cx(i), design.cy(j));
          m.first = text;
          m.x = design.cx(i), m.y = design.cy(j);
        }
      }
  return m;
}

// The loaded design's photoplot files "g_N.gb" and "g_apt.gb", written in
// the folder.
void write_plots(const fs::path& out) {
  fs::create_directories(out);
  const fs::path here = fs::current_path();
  fs::current_path(out);
  {
    output_capture quiet;
    EXPECT_EQ(write_gerber_files("g"), 0);
  }
  fs::current_path(here);
}

#ifdef KV_HAVE_PNG
// gerbv's picture of one layer file in a window: `dpi` dots an inch, the
// window's low corner at (ox, oy) inches, w by h pixels.  Whatever gerbv
// says is a complaint about the file.  False when the picture cannot be
// read.
bool gerbv_picture(const fs::path& out, const std::string& name, picture& drawn) {
  char origin[80], size[40], res[20];
  std::snprintf(origin, sizeof origin, "--origin=%.6fx%.6f", drawn.ox, drawn.oy);
  std::snprintf(size, sizeof size, "--window=%dx%d", drawn.w, drawn.h);
  std::snprintf(res, sizeof res, "--dpi=%d", static_cast<int>(drawn.dpi));
  program_run run;
  run.argv = {"gerbv", "-x", "png", res, origin, size, "--border=0", "--background=#000000",
              "--foreground=#FFFFFFFF", "-o", name + ".png", name + ".gb"};
  run.folder = out;
  run.output = out / (name + ".txt");
  EXPECT_TRUE(run_program(run).succeeded()) << contents(run.output);
  EXPECT_EQ(contents(run.output), "");
  return read_png(out / (name + ".png"), drawn);
}

// The pieces a pad's polygon was cut into must come out as one area: seen
// from close by, no slit may open between them.  Every written point lies
// up to a tenth of a mil from the design's (the files' step), so edges are
// given that much room either way; what is judged is the inside of the
// copper, where a slit between pieces shows as a line of pixels gerbv left
// dark.  A gap narrower than a step is the files' precision (a wire that
// only touches a pad may come out that far from it), so only a wrong pixel
// whose eight neighbours are wrong too counts, the window's step being
// more than three pixels.  The count of such pixels and the first one.
struct close_look {
  long solid = 0;
  std::string first;
};
close_look compare_inside(const picture& gerbv, const picture& design, int reach) {
  const int w = design.w, h = design.h, sw = w + 1;
  // Pixels without copper within `reach` of a pixel, by summed areas.
  auto sums = [&](const picture& p) {
    std::vector<int32_t> s(static_cast<size_t>(sw) * (h + 1), 0);
    for (int j = 0; j < h; ++j) {
      const uint8_t* row = &p.on[static_cast<size_t>(j) * w];
      int32_t* above = &s[static_cast<size_t>(j) * sw];
      int32_t* here = above + sw;
      for (int i = 0; i < w; ++i) here[i + 1] = (row[i] == 0) + above[i + 1] + here[i] - above[i];
    }
    return s;
  };
  const auto design_empty = sums(design), gerbv_empty = sums(gerbv);
  auto none_near = [&](const std::vector<int32_t>& s, int i, int j) {
    const size_t lo = static_cast<size_t>(j - reach) * sw, hi = static_cast<size_t>(j + reach + 1) * sw;
    return s[hi + i + reach + 1] - s[lo + i + reach + 1] - s[hi + i - reach] + s[lo + i - reach] == 0;
  };
  picture wrong(w, h, design.dpi, design.ox, design.oy);
  // Only pixels whose surroundings lie in the window are judged.
  for (int j = reach; j < h - reach; ++j)
    for (int i = reach; i < w - reach; ++i) {
      const size_t k = static_cast<size_t>(j) * w + i;
      const bool g = gerbv.on[k], d = design.on[k];
      if (g != d && none_near(d ? design_empty : gerbv_empty, i, j)) wrong.on[k] = 1;
    }
  close_look look;
  for (int j = 0; j < design.h; ++j)
    for (int i = 0; i < design.w; ++i) {
      if (!wrong.at(i, j)) continue;
      int around = 0;
      for (int dj = -1; dj <= 1; ++dj)
        for (int di = -1; di <= 1; ++di) around += wrong.at(i + di, j + dj);
      if (around < 9) continue;
      if (look.solid++ == 0) {
        char text[120];
        std::snprintf(text, sizeof text, "%s at %.5f, %.5f in", design.at(i, j) ? "a slit" : "extra copper",
                      design.cx(i), design.cy(j));
        look.first = text;
      }
    }
  return look;
}

// The pins on the layer whose pad is a polygon cut into pieces: the box of
// each, in inches.
struct pad_box {
  double x0, y0, x1, y1;
};
std::vector<pad_box> cut_polygon_pads(int layer) {
  std::vector<pad_box> pads;
  for (const place_typ* c = place_typ::firstPlace(); c; c = c->next)
    for (const term_typ* pin = c->pins; pin; pin = pin->next_in_list) {
      int pieces = 0;
      pad_box b{1e9, 1e9, -1e9, -1e9};
      for (const shape_typ* s = pin->shape; s; s = s->next) {
        if (!shape_on_layer(s, layer)) continue;
        const int kind = s->shapeKind();
        if (kind != RECTANGLE && kind != TRIANGLE && kind != TRAPEZOID) continue;
        ++pieces;
        b = {std::min(b.x0, inch(s->xlo)), std::min(b.y0, inch(s->ylo)), std::max(b.x1, inch(s->xhi)),
             std::max(b.y1, inch(s->yhi))};
      }
      if (pieces >= 2) pads.push_back(b);
    }
  return pads;
}

// Writes the loaded design's photoplot files into the folder, has gerbv
// render each layer and compares it with the layer drawn from the
// database; then looks closely at a few pads cut from polygons.  The
// number of layers compared.
int compare_layers_with_gerbv(const fs::path& out) {
  write_plots(out);
  push_unit("MIL");
  // The window: the design's copper with a margin, at a resolution that
  // keeps the pictures to 4000 pixels across.
  double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
  auto grow = [&](const shape_typ* chain) {
    for (const shape_typ* s = chain; s; s = s->next)
      if (!s->isDeleted())
        x0 = std::min(x0, inch(s->xlo)), y0 = std::min(y0, inch(s->ylo)), x1 = std::max(x1, inch(s->xhi)),
        y1 = std::max(y1, inch(s->yhi));
  };
  for (const place_typ* c = place_typ::firstPlace(); c; c = c->next)
    for (const term_typ* pin = c->pins; pin; pin = pin->next_in_list) grow(pin->shape);
  for (const net_typ* n = net_typ::firstNet(); n; n = n->next) {
    for (const term_typ* t = n->first_term; t; t = t->pterm) grow(t->shape);
    for (const wire_typ* x = n->first_wire; x; x = x->next_in_net) grow(x->shape);
  }
  if (x0 > x1) {
    pop_unit();
    return 0;
  }
  x0 -= 0.1, y0 -= 0.1, x1 += 0.1, y1 += 0.1;
  // 400 dots an inch shows the smallest via as a solid patch; gerbv
  // exports at most 2000 pixels a side, so a larger board is seen in
  // tiles.
  constexpr double dpi = 400;
  constexpr int tile = 2000;
  const int w = static_cast<int>(std::ceil((x1 - x0) * dpi)), h = static_cast<int>(std::ceil((y1 - y0) * dpi));
  int layers = 0;
  for (int layer = 1; layer <= design_layer_count; ++layer) {
    SCOPED_TRACE("layer " + std::to_string(layer));
    const std::string name = "g_" + std::to_string(layer);
    const outlines planes = poured_planes(layer);
    mismatch all;
    for (int ti = 0; ti < w; ti += tile)
      for (int tj = 0; tj < h; tj += tile) {
        const int tw = std::min(tile, w - ti), th = std::min(tile, h - tj);
        const double ox = x0 + ti / dpi, oy = y0 + tj / dpi;
        picture drawn(tw, th, dpi, ox, oy), design(tw, th, dpi, ox, oy);
        if (!gerbv_picture(out, name, drawn)) {
          ADD_FAILURE() << "gerbv's picture of " << name << " cannot be read";
          continue;
        }
        draw_layer(design, layer, planes);
        const mismatch m = compare(drawn, design);
        if (m.solid && all.first.empty()) all.first = m.first, all.x = m.x, all.y = m.y;
        all.solid += m.solid, all.extra += m.extra, all.missing += m.missing, all.copper += m.copper;
      }
    EXPECT_EQ(all.solid, 0) << all.first << " (" << shapes_near(all.x, all.y, layer) << "); " << all.extra
                            << " pixels extra, " << all.missing << " missing of " << all.copper << " copper pixels";
    // A slit a tenth of a mil wide is 4 pixels at 40,000 dots an inch.  A
    // pad is seen whole in tiles (up to two a side, about its middle
    // when it is larger).  The first, the middle and the last of these
    // pads are looked at.
    constexpr double close_dpi = 40000;
    constexpr int close_tiles = 2;
    const int reach = static_cast<int>(std::ceil(2 * 0.0001 * close_dpi)) + 1;  // two steps and a pixel
    const std::vector<pad_box> pads = cut_polygon_pads(layer);
    std::vector<size_t> picks;
    if (!pads.empty()) picks = {0, pads.size() / 2, pads.size() - 1};
    picks.erase(std::unique(picks.begin(), picks.end()), picks.end());
    for (const size_t k : picks) {
      const pad_box& b = pads[k];
      // The pad with room for the judged pixels' surroundings.
      const int pw = std::min(close_tiles * tile, static_cast<int>(std::ceil((b.x1 - b.x0) * close_dpi)) + 4 * reach);
      const int ph = std::min(close_tiles * tile, static_cast<int>(std::ceil((b.y1 - b.y0) * close_dpi)) + 4 * reach);
      const double px0 = (b.x0 + b.x1) / 2 - pw / 2.0 / close_dpi, py0 = (b.y0 + b.y1) / 2 - ph / 2.0 / close_dpi;
      // Tiles overlap by the reach, so that every pixel is judged in one.
      const int step = tile - 2 * reach;
      for (int ti = 0; ti == 0 || ti + 2 * reach < pw; ti += step)
        for (int tj = 0; tj == 0 || tj + 2 * reach < ph; tj += step) {
          const int tw = std::min(tile, pw - ti), th = std::min(tile, ph - tj);
          picture drawn(tw, th, close_dpi, px0 + ti / close_dpi, py0 + tj / close_dpi);
          picture design = drawn;
          if (!gerbv_picture(out, name, drawn)) {
            ADD_FAILURE() << "gerbv's close picture of " << name << " cannot be read";
            continue;
          }
          draw_layer(design, layer, planes);
          const close_look look = compare_inside(drawn, design, reach);
          EXPECT_EQ(look.solid, 0) << look.first << " on the polygon pad at " << b.x0 << ", " << b.y0 << " in";
        }
    }
    ++layers;
  }
  pop_unit();
  return layers;
}
#endif

TEST(GerberImage, GerbvDrawsEachLayerOfEveryRoutedBoardAsItsCopperLies) {
#ifndef KV_HAVE_PNG
  GTEST_SKIP() << "built without PNG reading";
#else
  const fs::path root = KV_DESIGNS_DIR;
  if (!fs::is_directory(root)) GTEST_SKIP() << "no designs folder at " << root;
  if (find_on_path("gerbv").empty()) GTEST_SKIP() << "gerbv is not installed";
  const auto boards = routed_corpus_boards(root);
  ASSERT_FALSE(boards.empty());
  const temp_folder scratch("kv_gerber_image_");
  design_builder db{0};
  int layers_checked = 0;
  for (const fs::path& board : boards) {
    SCOPED_TRACE(board.string());
    db.clear();
    if (!load_design_file_quietly(board)) continue;
    layers_checked += compare_layers_with_gerbv(scratch / board.stem().string());
  }
  EXPECT_GT(layers_checked, 0);
#endif
}

// Boards the program routes itself, as a user routes them (a benchmark
// board that takes tens of vias, and a board with a plane among them): the
// wires and vias it lays come out in the photoplots where the written
// session puts them, each via flashed on every layer it spans.
TEST(GerberImage, GerbvDrawsTheCopperOfBoardsTheProgramRouted) {
#ifndef KV_HAVE_PNG
  GTEST_SKIP() << "built without PNG reading";
#else
  const fs::path root = KV_DESIGNS_DIR;
  if (!fs::is_directory(root)) GTEST_SKIP() << "no designs folder at " << root;
  if (find_on_path("gerbv").empty()) GTEST_SKIP() << "gerbv is not installed";
  const temp_folder scratch("kv_gerber_routed_");
  design_builder db{0};
  int layers_checked = 0;
  for (const char* name : {"pcbench/CANadapter_CANadapter/unrouted.dsn",
                           "pcbench/hardware-designs_energy-harvester/unrouted.dsn", "dac2020/DAC2020_bm01.dsn",
                           "kicad_demos/interf_u.dsn"}) {
    const fs::path design = root / name;
    if (!fs::exists(design)) continue;
    SCOPED_TRACE(name);
    const fs::path folder = scratch / design.parent_path().filename();
    fs::create_directories(folder);
    fs::copy_file(design, folder / "board.dsn");
    std::ofstream(folder / "route.do") << "route 3\nwrite session routed.ses\nquit\n";
    program_run run;
    run.argv = {KV_PROGRAM, "-nograph", "board.dsn", "-nodid", "-do", "route.do", "-quit"};
    run.folder = folder;
    run.output = folder / "route.out";
    run.environment = {"XDG_CONFIG_HOME=" + (folder / ".config").string(), "TMPDIR=" + folder.string()};
    run.time_limit_seconds = 300;
    ASSERT_TRUE(run_program(run).succeeded()) << contents(run.output);
    db.clear();
    const fs::path here = fs::current_path();
    fs::current_path(folder);
    const bool loaded = load_design_file_quietly(folder / "routed.ses");
    fs::current_path(here);
    ASSERT_TRUE(loaded);
    int vias = 0, wires = 0;
    for (const net_typ* n = net_typ::firstNet(); n; n = n->next) {
      for (const term_typ* t = n->first_term; t; t = t->pterm) vias += t->isVia();
      for (const wire_typ* w = n->first_wire; w; w = w->next_in_net) wires += w->shape != nullptr;
    }
    EXPECT_GT(vias, 0) << "the routed board holds no via to flash";
    EXPECT_GT(wires, 0);
    layers_checked += compare_layers_with_gerbv(folder / "plots");
  }
  EXPECT_GT(layers_checked, 0);
#endif
}

// Quarter arcs turning either way, on both layers: each is one arc
// statement about its centre, which gerbv draws where the wire lies, and
// which reads back as an arc of the same quarter.
struct drawn_path {
  bool path;
  int dir;
  int32_t x1, y1, x2, y2;
};
std::vector<drawn_path> drawn_back;
void keep_drawn(const shape_typ* s) { drawn_back.push_back({s->isPath(), s->dir(), s->xpt, s->ypt, s->xsize, s->ysize}); }

TEST(GerberImage, QuarterArcsAreWrittenAsArcs) {
  const std::string text = two_layer_board_head({.name = "arcs.dsn"}) + R"(  )
  (placement)
  (library (padstack via30 (shape (circle TOP 30)) (shape (circle BOTTOM 30))))
  (network (net ARC))
  (wiring
    (wire (qarc TOP 20 1000 500 1500 1000 1000 1000) (net ARC))
    (wire (qarc BOTTOM 30 1000 500 500 1000 1000 1000) (net ARC))
    (wire (qarc TOP 10 200 1300 700 800 700 1300) (net ARC))
  )
)
)";
  design_builder db{0};
  const temp_folder scratch("kv_gerber_arcs_");
  ASSERT_TRUE(load_design_file_quietly(scratch.write("arcs.dsn", text)));
  struct arc {
    int layer, dir;
    int32_t x1, y1, x2, y2;
  };
  std::vector<arc> arcs;
  for (const net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (const wire_typ* x = n->first_wire; x; x = x->next_in_net)
      for (const shape_typ* s = x->shape; s; s = s->next)
        if (s->isPath() && is_arc_dir(s->dir())) arcs.push_back({s->zlo, s->dir(), s->xpt, s->ypt, s->xsize, s->ysize});
  ASSERT_EQ(arcs.size(), 3u);
  const fs::path out = scratch / "plots";
  write_plots(out);
#ifdef KV_HAVE_PNG
  if (!find_on_path("gerbv").empty()) EXPECT_EQ(compare_layers_with_gerbv(out), 2);
#endif
  // Anticlockwise from the bottom to the right of (1000, 1000);
  // clockwise from the bottom to the left of it.
  const std::string top = contents(out / "g_1.gb"), bottom = contents(out / "g_2.gb");
  EXPECT_NE(top.find("X10000Y5000D02*\nG03*\nX15000Y10000I0J5000D01*\nG01*\n"), std::string::npos) << top;
  EXPECT_NE(bottom.find("X10000Y5000D02*\nG02*\nX5000Y10000I0J5000D01*\nG01*\n"), std::string::npos) << bottom;
  const auto saved = display_hooks.draw_shape;
  display_hooks.draw_shape = keep_drawn;
  drawn_back.clear();
  {
    output_capture quiet;
    release_gerber_apertures();
    EXPECT_EQ(read_gerber_file((out / "g_apt.gb").c_str()), 0);
    for (int layer = 1; layer <= 2; ++layer)
      EXPECT_EQ(read_gerber_file((out / ("g_" + std::to_string(layer) + ".gb")).c_str()), 0);
    release_gerber_apertures();
  }
  display_hooks.draw_shape = saved;
  for (const arc& a : arcs) {
    const bool found = std::any_of(drawn_back.begin(), drawn_back.end(), [&](const drawn_path& s) {
      return s.path && s.dir == a.dir && s.x1 == a.x1 && s.y1 == a.y1 && s.x2 == a.x2 && s.y2 == a.y2;
    });
    EXPECT_TRUE(found) << "layer " << a.layer << " arc " << a.x1 << "," << a.y1 << " to " << a.x2 << "," << a.y2;
  }
}

}  // namespace
