/*
 * Carries a session file's changes over to the loaded design. The session, the base design it
 * names and the loaded design's file are parsed into lists. The merge functions note on the base
 * where the session differs; the write functions compare base with loaded and, where the two
 * agree, write the session's version as commands to a scratch do file, run at the end. Changed
 * images and deleted keepouts reach the database earlier, through hooks. The base keeps pointers
 * into the session, so both must outlive the writing; placement is written before the network,
 * which reads its change flags.
 */
#include "reader/eco_input.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <tuple>

#include "database/figures/keepout_simplify.h"
#include "database/keywords.h"
#include "database/library.h"
#include "database/made_up_net_names.h"
#include "database/reader_state.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "database/rotate.h"
#include "output/wires_writer.h"
#include "reader/design_reader.h"
#include "reader/eco_tokenizer.h"
#include "reader/keepouts.h"
#include "reader/library_section.h"
#include "reader/reader_services.h"
#include "runtime/assertions.h"
#include "runtime/command_registry.h"
#include "runtime/messages.h"
#include "runtime/run_flags.h"
#include "runtime/controls.h"
#include "runtime/paths.h"
#include "runtime/token_reader.h"
#include "runtime/units.h"
#include "runtime/work_files.h"

// Set by cmd_eco for the length of a run, so that other code can ask whether one is under way.
bool eco_in_progress = false;
// Called with an image's name and its recorded text when a component takes the session's image.
// Null until cmd_eco sets it; the writers test for null, so without the hooks they only produce
// their files.
void (*eco_load_image_hook)(const char* name, const char* text) = nullptr;
// Called with the number a keepout has in the loaded design; eco_write_structure translates a
// positive session number before the call.
void (*eco_delete_keepout_hook)(int sequence) = nullptr;

namespace {

// The name table of the run being read; shapes refer to its entries.
EcoNameTable* run_names = nullptr;

// The kind decides how an entry is cleaned up: an image directory is removed with all it holds,
// the others as single files.
enum EcoScratchKind { kScratchUnknown = 0, kScratchImageDir = 1, kScratchWires = 2, kScratchDo = 3 };

// An entry is put on the list blank before its file is made and filled in afterwards, so an empty
// path means that nothing was made, and the clean-up passes it over.
struct EcoScratchFile {
  std::string path;
  int kind = kScratchUnknown;
};

// Newest first; kept across runs so that a failed run's files are removed
// by the next run that ends normally.
std::vector<EcoScratchFile>& scratch_files() {
  static std::vector<EcoScratchFile> files;
  return files;
}

// Keywords and unit words match without regard to case; image, component and pin names are
// compared elsewhere with their exact case.
bool same_word(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

// Needs only operator< of T, so it serves numbers, booleans and tuples alike. It gives -1, 0 or 1
// and avoids a subtraction, which could overflow for coordinates far apart.
template <typename T>
int three_way(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// Reports the message and leaves the run by an exception. Nothing after a call is executed, and
// the unwinding does not close a file opened with fopen, so the caller has to do that first.
[[noreturn]] void fail(const char* key, const char* arg = nullptr) {
  emit_message(key, arg);
  throw kEcoFailure;
}

// The next item of a list: true with its keyword read after its "(",
// false at the list's ")".  The end of input, or any other token (the
// message given), is a syntax error.
bool next_item(EcoTokenizer& t, const char* not_open) {
  const int kind = t.nextToken();
  if (kind == ECO_TOKEN_CLOSE) return false;
  if (kind == ECO_TOKEN_EOF) eco_syntax_error(t, "Unexpected EOF");
  if (kind != ECO_TOKEN_OPEN) eco_syntax_error(t, "%s", not_open);
  t.readKeyword();
  return true;
}

// Expects "(" as the next token, else the given syntax message.
void open_paren_or(EcoTokenizer& t, const char* message) {
  const int kind = t.nextToken();
  if (kind == ECO_TOKEN_EOF) eco_syntax_error(t, "Unexpected EOF");
  if (kind != ECO_TOKEN_OPEN) eco_syntax_error(t, "%s", message);
}

// "(resolution UNIT N)" after its keyword.  A session writes a section's
// numbers in database units of the resolution it gives; they are brought to
// the scale of the design files' numbers, which are the design's unit times
// the scale.  A session written for the design in another unit (mil against
// millimetres) counts N of its numbers to its own unit, so they are taken
// through the loaded design's unit table into the design's unit.  In a
// design file (numbers in its unit) it changes nothing.
// The unit word comes back; empty in a design file.
std::string read_section_resolution(EcoTokenizer& t) {
  if (!t.rawNumbers()) {
    if (!eco_skip_list(t)) eco_syntax_error(t, "Unexpected EOF");
    return {};
  }
  t.readKeyword();
  const std::string unit = t.token();
  const int resolution = t.readInt();
  if (resolution <= 0) eco_syntax_error(t, "Invalid integer");
  t.expect(")");
  // How many of the section's numbers make one design unit. With the same unit on both sides this
  // is N itself: for N = 10, a written 250 means 25 units.
  double per_design_unit = resolution;
  // A unit word that the table does not know, in the session or for the design, leaves N as it is,
  // since there is nothing to convert with.
  if (lookup_unit(unit.c_str()) != 0 && lookup_unit(master_unit_name()) != 0 &&
      !same_word(unit.c_str(), master_unit_name())) {
    // The lookup marks a design read as scaled: no design is being read here.
    const bool scaling = reader_scaling_flag;
    const double database_units_per_number = scale_for_unit(unit.c_str(), resolution);
    reader_scaling_flag = scaling;
    // For example, a master_resolution() of 1000 with 25.4 database units to one session number
    // gives 1000 / 25.4, about 39.37 session numbers to the design unit. A scale of zero or less
    // is not used, so the division is never by zero.
    if (database_units_per_number > 0) per_design_unit = master_resolution() / database_units_per_number;
  }
  t.setRawResolution(per_design_unit);
  return unit;
}

// A resolution given inside one entry (an image of a session's library)
// holds to the entry's end; the section's own holds again after it.
struct entry_resolution {
  EcoTokenizer& t;
  const double outer;
  // Takes the factor in force on entry; the destructor puts it back on every way out, an exception
  // included.
  explicit entry_resolution(EcoTokenizer& tokens) : t(tokens), outer(tokens.rawResolution()) {}
  ~entry_resolution() { t.setRawResolution(outer); }
  entry_resolution(const entry_resolution&) = delete;
  entry_resolution& operator=(const entry_resolution&) = delete;
};

// The named debugging controls (eco_verbose, eco_no_delete) count only while
// the debugging output is on.
bool debug_controls_enabled() { return trace_output_on; }
bool debug_control_set(const char* name) { return debug_controls_enabled() && get_ctrl_value(name) > 0; }

// A serial-node net is one the program made for a pin, not one the user
// added or removed: the comparison does not name it.
bool made_for_a_pin(const std::string& name) { return is_serial_node_net(nullptr, name.c_str()); }

// A new scratch path "<tmp>/<stem>.XXXXXX": a file, or a directory when
// `directory` is set; "" when none could be made.
std::string make_scratch(const char* stem, bool directory, bool* no_tmp) {
  *no_tmp = false;
  // no_tmp tells the caller which message to give: either the temporary directory itself is not
  // there, or only the entry in it could not be made.
  if (!ensure_temp_dir()) {
    *no_tmp = true;
    return {};
  }
  std::string templ = temporary_directory() + "/" + stem + ".XXXXXX";
  // mkstemp and mkdtemp write the final name over the X's, so the template is copied to a buffer
  // that may be written and ends in a NUL. The result is read back from the same buffer.
  std::vector<char> buffer(templ.begin(), templ.end());
  buffer.push_back('\0');
  if (directory) {
    if (!mkdtemp(buffer.data())) return {};
  } else {
    const int fd = mkstemp(buffer.data());
    if (fd < 0) return {};
    // The file stays on disk, empty, and holds the name; its users open it again by path.
    close(fd);
  }
  return buffer.data();
}

// The order of the lists does not count: both are sorted by name, then value, through pointers, so
// the lists themselves stay as they were read. A=1, B=2 and B=2, A=1 compare as 0. A list with
// fewer entries comes first, whatever it holds.
int compare_properties(const std::vector<EcoProperty>& a, const std::vector<EcoProperty>& b) {
  if (&a == &b) return 0;
  if (a.size() != b.size()) return three_way(a.size(), b.size());
  auto order = [](const EcoProperty* x, const EcoProperty* y) {
    const int n = x->name.compare(y->name);
    return n != 0 ? n < 0 : x->value < y->value;
  };
  std::vector<const EcoProperty*> sa, sb;
  for (const auto& p : a) sa.push_back(&p);
  for (const auto& p : b) sb.push_back(&p);
  std::sort(sa.begin(), sa.end(), order);
  std::sort(sb.begin(), sb.end(), order);
  for (size_t i = 0; i < sa.size(); ++i) {
    if (int d = sa[i]->name.compare(sb[i]->name)) return d;
    if (int d = sa[i]->value.compare(sb[i]->value)) return d;
  }
  return 0;
}

// Declared ahead because the two comparisons call each other: a shape compares its windows as a
// list, and the list compares its shapes together with their windows.
int compare_shapes(const std::vector<EcoShapeSlot>& a, const std::vector<EcoShapeSlot>& b);

// A shape, then its windows: a keepout with its window moved is another.
int compare_shape_and_windows(const EcoShape& a, const EcoShape& b) {
  if (int d = a.compare(b)) return d;
  return compare_shapes(a.windows, b.windows);
}

// Shapes have no natural order of their own: lists are compared position by
// position after sorting with the shape comparison itself.
int compare_shapes(const std::vector<EcoShapeSlot>& a, const std::vector<EcoShapeSlot>& b) {
  if (&a == &b) return 0;
  if (a.size() != b.size()) return three_way(a.size(), b.size());
  // The sort uses the same comparison as the walk below, so equal shapes meet at the same index of
  // both lists.
  auto order = [](const EcoShape* x, const EcoShape* y) { return compare_shape_and_windows(*x, *y) < 0; };
  std::vector<const EcoShape*> sa, sb;
  for (const auto& s : a) sa.push_back(s.get());
  for (const auto& s : b) sb.push_back(s.get());
  std::sort(sa.begin(), sa.end(), order);
  std::sort(sb.begin(), sb.end(), order);
  for (size_t i = 0; i < sa.size(); ++i)
    if (int d = compare_shape_and_windows(*sa[i], *sb[i])) return d;
  return 0;
}

// The first difference decides. A pin read from "spin" has no padstack or position and one read
// from "pin" has no shapes, so each form is compared by the fields it fills, while the others
// stand at their defaults on both sides.
int compare_pins(const EcoPin& a, const EcoPin& b) {
  if (int d = a.name.compare(b.name)) return d;
  if (int d = a.padstack.compare(b.padstack)) return d;
  if (int d = three_way(std::make_tuple(a.x, a.y, a.rotation), std::make_tuple(b.x, b.y, b.rotation))) return d;
  if (int d = compare_properties(a.properties, b.properties)) return d;
  return compare_shapes(a.shapes, b.shapes);
}

// Goes from the reader's scaled integers back to design units: a value equal to eco_scale prints
// as 1, half of it as 0.5. %g leaves off trailing zeros.
std::string length_text(int32_t value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value / double(eco_scale));
  return text;
}
void print_length(FILE* file, int value) { std::fputs(length_text(value).c_str(), file); }

}  // namespace

// Each name is held in its own heap string, so a returned pointer stays good while the table
// grows. The same name in the same case gives the same pointer back.
const std::string* EcoNameTable::find_or_add(const char* name) {
  for (const auto& n : names)
    if (*n == name) return n.get();
  names.push_back(std::make_unique<std::string>(name));
  return names.back().get();
}

// -- shapes -------------------------------------------------------------------------------------

namespace {
// Outside a run there is no table; the names then go to a static one, so a shape's layer pointer
// does not depend on the token it was read from.
const std::string* read_layer(EcoTokenizer& t) {
  t.readKeyword();
  static EcoNameTable fallback;
  return (run_names ? run_names : &fallback)->find_or_add(t.token());
}
}  // namespace

// The keyword has been read already; this takes the rest of the list through its ")". With
// with_layer false the layer pointer is left as it was.
void EcoRect::read(EcoTokenizer& t, bool with_layer) {
  if (with_layer) layer = read_layer(t);
  x1 = t.readCoord();
  y1 = t.readCoord();
  x2 = t.readCoord();
  y2 = t.readCoord();
  t.expect(")");
}

// Kinds are compared first, and the cast below is valid only because they are equal by then. The
// kind also keeps shapes of different sorts apart when a list is sorted.
int EcoRect::compare(const EcoShape& other) const {
  if (int d = three_way(kind(), other.kind())) return d;
  const auto& o = static_cast<const EcoRect&>(other);
  if (int d = three_way(x1, o.x1)) return d;
  if (int d = three_way(y1, o.y1)) return d;
  if (int d = three_way(x2, o.x2)) return d;
  return three_way(y2, o.y2);
}

// The shapes' print functions start with a space, so a caller can write its opening word without
// one and shapes can follow each other directly.
void EcoRect::print(FILE* file) const {
  std::fputs(" (rect ", file);
  if (layer) std::fprintf(file, " %s", layer->c_str());
  std::fputs(" ", file);
  print_length(file, x1);
  std::fputs(" ", file);
  print_length(file, y1);
  std::fputs(" ", file);
  print_length(file, x2);
  std::fputs(" ", file);
  print_length(file, y2);
  std::fputs(")", file);
}

// After the width come the points in pairs, with "(aperture_type round)" or "(aperture_type
// square)" allowed between the pairs. The loop only peeks at the end, and leaves both the ")" and
// the end of input to the expect after it.
void EcoPolygon::read(EcoTokenizer& t, bool with_layer) {
  if (with_layer) layer = read_layer(t);
  width = t.readCoord();
  for (;;) {
    const int next = t.peekToken();
    if (next == ECO_TOKEN_CLOSE || next == ECO_TOKEN_EOF) break;
    if (next == ECO_TOKEN_OPEN) {
      t.expect("(");
      t.readKeyword();
      if (!same_word(t.token(), "aperture_type")) eco_syntax_error(t, "unknown keyword");
      t.readKeyword();
      if (same_word(t.token(), "round")) aperture = 1;
      else if (same_word(t.token(), "square")) aperture = 2;
      else eco_syntax_error(t, "unknown aperture type");
      t.expect(")");
      continue;
    }
    const int x = t.readCoord();
    const int y = t.readCoord();
    points.emplace_back(x, y);
  }
  t.expect(")");
}

int EcoPolygon::compare(const EcoShape& other) const {
  if (int d = three_way(kind(), other.kind())) return d;
  const auto& o = static_cast<const EcoPolygon&>(other);
  if (int d = three_way(points.size(), o.points.size())) return d;
  if (int d = three_way(aperture, o.aperture)) return d;
  // The sizes are equal here, so one index serves both. Points are compared in written order: the
  // same outline begun at another corner counts as a different shape.
  for (size_t i = 0; i < points.size(); ++i) {
    if (int d = three_way(points[i].first, o.points[i].first)) return d;
    if (int d = three_way(points[i].second, o.points[i].second)) return d;
  }
  return 0;
}

namespace {
// Shared by polygon and path, which are printed alike but for the opening word. The width comes
// before the points, in the order in which read() takes them.
void print_points(FILE* file, const char* head, const EcoPolygon& p) {
  std::fputs(head, file);
  if (p.layer) std::fprintf(file, " %s", p.layer->c_str());
  std::fputs(" ", file);
  print_length(file, p.width);
  for (const auto& [x, y] : p.points) {
    std::fputs(" ", file);
    print_length(file, x);
    std::fputs(" ", file);
    print_length(file, y);
  }
  std::fputs(")", file);
}
}  // namespace

void EcoPolygon::print(FILE* file) const { print_points(file, " (poly", *this); }
void EcoPath::print(FILE* file) const { print_points(file, " (path", *this); }

// The centre is optional: "(circle S1 50)" leaves x and y at their defaults, while any word after
// the diameter means that both coordinates must follow.
void EcoCircle::read(EcoTokenizer& t, bool with_layer) {
  if (with_layer) layer = read_layer(t);
  diameter = t.readCoord();
  if (t.peekToken() == ECO_TOKEN_WORD) {
    x = t.readCoord();
    y = t.readCoord();
  }
  t.expect(")");
}

int EcoCircle::compare(const EcoShape& other) const {
  if (int d = three_way(kind(), other.kind())) return d;
  const auto& o = static_cast<const EcoCircle&>(other);
  return three_way(std::make_tuple(diameter, x, y), std::make_tuple(o.diameter, o.x, o.y));
}

// Diameter, x and y are all written even when the input gave no centre.
void EcoCircle::print(FILE* file) const {
  std::fputs(" (circle", file);
  if (layer) std::fprintf(file, " %s", layer->c_str());
  for (const int v : {diameter, x, y}) {
    std::fputs(" ", file);
    print_length(file, v);
  }
  std::fputs(")", file);
}

// Starts after the shape's "(" has been taken and reads through its ")". Four letters are enough
// for rect, poly and circ, so "rectangle" and "polygon" pass too, but path must be the whole word.
// A shape already in the slot is replaced.
void eco_read_shape(EcoShapeSlot& slot, EcoTokenizer& t) {
  t.readKeyword();
  const char* k = t.token();
  if (strncasecmp(k, "rect", 4) == 0) slot = std::make_unique<EcoRect>();
  else if (same_word(k, "path")) slot = std::make_unique<EcoPath>();
  else if (strncasecmp(k, "poly", 4) == 0) slot = std::make_unique<EcoPolygon>();
  else if (strncasecmp(k, "circ", 4) == 0) slot = std::make_unique<EcoCircle>();
  else eco_syntax_error(t, "Unknown keyword %s", k);
  slot->read(t, true);
}

// -- library and images -------------------------------------------------------------------------

namespace {
// "( SHAPE ) )" after a keyword whose list holds one shape, through the
// list's ")".  Board designs give a boundary or an outline entries after
// its shape (a clearance class): they say nothing the run compares.
void read_wrapped_shape(EcoTokenizer& t, EcoShapeSlot& slot) {
  open_paren_or(t, "Expecting an opening paren");
  eco_read_shape(slot, t);
  if (!eco_skip_list(t)) eco_syntax_error(t, "Unexpected EOF");
}

// After an entry's keyword in a keepout's list: a "(window SHAPE)" read
// into the keepout's windows (true); other entries are left to the caller.
bool read_keepout_window(EcoTokenizer& t, EcoShape& keepout) {
  if (!same_word(t.token(), "window")) return false;
  keepout.windows.emplace_back();
  read_wrapped_shape(t, keepout.windows.back());
  return true;
}

// A keepout's shape as the design file gives it: the shape, then its windows.
void print_keepout_shape(FILE* file, const EcoShape& keepout) {
  keepout.print(file);
  for (const auto& w : keepout.windows) {
    std::fputs(" (window", file);
    w->print(file);
    std::fputs(")", file);
  }
}

// Reads a pin in the "(spin NAME (shapes ...))" form after its keyword. The pin joins the image's
// list only when it has been read whole. It keeps a pointer to the image, which stays valid
// because the library reader allocates each image by itself.
void read_pin(EcoTokenizer& t, EcoImage& image) {
  if (t.nextToken() != ECO_TOKEN_WORD) eco_syntax_error(t, "Missing pin name");
  auto pin = std::make_unique<EcoPin>();
  pin->name = t.token();
  pin->image = &image;
  while (next_item(t, "unknown keyword")) {
    if (same_word(t.token(), "shapes")) {
      for (;;) {
        const int item = t.nextToken();
        if (item == ECO_TOKEN_CLOSE) break;
        if (item != ECO_TOKEN_OPEN) eco_syntax_error(t, "Unknown keyword %s", t.token());
        pin->shapes.emplace_back();
        eco_read_shape(pin->shapes.back(), t);
      }
    } else if (same_word(t.token(), "property")) {
      // A pin's own properties are passed over, so they take no part in comparing images.
      if (!eco_skip_list(t)) eco_syntax_error(t, "Unexpected EOF");
    } else {
      eco_syntax_error(t, "unknown keyword");
    }
  }
  image.pins.push_back(std::move(pin));
}

// "(pin PADSTACK [(rotate R)] NAME X Y ...)" after its keyword: a board
// image's pin.  Lists other than the rotation are passed over.
void read_padstack_pin(EcoTokenizer& t, EcoImage& image) {
  auto pin = std::make_unique<EcoPin>();
  pin->image = &image;
  t.readKeyword();
  pin->padstack = t.token();
  // Used twice, as option lists may stand before the pin name or after its coordinates. If both
  // places give a rotation, the later one holds.
  auto options = [&] {
    while (t.peekToken() == ECO_TOKEN_OPEN) {
      t.nextToken();
      t.readKeyword();
      if (same_word(t.token(), "rotate")) {
        // Kept in hundredths of the written angle, cut toward zero: 22.5 becomes 2250.
        pin->rotation = static_cast<int>(t.readReal() * 100);
        t.expect(")");
      } else if (!eco_skip_list(t)) {
        eco_syntax_error(t, "Unexpected EOF");
      }
    }
  };
  options();
  if (t.nextToken() != ECO_TOKEN_WORD) eco_syntax_error(t, "Missing pin name");
  pin->name = t.token();
  pin->x = t.readCoord();
  pin->y = t.readCoord();
  options();
  t.expect(")");
  image.pins.push_back(std::move(pin));
}

// An entry is a name and one or more words, which are joined by single spaces: "(TOL 5 mil)" gives
// the name TOL and the value "5 mil". The spacing in the file therefore makes no difference when
// values are compared. A list nested in an entry is a syntax error.
void read_properties(EcoTokenizer& t, std::vector<EcoProperty>& into) {
  for (;;) {
    const int kind = t.nextToken();
    if (kind == ECO_TOKEN_CLOSE) return;
    if (kind != ECO_TOKEN_OPEN) eco_syntax_error(t, kind == ECO_TOKEN_EOF ? "Unexpected EOF" : "Expecting an opening paren");
    EcoProperty p;
    t.readKeyword();
    p.name = t.token();
    t.readKeyword();
    p.value = t.token();
    for (;;) {
      const int w = t.nextToken();
      if (w == ECO_TOKEN_CLOSE) break;
      if (w != ECO_TOKEN_WORD) eco_syntax_error(t, "Unexpected EOF");
      p.value += ' ';
      p.value += t.token();
    }
    into.push_back(std::move(p));
  }
}

// The group points at pins already read, so an identical_pin entry must follow the pins it names;
// a pin not yet known ends the run with ecoNoShapePin. The pointers stay valid because each pin
// has its own allocation on the image's list.
void read_identical_group(EcoTokenizer& t, EcoImage& image) {
  EcoIdenticalPinGroup group;
  for (;;) {
    const int kind = t.nextToken();
    if (kind == ECO_TOKEN_CLOSE || kind == ECO_TOKEN_EOF) break;
    if (kind == ECO_TOKEN_WORD) {
      EcoPin* found = nullptr;
      for (auto& p : image.pins)
        if (p->name == t.token()) found = p.get();
      if (!found) fail("ecoNoShapePin", t.token());
      group.pins.push_back(found);
      continue;
    }
    // What is neither a word nor an end is taken as "(type ...)", whose "(" the loop has just
    // consumed.
    t.expect("type");
    t.readKeyword();
    if (same_word(t.token(), "weak")) group.join = 2;
    else if (same_word(t.token(), "must_join")) group.join = 1;
    else if (same_word(t.token(), "strong_join")) group.join = 3;
    else eco_syntax_error(t, "Unknown join type");
    t.expect(")");
  }
  image.identical.push_back(std::move(group));
}
}  // namespace

// Besides filling the lists, this records the entry as text from "(image " on. That text, and not
// one rebuilt from the lists, is what writeFile puts on disk and what eco_load_image reads into
// the database.
void EcoImage::read(EcoTokenizer& t) {
  const entry_resolution scope(t);
  t.startRecording("(image ");
  if (t.nextToken() != ECO_TOKEN_WORD) eco_syntax_error(t, "Missing image name");
  name = t.token();
  while (next_item(t, "Expecting an opening paren")) {
    const std::string k = t.token();
    // A session writes each changed image with the resolution of its
    // numbers; compared without it, an unchanged image in another unit or
    // resolution than the design's would count as changed.
    if (same_word(k.c_str(), "resolution")) {
      read_section_resolution(t);
    } else if (same_word(k.c_str(), "spin")) {
      read_pin(t, *this);
    } else if (same_word(k.c_str(), "pin")) {
      read_padstack_pin(t, *this);
    } else if (same_word(k.c_str(), "outline")) {
      read_wrapped_shape(t, outline);
    } else if (same_word(k.c_str(), "property")) {
      read_properties(t, properties);
    } else if (same_word(k.c_str(), "unit")) {
      t.readKeyword();
      unit = t.token();
      t.expect(")");
    } else if (same_word(k.c_str(), "new_image")) {
      new_image = true;
      t.expect(")");
    } else if (same_word(k.c_str(), "bend_keepout") || same_word(k.c_str(), "keepout")) {
      // Both words share this reading and differ only in the list that takes the shape.
      auto& list = same_word(k.c_str(), "keepout") ? keepouts : bend_keepouts;
      list.emplace_back();
      // A design may name an image keepout (often "") and give it rules or
      // windows after its shape; the shape and its windows are what the
      // comparison takes.
      if (t.peekToken() == ECO_TOKEN_WORD) t.nextToken();
      open_paren_or(t, "Expecting an opening paren");
      eco_read_shape(list.back(), t);
      while (next_item(t, "Expecting an opening paren"))
        if (!read_keepout_window(t, *list.back()) && !eco_skip_list(t)) eco_syntax_error(t, "Unexpected EOF");
    } else if (same_word(k.c_str(), "identical_pin")) {
      read_identical_group(t, *this);
    } else if (!eco_skip_list(t)) {
      eco_syntax_error(t, "Unexpected EOF");
    }
  }
  // Recording ends only here, after next_item has taken the image's own ")".
  t.stopRecording(text);
}

// Tells whether a component's image was changed. Properties and pins are sorted before they are
// matched, so giving them in another order is no change. The image's name is not part of the
// comparison.
int EcoImage::compare(const EcoImage& other) const {
  if (this == &other) return 0;
  if (int d = compare_properties(properties, other.properties)) return d;
  if (pins.size() != other.pins.size()) return three_way(pins.size(), other.pins.size());
  {
    auto order = [](const EcoPin* a, const EcoPin* b) { return a->name < b->name; };
    std::vector<const EcoPin*> a, b;
    for (const auto& p : pins) a.push_back(p.get());
    for (const auto& p : other.pins) b.push_back(p.get());
    std::sort(a.begin(), a.end(), order);
    std::sort(b.begin(), b.end(), order);
    for (size_t i = 0; i < a.size(); ++i)
      if (int d = compare_pins(*a[i], *b[i])) return d;
  }
  if (outline) {
    if (!other.outline) return 1;
    if (int d = outline->compare(*other.outline)) return d;
  }
  if (!keepouts.empty())
    if (int d = compare_shapes(keepouts, other.keepouts)) return d;
  if (!bend_keepouts.empty())
    if (int d = compare_shapes(bend_keepouts, other.bend_keepouts)) return d;
  return 0;
}

// Writes DIRECTORY/NAME.i over whatever is there. A buffered write may fail only when the file is
// closed, so both ferror and fclose are looked at; ferror is saved first because the stream is
// gone after fclose.
void EcoImage::writeFile(const std::string& directory) const {
  const std::string path = directory + "/" + name + ".i";
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) fail("ecoCannotOpen", path.c_str());
  std::fprintf(f, "%s\n", text.c_str());
  const bool bad = std::ferror(f) != 0;
  if (std::fclose(f) != 0 || bad) fail("ecoFileIOError", path.c_str());
}

// Images are added as heap objects, so pointers that placements hold to earlier ones survive the
// growth of the list. A name that is already there, compared with its case, ends the run with
// ecoDupImage.
void eco_read_library(EcoTokenizer& t, EcoImageList& images) {
  while (next_item(t, "Expecting an opening paren")) {
    if (same_word(t.token(), "image")) {
      auto image = std::make_unique<EcoImage>();
      image->read(t);
      for (const auto& i : images)
        if (i->name == image->name) fail("ecoDupImage", image->name.c_str());
      images.push_back(std::move(image));
    } else if (same_word(t.token(), "file")) {
      t.includeFile();
    } else if (same_word(t.token(), "resolution")) {
      read_section_resolution(t);
    } else if (!eco_skip_list(t)) {
      eco_syntax_error(t, "Unexpected EOF");
    }
  }
}

// -- placement ----------------------------------------------------------------------------------

namespace {
// Placeholder images of placements read before their library, per run.
EcoImageList& placeholders() {
  // Shared by the session and both designs of a run: an image name met again takes the same
  // placeholder. eco_resolve_images moves placements on to real images, and the end of the run
  // clears the list.
  static EcoImageList list;
  return list;
}

// Reads one "(place NAME X Y SIDE ANGLE ...)" after its keyword. Each becomes a placement of its
// own, and those of one component entry share its image.
void read_place(EcoTokenizer& t, EcoImage* image, EcoPlacementList& placement) {
  auto p = std::make_unique<EcoPlacement>();
  p->image = image;
  if (t.nextToken() != ECO_TOKEN_WORD) eco_syntax_error(t, "Missing instance name");
  p->name = t.token();
  // A name alone is a component without a position: it is listed with its coordinates, side and
  // rotation at their defaults.
  if (t.peekToken() == ECO_TOKEN_CLOSE) {
    t.nextToken();
    placement.push_back(std::move(p));
    return;
  }
  p->x = t.readCoord();
  p->y = t.readCoord();
  // Board designs place parts on the back too, and turn them by any angle
  // written as they please ("-90", "90.000000", "-21.5"): the angle is
  // taken modulo a turn.
  // The side words as the design reader takes them ("Front" too).
  t.readKeyword();
  if (same_word(t.token(), "back") || same_word(t.token(), "bottom")) p->back = true;
  else if (!same_word(t.token(), "front") && !same_word(t.token(), "top"))
    eco_syntax_error(t, ": got '%s' while expecting 'front'", t.token());
  t.readKeyword();
  char* end = nullptr;
  const double angle = std::strtod(t.token(), &end);
  // The inner fmod gives a value between -360 and 360 with the sign of the angle; adding 360 and
  // taking it again brings it into the range from 0 up to, but not including, 360. So -90 gives
  // 270, -21.5 gives 338.5 and 450 gives 90.
  const double turned = std::fmod(std::fmod(angle, 360.0) + 360.0, 360.0);
  // Checked before the result is used: no number at all, text left after the number, and "inf" or
  // "nan", which strtod accepts, are refused.
  if (end == t.token() || *end || !std::isfinite(angle)) eco_syntax_error(t, "Invalid rotation");
  p->rotation = turned;
  // Options until the placement's ")": the mirror and the status, which
  // the comparison and the commands take; a design's other options (part
  // numbers, lock types, properties) say nothing the run compares.
  for (;;) {
    const int kind = t.nextToken();
    if (kind == ECO_TOKEN_CLOSE) break;
    if (kind == ECO_TOKEN_WORD) eco_syntax_error(t, "Expecting a closing paren");
    if (kind == ECO_TOKEN_EOF) eco_syntax_error(t, "Unexpected EOF");
    t.readKeyword();
    if (same_word(t.token(), "mirror")) {
      t.readKeyword();
      // x is 1, y is 2 and xy is 3; eco_write_placement uses the number as an index to the words
      // it writes back.
      if (same_word(t.token(), "x")) p->mirror = 1;
      else if (same_word(t.token(), "y")) p->mirror = 2;
      else if (same_word(t.token(), "xy")) p->mirror = 3;
      else eco_syntax_error(t, "Invalid mirror specification");
      t.expect(")");
    } else if (same_word(t.token(), "status")) {
      t.readKeyword();
      // Other status words are let through and leave the status at its default.
      if (same_word(t.token(), "deleted")) p->status = 2;
      else if (same_word(t.token(), "added")) p->status = 1;
      else if (same_word(t.token(), "substituted")) p->status = 3;
      t.expect(")");
    } else if (!eco_skip_list(t)) {
      eco_syntax_error(t, "Unexpected EOF");
    }
  }
  placement.push_back(std::move(p));
}
}  // namespace

// A component entry groups the placements of one image: "(component IMAGE (place ...) (place
// ...))". The image is looked for among those read so far, then among the placeholders. If neither
// has it, a placeholder of that name is made, since a placement section may come before the
// library.
void eco_read_placement(EcoTokenizer& t, EcoImageList& images, EcoPlacementList& placement) {
  for (;;) {
    const int kind = t.nextToken();
    if (kind == ECO_TOKEN_CLOSE || kind == ECO_TOKEN_EOF) return;
    if (kind != ECO_TOKEN_OPEN) eco_syntax_error(t, "Expecting '('");
    t.readKeyword();
    if (same_word(t.token(), "resolution")) {
      read_section_resolution(t);
      continue;
    }
    if (!same_word(t.token(), "component")) {
      if (!eco_skip_list(t)) return;
      continue;
    }
    if (t.nextToken() != ECO_TOKEN_WORD) eco_syntax_error(t, "Missing component name");
    EcoImage* image = nullptr;
    for (const auto& i : images)
      if (i->name == t.token()) image = i.get();
    if (!image) {
      for (const auto& i : placeholders())
        if (i->name == t.token()) image = i.get();
    }
    if (!image) {
      placeholders().push_back(std::make_unique<EcoImage>());
      image = placeholders().back().get();
      image->name = t.token();
      image->placeholder = true;
    }
    for (;;) {
      const int item = t.nextToken();
      if (item == ECO_TOKEN_CLOSE || item == ECO_TOKEN_EOF) break;
      if (item != ECO_TOKEN_OPEN) eco_syntax_error(t, "Expecting an opening paren");
      t.readKeyword();
      if (same_word(t.token(), "place")) read_place(t, image, placement);
      else if (!eco_skip_list(t)) break;
    }
  }
}

// To be called once the library is read. A placement made with a placeholder gets the real image
// of that name, and a name that is not among the images ends the run with ecoNoImage. eco_run also
// resolves the session's placements with this, against the base design's images.
void eco_resolve_images(EcoPlacementList& placement, EcoImageList& images) {
  for (auto& p : placement) {
    if (!p->image) {
      report_unexpected_condition("src/reader/eco_input", __LINE__, "No images");
      continue;
    }
    if (!p->image->placeholder) continue;
    EcoImage* found = nullptr;
    for (const auto& i : images)
      if (i->name == p->image->name) found = i.get();
    if (!found) fail("ecoNoImage", p->image->name.c_str());
    p->image = found;
  }
}

// The name comes first, so sorting with this puts a list in name order, which the walk in
// eco_write_placement counts on. Coordinates and rotation must match exactly. Images are gone into
// only when the two placements point at different objects, as placements from different files
// usually do.
int EcoPlacement::compare(const EcoPlacement& other) const {
  if (int d = name.compare(other.name)) return d;
  if (int d = three_way(x, other.x)) return d;
  if (int d = three_way(y, other.y)) return d;
  if (int d = three_way(rotation, other.rotation)) return d;
  if (int d = three_way(back, other.back)) return d;
  if (int d = three_way(mirror, other.mirror)) return d;
  if (image == other.image) return 0;
  if (!image || !other.image) return image ? 1 : -1;
  return image->compare(*other.image);
}

// session_version stays unset for a component that the session left alone or does not list. It
// points to the session's own entry, so the session has to outlive its use. If the session lists a
// name twice, the first entry counts.
void eco_merge_placement(EcoDesign& base, const EcoSession& session) {
  for (auto& p : base.placement) {
    for (const auto& s : session.placement) {
      if (s->name != p->name) continue;
      if (p->compare(*s) != 0) p->session_version = s.get();
      break;
    }
  }
}

namespace {
// Emptied at the end of a run, so that the next run makes a directory of its own.
std::string& image_directory() {
  static std::string dir;
  return dir;
}

// The directory is made at the first changed image; a run without one creates none.
const std::string& ensure_image_directory() {
  std::string& dir = image_directory();
  if (!dir.empty()) return dir;
  bool no_tmp = false;
  scratch_files().insert(scratch_files().begin(), EcoScratchFile{});
  dir = make_scratch("eco_image", true, &no_tmp);
  if (no_tmp) fail("unableCreateTmp");
  if (dir.empty()) fail("ecoNoImageDir", temporary_directory().c_str());
  scratch_files().front() = EcoScratchFile{dir, kScratchImageDir};
  return dir;
}

// Sorts pointers and leaves the design's own list in reading order.
std::vector<EcoPlacement*> sorted_placements(EcoPlacementList& list) {
  std::vector<EcoPlacement*> out;
  for (auto& p : list) out.push_back(p.get());
  std::sort(out.begin(), out.end(), [](const EcoPlacement* a, const EcoPlacement* b) { return a->compare(*b) < 0; });
  return out;
}
}  // namespace

// Walks both lists in name order, as a merge does. A component that differs between base and
// loaded keeps what the loaded design gives it: changed_in_loaded is set, and the session's
// version is not written. eco_write_network reads that flag later. When either list is empty
// nothing is written and no flag is set.
void eco_write_placement(EcoDesign& base, EcoDesign& loaded, FILE* do_file) {
  if (base.placement.empty() || loaded.placement.empty()) return;
  const auto a = sorted_placements(base.placement);
  const auto b = sorted_placements(loaded.placement);
  size_t i = 0, j = 0;
  while (i < a.size()) {
    // With the loaded list used up, -1 treats the remaining base components as missing from it.
    const int order = j < b.size() ? a[i]->name.compare(b[j]->name) : -1;
    if (order < 0) {
      a[i++]->changed_in_loaded = true;
      continue;
    }
    // The component is in the loaded design only, so the session has no change for it.
    if (order > 0) { ++j; continue; }
    const EcoPlacement* s = a[i]->session_version;
    a[i]->changed_in_loaded = a[i]->compare(*b[j]) != 0;
    if (s && !a[i]->changed_in_loaded) {
      if (s->image && a[i]->image && s->image->compare(*a[i]->image) != 0) {
        // The image goes first: its file is written and the hook called while the do file is still
        // being made, so the database can know the image before the command that names it is run.
        s->image->writeFile(ensure_image_directory());
        if (eco_load_image_hook) eco_load_image_hook(s->image->name.c_str(), s->image->text.c_str());
        std::fprintf(do_file, "change component_image %s (component %s)\n",
                     design_name_text(s->image->name.c_str()).c_str(), design_name_text(s->name.c_str()).c_str());
      }
      // Dividing by eco_scale gives design units again, even for a session written in another
      // unit, because its coordinates were converted while they were read.
      std::fprintf(do_file, "place %s %g %g %s %g", design_name_text(s->name.c_str()).c_str(),
                   s->x / double(eco_scale), s->y / double(eco_scale), s->back ? "back" : "front", s->rotation);
      static const char* const kMirror[] = {"", " (mirror x)", " (mirror y)", " (mirror xy)"};
      // The range is tested before indexing; 0, no mirror, adds nothing to the command.
      if (s->mirror >= 1 && s->mirror <= 3) std::fputs(kMirror[s->mirror], do_file);
      std::fputs("\n", do_file);
    }
    ++i;
    ++j;
  }
}

// -- floor plan: rows, columns and component spacings ------------------------------------------

namespace {
struct alignment_word {
  const char* word;
  int value;
};
// Each value is the index of its word in kWritten below, so the two tables must be changed
// together. "bottom" and "bot" both give 2, and 2 is written back as "bot".
constexpr alignment_word kAlignments[] = {{"top", 1},   {"bottom", 2}, {"bot", 2},    {"left", 3},  {"right", 4},
                                          {"auto", 5},  {"origin", 6}, {"center", 7}, {"none", 0}};
const char* alignment_written(int value) {
  static const char* const kWritten[] = {"none", "top", "bot", "left", "right", "auto", "origin", "center"};
  return value >= 0 && value <= 7 ? kWritten[value] : "none";
}
// A rail holds its position as the index here plus one, which leaves 0 for a word that was not
// found.
const char* const kRailPositions[] = {"inside", "outside", "above_center", "below_center"};

// Words up to the list's ")".
void read_words(EcoTokenizer& t, std::vector<std::string>& into) {
  for (;;) {
    const int kind = t.nextToken();
    if (kind == ECO_TOKEN_CLOSE) return;
    if (kind == ECO_TOKEN_EOF) eco_syntax_error(t, "Unexpected EOF");
    into.push_back(t.token());
  }
}

// Rows and columns, and spacing distances, are given in the design's unit
// in either kind of file: their numbers are scaled while they are read.
struct scaled_numbers {
  EcoTokenizer& t;
  const bool raw;
  // Remembers how numbers were being read and puts that back at the end of the scope, so entries
  // after this one are read as before.
  explicit scaled_numbers(EcoTokenizer& tokens) : t(tokens), raw(tokens.rawNumbers()) { t.setRawNumbers(false); }
  ~scaled_numbers() { t.setRawNumbers(raw); }
  scaled_numbers(const scaled_numbers&) = delete;
  scaled_numbers& operator=(const scaled_numbers&) = delete;
};

// The only cluster type taken is "plan"; another type is a syntax error, while entries with other
// keywords are passed over.
void read_cluster(EcoTokenizer& t, EcoFloorPlan& plan) {
  EcoCluster c;
  if (t.nextToken() != ECO_TOKEN_WORD) eco_syntax_error(t, "Missing cluster name");
  c.name = t.token();
  while (next_item(t, "Expecting an opening paren")) {
    if (same_word(t.token(), "comp")) {
      read_words(t, c.components);
    } else if (same_word(t.token(), "type")) {
      t.readKeyword();
      if (!same_word(t.token(), "plan")) eco_syntax_error(t, "Unsupported floor plan cluster type");
      c.plan = true;
      t.expect(")");
    } else if (!eco_skip_list(t)) {
      eco_syntax_error(t, "Unexpected EOF");
    }
  }
  plan.clusters.push_back(std::move(c));
}

// Reads name, layer, width, position and offset in that fixed order. The layer goes through the
// run's name table, as a shape's does.
void read_rail(EcoTokenizer& t, EcoRail& rail) {
  t.readKeyword();
  rail.name = t.token();
  rail.layer = read_layer(t);
  rail.width = t.readCoord();
  t.readKeyword();
  rail.position = 0;
  // "inside" gives 1 and "below_center" gives 4; a value still at 0 afterwards is the error case.
  for (int i = 0; i < 4; ++i)
    if (same_word(t.token(), kRailPositions[i])) rail.position = i + 1;
  if (!rail.position) eco_syntax_error(t, "Unknown rail position");
  rail.offset = t.readCoord();
  // Whatever follows the offset has to be the single word "sharable".
  if (t.peekToken() != ECO_TOKEN_CLOSE) {
    t.expect("sharable");
    rail.sharable = true;
  }
  t.expect(")");
}

// kind is 1 for a row and 2 for a column, which is how print tells them apart. The entries may
// come in any order, and the row joins the plan only when its ")" has been read. The scaled
// numbers hold for the whole entry, the rail's width and offset included.
void read_row_column(EcoTokenizer& t, EcoFloorPlan& plan, int kind) {
  const scaled_numbers scaled(t);
  auto r = std::make_unique<EcoRowColumn>();
  r->kind = kind;
  if (t.nextToken() != ECO_TOKEN_WORD) eco_syntax_error(t, "Missing row/column name");
  r->name = t.token();
  while (next_item(t, "Expecting an opening paren")) {
    const std::string k = t.token();
    if (same_word(k.c_str(), "area")) {
      r->x1 = t.readCoord(), r->y1 = t.readCoord(), r->x2 = t.readCoord(), r->y2 = t.readCoord();
      t.expect(")");
    } else if (same_word(k.c_str(), "allow_type")) {
      read_words(t, r->allowed_types);
    } else if (same_word(k.c_str(), "allow_orient")) {
      read_words(t, r->allowed_orients);
    } else if (same_word(k.c_str(), "attached_comp")) {
      read_words(t, r->attached);
    } else if (same_word(k.c_str(), "alignment")) {
      t.readKeyword();
      // -1 marks "no match", because 0 is the valid value of "none".
      int value = -1;
      for (const alignment_word& a : kAlignments)
        if (value < 0 && same_word(t.token(), a.word)) value = a.value;
      if (value < 0) eco_syntax_error(t, "Invalid alignment specification");
      r->alignment = value;
      t.expect(")");
    } else if (same_word(k.c_str(), "max_util")) {
      r->max_util = static_cast<float>(t.readReal());
      t.expect(")");
    } else if (same_word(k.c_str(), "add_rail")) {
      r->rail = std::make_unique<EcoRail>();
      read_rail(t, *r->rail);
    } else if (!eco_skip_list(t)) {
      eco_syntax_error(t, "Unexpected EOF");
    }
  }
  plan.rows.push_back(std::move(r));
}

// Each branch leaves its entry's ")" to the one expect at the end of the loop. "(distance 5)" sets
// the first distance alone, while "(type A B)" needs both words.
void read_spacing(EcoTokenizer& t, EcoFloorPlan& plan) {
  auto sp = std::make_unique<EcoComponentSpacing>();
  while (next_item(t, "Unrecognized keyword")) {
    const std::string k = t.token();
    if (same_word(k.c_str(), "type")) {
      t.readKeyword();
      sp->type1 = t.token();
      t.readKeyword();
      sp->type2 = t.token();
    } else if (same_word(k.c_str(), "distance")) {
      // The design's own form may give one distance, the second then 0.
      const scaled_numbers scaled(t);
      sp->distance1 = t.readCoord();
      if (t.peekToken() != ECO_TOKEN_CLOSE) sp->distance2 = t.readCoord();
    } else if (same_word(k.c_str(), "allow_overlap")) {
      sp->allow_overlap = true;
    } else {
      eco_syntax_error(t, "Unrecognized keyword");
    }
    t.expect(")");
  }
  plan.spacings.push_back(std::move(sp));
}

// Used for rows and for spacings. The order in the file does not count: a shorter list comes
// first, and lists of equal length are compared pair by pair after sorting by the items' own
// compare.
template <typename T>
int compare_lists(const std::vector<std::unique_ptr<T>>& a, const std::vector<std::unique_ptr<T>>& b) {
  if (&a == &b) return 0;
  if (int d = three_way(a.size(), b.size())) return d;
  auto sorted = [](const std::vector<std::unique_ptr<T>>& list) {
    std::vector<const T*> out;
    for (const auto& x : list) out.push_back(x.get());
    std::stable_sort(out.begin(), out.end(), [](const T* p, const T* q) { return p->compare(*q) < 0; });
    return out;
  };
  const auto x = sorted(a), y = sorted(b);
  for (size_t i = 0; i < x.size(); ++i)
    if (int d = x[i]->compare(*y[i])) return d;
  return 0;
}
}  // namespace

void eco_read_floor_plan(EcoFloorPlan& plan, EcoTokenizer& t) {
  // Tells the two kinds of file apart: a word outside the list below is skipped in a design but is
  // a syntax error in a session.
  const bool session = t.rawNumbers();
  while (next_item(t, "Unrecognized keyword")) {
    const std::string k = t.token();
    if (same_word(k.c_str(), "cluster")) {
      read_cluster(t, plan);
    } else if (same_word(k.c_str(), "row") || same_word(k.c_str(), "column")) {
      read_row_column(t, plan, same_word(k.c_str(), "row") ? 1 : 2);
    } else if (same_word(k.c_str(), "component_spacing")) {
      read_spacing(t, plan);
    } else if (same_word(k.c_str(), "resolution") || same_word(k.c_str(), "unit") ||
               same_word(k.c_str(), "io_port_type") || same_word(k.c_str(), "row_column_cluster") || !session) {
      // A floor plan holds more than the comparison reads (row and column
      // clusters, port types, thresholds, the unit its rows are written
      // in, which is the design's): those are skipped, as the sections of a
      // design that the run does not compare are.
      if (!eco_skip_list(t)) eco_syntax_error(t, "Unexpected EOF");
    } else {
      eco_syntax_error(t, "Unrecognized keyword");
    }
  }
}

int EcoRowColumn::compare(const EcoRowColumn& other) const {
  if (int d = three_way(kind, other.kind)) return d;
  if (int d = name.compare(other.name)) return d;
  if (int d = three_way(alignment, other.alignment)) return d;
  // The difference is cut to an int after scaling by 10000, so values closer than 0.0001 count as
  // equal: 0.80 against 0.75 gives about 500, while 0.80000 against 0.80005 gives 0.
  if (int d = static_cast<int>((max_util - other.max_util) * 10000)) return d;
  if (int d = three_way(x1, other.x1)) return d;
  if (int d = three_way(y1, other.y1)) return d;
  if (int d = three_way(x2, other.x2)) return d;
  return three_way(y2, other.y2);
}

// Writes one define command on a single line. Optional parts appear only when they were given; the
// alignment is always written, as "none" if need be.
void EcoRowColumn::print(FILE* file) const {
  auto length = [&](int v) { print_length(file, v); };
  std::fprintf(file, "define (%s %s (area ", kind == 1 ? "row" : "column", name.c_str());
  length(x1), std::fputs(" ", file), length(y1), std::fputs(" ", file), length(x2), std::fputs(" ", file), length(y2);
  std::fputs(")", file);
  if (!allowed_types.empty()) {
    std::fputs(" (allow_type", file);
    for (const std::string& w : allowed_types) std::fprintf(file, " %s", w.c_str());
    std::fputs(")", file);
  }
  std::fprintf(file, " (alignment %s)", alignment_written(alignment));
  if (!allowed_orients.empty()) {
    std::fputs(" (allow_orient", file);
    for (const std::string& w : allowed_orients) std::fprintf(file, " %s", w.c_str());
    std::fputs(")", file);
  }
  if (rail) {
    std::fprintf(file, " (add_rail %s %s ", rail->name.c_str(), rail->layer ? rail->layer->c_str() : "");
    length(rail->width);
    // Clamped so that a position outside 1 to 4 cannot index beyond the table.
    std::fprintf(file, " %s ", kRailPositions[std::clamp(rail->position, 1, 4) - 1]);
    length(rail->offset);
    if (rail->sharable) std::fputs(" sharable", file);
    std::fputs(")", file);
  }
  if (max_util > 0) std::fprintf(file, " (max_util %g)", max_util);
  if (!attached.empty()) {
    std::fputs(" (attached_comp", file);
    for (const std::string& w : attached) std::fprintf(file, " %s", w.c_str());
    std::fputs(")", file);
  }
  std::fputs(")\n", file);
}

// The pair of types has no direction: minmax puts each side's two names in order first, so types A
// B and B A compare as equal.
int EcoComponentSpacing::compare(const EcoComponentSpacing& other) const {
  if (int d = three_way(distance1, other.distance1)) return d;
  if (int d = three_way(distance2, other.distance2)) return d;
  if (int d = three_way(allow_overlap, other.allow_overlap)) return d;
  const auto [a1, a2] = std::minmax(type1, type2);
  const auto [b1, b2] = std::minmax(other.type1, other.type2);
  if (int d = a1.compare(b1)) return d;
  return a2.compare(b2);
}

// Both distances are written even when the input gave one; the second then goes out at its
// default.
void EcoComponentSpacing::print(FILE* file) const {
  std::fputs("define (component_spacing", file);
  // Without types the rule is every pair's, as the design gave it.
  if (!type1.empty()) std::fprintf(file, " (type %s %s)", type1.c_str(), type2.c_str());
  std::fputs(" (distance ", file);
  print_length(file, distance1);
  std::fputs(" ", file);
  print_length(file, distance2);
  std::fputs(")", file);
  if (allow_overlap) std::fputs(" (allow_overlap)", file);
  std::fputs(")\n", file);
}

// Null means that the session changed nothing there. Otherwise only a pointer to the session's
// list is kept, so the session has to outlive the base's use of it.
void eco_merge_floor_plan(EcoFloorPlan& base, const EcoFloorPlan& session) {
  if (compare_lists(base.rows, session.rows) != 0) base.session_rows = &session.rows;
  if (compare_lists(base.spacings, session.spacings) != 0) base.session_spacings = &session.spacings;
}

// Rows are carried over as a whole: if the loaded design's rows are no longer those of the base,
// none of the session's are written. Otherwise all rows and columns are deleted and the session's
// full set is defined anew. Spacings are judged by themselves and are defined without a delete
// before them.
void eco_write_floor_plan(EcoFloorPlan& base, EcoFloorPlan& loaded, FILE* do_file) {
  if (base.session_rows && !base.session_rows->empty() && compare_lists(base.rows, loaded.rows) == 0) {
    std::fputs("delete all rows\ndelete all columns\n", do_file);
    std::vector<const EcoRowColumn*> rows;
    for (const auto& r : *base.session_rows) rows.push_back(r.get());
    std::stable_sort(rows.begin(), rows.end(),
                     [](const EcoRowColumn* a, const EcoRowColumn* b) { return a->compare(*b) < 0; });
    for (const EcoRowColumn* r : rows) r->print(do_file);
  }
  if (base.session_spacings && compare_lists(base.spacings, loaded.spacings) == 0)
    for (const auto& sp : *base.session_spacings) sp->print(do_file);
}

// -- structure: boundaries and keepouts --------------------------------------------------------

namespace {
// Design mode counts keepouts from 1 per file; session mode (-1) takes the
// numbers the session gives.
int keepout_counter = 0;
// The sign alone tells the mode. A design's count starts at 0 and only rises, so it cannot be
// taken for a session's.
bool session_numbering() { return keepout_counter < 0; }
// The unit of the structure section's resolution, empty until it gives one.
std::string structure_unit;

// One table serves reading and writing: keepout_kind finds the number for a word, and keepout_word
// the word for a number.
struct keepout_keyword {
  const char* word;
  int kind;
};
constexpr keepout_keyword kKeepoutKeywords[] = {
    {"deleted_keepout", kEcoDeletedKeepout}, {"keepout", kEcoKeepout},           {"bend_keepout", kEcoBendKeepout},
    {"via_keepout", kEcoViaKeepout},         {"wire_keepout", kEcoWireKeepout}, {"place_keepout", kEcoPlaceKeepout},
    {"elongate_keepout", kEcoElongateKeepout}, {"horizontal_keepout", kEcoHorizontalKeepout},
    {"vertical_keepout", kEcoVerticalKeepout},
};
// Depends on the order of the kind numbers: those up to kEcoPlaceKeepout are compared, and those
// above it are not. A new kind has to be numbered on the side where it belongs.
bool compared_kind(int kind) { return kind <= kEcoPlaceKeepout; }
const char* keepout_word(int kind) {
  for (const keepout_keyword& k : kKeepoutKeywords)
    if (k.kind == kind) return k.word;
  return "keepout";
}
// 0 means that the word is no keepout, and eco_read_structure tests for it that way, so no kind
// may have that number.
int keepout_kind(const char* word) {
  for (const keepout_keyword& k : kKeepoutKeywords)
    if (same_word(word, k.word)) return k.kind;
  return 0;
}

// Kinds that are not compared are left out, so a loaded design that dropped such a keepout still
// matches its base.
std::vector<const EcoKeepout*> sorted_keepouts(const EcoKeepoutList& list) {
  std::vector<const EcoKeepout*> out;
  for (const auto& k : list)
    if (compared_kind(k->kind)) out.push_back(k.get());
  std::stable_sort(out.begin(), out.end(),
                   [](const EcoKeepout* a, const EcoKeepout* b) { return a->compare(*b) < 0; });
  return out;
}

int compare_keepout_lists(const EcoKeepoutList& a, const EcoKeepoutList& b) {
  if (&a == &b) return 0;
  const auto x = sorted_keepouts(a), y = sorted_keepouts(b);
  if (int d = three_way(x.size(), y.size())) return d;
  for (size_t i = 0; i < x.size(); ++i)
    if (int d = x[i]->compare(*y[i])) return d;
  return 0;
}

// Two missing shapes are equal, and a missing one comes before one that is there.
int compare_slots(const EcoShape* a, const EcoShape* b) {
  if (!a || !b) return three_way(a != nullptr, b != nullptr);
  return compare_shape_and_windows(*a, *b);
}
}  // namespace

namespace {
// A session keepout's rule, after its word "rule", through its ")": read
// by the keepout's own rule reader, its lengths brought to the define
// line's numbers as the tokenizer brings the shape's, and given back as
// the clauses the define line carries.
std::string session_rule_clauses(EcoTokenizer& t) {
  // The list is recorded while it is skipped; the text is then read a second time, by the rule
  // reader, as a work file of its own.
  t.startRecording(nullptr);
  const bool closed = eco_skip_list(t);
  std::string text;
  t.stopRecording(text);
  if (!closed) eco_syntax_error(t, "Unexpected EOF");
  section_unit_scope scope;
  reader_scaling_flag = true;
  // Brings the rule's lengths to the same scale as the shape's. With 10 session numbers to the
  // design unit the factor is eco_scale / 10, so a written 25 becomes 2.5 times eco_scale, which
  // length_text prints as 2.5. In a session without a resolution the numbers are taken as they
  // stand.
  reader_scale_factor = !t.rawNumbers() ? eco_scale : t.rawResolution() > 0 ? eco_scale / t.rawResolution() : 1.0;
  // The gap reader also sets the design's own buried via gap, and the
  // precision grid snaps database units: neither concerns this scratch read.
  const pcb_rule_typ design_gaps = pcb_rule;
  const int32_t grid = precision_grid;
  precision_grid = 0;
  rule_typ* rule = clone_rule(nullptr);
  int result = push_work_file("", nullptr, -1, text.c_str(), nullptr);
  if (result == 0) {
    result = read_keepout_rule(rule);
    pop_work_file();
  }
  // The grid and the design's gaps are put back, and the scratch rule is freed, before a bad rule
  // is reported, so the error leaves those settings as they were.
  precision_grid = grid;
  pcb_rule = design_gaps;
  std::string clauses = result == 0 ? keepout_rule_clauses(rule, length_text) : std::string();
  destroy_rule(rule);
  if (result != 0) eco_syntax_error(t, "Bad rule");
  return clauses;
}
}  // namespace

// To be called before each design is read: it starts the count afresh and forgets the unit of the
// structure read before.
void eco_number_keepouts_as_design() {
  keepout_counter = 0;
  structure_unit.clear();
}
void eco_number_keepouts_as_session() {
  keepout_counter = -1;
  structure_unit.clear();
}

// Reads an optional name, the shape, then further entries in any order through the keepout's ")".
// In a design each call counts one up, whatever the kind, so keepouts are numbered 1, 2, 3 in file
// order unless a sequence_number entry replaces the counted value. In a session a keepout with
// neither a name nor a number ends the run with ecoNoSeqNo.
void EcoKeepout::read(EcoTokenizer& t) {
  bool needs_number = false;
  const int next = t.peekToken();
  if (next == ECO_TOKEN_WORD) {
    t.nextToken();
    name = t.token();
  } else if (session_numbering()) {
    needs_number = true;
  }
  if (!session_numbering()) sequence = ++keepout_counter;
  t.expect("(");
  eco_read_shape(shape, t);
  for (;;) {
    const int kind = t.peekToken();
    if (kind == ECO_TOKEN_CLOSE) break;
    if (kind == ECO_TOKEN_EOF) eco_syntax_error(t, "Unexpected EOF");
    if (kind != ECO_TOKEN_OPEN) eco_syntax_error(t, "Garbage");
    t.expect("(");
    t.readKeyword();
    // A design file may number its keepouts too (the design reader takes
    // the number), so the number is read in either file.  Windows belong
    // to the shape; other entries (rules, types) change nothing the
    // comparison sees.
    if (same_word(t.token(), "sequence_number")) {
      sequence = t.readInt();
      needs_number = false;
      t.expect(")");
    } else if (session_numbering() && same_word(t.token(), "rule")) {
      rule = session_rule_clauses(t);
    } else if (session_numbering() &&
               (same_word(t.token(), "type") || same_word(t.token(), "attr") ||
                (same_word(t.token(), "place_rule") &&
                 (structure_unit.empty() || same_word(structure_unit.c_str(), master_unit_name()))))) {
      // Entries the define line's keepout reader checks.  A place rule's
      // lengths are in the section's unit, which the define line reads
      // only when it is the design's own.
      t.startRecording((std::string(" (") + t.token()).c_str());
      const bool closed = eco_skip_list(t);
      std::string entry;
      t.stopRecording(entry);
      if (!closed) eco_syntax_error(t, "Unexpected EOF");
      words += entry;
    } else if (!read_keepout_window(t, *shape) && !eco_skip_list(t)) {
      eco_syntax_error(t, "Unexpected EOF");
    }
  }
  t.expect(")");
  if (needs_number) fail("ecoNoSeqNo");
}

// Name, number and rule are left out, so the same shape under another number compares as equal.
// eco_write_structure uses this to find a base keepout in the loaded design.
int EcoKeepout::compare(const EcoKeepout& other) const {
  if (int d = three_way(kind, other.kind)) return d;
  return compare_slots(shape.get(), other.shape.get());
}

// Reads entries through the structure's ")". For a session's wrapping lists it calls itself on the
// same structure, so the items end up together, whichever list they stood in.
void eco_read_structure(EcoStructure& structure, EcoTokenizer& t) {
  for (;;) {
    const int kind = t.nextToken();
    if (kind == ECO_TOKEN_CLOSE || kind == ECO_TOKEN_EOF) return;
    if (kind != ECO_TOKEN_OPEN) eco_syntax_error(t, "Expecting an opening paren");
    t.readKeyword();
    const std::string k = t.token();
    const int keepout = keepout_kind(k.c_str());
    if (same_word(k.c_str(), "via")) {
      std::vector<std::string> vias;
      for (;;) {
        const int v = t.nextToken();
        if (v == ECO_TOKEN_CLOSE) break;
        if (v == ECO_TOKEN_EOF) eco_syntax_error(t, "Unexpected EOF");
        if (v != ECO_TOKEN_WORD) eco_syntax_error(t, "Garbage");
        vias.push_back(t.token());
      }
      structure.via_lists.push_back(std::move(vias));
    } else if (same_word(k.c_str(), "boundary") || same_word(k.c_str(), "place_boundary")) {
      EcoShapeSlot& slot = same_word(k.c_str(), "boundary") ? structure.boundary : structure.place_boundary;
      read_wrapped_shape(t, slot);
    } else if (same_word(k.c_str(), "resolution")) {
      structure_unit = read_section_resolution(t);
    } else if (keepout == kEcoDeletedKeepout && session_numbering()) {
      // One entry may name several keepouts: "(deleted_keepout 3 7)" gives two records without a
      // shape, numbered 3 and 7.
      for (;;) {
        const int v = t.peekToken();
        if (v == ECO_TOKEN_CLOSE) break;
        if (v == ECO_TOKEN_EOF) eco_syntax_error(t, "Unexpected EOF");
        auto deleted = std::make_unique<EcoKeepout>();
        deleted->kind = kEcoDeletedKeepout;
        deleted->sequence = t.readInt();
        structure.keepouts.push_back(std::move(deleted));
      }
      t.expect(")");
    } else if (keepout && keepout != kEcoDeletedKeepout) {
      auto k2 = std::make_unique<EcoKeepout>();
      k2->kind = keepout;
      k2->read(t);
      structure.keepouts.push_back(std::move(k2));
    } else if (session_numbering() && !same_word(k.c_str(), "layer") && !same_word(k.c_str(), "rule") &&
               !same_word(k.c_str(), "resolution")) {
      // A session wraps some of its structure items in lists of their
      // own: their contents are items of the structure, through the
      // list's own ")".
      eco_read_structure(structure, t);
    } else if (!eco_skip_list(t)) {
      return;
    }
  }
}

// A session without a boundary leaves the base's as it is. Where the base has none the change is
// flagged in any case; if the session has none either, the writer finds a null shape and writes
// nothing. The keepouts are not compared here, only pointed at, so the session has to stay alive.
void eco_merge_structure(EcoStructure& base, const EcoStructure& session) {
  auto merge = [](const EcoShapeSlot& own, const EcoShapeSlot& theirs, bool& changed, const EcoShape*& kept) {
    if (!own || (theirs && own->compare(*theirs) != 0)) {
      changed = true;
      kept = theirs.get();
    }
  };
  merge(base.boundary, session.boundary, base.boundary_changed, base.session_boundary);
  merge(base.place_boundary, session.place_boundary, base.place_boundary_changed, base.session_place_boundary);
  base.session_keepouts = &session.keepouts;
}

// Each boundary, and the keepouts as a group, are carried over only if the loaded design still has
// what the base had. For keepouts the test covers the whole list: one compared keepout added,
// moved or removed in the loaded design stops them all, deletions included.
void eco_write_structure(EcoStructure& base, EcoStructure& loaded, FILE* do_file) {
  auto boundary = [&](bool changed, const EcoShape* theirs, const EcoShapeSlot& own, const EcoShapeSlot& now,
                      const char* word) {
    if (!changed || !theirs) return;
    if (compare_slots(own.get(), now.get()) != 0) return;
    std::fprintf(do_file, "define (%s", word);
    theirs->print(do_file);
    std::fputs(")\n", do_file);
  };
  boundary(base.boundary_changed, base.session_boundary, base.boundary, loaded.boundary, "boundary");
  boundary(base.place_boundary_changed, base.session_place_boundary, base.place_boundary, loaded.place_boundary,
           "place_boundary");
  if (!base.session_keepouts || compare_keepout_lists(base.keepouts, loaded.keepouts) != 0) return;
  // A session's number names a keepout of the base design; the loaded
  // design may hold the same keepouts in another order, or without one the
  // comparison passes over, so each number goes to the loaded design's
  // keepout of the same kind and shape.  A number that names none there
  // is left off: the keepout is new to the loaded design.
  std::vector<std::pair<int, int>> loaded_number;
  // Each loaded keepout can be taken once, so two of the same shape get different numbers. For
  // example, the base has shape A as 1 and B as 2, the loaded design B as 1 and A as 2: the pairs
  // are 1 to 2 and 2 to 1, and a session keepout numbered 2 is written with sequence_number 1.
  std::vector<bool> taken(loaded.keepouts.size(), false);
  for (const auto& b : base.keepouts) {
    if (b->sequence <= 0) continue;
    for (size_t i = 0; i < loaded.keepouts.size(); ++i)
      if (!taken[i] && b->compare(*loaded.keepouts[i]) == 0) {
        taken[i] = true;
        loaded_number.push_back({b->sequence, loaded.keepouts[i]->sequence});
        break;
      }
  }
  // Gives 0 for a number without a partner, which the code below treats as no number.
  auto in_loaded = [&](int sequence) {
    for (const auto& [from, to] : loaded_number)
      if (from == sequence) return to;
    return 0;
  };
  for (const auto& k : *base.session_keepouts) {
    if (k->kind == kEcoDeletedKeepout) {
      // A base keepout the loaded design lacks has nothing there to go.
      const int sequence = k->sequence > 0 ? in_loaded(k->sequence) : k->sequence;
      // The deletion takes effect at once through the hook, before any define in the do file is
      // run. A session number of zero or less is passed on as it is, and eco_delete_keepout
      // reports it.
      if (eco_delete_keepout_hook && (k->sequence <= 0 || sequence > 0)) eco_delete_keepout_hook(sequence);
      continue;
    }
    if (!k->shape) continue;
    const int sequence = k->sequence > 0 ? in_loaded(k->sequence) : 0;
    // A kind the comparison passes over may be missing from the loaded
    // design, which then dropped it: its number names nothing to replace
    // there, and defining it anew would bring it back.
    if (!compared_kind(k->kind) && k->sequence > 0 && sequence <= 0) continue;
    std::fprintf(do_file, "define (%s ", keepout_word(k->kind));
    if (!k->name.empty()) std::fprintf(do_file, "%s ", design_name_text(k->name.c_str()).c_str());
    print_keepout_shape(do_file, *k->shape);
    if (!k->rule.empty()) std::fprintf(do_file, " (rule%s)", k->rule.c_str());
    std::fputs(k->words.c_str(), do_file);
    if (sequence > 0) std::fprintf(do_file, " (sequence_number %d)", sequence);
    std::fputs(")\n", do_file);
  }
}

// Works directly on the loaded design. A bad or unknown number is only reported on stderr, and the
// run goes on.
void eco_delete_keepout(int sequence) {
  if (sequence <= 0) {
    std::fprintf(stderr, "### Keepout sequence number %d <= 0.\n", sequence);
    return;
  }
  if (!delete_numbered_keepout(sequence))
    std::fprintf(stderr, "### Cannot find keepout with sequence number %d\n", sequence);
}

// -- network ------------------------------------------------------------------------------------

void EcoNet::read(EcoTokenizer& t, const EcoPlacementList* placement) {
  // Entries are both parsed and recorded, so that writeWires can copy the wiring as it was
  // written. Pins are paired with components only when a placement list is given. For a session's
  // nets none is, so their pin list stays empty and pin changes are judged between base and loaded
  // alone.
  t.readKeyword();
  name = t.token();
  t.startRecording(nullptr);
  for (;;) {
    const int kind = t.peekToken();
    if (kind == ECO_TOKEN_EOF) eco_syntax_error(t, "Unexpected EOF");
    // The ")" is peeked at rather than taken, so recording stops before the net's own end and the
    // text holds just the entries.
    if (kind == ECO_TOKEN_CLOSE) {
      t.stopRecording(text);
      t.expect(")");
      return;
    }
    if (kind != ECO_TOKEN_OPEN) {
      t.nextToken();
      eco_syntax_error(t, "Expecting an opening paren");
    }
    t.nextToken();
    t.readKeyword();
    if (same_word(t.token(), "pins")) {
      for (;;) {
        const int w = t.nextToken();
        if (w == ECO_TOKEN_CLOSE) break;
        if (w == ECO_TOKEN_EOF) eco_syntax_error(t, "Unexpected EOF");
        if (w != ECO_TOKEN_WORD) eco_syntax_error(t, "Expecting a closing paren");
        const std::string word = t.token();
        // The word is split at its first dash: U1-A-2 means pin A-2 of component U1.
        const size_t dash = word.find('-');
        if (dash == std::string::npos) fail("ecoBadNetConn", word.c_str());
        if (dash > 256) fail("ecoBadCompName");
        // The form of the word has been checked by now even when there is no placement to pair it
        // with.
        if (!placement) continue;
        const std::string comp = word.substr(0, dash), pin_name = word.substr(dash + 1);
        const EcoPlacement* owner = nullptr;
        for (const auto& p : *placement)
          if (p->name == comp) owner = p.get();
        // A component the placement lacks cannot be paired; the net keeps
        // its other pins (the comparison then sees the difference).
        if (!owner) continue;
        // Pins are looked up in the component's image, so the library has to be read and the
        // placements resolved before the network section.
        if (!owner->image || owner->image->placeholder) fail("ecoNoCompImage", comp.c_str());
        const EcoPin* pin = nullptr;
        for (const auto& p : owner->image->pins)
          if (p->name == pin_name) pin = p.get();
        if (!pin) {
          // Two messages go out: which pin is missing, then the file in which it was read.
          emit_message("ecoNoSuchPin", owner->image->name.c_str(), comp.c_str(), pin_name.c_str());
          const EcoStream* s = t.reported();
          fail("ecoParseError", s ? s->file_name.c_str() : "");
        }
        pins.push_back(EcoPinRef{owner, pin});
      }
    } else {
      // Lets eco_write_network know whether there is wiring to bring over without the wiring
      // itself being parsed.
      if (same_word(t.token(), "wire") || same_word(t.token(), "via")) has_wiring = true;
      if (!eco_skip_list(t)) eco_syntax_error(t, "Unexpected EOF");
    }
  }
}

bool EcoNet::writeWires(FILE* file) const {
  std::fprintf(file, "# Net %s\n", name.c_str());
  if (std::ferror(file)) return false;
  // A session lists a net's wires under the net, without naming it in each
  // wire; a wires file names the net in the wire, so the name is added to a
  // wire or via that lacks it (else the wiring would be read as no net's).
  int depth = 0;
  size_t item = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // depth counts the open lists. A "(" at depth 0 begins a new entry, and its start is kept so
    // that its first word can be looked at when it ends.
    if (c == '(') {
      if (depth == 0) {
        std::fputc(' ', file);
        item = i;
      }
      ++depth;
      std::fputc(c, file);
    } else if (c == ')') {
      if (depth == 1) {
        // The entry's last ")" has not been copied yet, which makes this the place for the name.
        // For net N1, "(wire (path S1 5 0 0 9 0))" becomes "(wire (path S1 5 0 0 9 0) (net N1))";
        // an entry that holds a "(net " already is copied unchanged.
        const std::string body = text.substr(item, i - item);
        const bool wiring = strncasecmp(body.c_str(), "(wire", 5) == 0 || strncasecmp(body.c_str(), "(via", 4) == 0;
        if (wiring && body.find("(net ") == std::string::npos)
          std::fprintf(file, " (net %s)", design_name_text(name.c_str()).c_str());
      }
      std::fputc(c, file);
      if (--depth == 0) std::fputc('\n', file);
    } else {
      std::fputc(c, file);
    }
  }
  return !std::ferror(file);
}

// Returns 1 at the section's ")" and 0 when an entry could not be skipped to its end; the callers
// hand that 0 on as a failed read.
int eco_read_network(EcoNetwork& network, EcoTokenizer& t, const EcoPlacementList* placement) {
  for (;;) {
    const int kind = t.nextToken();
    if (kind == ECO_TOKEN_CLOSE) return 1;
    if (kind == ECO_TOKEN_EOF) eco_syntax_error(t, "Unexpected EOF");
    if (kind != ECO_TOKEN_OPEN) eco_syntax_error(t, "Expecting an opening paren");
    t.readKeyword();
    if (same_word(t.token(), "net")) {
      auto net = std::make_unique<EcoNet>();
      net->read(t, placement);
      if (net->has_wiring) network.has_wiring = true;
      network.nets.push_back(std::move(net));
    } else if (!eco_skip_list(t)) {
      return 0;
    }
  }
}

namespace {
// Case is ignored here, and the walks over two net lists compare names in the same way. If sort
// and walk differed, nets present on both sides could look missing.
void sort_nets(EcoNetwork& n) {
  std::stable_sort(n.nets.begin(), n.nets.end(), [](const auto& a, const auto& b) {
    return strcasecmp(a->name.c_str(), b->name.c_str()) < 0;
  });
}

// Two nets agree when the same component, image and pin names come out, in whatever order the pins
// are listed. Names are compared rather than pointers because the nets come from different files.
int compare_pin_refs(const EcoNet& a, const EcoNet& b) {
  if (a.pins.size() != b.pins.size()) return three_way(a.pins.size(), b.pins.size());
  auto key = [](const EcoPinRef& r) {
    return std::make_tuple(r.placement->name, r.placement->image ? r.placement->image->name : std::string(),
                           r.pin->name);
  };
  std::vector<decltype(key(a.pins[0]))> ka, kb;
  for (const auto& r : a.pins) ka.push_back(key(r));
  for (const auto& r : b.pins) kb.push_back(key(r));
  std::sort(ka.begin(), ka.end());
  std::sort(kb.begin(), kb.end());
  for (size_t i = 0; i < ka.size(); ++i)
    if (ka[i] != kb[i]) return ka[i] < kb[i] ? -1 : 1;
  return 0;
}
}  // namespace

// Links each base net to the session's net of the same name. Nets without a partner are reported
// on stderr and get no link.
void eco_merge_network(EcoNetwork& base, EcoNetwork& session) {
  sort_nets(base);
  sort_nets(session);
  size_t i = 0, j = 0;
  auto gone = [](const EcoNet& n) {
    if (!n.pins.empty() && !made_for_a_pin(n.name))
      std::fprintf(stderr, "### Net %s disappeared in session file\n", n.name.c_str());
  };
  auto added = [](const EcoNet& n) {
    if (!made_for_a_pin(n.name)) std::fprintf(stderr, "### Net %s is new in session file\n", n.name.c_str());
  };
  // Until both lists are used up: a session net sorting after the base's
  // last is as new as one between them.
  while (i < base.nets.size() || j < session.nets.size()) {
    if (i >= base.nets.size()) {
      added(*session.nets[j++]);
      continue;
    }
    if (j >= session.nets.size()) {
      gone(*base.nets[i++]);
      continue;
    }
    const int order = strcasecmp(base.nets[i]->name.c_str(), session.nets[j]->name.c_str());
    if (order == 0) {
      // Lets eco_write_network pass its marks on to the session's net. The pointer is to the net
      // itself and not to its place in the list, so sorting again does not disturb it.
      base.nets[i++]->session = session.nets[j++].get();
    } else if (order < 0) {
      gone(*base.nets[i++]);
    } else {
      added(*session.nets[j++]);
    }
  }
}

// Counts on the marks that eco_write_network has set: a net without any is written in full. If
// writing one fails the loop stops, but the file is still closed before the error is raised.
void eco_write_wires_file(const EcoNetwork& session, const char* path) {
  FILE* f = std::fopen(path, "w");
  if (!f) fail("ecoCannotOpen", path);
  std::fputs("(wiring\n", f);
  // The wiring is copied as the session wrote it, so its numbers keep the
  // session's resolution; without one they are the design's own.
  if (!session.resolution_unit.empty())
    std::fprintf(f, " (resolution %s %d)\n", session.resolution_unit.c_str(), session.resolution);
  bool ok = true;
  for (const auto& n : session.nets) {
    // A net the change took away, whose pins it changed or whose
    // components it moved, is routed afresh: its old wiring may end at pins
    // it no longer has, or where they no longer stand.
    if (n->marks) continue;
    if (!(ok = n->writeWires(f))) break;
  }
  std::fputs(")\n", f);
  if (std::fclose(f) != 0 || !ok) fail("ecoFileIOError", path);
}

// Marks the nets that the loaded design changed: 1 for a net it lacks, 2 for different pins, 4 for
// a joined component that was changed or is gone. The marks go on the session's net too, because
// the wires file is written from those. Has to follow eco_write_placement, which sets
// changed_in_loaded.
void eco_write_network(EcoNetwork& base, EcoNetwork& loaded, EcoNetwork& session, FILE* do_file) {
  sort_nets(base);
  sort_nets(loaded);
  size_t i = 0, j = 0;
  while (i < base.nets.size()) {
    EcoNet& b = *base.nets[i];
    const int order = j < loaded.nets.size() ? strcasecmp(b.name.c_str(), loaded.nets[j]->name.c_str()) : -1;
    // The session's wiring of a net that joins a component the change
    // moved ends where that component's pins no longer are.
    for (const EcoPinRef& r : b.pins)
      if (r.placement && r.placement->changed_in_loaded) {
        // A base net can pass here more than once while loaded nets that sort before it are
        // stepped over; setting the bit again changes nothing.
        b.marks |= 4;
        if (b.session) b.session->marks |= 4;
      }
    if (order < 0) {
      b.marks |= 1;
      if (b.session) b.session->marks |= 1;
      ++i;
    } else if (order > 0) {
      ++j;
    } else {
      if (compare_pin_refs(b, *loaded.nets[j]) != 0) {
        b.marks |= 2;
        if (b.session) b.session->marks |= 2;
      }
      ++i;
      ++j;
    }
  }
  // A loaded design that has wiring keeps it, and a session without any has nothing to bring.
  if (loaded.has_wiring || !session.has_wiring) return;
  scratch_files().insert(scratch_files().begin(), EcoScratchFile{});
  bool no_tmp = false;
  const std::string path = make_scratch("eco_wires", false, &no_tmp);
  if (no_tmp) fail("unableCreateTmp");
  if (path.empty()) fail("ecoNoWiresFile", (temporary_directory() + "/eco_wires.XXXXXX").c_str());
  scratch_files().front() = EcoScratchFile{path, kScratchWires};
  eco_write_wires_file(session, path.c_str());
  // The do file only names the wires file, which therefore has to stay on disk until the command
  // has run.
  std::fprintf(do_file, "read wires %s\n", path.c_str());
}

// -- the file frames ----------------------------------------------------------------------------

int EcoDesign::read(const char* path) {
  // Sections are taken in file order, and nets are paired only with placements read before them.
  // Sections that are not compared are skipped. Returns 1 at the design's closing ")" and 0 when
  // the input ends or breaks off before it, which eco_run turns into ecoParseError.
  EcoTokenizer t;
  file_name = path;
  t.openFile(path, false);
  // Without this the file would be read in the session's numbering mode, or go on from the
  // previous design's count.
  eco_number_keepouts_as_design();
  t.expect("(");
  t.expect("IC");
  t.readKeyword();
  name = t.token();
  for (;;) {
    const int kind = t.nextToken();
    if (kind == ECO_TOKEN_CLOSE) return 1;
    if (kind == ECO_TOKEN_EOF) return 0;
    if (kind != ECO_TOKEN_OPEN) eco_syntax_error(t, "Expecting an opening paren");
    if (t.nextToken() != ECO_TOKEN_WORD) return 0;
    const std::string k = t.token();
    if (same_word(k.c_str(), "file")) {
      t.includeFile();
    } else if (same_word(k.c_str(), "structure")) {
      eco_read_structure(structure, t);
    } else if (same_word(k.c_str(), "placement")) {
      eco_read_placement(t, images, placement);
    } else if (same_word(k.c_str(), "library")) {
      eco_read_library(t, images);
      // A placement section ahead of the library has left placeholders; they give way to real
      // images here, before the network section needs their pins.
      eco_resolve_images(placement, images);
    } else if (same_word(k.c_str(), "network")) {
      if (!eco_read_network(network, t, &placement)) return 0;
    } else if (same_word(k.c_str(), "floor_plan")) {
      eco_read_floor_plan(floor_plan, t);
    } else if (!eco_skip_list(t)) {
      return 0;
    }
  }
}

namespace {
// The resolution is stored and not set on the tokenizer, because the wiring is copied out as text
// and the wires file states the same resolution at its head.
int read_routes(EcoTokenizer& t, EcoNetwork& network) {
  for (;;) {
    const int kind = t.nextToken();
    if (kind == ECO_TOKEN_CLOSE) return 1;
    if (kind == ECO_TOKEN_EOF) eco_syntax_error(t, "Unexpected EOF");
    if (kind != ECO_TOKEN_OPEN) eco_syntax_error(t, "Unknown keyword");
    t.readKeyword();
    const char* k = t.token();
    if (same_word(k, "network_out")) {
      if (!eco_read_network(network, t, nullptr)) return 0;
    } else if (same_word(k, "resolution")) {
      t.readKeyword();
      network.resolution_unit = t.token();
      network.resolution = t.readInt();
      if (network.resolution <= 0) eco_syntax_error(t, "Invalid integer");
      t.expect(")");
    } else if (same_word(k, "parser") || same_word(k, "structure_out") ||
               same_word(k, "library_out") || same_word(k, "test_points")) {
      if (!eco_skip_list(t)) return 0;
    } else {
      eco_syntax_error(t, "Unknown keyword");
    }
  }
}
}  // namespace

int EcoSession::read(const char* path) {
  // Unlike a design, a session may hold only the sections known here; any other word is a syntax
  // error. Its placements may name images that its own library lacks, so placeholders can remain
  // when this returns, and eco_run resolves them.
  EcoTokenizer t;
  file_name = path;
  t.openFile(path, true);
  eco_number_keepouts_as_session();
  t.expect("(");
  t.expect("session");
  t.readKeyword();
  name = t.token();
  for (;;) {
    const int kind = t.nextToken();
    if (kind == ECO_TOKEN_CLOSE) return 1;
    if (kind == ECO_TOKEN_EOF) eco_syntax_error(t, "Unexpected EOF");
    if (kind != ECO_TOKEN_OPEN) eco_syntax_error(t, "Unknown keyword");
    t.readKeyword();
    const std::string k = t.token();
    if (same_word(k.c_str(), "base_design")) {
      t.readKeyword();
      base_design = t.token();
      t.expect(")");
    } else if (same_word(k.c_str(), "library")) {
      eco_read_library(t, images);
    } else if (same_word(k.c_str(), "placement")) {
      eco_read_placement(t, images, placement);
    } else if (same_word(k.c_str(), "routes")) {
      if (!read_routes(t, network)) return 0;
    } else if (same_word(k.c_str(), "structure")) {
      eco_read_structure(structure, t);
    } else if (same_word(k.c_str(), "floor_plan")) {
      eco_read_floor_plan(floor_plan, t);
    } else if (same_word(k.c_str(), "history") || same_word(k.c_str(), "net_pin_changes")) {
      if (!eco_skip_list(t)) return 0;
    } else {
      eco_syntax_error(t, "Unknown keyword");
    }
  }
}

// -- the run ------------------------------------------------------------------------------------

namespace {
const char* scratch_kind_text(int kind) {
  switch (kind) {
    case kScratchImageDir: return " ECO images";
    case kScratchWires: return " ECO wires";
    case kScratchDo: return " ECO do file";
    default: return "Unknown file";
  }
}

// Reached only by a run that got through its commands. With eco_no_delete set, the files are named
// on stderr and left where they are. The list is cleared either way, so a later run does not
// remove files that were kept.
void remove_scratch_files() {
  const bool keep = debug_control_set("eco_no_delete");
  for (const auto& f : scratch_files()) {
    if (f.path.empty()) continue;
    if (keep) {
      std::fprintf(stderr, "## %s left in %s\n", scratch_kind_text(f.kind), f.path.c_str());
    } else if (f.kind == kScratchImageDir) {
      // The form with an error code is used so that a failed removal does not throw.
      std::error_code ec;
      std::filesystem::remove_all(f.path, ec);
    } else {
      std::remove(f.path.c_str());
    }
  }
  scratch_files().clear();
}

// Clears what a run keeps outside its own objects, whether it ends normally or by an exception.
// eco_run declares it first, so it is destroyed last, after the designs and the session, whose
// shapes point at its names and whose placements may point at placeholders.
struct RunState {
  EcoNameTable names;
  ~RunState() {
    run_names = nullptr;
    placeholders().clear();
    image_directory().clear();
  }
};
}  // namespace

// The order follows from what each step needs: the session names the base design, the base's
// images resolve the session's placements, and the merges need both. The loaded design is first
// needed for writing. A failure before run_command means that no command was run, though the hooks
// may already have changed the database.
void eco_run(const char* session_path, const char* loaded_design_path) {
  RunState state;
  run_names = &state.names;
  EcoDesign base, loaded;
  EcoSession session;
  auto read_note = [](const char* path) {
    if (debug_controls_enabled()) std::fprintf(stderr, "## %s successfully read in.\n", path);
  };
  if (!session.read(session_path)) fail("ecoParseError", session_path);
  read_note(session_path);
  if (!base.read(session.base_design.c_str())) fail("ecoParseError", session.base_design.c_str());
  read_note(session.base_design.c_str());
  eco_resolve_images(session.placement, base.images);
  eco_merge_placement(base, session);
  eco_merge_structure(base.structure, session.structure);
  eco_merge_floor_plan(base.floor_plan, session.floor_plan);
  eco_merge_network(base.network, session.network);
  if (!loaded.read(loaded_design_path)) fail("ecoParseError", loaded_design_path);
  read_note(loaded_design_path);

  scratch_files().insert(scratch_files().begin(), EcoScratchFile{});
  bool no_tmp = false;
  const std::string do_path = make_scratch("eco_do", false, &no_tmp);
  // This message alone does not end the run; the empty path does so in the next statement.
  if (no_tmp) emit_message("unableCreateTmp");
  if (do_path.empty()) fail("ecoNoDoFile");
  scratch_files().front() = EcoScratchFile{do_path, kScratchDo};
  FILE* f = std::fopen(do_path.c_str(), "w");
  if (!f) fail("ecoCmdFileError");
  try {
    // no_repaint stands at 1 for the length of the do file and goes back to 0 just before its one
    // repaint.
    std::fputs("set no_repaint 1\n", f);
    eco_write_structure(base.structure, loaded.structure, f);
    eco_write_floor_plan(base.floor_plan, loaded.floor_plan, f);
    eco_write_placement(base, loaded, f);
    eco_write_network(base.network, loaded.network, session.network, f);
    std::fputs("set no_repaint 0\n", f);
    std::fputs("repaint\n", f);
  } catch (...) {
    // Nothing else owns the stream, so it is closed here before the exception goes on.
    std::fclose(f);
    throw;
  }
  // Errors up to the close are checked before the file is used, so that a do file cut short is not
  // run.
  const bool bad = std::ferror(f) != 0;
  if (std::fclose(f) != 0 || bad) fail("ecoCmdFileError");
  const std::string line = (debug_control_set("eco_verbose") ? "do " : "qdo ") + do_path;
  run_command(line.c_str());
  remove_scratch_files();
}

// The function behind eco_load_image_hook: reads the recorded text as a library item into an image
// made for it in the database. If the text cannot be opened or read it just returns, and the
// writing of the do file goes on.
void eco_load_image(const char* name, const char* text) {
  image_typ* image = new_image(name);
  if (debug_control_set("eco_verbose")) std::fprintf(stderr, "## Loading image %s: %s\n", name, text);
  if (open_sexpr_text(name, text) != 0) return;
  char token[kTokenBuffer];
  int code = 0;
  bool ic_only = false;
  // Success takes an opening "(", a library item read without error and an image marked as
  // defined; a reader that returns 0 but leaves the image undefined does not count.
  const bool read = read_token(&code, token) == 0 && is_open(token) && read_library_item(image, &ic_only) == 0 &&
                    (image->state & image_state::kDefined);
  // Shown before the text is closed, while the place of the error is still at hand.
  if (!read) show_token_error_context(true);
  close_sexpr_file();
  if (!read) return;
  // A session's changed image, loaded after the design: the pins' layers,
  // its consolidation number and its keepout outlines as the design's own
  // images have them.  It is not marked as an identical-pin change, which
  // would have its pin groups bridged again on the next library update.
  image->state |= image_state::kDefinedAfterLoad;
  update_image_pin_layers();
  number_loaded_image(image);
  component_keepout_outlines(image);
}

// Returns -2 when the word is not "eco", 1 when no session file is named, -1 when the run failed
// and 0 when it went through.
int cmd_eco(const char* word) {
  if (!word || strcasecmp(word, "eco") != 0) return -2;
  char name[kTokenBuffer];
  int code = 0;
  if (read_token(&code, name, TOKEN_FILE_NAME) != 0 || !name[0]) {
    emit_message("nameNotAvail", "session file");
    return 1;
  }
  const char* design = design_file_path();
  std::string loaded = design ? design : "";
  // A bare name gets its directory written out: board becomes ./board. A path with a slash, or an
  // empty one, stays as it is.
  if (!loaded.empty() && loaded.find('/') == std::string::npos) loaded = std::string(".") + "/" + loaded;
  eco_in_progress = true;
  // Both hooks are set before the run because the writers call them while the do file is still
  // being made.
  eco_load_image_hook = eco_load_image;
  eco_delete_keepout_hook = eco_delete_keepout;
  try {
    eco_run(expand_file_name(name).c_str(), loaded.c_str());
  } catch (int) {
    eco_in_progress = false;
    emit_message("ecoFailure");
    return -1;
  }
  eco_in_progress = false;
  return 0;
}

void register_eco_command() { add_cmd("eco", 0, cmd_eco, 0); }
