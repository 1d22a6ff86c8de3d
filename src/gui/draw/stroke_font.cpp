/*
 * Turns text into pen strokes using one loaded vector font and one layout, both held as file-wide
 * state. A font comes either from the embedded glyph text or from a binary font file, and both
 * loaders leave the same structure: one byte buffer cut into glyphs by an index. Size, angle and
 * justification are set separately and outlast a change of font, while the size setters divide by
 * the font's metrics, so they have to be called after loading. Drawing sends only relative,
 * already rotated moves to the current pen, so text starts wherever the pen stands.
 */
#include "gui/draw/stroke_font.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "gui/draw/world_draw.h"
#include "runtime/config_sources.h"
#include "runtime/strings.h"

namespace {

// A glyph byte stands for the coordinate (byte - 82); 82 is "R".
constexpr int kOrigin = 'R';

// Glyph i is the bytes from index[i] up to index[i + 1], which is why the index needs one entry
// more than there are glyphs. Glyph 0 belongs to character 32. The metrics are in unscaled glyph
// units.
struct font_state {
  int count = 0;
  std::vector<int> index;  // count + 1 positions into the buffer
  std::string buffer;
  int max_y = 0, min_y = 0, max_w = 0;
  bool loaded = false;
};

// Scales are world units per glyph unit. The angle is kept as its cosine and sine, so drawing a
// vertex needs no trigonometry.
struct layout_state {
  float x_scale = 1.0f, y_scale = 1.0f;
  float cos_a = 1.0f, sin_a = 0.0f;
  int justification = 0;  // 0 left, 1 centred, 2 right
  int fixed = 0;
};

font_state font;
layout_state layout;
// The view's world pen, unless another pen was set.
struct view_pen : stroke_pen {
  void move_to(double x, double y) override { pen_move_to(x, y); }
  void move_by(double dx, double dy) override { pen_move_by(dx, dy); }
  void draw_by(double dx, double dy) override { pen_draw_by(dx, dy); }
};
view_pen world_pen;
// Not owned: a pen set by a caller must stay alive until it is replaced.
stroke_pen* pen = &world_pen;

void move_by(double dx, double dy) { pen->move_by(dx, dy); }
void draw_by(double dx, double dy) { pen->draw_by(dx, dy); }

// -- the embedded glyph set ------------------------------------------------------------------

std::map<int, std::string>& glyph_table() {
  static auto* table = new std::map<int, std::string>;
  return *table;
}

// The next n characters of the text, line ends skipped; false at the NUL.
bool take(const char*& p, int n, std::string& out) {
  out.clear();
  // Skipping line ends lets a record run over several lines of the text. The size is tested before
  // the NUL, so n = 0 succeeds even at the end.
  while (static_cast<int>(out.size()) < n) {
    if (*p == '\0') return false;
    if (*p != '\n' && *p != '\r') out += *p;
    ++p;
  }
  return true;
}

// One record: its number and its glyph string; false at the end.
bool hreadglyph(const char*& p, int* number, std::string* glyph) {
  std::string field;
  if (!take(p, 5, field)) return false;
  *number = std::atoi(field.c_str());
  // The count is of byte pairs, the leading bounds pair included: a count of 9 means 18 glyph
  // characters follow.
  if (!take(p, 3, field)) return false;
  const int pairs = std::atoi(field.c_str());
  if (!take(p, 2 * pairs, *glyph)) return false;
  if (*p == '\r') ++p;
  if (*p == '\n') ++p;
  return true;
}

// Parses the embedded text once; later calls find the table filled and return. A record cut short
// at the end is dropped, and a repeated number keeps its last glyph.
void hparseglyphs() {
  auto& table = glyph_table();
  if (!table.empty()) return;
  const char* p = kStrokeGlyphText;
  int number;
  std::string glyph;
  while (hreadglyph(p, &number, &glyph)) table[number] = glyph;
}

// The built-in fonts: a name and its glyph ranges ({start, end}, end 0 for
// the single glyph start); character 32 is the first glyph.
struct glyph_range {
  int start, end;
};
struct builtin_font {
  const char* name;
  std::vector<glyph_range> ranges;
};

// Stand-in until the whole occidental repertoire is embedded: of the
// built-in fonts only "futural" has its glyphs here.
const std::vector<builtin_font>& builtin_fonts() {
  // The ranges are laid end to end, so their order assigns the characters: 16 single glyphs come
  // first, hence 700 to 709 fall on characters 48 to 57, the digits, and 501 to 526 start at 65,
  // "A".
  static const auto* fonts = new std::vector<builtin_font>{
      {"futural",
       {{2199, 0}, {714, 0},  {717, 0},  {733, 0},  {719, 0},  {2271, 0}, {734, 0},  {2251, 0}, {721, 0},
        {722, 0},  {728, 0},  {725, 0},  {1211, 0}, {724, 0},  {1210, 0}, {720, 0},  {700, 709}, {1212, 1213},
        {2241, 0}, {2238, 0}, {2242, 0}, {715, 0},  {2273, 0}, {501, 526}, {1405, 0}, {804, 0},  {1406, 0},
        {832, 0},  {3927, 0}, {1252, 0}, {601, 626}, {1407, 0}, {723, 0},  {1408, 0}, {2246, 0}, {3934, 0}}},
  };
  return *fonts;
}

// Forgets the font but not the layout. With loaded false, drawing does nothing and string widths
// are 0.
void release_font() {
  font = font_state{};
}

// The glyph vertices: y of every vertex pair after the bounds pair.
void note_metrics(const std::string& glyph) {
  if (glyph.size() < 2) return;
  // The first pair holds the left and right bounds, not a vertex; their difference is the advance
  // width.
  font.max_w = std::max(font.max_w, glyph[1] - glyph[0]);
  for (size_t i = 2; i + 1 < glyph.size(); i += 2) {
    // A blank in the x place lifts the pen, so its pair has no coordinates to measure.
    if (glyph[i] == ' ') continue;
    const int y = glyph[i + 1] - kOrigin;
    font.max_y = std::max(font.max_y, y);
    font.min_y = std::min(font.min_y, y);
  }
}

const char* glyph_of(int i, int* length) {
  *length = font.index[i + 1] - font.index[i];
  return font.buffer.data() + font.index[i];
}

// A byte of a string as a character index for widths: bytes below 32 (and
// above 127, being signed) and past the font count as the last character.
int width_index(char c) {
  const int i = static_cast<signed char>(c) - 32;
  return i < 0 || i >= font.count ? font.count - 1 : i;
}

int glyph_width(int i) {
  int length;
  const char* g = glyph_of(i, &length);
  return length >= 2 ? g[1] - g[0] : 0;
}

// The string's width in glyph units.
double raw_width(const char* text) {
  if (!font.loaded || !text) return 0;
  // In fixed pitch every byte takes a cell as wide as the widest glyph.
  if (layout.fixed) return static_cast<double>(std::strlen(text)) * font.max_w;
  double w = 0;
  for (const char* p = text; *p; ++p) w += glyph_width(width_index(*p));
  return w;
}

// One span serves both axes in htextsize, so equal width and height keep the glyphs' proportions.
// With max_w 30 and y from -16 to 16 the span is 32.
int font_span() { return std::max(font.max_w, std::abs(font.max_y - font.min_y)); }

// Reads a signed little-endian 16-bit number. The flag is only ever cleared, so a caller can chain
// several reads and test it once.
int16_t read16(std::FILE* f, bool* ok) {
  unsigned char b[2];
  if (std::fread(b, 1, 2, f) != 2) {
    *ok = false;
    return 0;
  }
  return static_cast<int16_t>(b[0] | (b[1] << 8));
}

}  // namespace

void set_stroke_pen(stroke_pen* p) { pen = p ? p : &world_pen; }

// Returns 1 on success. A null or unknown name returns 0 and leaves the font already loaded in
// place.
int hloadbuiltin(const char* name) {
  if (!name) return 0;
  const builtin_font* found = nullptr;
  for (const builtin_font& f : builtin_fonts())
    if (std::strcmp(f.name, name) == 0) found = &f;
  if (!found) return 0;
  hparseglyphs();
  std::vector<int> glyphs;
  for (const glyph_range& r : found->ranges)
    for (int g = r.start; g <= (r.end ? r.end : r.start); ++g) glyphs.push_back(g);
  release_font();
  // Start values that the first vertices replace; starting from 0 would force the origin into the
  // measured range.
  font.max_w = -100, font.max_y = -100, font.min_y = 100;
  font.count = static_cast<int>(glyphs.size());
  for (int g : glyphs) {
    auto it = glyph_table().find(g);
    if (it == glyph_table().end()) {
      std::fprintf(stderr, "h2v: character %d not available\n", g);
      // A glyph number listed for the font but absent from the table ends the process, not just
      // the load.
      std::exit(1);
    }
    note_metrics(it->second);
    font.index.push_back(static_cast<int>(font.buffer.size()));
    font.buffer += it->second;
  }
  // The closing entry gives the last glyph its end.
  font.index.push_back(static_cast<int>(font.buffer.size()));
  font.loaded = true;
  return 1;
}

// The file holds five 16-bit numbers (glyph count, pair count, max y, min y, max width), then for
// each glyph its length in bytes and the bytes. Metrics are taken from the header, not measured.
int hloadfile(const char* name) {
  if (!name) return 0;
  std::string path;
  // With HFONTLIB set, the name is used exactly as given inside that directory, with no suffix
  // added and no further search.
  if (const char* lib = std::getenv("HFONTLIB"); lib && *lib) {
    path = std::string(lib) + "/" + name;
  } else {
    char* found = find_config_file(name, ".hft");
    if (!found) return 0;
    path = found;
    free_string(found);
  }
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return 0;
  bool ok = true;
  const int count = read16(f, &ok);
  const int pairs = read16(f, &ok);
  const int max_y = read16(f, &ok), min_y = read16(f, &ok), max_w = read16(f, &ok);
  if (!ok || count <= 0 || pairs < 0) {
    std::fclose(f);
    return 0;
  }
  // Failures up to here keep the old font; from here on a failed load leaves none.
  release_font();
  // The pair count only sizes the reservation; the glyph lengths decide what is read.
  font.buffer.reserve(static_cast<size_t>(pairs) * 2);
  for (int i = 0; i < count && ok; ++i) {
    const int length = read16(f, &ok);
    if (!ok || length < 0) break;
    std::string glyph(static_cast<size_t>(length), '\0');
    if (length > 0 && std::fread(glyph.data(), 1, glyph.size(), f) != glyph.size()) ok = false;
    font.index.push_back(static_cast<int>(font.buffer.size()));
    font.buffer += glyph;
  }
  std::fclose(f);
  // A negative length breaks the loop with ok still true, so the number of glyphs read is checked
  // too.
  if (!ok || static_cast<int>(font.index.size()) != count) {
    release_font();
    return 0;
  }
  font.index.push_back(static_cast<int>(font.buffer.size()));
  font.count = count;
  font.max_y = max_y, font.min_y = min_y, font.max_w = max_w;
  font.loaded = true;
  return 1;
}

bool hfont_loaded() { return font.loaded; }

// Draws one character and leaves the pen at the start of the next. Codes outside the font are
// clamped to its first or last glyph. A glyph of bounds alone, such as a space, just advances.
void hdrawchar(int c) {
  if (!font.loaded || font.count <= 0) return;
  int i = static_cast<signed char>(c) - 32;
  if (i < 0) i = 0;
  if (i >= font.count) i = font.count - 1;
  int length;
  const char* g = glyph_of(i, &length);
  if (length < 2) return;
  const int left = g[0] - kOrigin;
  int xo, yo = font.min_y;
  switch (layout.justification) {
    // Centred: the glyph's own origin lies on the pen position.
    case 1: xo = 0, yo = 0; break;
    case 2: xo = layout.fixed ? font.max_w / 2 : kOrigin - g[0]; break;
    // Left: subtracting the left bound starts the cell at the pen; in fixed pitch the glyph's
    // origin goes to the middle of the cell. With bounds "I[" left is -9, so an "R" vertex lies 9
    // units along.
    default: xo = layout.fixed ? -(font.max_w / 2) : left; break;
  }
  float last_x = 0, last_y = 0;
  bool pen_up = true;
  for (int k = 2; k + 1 < length; k += 2) {
    if (g[k] == ' ') {
      pen_up = true;
      continue;
    }
    const float x = static_cast<float>((g[k] - kOrigin) - xo) * layout.x_scale;
    // Glyph bytes count y the opposite way to the pen, so the sign is turned before scaling.
    const float y = static_cast<float>((kOrigin - g[k + 1]) - yo) * layout.y_scale;
    const float rx = layout.cos_a * x - layout.sin_a * y;
    const float ry = layout.sin_a * x + layout.cos_a * y;
    // The pen takes relative moves, so each step is the difference from the last rotated vertex.
    // Lifts leave last_x and last_y alone, as the pen has not moved.
    if (pen_up) move_by(rx - last_x, ry - last_y);
    else draw_by(rx - last_x, ry - last_y);
    pen_up = false;
    last_x = rx, last_y = ry;
  }
  const int w = layout.fixed ? font.max_w : g[1] - g[0];
  const float advance = static_cast<float>(w) * layout.x_scale;
  // Subtracting the last vertex makes the net movement exactly one advance along the text
  // direction, wherever the strokes ended. Bounds "I[" at x scale 0.5 advance 9.
  move_by(layout.cos_a * advance - last_x, layout.sin_a * advance - last_y);
}

void hcharstr(const char* text) {
  if (!font.loaded || !text) return;
  const double h = hgetfontheight(), w = hstrlength(text);
  // Steps back half the width along the text and half the height across it. For w = 40 and h = 10
  // this is (-20, -5) at 0 degrees and (5, -20) at 90.
  if (layout.justification == 1) move_by(layout.sin_a * h / 2 - layout.cos_a * w / 2, -layout.cos_a * h / 2 - layout.sin_a * w / 2);
  else if (layout.justification == 2) move_by(-w * layout.cos_a, -w * layout.sin_a);
  const int saved = layout.justification;
  // The whole string has been shifted already, so its characters must be placed from the left or
  // each would be shifted again.
  layout.justification = 0;
  for (const char* p = text; *p; ++p) hdrawchar(*p);
  layout.justification = saved;
}

// Does nothing while no font is loaded, as the span is then 0. With a span of 32, a size of 64 by
// 32 gives scales 2 and 1.
void htextsize(double width, double height) {
  const int s = font_span();
  if (s == 0) return;
  layout.x_scale = static_cast<float>(width / s);
  layout.y_scale = static_cast<float>(height / s);
}

// Stretches this one string to the given width and the font's measured height, then puts the
// previous scales back. Angle and justification still apply. Empty text leaves the x scale alone,
// avoiding a division by zero.
void hboxtext(double x, double y, double width, double height, const char* text) {
  const layout_state saved = layout;
  const double w = raw_width(text);
  const int h = font.max_y - font.min_y;
  if (w > 0) layout.x_scale = static_cast<float>(width / w);
  if (h != 0) layout.y_scale = static_cast<float>(height / h);
  pen->move_to(x, y);
  hcharstr(text);
  layout.x_scale = saved.x_scale, layout.y_scale = saved.y_scale;
}

// Sizes for a number of widest-glyph cells, and unlike hboxtext the scales stay set: width 100 for
// 5 characters with max_w 20 gives x scale 1.
void hboxfit(double width, double height, int characters) {
  if (characters > 0 && font.max_w != 0) layout.x_scale = static_cast<float>(width / (characters * font.max_w));
  if (font.max_y != font.min_y) layout.y_scale = static_cast<float>(height / (font.max_y - font.min_y));
}

void hsetangle(double degrees) {
  layout.cos_a = static_cast<float>(std::cos(degrees * 0.017453292519943278));
  layout.sin_a = static_cast<float>(std::sin(degrees * 0.017453292519943278));
}
// The three setters share one field, so the last call wins: clearing centred or right goes back to
// left, and clearing left means right.
void hsetcentred(int flag) { layout.justification = flag ? 1 : 0; }
void hsetrightjust(int flag) { layout.justification = flag ? 2 : 0; }
void hsetleftjust(int flag) { layout.justification = flag ? 0 : 2; }
void hsetfixed(int flag) { layout.fixed = flag; }
void hreset_layout() { layout = layout_state{}; }

// Measured along the text direction, so the angle does not change it.
double hstrlength(const char* text) { return layout.x_scale * raw_width(text); }
double hgetfontwidth() { return layout.x_scale * font_span(); }
double hgetfontheight() { return layout.y_scale * font_span(); }
void hgetfontsize(double* width, double* height) {
  if (width) *width = hgetfontwidth();
  if (height) *height = hgetfontheight();
}
double hgetascender() { return font.max_y * layout.y_scale; }
double hgetdecender() { return font.min_y * layout.y_scale; }
// The height is the measured vertex range, which is less than hgetfontheight when the widest glyph
// exceeds it. Either pointer may be null.
void hgetcharsize(int c, double* width, double* height) {
  if (height) *height = (font.max_y - font.min_y) * layout.y_scale;
  if (!width) return;
  if (!font.loaded) {
    *width = 0;
    return;
  }
  *width = layout.fixed ? font.max_w * layout.x_scale : glyph_width(width_index(static_cast<char>(c))) * layout.x_scale;
}
int hnumchars() { return font.count; }
