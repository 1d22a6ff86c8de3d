/*
 * Reads library definitions (images, padstacks, jumpers, via array templates) into the design
 * database and gives images of equal make-up the same number. The entry loop passes an item to
 * read_library_item, which picks a reader by keyword; an image goes through read_image, which
 * settles name, side and replacement, and then read_image_body, which loops over its entries.
 * These readers share one token stream: a reader starts after its keyword and, on success, has
 * consumed the closing parenthesis. They return 0 when read and 1 on failure, which ends the loops
 * above. File-level state carries the extra directory, a first image item and the library file
 * depth between calls.
 */
#include "reader/library_section.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_set>
#include <vector>

#include "reader/design_setup.h"
#include "checks/design_defaults.h"
#include "database/component.h"
#include "database/design.h"
#include "database/jumper.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "database/properties.h"
#include "database/rotate.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/units.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "database/ic/antenna_list.h"
#include "database/placement/identical.h"
#include "reader/design_reader.h"
#include "reader/keepouts.h"
#include "database/keywords.h"
#include "reader/padstack_reader.h"
#include "reader/pin_antenna.h"
#include "reader/placement_model_hooks.h"
#include "reader/reader_services.h"
#include "database/reader_state.h"
#include "reader/rule_descriptor.h"
#include "reader/shape_descriptor.h"
#include "reader/wiring_section.h"
#include "database/routing/via_arrays.h"
#include "database/rule_record.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/paths.h"
#include "runtime/run_flags.h"
#include "runtime/strings.h"
#include "runtime/token_reader.h"
#include "database/session/switches.h"

namespace {

// The limit is tested before a level is read, so fourteen nested levels are accepted and a
// fifteenth is reported.
constexpr int kMaxRepeatLevels = 14;
// Messages for names that match no pin stop after this many. The count runs across images and
// starts again only when the reader is reset.
constexpr int kIdenticalPinReports = 20;

struct library_reader_state {
  // Kept as the file gave it; image_library_directory expands it at each request. While it is
  // empty, pins do not load padstacks on demand.
  std::string extra_image_directory;
  int missing_identical_pins = 0;
  // Padstacks a part library gave after the design was read: a session
  // carries their bodies, which the base design lacks.
  std::unordered_set<const padstack_typ*> defined_after_load;
};

// Built on first use and not destroyed at exit, so code in other static constructors or
// destructors can still reach it. A reset assigns a fresh value to the same object.
library_reader_state& the_library_reader_state() {
  static auto* s = new library_reader_state;
  return *s;
}

// The first item of an image body whose "(" and keyword the header read
// while it looked for the side and for a change definition.
std::string pending_item;
// The flag, not the text, says that an item is waiting. read_image_body clears it as it takes the
// item, so its later turns read from the token stream.
bool pending_item_set = false;

// Call this right before read_image_body: the next body to start takes the item, whichever image
// it is for.
void set_pending_image_item(const char* keyword) {
  pending_item = keyword;
  pending_item_set = true;
}

// The design's own image, which no library defines.
image_typ* design_image_record() {
  // Null while there is no design record. Callers compare images with the result, and no image
  // equals null, so none is then set apart.
  const design_record_typ* r = current_design_record();
  return r ? r->image : nullptr;
}

int read_name(std::string& name, const char* context) {
  int code;
  if (read_token_text(&code, name, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof(context);
  return 0;
}

bool is_number(int code) { return code == TOKEN_INT || code == TOKEN_REAL; }

// The layer range of a padstack's pad shapes on routing layers; the whole
// stack while the padstack has no shapes yet.
void padstack_layers(const padstack_typ* p, int* lo, int* hi) {
  *lo = 0, *hi = 0;
  // Shapes with zlo 0 do not count towards the range. Shapes on layers 2 to 2, 0 to 0 and 4 to 5
  // give 2 to 5.
  for (const shape_typ* s = p ? p->shapes : nullptr; s; s = s->next) {
    if (s->zlo == 0) continue;
    if (!*lo || s->zlo < *lo) *lo = s->zlo;
    if (s->zhi > *hi) *hi = s->zhi;
  }
  // A null padstack, one without shapes and one with only zlo 0 shapes end here too. With 6 design
  // layers the range is 1 to 6; with none set it is 1 to 1.
  if (!*lo) *lo = 1, *hi = design_layer_count > 0 ? design_layer_count : 1;
}

// -- one pin list ------------------------------------------------------------------------

// What a (pin ...) list keeps while it is read: the image, the pins made
// (appended to the image's pins), the padstack, the rotation, the pending
// property and the edge flag of arrays.
struct pin_list {
  image_typ* image = nullptr;
  // The tail of the image's pin chain. It must be right before the first pin is made, because new
  // pins are appended after it.
  term_typ* last = nullptr;
  padstack_typ* padstack = nullptr;
  double rotation = 0.0;
  // Properties read inside the list wait here for the next single pin, which takes them all.
  // Arrays do not use them.
  user_property_typ* pending = nullptr;
  // Set by ARRAY and by REPEAT; from then on a ROTATE entry in the same list is refused.
  bool arrays_read = false;
  bool arrays_edge = false;
  // The array pins are remembered because the edge type may come after the arrays it applies to;
  // the flag is put on them when the list ends.
  std::vector<term_typ*> array_pins;

  // Frees properties that no pin took, also on the early returns of a failed read. Whoever frees
  // them sooner must therefore null the pointer.
  ~pin_list() { free_user_properties(pending); }
};

// The padstack a pin takes: the via array built from a template, or the
// padstack itself; outside a design read an undefined padstack is loaded
// from the extra image directory when one is set.
padstack_typ* pin_padstack(padstack_typ* p) {
  // A pin does not sit on the template itself but on an array built from it. If none can be built,
  // the template is returned as it is.
  if (p && p->va_template) {
    if (padstack_typ* array = get_array_of_template(p->name, 1, 1, 0.0)) {
      array->flags |= padstack_flags::kDefined;
      return array;
    }
    return p;
  }
  const std::string library = image_library_directory();
  // Loading on demand needs an undefined padstack, a finished design load and a directory.
  // Padstack P1 with directory /lib is looked for in /lib/P1.i. The item read there finds its
  // padstack by its own name, and p is returned whether or not the file defined it.
  if (p && !p->defined() && !design_loading && !library.empty()) {
    const std::string path = library + "/" + (p->name ? p->name : "") + ".i";
    bool ic_only = false;
    if (open_sexpr_file(path.c_str(), false) != 0) {
      emit_message(is_ic_mode() ? "noDefineVImage" : "noDefinePad", p->name ? p->name : "");
    } else {
      char token[kTokenBuffer];
      int code;
      if (read_token(&code, token) == 0 && is_open(token)) read_library_item(nullptr, &ic_only);
      close_sexpr_file();
    }
  }
  return p;
}

term_typ* make_pin(pin_list& l, const char* name, int32_t x, int32_t y, double rotation) {
  padstack_typ* p = pin_padstack(l.padstack);
  set_current_padstack(p);
  int lo, hi;
  padstack_layers(p, &lo, &hi);
  // The chain head is a shared setting. It is lent the image's pins for the call, read back
  // because the first pin changes the head, and then cleared so that it does not go on pointing
  // into this image.
  set_pin_chain_head(l.image->pins);
  term_typ* pin = new_image_pin(l.image, name, x, y, lo, hi, rotation, &l.last);
  l.image->pins = pin_chain_head();
  set_pin_chain_head(nullptr);
  // Counted only when a pin was made: images_equal compares these counts before it looks at the
  // pins.
  if (pin) ++l.image->pin_count;
  return pin;
}

// "(property (name value))" after "property": one property, kept pending.
int read_one_property(user_property_typ** pending) { return read_user_properties(pending, "pin property"); }

// The single pin: <id> <x> <y> then ")", a bare rotation and ")", or options.
int read_single_pin(pin_list& l) {
  // Serves both the bare form, where the closing parenthesis is that of the pin list, and a
  // REFERENCE entry, where it is the entry's own. Either way it is consumed here.
  std::string name;
  if (read_name(name, "pin") != 0) return 1;
  int32_t x, y;
  if (read_point_checked(&x, &y, "pin") != 0) return 1;
  // A copy of the list's rotation, so a pin with its own rotation leaves the following pins alone.
  // In "7 100 200 90 )" the bare 90 replaces it, and a later (rotate ...) option would replace
  // that again.
  double rotation = l.rotation;
  bool edge = false;
  antenna_list* antenna = nullptr;
  // Frees the antenna entries read so far; the pending properties are left to the list's
  // destructor. The returns before the option loop may skip this, since no antenna entry has been
  // read by then.
  auto fail = [&]() {
    delete_antenna_list(antenna);
    return 1;
  };
  char token[kTokenBuffer];
  int code;
  if (read_token(&code, token) != 0) return report_unexpected_eof("pin");
  if (is_number(code)) {
    rotation = std::atof(token);
    if (read_token(&code, token) != 0) return report_unexpected_eof("pin");
  }
  while (is_open(token)) {
    if (read_token(&code, token) != 0) return fail();
    // Three results: 1 is a failure, 0 means the word was an antenna entry and has been read, and
    // -1 means it was another word, which is then matched against the options below.
    int r = read_antenna_entry(&antenna, token, true);
    if (r == 1) return fail();
    if (r == -1) {
      if (word_is(token, "rotate")) {
        if (read_real_or_report(&rotation, "rotate") != 0 || expect_close("rotate") != 0) return fail();
      } else if (word_is(token, "type")) {
        if (read_token(&code, token) != 0 || !word_is(token, "edge")) return fail();
        edge = true;
        if (expect_close("type") != 0) return fail();
      } else if (word_is(token, "property")) {
        if (read_one_property(&l.pending) != 0) return fail();
      } else {
        return fail();
      }
    }
    if (read_token(&code, token) != 0) return fail();
  }
  if (!is_close(token)) {
    report_expected_parens(token, "pin");
    return fail();
  }
  term_typ* pin = make_pin(l, name.c_str(), x, y, rotation);
  if (!pin) return fail();
  // Properties given in the list before this pin and those among its own options are applied
  // together. They are freed and the pointer is nulled at once, so that the next pin does not get
  // them and the list does not free them twice.
  for (user_property_typ* u = l.pending; u; u = u->next) apply_user_property(pin, PROP_IMAGE_PIN, u);
  free_user_properties(l.pending);
  l.pending = nullptr;
  if (edge) pin->flags2 |= term_flags2::kEdgePort;
  if (antenna) {
    term_antenna_merge(pin, antenna);
    delete_antenna_list(antenna);
  }
  return 0;
}

// (ARRAY first last step x0 y0 dx dy [(prefix t)] [(suffix t)]) after "ARRAY".
int read_array(pin_list& l) {
  // For example, 1 5 2 with start 0 0, offset 100 0 and prefix A makes A1, A3 and A5 at x 0, 100
  // and 200. The prefix and suffix follow the numbers in the input, so no pin can be made before
  // the closing parenthesis.
  int first, last, step;
  if (read_int_or_report(&first, "ARRAY") != 0 || read_int_or_report(&last, "ARRAY") != 0 ||
      read_int_or_report(&step, "ARRAY") != 0)
    return 1;
  int32_t x, y, dx, dy;
  if (read_point_checked(&x, &y, "ARRAY") != 0 || read_point_checked(&dx, &dy, "ARRAY") != 0) return 1;
  std::string prefix, suffix;
  char token[kTokenBuffer];
  int code;
  for (;;) {
    if (read_token(&code, token) != 0) return report_unexpected_eof("ARRAY");
    if (is_close(token)) break;
    if (!is_open(token)) return report_expected_parens(token, "ARRAY");
    if (read_token(&code, token) != 0) return report_unexpected_eof("ARRAY");
    std::string* part = word_is(token, "prefix") ? &prefix : word_is(token, "suffix") ? &suffix : nullptr;
    if (!part) return report_unrecognized_token(token, "ARRAY");
    if (read_name(*part, token) != 0 || expect_close("ARRAY") != 0) return 1;
  }
  // A step of 0 would never reach the last value.
  if (step == 0) {
    emit_message("badPinArrayStep", "ARRAY", format_int(step), format_int(first), format_int(last));
    return 1;
  }
  // The counter is wider than int, so adding the step near the int limits cannot overflow it. The
  // end test comes after the pin is made, so at least one pin results; leaving there also spares
  // the last move of x and y.
  for (long long value = first;; value += step) {
    const std::string name = prefix + std::to_string(value) + suffix;
    term_typ* pin = make_pin(l, name.c_str(), x, y, l.rotation);
    if (!pin) return 1;
    l.array_pins.push_back(pin);
    if ((step > 0 && value >= last) || (step < 0 && value <= last)) break;
    x += dx;
    y += dy;
  }
  return 0;
}

// (REPEAT first last step x y dx dy [(REPEAT ...)]) after "REPEAT": the
// levels are read; they make no pins.  With tracing each innermost turn is
// printed.
int read_repeat(pin_list& l) {
  struct level {
    int first, last, step;
    int32_t x, y, dx, dy;
  };
  // The levels run from the outermost to the innermost. They are collected first, since the
  // innermost one is known only when a closing parenthesis follows its numbers.
  std::vector<level> levels;
  char token[kTokenBuffer];
  int code;
  for (;;) {
    if (static_cast<int>(levels.size()) >= kMaxRepeatLevels) {
      emit_message("repeatTooMany", format_int(static_cast<int>(levels.size()) + 1));
      return 1;
    }
    level v{};
    if (read_int_or_report(&v.first, "REPEAT") != 0 || read_int_or_report(&v.last, "REPEAT") != 0 ||
        read_int_or_report(&v.step, "REPEAT") != 0)
      return 1;
    if (read_point_checked(&v.x, &v.y, "REPEAT") != 0 || read_point_checked(&v.dx, &v.dy, "REPEAT") != 0) return 1;
    // A level that does not count upwards would never end.
    if (v.step <= 0) {
      emit_message("badPinArrayStep", "REPEAT", format_int(v.step), format_int(v.first), format_int(v.last));
      return 1;
    }
    levels.push_back(v);
    if (read_token(&code, token) != 0) return report_unexpected_eof("REPEAT");
    if (is_close(token)) break;
    if (!is_open(token) || read_token(&code, token) != 0 || !word_is(token, "REPEAT"))
      return report_expected_parens(token, "REPEAT");
  }
  // The innermost level's parenthesis ended the loop above, so one fewer than the number of levels
  // is still open: with three levels, two are read here.
  for (size_t i = 1; i < levels.size(); ++i)
    if (expect_close("REPEAT") != 0) return 1;
  // The input has been read and checked in full by now, so leaving here changes nothing but the
  // printed trace.
  if (!trace_output_on) return 0;
  // The walk: each level starts at the enclosing level's position plus its own.
  struct position {
    int32_t x, y;
  };
  std::vector<position> at(levels.size());
  // The lambda gets itself as an argument in order to recurse. With an outer level 1 2 1 at x 100,
  // offset 50, and an inner level 1 2 1 at x 10, offset 5, the printed x values are 110, 115, 160
  // and 165.
  auto walk = [&](auto& self, size_t depth, int32_t base_x, int32_t base_y) -> void {
    const level& v = levels[depth];
    int32_t x = base_x + v.x, y = base_y + v.y;
    for (long long n = v.first; n <= v.last; n += v.step) {
      if (depth + 1 == levels.size()) out_printf("pin %d %s %6d %6d\n", 0, "", x, y);
      else self(self, depth + 1, x, y);
      x += v.dx;
      y += v.dy;
    }
  };
  (void)l;
  walk(walk, 0, 0, 0);
  return 0;
}

int read_pin_list(image_typ* image) {
  pin_list l;
  l.image = image;
  // An image body may hold several pin lists, so the tail is looked up anew and this list's pins
  // follow those already there.
  for (term_typ* t = image->pins; t; t = t->next_in_list) l.last = t;
  std::string padstack_name;
  if (read_name(padstack_name, "pin") != 0) return 1;
  // The padstack need not be defined yet; until it has shapes, its pins span the whole layer
  // stack.
  l.padstack = get_padstack(padstack_name.c_str());
  char token[kTokenBuffer];
  int code;
  for (;;) {
    if (read_token(&code, token) != 0) return report_unexpected_eof("pin");
    if (is_close(token)) break;
    // Anything but a parenthesis is the id of a single pin. It is put back for read_single_pin,
    // which also consumes the list's closing parenthesis, so the loop must not go on after it.
    if (!is_open(token)) {
      unread_token();
      return read_single_pin(l);
    }
    if (read_token(&code, token) != 0) return report_unexpected_eof("pin");
    int result = 0;
    if (word_is(token, "REPEAT")) {
      result = read_repeat(l);
      l.arrays_read = true;
    } else if (word_is(token, "ARRAY")) {
      result = read_array(l);
      l.arrays_read = true;
    } else if (word_prefix(token, "REFERENCE", 3)) {
      result = read_single_pin(l);
    } else if (word_prefix(token, "ROTATE", 3)) {
      // The rotation acts on pins made after it, so it has to come before arrays. Single pins read
      // earlier do not block it; they keep the rotation they were made with.
      if (l.arrays_read) {
        emit_message("dfineRtateFirst");
        return 1;
      }
      result = read_real_or_report(&l.rotation, "rotate");
      if (result == 0) result = expect_close("rotate");
    } else if (word_is(token, "property")) {
      result = read_one_property(&l.pending);
    } else if (word_prefix(token, "va_config", 6)) {
      if (!is_ic_mode()) emit_message("vaInNonIC", l.padstack->name ? l.padstack->name : "");
      // The padstack is passed by address: the configuration may put another one in its place,
      // which the pins that follow then take.
      result = read_va_config(&l.padstack, l.padstack->name ? l.padstack->name : "");
    } else if (word_prefix(token, "type", 3)) {
      if (read_token(&code, token) != 0 || !word_is(token, "edge")) return 1;
      l.arrays_edge = true;
      result = expect_close("type");
    } else {
      return 1;
    }
    if (result != 0) return 1;
  }
  // Done at the end, so the position of the type entry among the arrays does not matter. A single
  // pin takes the edge type from its own options instead.
  if (l.arrays_edge)
    for (term_typ* pin : l.array_pins) pin->flags2 |= term_flags2::kEdgePort;
  return 0;
}

// -- other image items ---------------------------------------------------------------------

int read_bond_sites(image_typ* image) {
  std::string name;
  if (read_name(name, "bond") != 0) return 1;
  get_padstack(name.c_str());
  double rotation = 0.0;
  bool site_read = false;
  char token[kTokenBuffer];
  int code;
  for (;;) {
    if (read_token(&code, token) != 0) return report_unexpected_eof("bond");
    if (is_close(token)) return 0;
    if (!is_open(token) || read_token(&code, token) != 0) return 1;
    if (word_is(token, "SITE")) {
      int count;
      int32_t x, y, dx, dy;
      if (read_int_or_report(&count, "SITE") != 0 || read_point_checked(&x, &y, "SITE") != 0 ||
          read_point_checked(&dx, &dy, "SITE") != 0 || expect_close("SITE") != 0)
        return 1;
      // A count of 3 from x 0 with an offset of 100 puts sites at 0, 100 and 200; a count of 0 or
      // less makes none. The sites span the whole layer stack and take the rotation read before
      // them.
      for (int i = 0; i < count; ++i)
        make_via_on_list(&image->bond_sites, x + i * dx, y + i * dy, 1, design_layer_count, rotation, nullptr);
      site_read = true;
    } else if (word_prefix(token, "ROTATE", 3)) {
      if (site_read) {
        emit_message("dfineRtateFirst");
        return 1;
      }
      if (read_real_or_report(&rotation, "ROTATE") != 0 || expect_close("ROTATE") != 0) return 1;
    } else {
      return 1;
    }
  }
}

// (spin <id> (item) ...) after "spin": a pin of its own shapes.
int read_shape_pin(image_typ* image) {
  std::string name;
  if (read_name(name, "spin") != 0) return 1;
  pin_shapes shapes;
  user_property_typ* properties = nullptr;
  antenna_list* antenna = nullptr;
  bool edge = false;
  // Until the pin is made, the shapes, properties and antenna entries belong to this function, so
  // the failures inside the loop have to go through here.
  auto fail = [&]() {
    delete_shape_chain(shapes.head, false);
    free_user_properties(properties);
    delete_antenna_list(antenna);
    return 1;
  };
  char token[kTokenBuffer];
  int code;
  for (;;) {
    if (read_token(&code, token) != 0) {
      report_unexpected_eof("spin");
      return fail();
    }
    if (is_close(token)) break;
    if (!is_open(token) || read_token(&code, token) != 0) return fail();
    const int r = read_antenna_entry(&antenna, token, true);
    if (r == 1) return fail();
    if (r == 0) continue;
    if (word_is(token, "shapes")) {
      for (;;) {
        if (read_token(&code, token) != 0) return fail();
        if (is_close(token)) break;
        if (!is_open(token)) return fail();
        if (read_token(&code, token) != 0) return fail();
        // The value of a connect clause is read and dropped; the clause adds no shape.
        if (word_is(token, "connect")) {
          if (read_token(&code, token) != 0 || expect_close("connect") != 0) return fail();
          continue;
        }
        // The word just read is the shape's own keyword, which the shape reader expects to read
        // itself.
        unread_token();
        shape_typ* s = nullptr;
        if (read_shape_descriptor(&s, true) != 0) return fail();
        add_pin_shape(s, &shapes);
      }
    } else if (word_is(token, "property")) {
      if (read_one_property(&properties) != 0) return fail();
    } else if (word_is(token, "type")) {
      if (read_token(&code, token) != 0 || !word_is(token, "edge") || expect_close("type") != 0) return fail();
      edge = true;
    } else if (word_is(token, "pin_via")) {
      // Stand-in until the wiring reader's via form reads the vias of pins.
      if (skip_unread_list("Pin entry", "pin_via") != 0) return fail();
    } else {
      return fail();
    }
  }
  term_typ* pin = make_pin_padstack(image, name.c_str(), shapes.head, nullptr, nullptr, shapes.centre_given,
                                    shapes.centre_x, shapes.centre_y);
  // The shapes were handed over with the call, even if it gave no pin. Nulling the head before the
  // test keeps the failure path from deleting them a second time.
  shapes.head = nullptr;
  if (!pin) return fail();
  for (user_property_typ* u = properties; u; u = u->next) apply_user_property(pin, PROP_IMAGE_PIN, u);
  if (edge) pin->flags2 |= term_flags2::kEdgePort;
  if (antenna) term_antenna_merge(pin, antenna);
  free_user_properties(properties);
  delete_antenna_list(antenna);
  return 0;
}

int read_identical_pins(image_typ* image, bool change) {
  // The group's key: 1 for must_join, 2 for strong, which also holds when no type is given, and 3
  // for weak. The type may stand anywhere among the names, and the last one given counts.
  int type = 2;
  std::vector<term_typ*> pins;
  char token[kTokenBuffer];
  int code;
  for (;;) {
    std::string name;
    if (read_token_text(&code, name, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("identical_pin");
    if (name == ")") break;
    if (name == "(") {
      if (read_token(&code, token) != 0 || !word_is(token, "type")) return 1;
      if (read_token(&code, token) != 0) return 1;
      if (word_is(token, "weak")) type = 3;
      else if (word_is(token, "strong")) type = 2;
      else if (word_prefix(token, "must_join", 4)) type = 1;
      else return 1;
      if (expect_close("type") != 0) return 1;
      continue;
    }
    term_typ* pin = find_image_pin(image, name.c_str());
    if (!pin) {
      // An unknown name does not fail the read: it is left out and the group is made of the pins
      // that were found. The count goes on rising after the messages stop.
      if (the_library_reader_state().missing_identical_pins++ < kIdenticalPinReports)
        emit_message("noIdenticalPin", name.c_str(), image->name ? image->name : "");
      continue;
    }
    // A pin named twice gets one place in the group.
    bool listed = false;
    for (term_typ* p : pins) listed = listed || p == pin;
    if (!listed) pins.push_back(pin);
  }
  (void)change;
  identical_typ* group = new_identical();
  group->key = static_cast<uint8_t>(type);
  // A pin id names the image's pins: where several pins carry it (the
  // writers name such pins once), the group means all of them.
  for (const term_typ* p : pins)
    for (const term_typ* q = image->pins; q && !group->by_name; q = q->next_in_list)
      group->by_name = q != p && p->name() && q->name() && compare_names_by_rule(p->name(), q->name()) != 0;
  // The count is a byte and stops at 255; the member chain below still holds every pin, so code
  // that needs them all must follow the chain.
  group->count = static_cast<uint8_t>(pins.size() > 255 ? 255 : pins.size());
  link_typ** tail = &group->members;
  for (term_typ* p : pins) {
    link_typ* cell = new_link_to(p);
    *tail = cell;
    tail = &cell->next;
  }
  // Groups are put in front, so the group read last comes first in the image's chain.
  group->next = image->identical_groups;
  image->identical_groups = group;
  return 0;
}

void clear_identical_groups(image_typ* image) {
  while (image->identical_groups) {
    // The next group is saved before its owner is freed. The head is stored again afterwards
    // because the free function is given the address of the head itself.
    identical_typ* next = image->identical_groups->next;
    free_links(image->identical_groups->members);
    free_identical_ref(&image->identical_groups);
    image->identical_groups = next;
  }
}

// Any of the three image pointers makes the component a user, so one that holds the image without
// showing it as pimage is found too.
bool component_uses_image(const place_typ* c, const image_typ* image) {
  return c->pimage == image || c->images[0] == image || c->images[1] == image;
}

// Keepout and conductor templates of an image go with the special nets that
// carry them.  The keepouts of its components are copies; its components'
// conductors name their templates, so those go only once no component
// built from the image keeps conductors.
void free_image_templates(term_typ* list) {
  for (term_typ* t = list; t;) {
    // The link and the net are read from the terminal before it is discarded, since it may not be
    // touched after that.
    term_typ* next = t->next_in_list;
    t->next_in_list = nullptr;
    net_typ* net = t->pnet;
    discard_component_terminal(t);
    // The net goes only when it is special and has no terminal or wire left, so a net that still
    // carries something survives. Its rules are forgotten and it is unlinked while it still
    // exists, before the release.
    if (net && (net->flags & net_flags::kSpecial) && !net->first_term && !net->first_wire) {
      // The place rule of an image keepout is kept by its net.
      placement_hooks::forget_keepout_rules(net);
      unlink_special_net(net);
      net->release(false, true);
    }
    t = next;
  }
}

bool components_keep_conductors(const image_typ* image) {
  for (const place_typ* c = place_typ::firstPlace(); c; c = c->next)
    if (component_uses_image(c, image) && c->conductors) return true;
  return false;
}

// A definition read again replaces the previous one: its pins, keepouts,
// conductors, bond sites, identical pins, rule and outline go.
void clear_image_definition(image_typ* image) {
  // The pins of placed components point to the image pins destroyed below. These pointers are cut
  // first, or they would dangle. The image record itself stays, so the components' pointers to it
  // remain valid.
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    if (!component_uses_image(c, image)) continue;
    for (term_typ* t = c->pins; t; t = t->next_in_list) t->setImagePin(nullptr);
  }
  // Has to come before the loop below, while the pins it takes off the register still exist.
  unregister_image_pins(image);
  for (term_typ* t = image->pins; t;) {
    term_typ* next = t->next_in_list;
    term_antenna_free(t);
    release_owned_shape(t, true);
    t->destroy();
    t = next;
  }
  image->pins = nullptr;
  image->pin_count = 0;
  free_image_templates(image->keepouts);
  image->keepouts = nullptr;
  // Without the placement model to build the components again, conductors
  // still built from the old templates keep them.
  if (!components_keep_conductors(image)) free_image_templates(image->conductors);
  image->conductors = nullptr;
  for (term_typ* b = image->bond_sites; b;) {
    term_typ* next = b->next_in_list;
    b->destroy();
    b = next;
  }
  image->bond_sites = nullptr;
  clear_identical_groups(image);
  destroy_rule(image->rule);
  image->rule = nullptr;
  delete_shape_chain(image->outline, true);
  image->outline = nullptr;
  // Only the defined mark is cleared here. read_image sets it again after a complete body, so an
  // image whose new definition fails stays undefined.
  image->state &= static_cast<uint8_t>(~image_state::kDefined);
}

// The image of that name for the side: a name may carry one image per side.
image_typ* image_for_side(const std::string& name, int side) {
  image_typ* first = nullptr;
  for (image_typ* i = image_typ::firstImage(); i; i = i->next) {
    if (!compare_component_names(i->name, name.c_str())) continue;
    if (!first) first = i;
    // A match is taken when no side was asked for, when the side is the same or when the image is
    // still undefined. If U1 is defined for the front alone, asking for the back makes a second
    // U1, while asking without a side gives the first.
    if (!side || i->side_kind == side || !(i->state & image_state::kDefined)) return i;
  }
  if (!first) return new_image(name.c_str());
  image_typ* twin = new_image(name.c_str());
  twin->derived_from = first->derived_from;
  return twin;
}

// -- jumpers ----------------------------------------------------------------------------------

int parse_jumper() {
  // A length entry starts a new jumper, and width, height and use_via fill the latest one, so one
  // list can define several. Any of these before the first length fails the read.
  jumper_typ* current = nullptr;
  char token[kTokenBuffer];
  int code;
  for (;;) {
    if (read_token(&code, token) != 0) return report_unexpected_eof("jumper");
    if (is_close(token)) return 0;
    if (!is_open(token)) return report_expected_parens(token, "jumper");
    if (read_token(&code, token) != 0) return report_unexpected_eof("jumper");
    if (word_is(token, "length")) {
      int32_t length;
      if (read_coord(&length) != 0) return 1;
      current = new_jumper_record();
      current->length = length;
      // The record joins the jumper list before its other values are read; a later failure in the
      // list leaves it there.
      insert_jumper(current);
    } else if (!current) {
      return 1;
    } else if (word_is(token, "width")) {
      if (read_coord(&current->width) != 0) return 1;
    } else if (word_is(token, "height")) {
      if (read_coord(&current->height) != 0) return 1;
    } else if (word_is(token, "use_via")) {
      std::string name;
      if (read_name(name, "use_via") != 0) return 1;
      current->via = find_via(name.c_str());
      if (!current->via) {
        emit_message("viaNotFound", name.c_str());
        return 1;
      }
    } else {
      return report_unrecognized_token(token, "jumper");
    }
    if (read_token(&code, token) != 0 || !is_close(token)) return report_expected_parens(token, "parse_jumper");
    if (word_is(token, "length") && log_level > 1) {
      char text[40];
      std::snprintf(text, sizeof text, "%8.4f", to_user_units(current->length));
      out_printf("## Jumper has length of %s\n", text);
    }
  }
}

// -- the image -----------------------------------------------------------------------------

int read_image(image_typ* given, bool* ic_only) {
  std::string name;
  if (read_name(name, "image") != 0) return 1;
  int side = 0;
  char token[kTokenBuffer];
  int code;
  // Looking for a side clause uses up the parenthesis and the keyword of whatever comes first.
  // When that is another item, its keyword is kept for the body reader.
  std::string pending_keyword;
  bool pending = false;
  if (read_token(&code, token) != 0) return report_unexpected_eof("image");
  if (is_open(token)) {
    if (read_token(&code, token) != 0) return report_unexpected_eof("image");
    if (word_is(token, "side")) {
      if (read_token(&code, token) != 0) return report_unexpected_eof("side");
      if (word_is(token, "front") || word_is(token, "top")) side = 1;
      else if (word_is(token, "back") || word_is(token, "bottom")) side = 2;
      else if (word_is(token, "both")) side = 3;
      else return 1;
      if (expect_close("side") != 0) return 1;
    } else {
      pending = true;
      pending_keyword = token;
    }
  } else {
    unread_token();
  }
  // An image given by the caller is filled whatever name the text carries; load_image_files relies
  // on this. Otherwise the name and side choose the record.
  image_typ* image = given ? given : image_for_side(name, side);
  // A first item "changed ..." changes the identical pins only.
  bool change = false;
  // After a side clause, or when no parenthesis followed the name, the first item has not been
  // seen yet. It is looked at here because a change must be known before the old definition is
  // cleared.
  if (!pending) {
    if (read_token(&code, token) != 0) return report_unexpected_eof("image");
    if (is_open(token)) {
      if (read_token(&code, token) != 0) return report_unexpected_eof("image");
      pending = true;
      pending_keyword = token;
    } else {
      unread_token();
    }
  }
  if (pending && word_prefix(pending_keyword.c_str(), "change", 6)) change = true;
  // An image without a side clause is stored as 3, the same value that "both" gives.
  image->side_kind = static_cast<uint8_t>(side ? side : 3);
  // Once the library is set up (a session's library section, an image read
  // after the load) the image's components are built: a full definition
  // builds them again from itself.
  const bool library_set_up = !design_loading || design_read_stage >= 4;
  const bool rebuild = !change && library_set_up && (image->state & image_state::kDefined);
  // The order matters: the components are set aside while the old definition still stands, then it
  // is cleared, the new one is read and its pins are prepared, and only then are the components
  // built again.
  if (rebuild) placement_hooks::set_aside_image_components(image);
  if (!change && (image->state & image_state::kDefined)) clear_image_definition(image);
  if (pending) {
    // The first item's "(" and keyword are read: the body goes on from there.
    set_pending_image_item(pending_keyword.c_str());
  }
  if (read_image_body(image, change, ic_only) != 0) return 1;
  if (change) {
    // The groups take the order the identical-pin commands keep, so that a
    // session written again lists them as it read them.
    set_image_identical_groups(image, image_identical_groups(image));
    image->state |= image_state::kChanged | image_state::kIdenticalPinsChanged;
    identical_pins_changed = true;
    // A change leaves here: it neither marks the image as defined nor prepares pins or rebuilds
    // components, since it touches the identical-pin groups of the definition in place.
    return 0;
  }
  if (rebuild) {
    // The set-up the library gave the first definition: the pins' layers
    // and kinds from their padstacks, their order.
    update_image_pin_layers();
    prepare_image_pins(image);
  } else if (!design_loading) {
    prepare_image_pins(image);
  }
  // A definition over one the loaded library already held (a session's
  // library changing a base design's image) is what a session written again
  // must carry, or its read-back takes the base design's image back.
  if (!design_loading || rebuild) image->state |= image_state::kDefinedAfterLoad;
  image->state |= image_state::kDefined;
  if (rebuild) placement_hooks::rebuild_image_components(image);
  return 0;
}

}  // namespace

// -- the item dispatch -----------------------------------------------------------------------

int read_image_body(image_typ* image, bool change, bool* ic_only) {
  section_unit_scope unit;
  bool keepout_read = false;
  // Only the body's first outline counts; an outline from before the body
  // (a change definition keeps it) gives way to it.
  bool outline_read = false;
  char token[kTokenBuffer];
  int code;
  for (;;) {
    std::string keyword;
    // Only the first turn can find a waiting item; its parenthesis and keyword were consumed by
    // read_image, so the dispatch goes on as if they had just been read.
    if (pending_item_set) {
      keyword = pending_item;
      pending_item_set = false;
    } else {
      if (read_token(&code, token) != 0) return report_unexpected_eof("image");
      if (is_close(token)) break;
      if (!is_open(token)) return report_expected_parens(token, "image");
      if (read_token_text(&code, keyword) != 0) return report_unexpected_eof("image");
    }
    const char* k = keyword.c_str();
    int result = 0;
    if (word_is(k, "pin")) {
      result = read_pin_list(image);
    } else if (word_is(k, "spin")) {
      // Marks the input as needing IC mode and reads on; what follows from the mark is left to the
      // caller. The pointer is used without a test, so callers have to pass a real flag.
      if (!is_ic_mode()) *ic_only = true;
      result = read_shape_pin(image);
    } else if (word_is(k, "rule")) {
      // Several rule entries in one image gather in the same rule, which is made with the first of
      // them.
      if (!image->rule) image->rule = clone_rule(nullptr);
      bool reorder_given = false;
      result = read_rule_descriptor(image->rule, &reorder_given);
      rule_kind_marks.design |= rule_kind_bits::kImage;
    } else if (word_is(k, "place_rule")) {
      result = placement_hooks::read_image_place_rule(image);
    } else if (word_is(k, "clearance_class")) {
      // Other tools write one after a keepout; no rule of this program reads it.
      result = skip_unread_list("Image entry", "clearance_class");
    } else if (word_is(k, "outline")) {
      // A further outline is passed over whole, which leaves the stream at the next entry.
      result = outline_read ? skip_sexpr() : placement_hooks::read_image_outline(image);
      outline_read = true;
    } else if (word_is(k, "property")) {
      result = placement_hooks::read_image_property(image);
    } else if (word_is(k, "bond")) {
      result = read_bond_sites(image);
    } else if (word_prefix(k, "resolution", 4)) {
      result = read_section_unit(true, &unit.pushed, true);
    } else if (word_prefix(k, "unit", 4)) {
      result = read_section_unit(false, &unit.pushed, true);
    } else if (word_is(k, "keepout") || word_is(k, "place_keepout") || word_is(k, "via_keepout") ||
               word_is(k, "bend_keepout") || word_is(k, "wire_keepout") || word_is(k, "conductor")) {
      const bool conductor = word_is(k, "conductor");
      // The first keepout of a body removes those the image had before it, and the later ones add
      // to it: three keepout entries leave three. A conductor entry neither removes keepouts nor
      // counts as the first.
      if (!conductor && !keepout_read) {
        free_image_templates(image->keepouts);
        image->keepouts = nullptr;
      }
      keepout_read = keepout_read || !conductor;
      keepout_read_flags flags;
      flags.make_terminal = true;
      flags.image = true;
      result = read_keepout(nullptr, image, k, flags);
    } else if (word_prefix(k, "identical_pin", 4)) {
      // A change of identical pins is what a session records after the
      // identical-pin commands, in either mode; only a definition's groups
      // are IC-only.
      if (!is_ic_mode() && !change) *ic_only = true;
      result = read_identical_pins(image, change);
    } else if (word_is(k, "via")) {
      result = read_via(nullptr, image, 0);
    } else if (word_is(k, "new_image") || word_is(k, "vidadido") || word_is(k, "dataprep")) {
      // These words carry no data here; their closing parenthesis is all that is read.
      result = expect_close(k);
    } else if (word_prefix(k, "changed", 6)) {
      if (read_token(&code, token) != 0 || !word_prefix(token, "identical_pins", 5)) return 1;
      // The old groups go first, so the identical_pin entries that follow describe the complete
      // new set; without any, the image ends up with no groups.
      clear_identical_groups(image);
      result = expect_close(k);
    } else {
      // An unknown entry fails the image without a message from here.
      return 1;
    }
    if (result != 0) return 1;
  }
  return 0;
}

int read_library_item(image_typ* image, bool* ic_only) {
  std::string keyword;
  int code;
  if (read_token_text(&code, keyword) != 0) return report_unexpected_eof("library");
  const char* k = keyword.c_str();
  if (word_prefix(k, "component", 4) || word_prefix(k, "image", 4)) return read_image(image, ic_only);
  if (word_prefix(k, "padstack", 4) || word_prefix(k, "via_image", 6)) {
    std::string name;
    if (read_name(name, "padstack") != 0) return 1;
    padstack_typ* p = get_padstack(name.c_str());
    shape_typ* shapes = nullptr;
    if (read_padstack_body(p, &shapes) != 0) return 1;
    // The new shapes were read into a chain of their own, so a failed body leaves the padstack
    // with its old shapes. They are swapped in only after success.
    delete_shape_chain(p->shapes, false);
    p->shapes = shapes;
    p->flags |= padstack_flags::kDefined;
    // During the load itself nothing is recorded, which is what lets padstack_defined_after_load
    // tell later definitions from the design's own.
    if (!design_loading) mark_padstack_defined_after_load(p);
    return 0;
  }
  if (word_is(k, "jumper")) return parse_jumper();
  if (word_prefix(k, "via_array_template", 7)) {
    if (!is_ic_mode()) *ic_only = true;
    std::string name;
    if (read_name(name, "via_array_template") != 0) return 1;
    term_typ* via = find_via(name.c_str());
    // An existing via with pads lends its padstack, so the template lands on the one the via
    // already uses; otherwise the padstack is found by the name.
    padstack_typ* p = via && via->p_pads ? via->p_pads : get_padstack(name.c_str());
    set_current_padstack(p);
    if (!via) {
      // A via of that name is made when there is none, after the padstack has been made the
      // current one. Only then is the padstack marked as a user via array.
      via = get_via(name.c_str());
      p->flags |= padstack_flags::kUserViaArray;
    }
    p->array |= 1;
    p->flags |= padstack_flags::kDefined;
    via->kind_word |= term_kind::kViaArray;
    return read_via_array_template(p);
  }
  // A pin model is passed over whole so that the section stays in step.
  if (word_prefix(k, "pin_model", 5)) return skip_sexpr();
  return 1;
}

namespace {

// Declared ahead because the entry loop and the file reader call each other: a library file may
// name further files.
int read_library_entries(bool* ic_only, section_unit_scope& unit);

// Library files being read inside the section: the end of one ends it,
// while the section itself ends only at its ")".
int nested_library_files = 0;

int read_library_file(bool* ic_only, section_unit_scope& unit) {
  std::string name;
  int code;
  if (read_token_text(&code, name, TOKEN_FILE_NAME) != 0) return report_unexpected_eof("file");
  // The clause is closed in the outer file before the inner one is opened, so when that is closed
  // reading goes on after the whole clause.
  if (expect_close("file") != 0) return 1;
  if (open_sexpr_file(design_relative_path(name).c_str(), false) != 0) return 1;
  // Raised only once the file is open and lowered straight after the read, whatever its result, so
  // the depth stays in balance on failures.
  ++nested_library_files;
  const int result = read_library_entries(ic_only, unit);
  --nested_library_files;
  // Shown before the file is closed, while the place of the error is still in the current input.
  if (result != 0) show_token_error_context(true);
  close_sexpr_file();
  return result;
}

int read_directories(bool extra) {
  std::vector<std::string> directories;
  for (;;) {
    std::string name;
    int code;
    if (read_token_text(&code, name, TOKEN_FILE_NAME) != 0) return report_unexpected_eof("directory");
    if (name == ")") break;
    directories.push_back(name);
  }
  if (extra) {
    // Only the first name is used; an empty list clears a directory set earlier.
    the_library_reader_state().extra_image_directory = directories.empty() ? std::string() : directories.front();
    return 0;
  }
  // The pointers refer to the strings in the vector above, which has to stay unchanged until the
  // call returns.
  std::vector<const char*> list;
  for (const std::string& d : directories) list.push_back(d.c_str());
  return load_image_files(list.data(), static_cast<int>(list.size()));
}

int read_library_entries(bool* ic_only, section_unit_scope& unit) {
  char token[kTokenBuffer];
  int code;
  for (;;) {
    // The end of input is the normal end of a nested library file, but in the section itself it
    // means that the closing parenthesis never came.
    if (read_token(&code, token) != 0) return nested_library_files > 0 ? 0 : report_section_cut("library");
    if (is_close(token)) return 0;
    if (!is_open(token)) return report_expected_parens(token, "library");
    if (read_token(&code, token) != 0) return report_unexpected_eof("library");
    int result;
    if (word_is(token, "file")) {
      result = read_library_file(ic_only, unit);
    } else if (word_prefix(token, "directory", 5)) {
      result = read_directories(false);
    } else if (word_prefix(token, "extra_image_directory", 5)) {
      result = read_directories(true);
    } else if (word_is(token, "family_family") || word_is(token, "image_image")) {
      result = placement_hooks::read_pair_place_rule(token);
    } else if (word_prefix(token, "resolution", 4)) {
      result = read_section_unit(true, &unit.pushed, true);
    } else if (word_prefix(token, "unit", 4)) {
      result = read_section_unit(false, &unit.pushed, true);
    } else {
      // The keyword belongs to an item, and read_library_item reads it again itself.
      unread_token();
      result = read_library_item(nullptr, ic_only);
    }
    if (result != 0) return 1;
  }
}

// Asked before opening, so a directory without the file is passed over and the next one gets its
// turn.
bool readable(const std::string& path) { return ::access(path.c_str(), R_OK) == 0; }

}  // namespace

int read_library_section(bool* ic_only) {
  section_unit_scope unit;
  const int result = read_library_entries(ic_only, unit);
  end_section_resolution();
  unit.saved_scaling = false;
  unit.saved_factor = -1.0;
  return result;
}

int load_image_files(const char* const* directories, int count) {
  std::vector<std::string> dirs;
  for (int i = 0; i < count; ++i) {
    // Directories are expanded relative to the design's directory; if that gives nothing, the name
    // is used as it stands.
    const char* expanded = expand_file_name_in(startup.design_dir.c_str(), directories[i]);
    dirs.push_back(expanded ? expanded : directories[i]);
  }
  for (image_typ* image = image_typ::firstImage(); image; image = image->next) {
    // Images already defined when this runs keep their definition. Within a library section that
    // means the ones read so far: an image defined further down still counts as undefined here.
    if (image->state & image_state::kDefined) continue;
    if (design_image_record() == image) continue;
    // The first directory with a readable file settles the image: the search ends there even if
    // the file cannot be opened or read. Such a failure does not fail the whole call, which goes
    // on with the next image.
    for (const std::string& d : dirs) {
      const std::string path = d + "/" + (image->name ? image->name : "") + ".i";
      if (!readable(path)) continue;
      if (open_sexpr_file(path.c_str(), false) != 0) break;
      char token[kTokenBuffer];
      int code;
      bool ic_only = false;
      // The image is handed down, so the file fills this very record instead of one looked up by
      // the name inside the file.
      if (read_token(&code, token) != 0 || !is_open(token) || read_library_item(image, &ic_only) != 0)
        show_token_error_context(true);
      close_sexpr_file();
      break;
    }
  }
  return 0;
}

namespace {

bool images_equal(const image_typ* a, const image_typ* b) {
  if (a->pin_count != b->pin_count) return false;
  const term_typ* p = a->pins;
  const term_typ* q = b->pins;
  // Pins are compared pairwise in chain order, so the same pins in another order make a different
  // image. Padstacks have to be the same record, not just alike.
  for (; p && q; p = p->next_in_list, q = q->next_in_list)
    if (p->p_pads != q->p_pads || p->rotation() != q->rotation() || p->x != q->x || p->y != q->y ||
        !compare_names(p->pname, q->pname))
      return false;
  if (p || q) return false;
  const shape_typ* oa = a->outline;
  const shape_typ* ob = b->outline;
  // Two images without an outline match, and one with an outline never matches one without. Where
  // both have one, only the boxes of the first outline shapes are compared.
  if (!oa || !ob) return !oa && !ob;
  return oa->xlo == ob->xlo && oa->ylo == ob->ylo && oa->xhi == ob->xhi && oa->yhi == ob->yhi;
}

}  // namespace

void consolidate_images() {
  int number = 0, counted = 0;
  // The old marks are cleared first, so a repeated call numbers the images afresh.
  for (image_typ* i = image_typ::firstImage(); i; i = i->next) i->state &= static_cast<uint8_t>(~image_state::kConsolidated);
  for (image_typ* i = image_typ::firstImage(); i; i = i->next) {
    // The design's own image is no library image.
    if ((i->state & image_state::kConsolidated) || i == design_image_record()) continue;
    // The first image of a kind takes the next number and its equals further down share it. With
    // A, B equal to A, and C, the numbers are 1, 1 and 2, and the message reports one image.
    i->consolidation = ++number;
    i->state |= image_state::kConsolidated;
    for (image_typ* j = i->next; j; j = j->next) {
      if ((j->state & image_state::kConsolidated) || j == design_image_record() || !images_equal(i, j)) continue;
      j->consolidation = i->consolidation;
      j->state |= image_state::kConsolidated;
      ++counted;
    }
  }
  if (counted) emit_message("numImageConsld", format_int(counted));
}

void number_loaded_image(image_typ* image) {
  if (!image || image == design_image_record()) return;
  // Places one image among the numbers already given, without renumbering the others. If the
  // defined images carry 1, 1 and 2, an image equal to the last takes 2 and one that matches none
  // takes 3.
  int highest = 0;
  for (image_typ* i = image_typ::firstImage(); i; i = i->next) {
    if (i == image || i == design_image_record() || !(i->state & image_state::kDefined)) continue;
    if (images_equal(i, image)) {
      image->consolidation = i->consolidation;
      image->state |= image_state::kConsolidated;
      return;
    }
    highest = std::max<int>(highest, i->consolidation);
  }
  image->consolidation = highest + 1;
  image->state |= image_state::kConsolidated;
}

// The record's address is the key, so the answer holds for this record and not for another
// padstack of the same name.
void mark_padstack_defined_after_load(const padstack_typ* p) { the_library_reader_state().defined_after_load.insert(p); }

bool padstack_defined_after_load(const padstack_typ* p) {
  return the_library_reader_state().defined_after_load.count(p) != 0;
}

std::string image_library_directory() {
  const std::string& d = the_library_reader_state().extra_image_directory;
  // An empty result tells the caller that no directory is set. If the expansion fails, the
  // directory is returned as given.
  if (d.empty()) return d;
  const char* expanded = expand_file_name_in(startup.design_dir.c_str(), d.c_str());
  return expanded ? expanded : d;
}

void reset_library_reader() {
  the_library_reader_state() = library_reader_state();
  while (jumper_typ* j = jumper_typ::firstJumper()) {
    // The list head is moved on before the record is freed, so the head never points to a freed
    // jumper; the loop ends when the list is empty.
    set_first_jumper(j->next);
    free_jumper(j);
  }
  // Dropped so that the first image body of the next design cannot start with an item left from
  // this one.
  pending_item.clear();
  pending_item_set = false;
}
