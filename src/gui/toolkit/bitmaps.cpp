/*
 * Turns letter drawings into pixel pictures, keeps one cached record per requested name and paints
 * a picture point by point on a canvas. get_named_bitmap drives the loading: it searches the
 * cache, asks load_bitmap_resource for the name with "C" added and then for the plain name, and
 * falls back on load_listed, which tells a known name without a drawing from a name in neither
 * list. The cache is the shared state; its records keep their address, so callers may hold the
 * returned pointer. draw_pixmap works on a record with or without a picture.
 */
#include "gui/toolkit/bitmaps.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/canvas.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/termination.h"

namespace {

// The pictures drawn for the program: 16 rows of 16 letters, each letter a
// colour of the key below.
struct picture_resource {
  const char* name;
  // The loader takes 16 letters from each of the 16 rows without checking, so a short row would be
  // read past its end and a missing one through a null pointer.
  const char* rows[16];
};

// The letters of the key have alpha 0xff. '.' falls to the default 0, whose alpha 0 makes
// draw_pixmap skip the pixel.
uint32_t colour_of(char c) {
  switch (c) {
    case 'k': return 0xff000000;
    case 'w': return 0xffffffff;
    case 'd': return 0xff606060;
    case 'l': return 0xffc0c0c0;
    case 'r': return 0xffd02020;
    case 'g': return 0xff20a020;
    case 'b': return 0xff2040d0;
    case 'y': return 0xffe8d020;
    case 'o': return 0xffe08020;
    case 'c': return 0xff20b0c0;
    default: return 0;
  }
}

// Searched from the top without regard to case; the first match wins. A colour variant would be an
// entry of its own whose name ends in "C".
const picture_resource kPictures[] = {
    {"unknown",
     {"................", "......kkkk......", "....kkwwwwkk....", "...kwwkkkkwwk...", "...kwk....kwk...",
      "..........kwk...", ".........kwk....", "........kwk.....", ".......kwk......", ".......kwk......",
      "........k.......", "................", ".......kwk......", ".......kwk......", "........k.......",
      "................"}},
    {"pencil",
     {"................", "...........kk...", "..........krrk..", ".........kyykrk.", "........kyyyykk.",
      ".......kyyyyk...", "......kyyyyk....", ".....kyyyyk.....", "....kyyyyk......", "...kyyyyk.......",
      "...kwyyk........", "..kwwwk.........", "..kwwk..........", "..kkk...........", "..k.............",
      "................"}},
    {"no_pencil",
     {"................", "....rrrrrrrr....", "...rr......rr...", "..rrr.....krrr..", "..r.rr...kyrkr..",
      ".r...rr.kyyyk.r.", ".r....rryyyk..r.", ".r....krryk...r.", ".r...kyyrrk...r.", ".r..kyyyk.rr..r.",
      "..rkwyyk...rr.r.", "..rkwwk.....rrr.", "...rrk......rr..", "....rrrrrrrr....", "................",
      "................"}},
    {"repaint",
     {"................", "......kkkk......", "....kkggggkk....", "...kggkkkkggk...", "..kgk......kgk..",
      "..kgk.......k...", ".kgk............", ".kgk.......kkkkk", ".kgk........kggk", ".kgk.......kgggk",
      "..kgk.....kggkgk", "..kgk....kggk.k.", "...kggkkggk.....", "....kkggggk.....", "......kkkk......",
      "................"}},
    {"viewall",
     {"kkkkk......kkkkk", "kbbk........kbbk", "kbk..........kbk", "kk............kk", "k....kkkkkk....k",
      ".....kwwwwk.....", ".....kwllwk.....", ".....kwllwk.....", ".....kwllwk.....", ".....kwllwk.....",
      ".....kwwwwk.....", "k....kkkkkk....k", "kk............kk", "kbk..........kbk", "kbbk........kbbk",
      "kkkkk......kkkkk"}},
    {"measure",
     {"................", "................", "................", "kkkkkkkkkkkkkkkk", "kyyyyyyyyyyyyyyk",
      "kykyykyykyykyykk", "kykyykyykyykyykk", "kykyyyyykyyyyykk", "kykyyyyykyyyyykk", "kyyyyyyyyyyyyyyk",
      "kkkkkkkkkkkkkkkk", "................", "...k........k...", "..kkkkkkkkkkkk..", "...k........k...",
      "................"}},
    {"help",
     {"................", ".....bbbbbb.....", "...bbwwwwwwbb...", "..bwwwbbbbwwwb..", "..bwwb....bwwb..",
      "..........bwwb..", ".........bwwb...", "........bwwb....", ".......bwwb.....", ".......bwwb.....",
      ".......bbbb.....", "................", ".......bwwb.....", ".......bwwb.....", ".......bbbb.....",
      "................"}},
    {"warning",
     {".......kk.......", "......kyyk......", "......kyyk......", ".....kyyyyk.....", ".....kykkyk.....",
      "....kyykkyyk....", "....kyykkyyk....", "...kyyykkyyyk...", "...kyyykkyyyk...", "..kyyyykkyyyyk..",
      "..kyyyyyyyyyyk..", ".kyyyyykkyyyyyk.", ".kyyyyykkyyyyyk.", "kyyyyyyyyyyyyyyk", "kkkkkkkkkkkkkkkk",
      "................"}},
    {"error",
     {"................", ".....rrrrrr.....", "...rrrrrrrrrr...", "..rrrrrrrrrrrr..", "..rrwwrrrrwwrr..",
      ".rrrrwwrrwwrrrr.", ".rrrrrwwwwrrrrr.", ".rrrrrrwwrrrrrr.", ".rrrrrwwwwrrrrr.", ".rrrrwwrrwwrrrr.",
      "..rrwwrrrrwwrr..", "..rrrrrrrrrrrr..", "...rrrrrrrrrr...", ".....rrrrrr.....", "................",
      "................"}},
    {"routing",
     {"................", ".kk.............", ".kkk............", ".kkk............", "..bbbbbbbb......",
      "..........b.....", "...........b....", "............b...", "............b...", "............b...",
      "............b...", "...........b....", "..........b.....", "...bbbbbbb...kk.", "............kkk.",
      ".............kk."}},
    {"placement",
     {"................", "................", "..kkkkkkkkkkkk..", "..kddddddddddk..", ".kkddddddddddkk.",
      "..kddddddddddk..", ".kkddddddddddkk.", "..kddddddddddk..", ".kkddddddddddkk.", "..kddwwwwwdddk..",
      ".kkddddddddddkk.", "..kddddddddddk..", "..kkkkkkkkkkkk..", "................", "................",
      "................"}},
    {"pointer",
     {"k...............", "kk..............", "kwk.............", "kwwk............", "kwwwk...........",
      "kwwwwk..........", "kwwwwwk.........", "kwwwwwwk........", "kwwwwwwwk.......", "kwwwwwkkkk......",
      "kwwkwwk.........", "kwk.kwwk........", "kk..kwwk........", "k....kwwk.......", ".....kwwk.......",
      "......kk........"}},
    {"via0",
     {"................", "................", "................", "................", "................", "................", "................", ".......kk.......", ".......kk.......", "................", "................", "................", "................", "................", "................", "................"}},
    {"via2",
     {"................", "................", "................", "................", "................", "................", ".......kk.......", "......kkkk......", "......kkkk......", ".......kk.......", "................", "................", "................", "................", "................", "................"}},
    {"via4",
     {"................", "................", "................", "................", "................", "......kkkk......", ".....kkkkkk.....", ".....kkkkkk.....", ".....kkkkkk.....", ".....kkkkkk.....", "......kkkk......", "................", "................", "................", "................", "................"}},
    {"via6",
     {"................", "................", "................", ".......kk.......", ".....kkkkkk.....", "....kkkkkkkk....", "....kkkkkkkk....", "...kkkkkkkkkk...", "...kkkkkkkkkk...", "....kkkkkkkk....", "....kkkkkkkk....", ".....kkkkkk.....", ".......kk.......", "................", "................", "................"}},
    {"via8",
     {"................", "................", ".....kkkkkk.....", "....kkkkkkkk....", "...kkkkkkkkkk...", "..kkkkkkkkkkkk..", "..kkkkkkkkkkkk..", "..kkkkkkkkkkkk..", "..kkkkkkkkkkkk..", "..kkkkkkkkkkkk..", "..kkkkkkkkkkkk..", "...kkkkkkkkkk...", "....kkkkkkkk....", ".....kkkkkk.....", "................", "................"}},
    {"via10",
     {"................", "....kkkkkkkk....", "...kkkkkkkkkk...", "..kkkkkkkkkkkk..", ".kkkkkkkkkkkkkk.", ".kkkkkkkkkkkkkk.", ".kkkkkkkkkkkkkk.", ".kkkkkkkkkkkkkk.", ".kkkkkkkkkkkkkk.", ".kkkkkkkkkkkkkk.", ".kkkkkkkkkkkkkk.", ".kkkkkkkkkkkkkk.", "..kkkkkkkkkkkk..", "...kkkkkkkkkk...", "....kkkkkkkk....", "................"}},
};

// The names the program knows: pictures in colour, and the rest.
const char* const kColourNames[] = {"aligncomp", "copyroute", "critic",   "cutroute", "delseg",   "editroute", "flipcomp",
                                    "layer",     "lockcom",   "measure",  "movecomp", "moveroute", "pivcomp",  "pushcomp",
                                    "repaint",   "repstat",   "selcom",   "selgate",  "selnet",   "selpin",    "selrat",
                                    "selsub",    "selwir",    "tradecomp", "viewall"};
// A name here counts as known whether or not it is drawn above: "gear" has no drawing and yields a
// record with an empty picture and no message. "unknown" must stay listed, since the last fallback
// goes through load_listed too.
const char* const kPictureNames[] = {
    "aligncomp", "close",      "copyroute", "critic",    "cutroute",      "delseg",          "delsel",      "delta",
    "diaghatchpat", "editroute", "error",   "fixsel",    "flipcomp",      "gear",            "help",        "hlayer",
    "highlight", "horizpat",   "icon",      "layer",     "layer_icon",    "lockcom",         "measure",     "mouse",
    "moveroute", "movecomp",   "nolayer",   "no_pencil", "ortho",         "orthohatchpat",   "pencil",      "pivcomp",
    "placement", "placement_small", "pointer", "prompt", "prosel",        "pushcomp",        "repaint",     "repstat",
    "routing",   "routing_small", "seloff", "selon",     "selnet",        "selwir",          "selrat",      "selcom",
    "shadow_pencil", "slantleftpat", "slantrightpat", "spaceh", "spacev", "tradecomp",       "unknown",     "vertpat",
    "via0",      "via2",       "via4",      "via6",          "via8",            "via10",
    "viewall",   "view",       "vlayer",    "warning"};

// Compares with exact case, unlike the resource lookup.
template <size_t N>
bool listed(const char* const (&names)[N], const char* name) {
  for (const char* n : names)
    if (std::strcmp(n, name) == 0) return true;
  return false;
}

// Ties the name as it was asked for to its record. "Help" and "help" get an entry each, though
// both load the same drawing.
struct cache_entry {
  std::string name;
  gui_pixmap record;
};

// Newest first; entries stay for the run.
std::vector<std::unique_ptr<cache_entry>>& cache() {
  // Never deleted, so the records outlive the destruction of other static objects at exit. The
  // vector holds pointers, so an insertion at the front moves those and not the entries, and
  // record addresses handed out earlier stay valid.
  static auto* c = new std::vector<std::unique_ptr<cache_entry>>;
  return *c;
}

// Looks the name up in the lists the program knows; false when it is in
// neither.
bool load_listed(const char* name, gui_pixmap& record) {
  // When a colour name has no drawing, badPixmap is reported and the search goes on in the second
  // list. "layer" is in both lists and ends as known with an empty picture; "selgate" is in the
  // first only and ends with false.
  if (listed(kColourNames, name)) {
    if ((record.picture = load_bitmap_resource(name))) {
      record.colour = true;
      return true;
    }
    emit_message("badPixmap", name);
  }
  if (listed(kPictureNames, name)) {
    // The picture may be null here and the result is still true, so a caller that needs one must
    // test record.picture itself.
    record.picture = load_bitmap_resource(name);
    record.colour = false;
    return true;
  }
  return false;
}

}  // namespace

// Builds a fresh picture at each call and gives it to the caller; sharing is left to the cache.
// Null, for a null name or one without a drawing, is what sends get_named_bitmap on to its next
// source.
std::unique_ptr<gui_bitmap> load_bitmap_resource(const char* name) {
  if (!name) return nullptr;
  for (const picture_resource& p : kPictures) {
    if (strcasecmp(p.name, name) != 0) continue;
    auto b = std::make_unique<gui_bitmap>();
    b->width = 16, b->height = 16;
    b->pixels.reserve(256);
    // Pixels go in row by row, the order draw_pixmap indexes: row 2, column 3 becomes pixel 2 * 16
    // + 3 = 35.
    for (const char* row : p.rows)
      for (int x = 0; x < 16; ++x) b->pixels.push_back(colour_of(row[x]));
    return b;
  }
  return nullptr;
}

// For "pencil" the first call tries "pencilC", then loads "pencil" with colour false; later calls
// return that same record. The width and height pointers may be null.
gui_pixmap* get_named_bitmap(const char* name, int* width, int* height) {
  const std::string wanted = name ? name : "";
  gui_pixmap* found = nullptr;
  // The loop does not stop at a match, but an entry is added only after a miss, so at most one can
  // match.
  for (const std::unique_ptr<cache_entry>& e : cache())
    if (e->name == wanted) found = &e->record;
  if (!found) {
    // The entry enters the cache before its picture is sought, so a name that fails is remembered
    // too and its messages do not come again with the next request.
    cache().insert(cache().begin(), std::make_unique<cache_entry>());
    cache_entry& e = *cache().front();
    e.name = wanted;
    gui_pixmap& record = e.record;
    if ((record.picture = load_bitmap_resource((wanted + "C").c_str()))) {
      record.colour = true;
    } else if ((record.picture = load_bitmap_resource(wanted.c_str()))) {
      record.colour = false;
    } else {
      record.release();
      // Both direct loads of this name have failed by now, so the call mainly settles whether the
      // name is known; a known one keeps its empty picture.
      if (!load_listed(wanted.c_str(), record)) {
        emit_message("noSuchBitmap", wanted.c_str());
        // Being listed is not enough for the fallback: it must also have a picture, which
        // load_listed does not promise.
        if (!load_listed("unknown", record) || !record.picture) {
          emit_message("noSuchBitmap", "unknown");
          out_fprintf(stderr, "#Can't continue, exiting\n");
          throw ZORTerminationReason(15);
        }
      }
    }
    found = &record;
  }
  if (width) *width = found->width();
  if (height) *height = found->height();
  return found;
}

// The pen is changed only where an opaque pixel differs in colour from the one drawn before it, so
// a one-colour drawing sets it once.
void draw_pixmap(platform::canvas& c, const gui_pixmap& pixmap, int x, int y, std::optional<uint32_t> one_colour) {
  const gui_bitmap* b = pixmap.picture.get();
  if (!b) return;
  uint32_t pen_colour = 0;
  // Black is 0 as well, the starting value of pen_colour. Without this flag a picture whose first
  // opaque pixel is 'k' would be drawn with whatever pen the canvas had before.
  bool pen_set = false;
  for (int row = 0; row < b->height; ++row)
    for (int col = 0; col < b->width; ++col) {
      const uint32_t px = b->pixels[static_cast<size_t>(row * b->width + col)];
      if ((px >> 24) == 0) continue;
      const uint32_t rgb = one_colour ? *one_colour : px & 0xffffff;
      if (!pen_set || rgb != pen_colour) {
        platform::pen p;
        p.rgb = rgb;
        c.set_pen(p);
        pen_colour = rgb, pen_set = true;
      }
      c.point(x + col, y + row);
    }
}
