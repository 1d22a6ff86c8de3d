// The (colors ...) list: of the design file, of the colour-map file read
// after every design, and of the colour-map command.
#include "reader/colors_section.h"

#include <sys/stat.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "database/design.h"
#include "database/layers.h"
#include "database/display/colour_table.h"
#include "reader/design_reader.h"
#include "database/keywords.h"
#include "reader/reader_services.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/paths.h"
#include "runtime/token_reader.h"
#include "runtime/work_files.h"
#include "runtime/product.h"
#include "database/session/switches.h"

// Reads colour and pattern assignments and enters them in the colour tables. A list arrives
// through read_colors_section, single items through read_color_items; the two colour-map readers
// at the end open a file and pass its list to read_colors_section. A colors_reader lives for one
// such call: phrase turns the words of an entry into category numbers, then the entry methods look
// up the colour or pattern by name and assign it to them. The marks of explicitly assigned
// categories outlive the reader and are cleared only when a section is read in mode 0.
bool design_colors_read = false;

namespace {

namespace cc = colour_category;

// The categories a set_color assignment may leave alone because they were
// assigned explicitly.
struct explicit_marks {
  bool guide = false, highlight = false, grid_wiring = false, iroute_target = false, protect = false,
       error_clearance = false, error_length = false, error_crosstalk = false, error_balance = false;
};
// A word such as highlight also colours the iroute target, unless that was named itself. The marks
// make the order of the two entries irrelevant: after "iroute target" blue and "highlight" red, in
// either order, the target is blue.
explicit_marks& marks() {
  static explicit_marks m;
  return m;
}

struct colors_reader {
  // 1 for the colour-map command and for single items, 0 for the colour-map file. It governs some
  // messages, the clearing of the marks and what entries does before and after the list.
  int mode = 0;
  char token[kTokenBuffer] = {};
  int code = 0;
  bool defined_any = false;

  bool next() { return read_token(&code, token) == 0; }
  bool close() { return next() && is_close(token); }

  // Reads the list up to the entry's ")"; used for ignored entries.
  int skip_to_close() {
    // depth counts only parentheses opened inside the entry, so the entry's own closing one is met
    // at 0: in "a ( b ) )" the first ")" takes depth from 1 to 0 and the second ends the loop.
    for (int depth = 0;;) {
      if (!next()) return 1;
      if (is_open(token)) ++depth;
      else if (is_close(token) && depth-- == 0) return 0;
    }
  }

  int number_token(int* out) { return read_int(out); }

  int color_entry() {
    int number, r, g, b;
    std::string name;
    if (read_int(&number) != 0 || read_token_text(&code, name, TOKEN_STRIP_QUOTES) != 0 || read_int(&r) != 0 ||
        read_int(&g) != 0 || read_int(&b) != 0)
      return 1;
    if (number == 99) {
      emit_message("reservedColorIndex", format_int(number));
      return 1;
    }
    if (set_named_color(number, name.c_str(), r, g, b)) defined_any = true;
    return close() ? 0 : 1;
  }

  // The categories of a phrase into out; leaves the colour or pattern name
  // as the next token.  1 when the phrase is unknown; 2 when the entry is to
  // be ignored (the rest is read).
  int phrase(std::vector<int>* out, bool pattern) {
    const bool ic = is_ic_mode();
    if (!next()) return 1;
    char word[kTokenBuffer];
    // Kept apart because the next() calls below overwrite token.
    std::snprintf(word, sizeof word, "%s", token);
    auto add = [out](int c) { out->push_back(c); };
    auto unless_explicit = [&](bool mark, int c) {
      if (!mark) add(c);
    };
    // viakeepouts is held back here so that it reaches its own test further down, in the pattern
    // block or near the end.
    if (word_prefix(word, "vias", 3) && !word_prefix(word, "viakeepouts", 10)) return add(cc::kVias), 0;
    if (!pattern && word_prefix(word, "protect", 3)) {
      marks().protect = true;
      return add(cc::kProtect), 0;
    }
    if (!pattern && word_is(word, "background")) return add(cc::kBackground), 0;
    if (word_is(word, "signal") || word_is(word, "power")) {
      int n;
      if (read_int(&n) != 0) return 1;
      if (word_is(word, "signal")) {
        add(signal_layer_category(n));
        // The last signal layer also gets the category of its plain number, within 1 to 15. With 4
        // layers, signal 4 adds signal_layer_category(4) and 4, while signal 2 adds only
        // signal_layer_category(2); with 20 layers, signal 20 gets no second category.
        if (n == design_layer_count && n >= 1 && n <= 15) add(n);
      } else {
        add(power_layer_category(n));
      }
      return 0;
    }
    // Patterns know fewer words than colours: what is tested below this block is unknown to
    // set_pattern. Patterns also keep keepouts and viakeepouts apart, while colours put both in
    // kViaKeepouts.
    if (pattern) {
      if (word_prefix(word, "viakeepouts", 10)) return add(cc::kViaKeepouts), 0;
      if (word_prefix(word, "keepouts", 7)) return add(cc::kKeepouts), 0;
      if (word_prefix(word, "components", 9)) return component_phrase(out, ic);
      if (word_prefix(word, "pins", 3)) return add(cc::kPin), 0;
      if (word_prefix(word, "poly_wire", 6)) return add(cc::kPolyWire), 0;
      return 1;
    }
    if (word_prefix(word, "testpoints", 8)) return add(cc::kTestpoint), 0;
    if (word_is(word, "highlight")) {
      marks().highlight = true;
      add(cc::kHighlight);
      unless_explicit(marks().iroute_target, cc::kIrouteTarget);
      return 0;
    }
    if (word_prefix(word, "guides", 5) || word_prefix(word, "unroutes", 4)) {
      marks().guide = true;
      return add(cc::kGuide), 0;
    }
    if (word_is(word, "thru")) return add(cc::kPin), 0;
    if (word_is(word, "grid")) {
      if (!next()) return 1;
      if (word_is(token, "wiring")) {
        marks().grid_wiring = true;
        return add(cc::kGridWiring), 0;
      }
      if (word_prefix(token, "via", 3)) return add(cc::kGridVia), 0;
      if (word_is(token, "place")) return add(cc::kGridPlace), 0;
      if (word_is(token, "manuf")) return add(cc::kGridManuf), 0;
      if (word_is(token, "major")) {
        if (!next()) return 1;
        if (word_is(token, "route")) return add(cc::kGridMajorRoute), 0;
        if (word_is(token, "place")) return add(cc::kGridMajorPlace), 0;
        // The word after major was then already the colour name, so it goes back for the caller,
        // and both major grids take the colour.
        unread_token();
        add(cc::kGridMajorRoute);
        return add(cc::kGridMajorPlace), 0;
      }
      return 1;
    }
    if (word_is(word, "site")) return add(cc::kSite), 0;
    if (word_prefix(word, "rowcolumn", 5)) return add(cc::kRowColumn), 0;
    if (word_prefix(word, "fix", 3)) {
      if (!next() || !word_prefix(token, "component", 4)) return 1;
      return add(cc::kFixComponent), 0;
    }
    if (word_prefix(word, "components", 9)) return component_phrase(out, ic);
    if (word_prefix(word, "errors", 5)) {
      if (!next()) return 1;
      if (word_is(token, "clearance")) marks().error_clearance = true, add(cc::kErrorClearance);
      else if (word_is(token, "length")) marks().error_length = true, add(cc::kErrorLength);
      else if (word_is(token, "crosstalk")) marks().error_crosstalk = true, add(cc::kErrorCrosstalk);
      else if (word_is(token, "balance")) marks().error_balance = true, add(cc::kErrorBalance);
      else if (word_is(token, "placement")) add(cc::kErrorPlacement);
      else return 1;
      return 0;
    }
    if (word_is(word, "histogram")) {
      if (!next()) return 1;
      if (word_is(token, "grid")) return add(cc::kHistogramGrid), 0;
      if (word_is(token, "segment")) return add(cc::kHistogramSegment), 0;
      if (word_is(token, "peak")) return add(cc::kHistogramPeak), 0;
      return 1;
    }
    if (word_is(word, "routability")) {
      if (!next()) return 1;
      if (word_is(token, "min")) return add(cc::kRoutabilityMin), 0;
      if (word_is(token, "max")) return add(cc::kRoutabilityMax), 0;
      return 1;
    }
    if (word_is(word, "iroute")) {
      if (!next()) return 1;
      if (word_is(token, "target")) {
        marks().iroute_target = true;
        return add(cc::kIrouteTarget), 0;
      }
      if (word_is(token, "target_ghost")) {
        emit_message("colorEntryObsolete", "iroute target_ghost");
        return 2;
      }
      return 1;
    }
    if (word_prefix(word, "pins", 3)) {
      // In this mode the entry is passed over, and only mode 1 says so.
      if (ic) {
        if (mode == 1) emit_message("colorNotUsedInProduct", word, product_title());
        return 2;
      }
      add(cc::kPin);
      unless_explicit(marks().guide, cc::kGuide);
      return 0;
    }
    if (word_prefix(word, "antipads", 4)) {
      // Six further categories follow antipads, each one only as long as no entry has named it
      // itself.
      add(cc::kAntipad);
      unless_explicit(marks().highlight, cc::kHighlight);
      unless_explicit(marks().iroute_target, cc::kIrouteTarget);
      unless_explicit(marks().grid_wiring, cc::kGridWiring);
      unless_explicit(marks().protect, cc::kProtect);
      unless_explicit(marks().error_crosstalk, cc::kErrorCrosstalk);
      unless_explicit(marks().error_balance, cc::kErrorBalance);
      return 0;
    }
    if (word_prefix(word, "select", 3)) {
      add(cc::kSelect);
      unless_explicit(marks().error_clearance, cc::kErrorClearance);
      unless_explicit(marks().error_length, cc::kErrorLength);
      return 0;
    }
    if (word_prefix(word, "keepouts", 7) || word_prefix(word, "viakeepouts", 10)) return add(cc::kViaKeepouts), 0;
    if (word_prefix(word, "ruler", 5)) return add(cc::kRuler), 0;
    if (word_is(word, "border")) {
      emit_message("colorEntryObsolete", "border");
      return 2;
    }
    return 1;
  }

  // In ic mode the two sides go together: front sets both categories and an entry for back is
  // passed over, so it cannot pull them apart. Otherwise each side has its own category.
  int component_phrase(std::vector<int>* out, bool ic) {
    if (!next()) return 1;
    if (word_is(token, "front")) {
      out->push_back(cc::kComponentFront);
      if (ic) out->push_back(cc::kComponentBack);
      return 0;
    }
    if (word_is(token, "back")) {
      if (ic) return 2;
      out->push_back(cc::kComponentBack);
      return 0;
    }
    // With no side given, the word just read is the colour or pattern name and has to go back.
    // Outside ic mode, only mode 1 then assigns both sides; in other modes the list stays empty,
    // though the name is still looked up.
    unread_token();
    if (ic) {
      out->push_back(cc::kComponentFront);
    } else if (mode == 1) {
      emit_message("missFrontBackCompClr");
      emit_message("useSameClrforFrontBackComp");
      out->push_back(cc::kComponentFront);
      out->push_back(cc::kComponentBack);
    }
    return 0;
  }

  int set_color_entry() {
    std::vector<int> categories;
    const int p = phrase(&categories, false);
    if (p == 1) return 1;
    // An ignored entry counts as success, so an obsolete or unsupported word does not end the
    // list.
    if (p == 2) return skip_to_close();
    std::string name;
    if (read_token_text(&code, name, TOKEN_STRIP_QUOTES) != 0) return 1;
    const int colour = color_index_by_name(name.c_str());
    if (colour < 0) {
      emit_message("colorNotDefined", name.c_str());
      return 1;
    }
    for (int c : categories) set_category_colour(c, colour);
    for (int c : categories)
      if (c == cc::kRoutabilityMin || c == cc::kRoutabilityMax) init_color_ramp();
    return close() ? 0 : 1;
  }

  int set_pattern_entry() {
    std::vector<int> categories;
    const int p = phrase(&categories, true);
    if (p == 1) return 1;
    if (p == 2) return skip_to_close();
    std::string name;
    if (read_token_text(&code, name, TOKEN_STRIP_QUOTES) != 0) return 1;
    const int pattern = pattern_index_by_name(name.c_str());
    // An unknown pattern is reported but the list goes on, whereas an unknown colour in
    // set_color_entry ends it.
    if (pattern < 0) emit_message("tooManyPatterns", name.c_str());
    else
      for (int c : categories) set_category_pattern(c, pattern);
    return close() ? 0 : 1;
  }

  // Items of one kind ("(" kind ... ")") up to the end of a command line.
  int items(const char* kind) {
    // Here running out of tokens between two items is the normal end and gives 0; inside an item
    // it is an error. entries differs: its list must end with a closing parenthesis.
    while (next()) {
      if (!is_open(token) || !next() || !word_is(token, kind)) return 1;
      const int r = word_is(kind, "color") ? color_entry() : word_is(kind, "set_color") ? set_color_entry()
                                                                                      : set_pattern_entry();
      if (r != 0) return 1;
    }
    return 0;
  }

  // In mode 1 the colour definitions are applied before the list and the palette is defined after
  // it; other modes only refresh the layer panel at the end. Entries take effect as they are read,
  // and a failing one returns before that last step.
  int entries() {
    if (mode == 1) apply_color_definitions();
    for (;;) {
      if (!next()) return 1;
      if (is_close(token)) break;
      if (!is_open(token) || !next()) return 1;
      int r;
      if (word_is(token, "color")) r = color_entry();
      else if (word_is(token, "set_color")) r = set_color_entry();
      else if (word_is(token, "set_pattern")) r = set_pattern_entry();
      else if (word_prefix(token, "pattern_dirs", 11)) {
        std::string dir;
        r = read_token_text(&code, dir, TOKEN_STRIP_QUOTES) != 0 || !close();
        if (r == 0) set_pattern_dir(dir.c_str());
      } else {
        r = 1;
      }
      if (r != 0) return 1;
    }
    if (mode == 1) palette_define_colors(defined_any);
    else layer_panel_refresh();
    return 0;
  }
};

// The journal the shell opened is the runtime's: the choice of colour map
// goes into it as comment lines, while it records.
void journal_note(const char* text) {
  if (journal_file) out_fprintf(journal_file, "%s", text);
}

bool file_exists(const std::string& path) {
  struct stat st;
  // stat follows symbolic links, so a link to a regular file counts, while a directory does not.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

int read_colors_section(int mode) {
  // Mode 0 starts with no marks. In mode 1 they are kept, so a colour map read by command still
  // respects categories assigned explicitly before it.
  if (mode == 0) marks() = explicit_marks();
  colors_reader r;
  r.mode = mode;
  return r.entries();
}

int read_color_items(const char* kind, bool* defined) {
  colors_reader r;
  r.mode = 1;
  const int result = r.items(kind);
  // Written on failure too, since colours may have been defined before the item that failed.
  if (defined) *defined = r.defined_any;
  return result;
}

int read_colormap_command(const char* path) {
  const std::string expanded = expand_file_name(path);
  if (open_sexpr_file(expanded.c_str(), false) != 0) return 1;
  char token[kTokenBuffer];
  int code;
  int result = 1;
  // A file that is no colour map fails quietly.
  if (read_token(&code, token) == 0 && is_open(token) && read_token(&code, token) == 0 && word_is(token, "colors")) {
    result = read_colors_section(1);
    // The error context is shown only once the file has proved to be a colour map; for other
    // content just the result 1 remains.
    if (result != 0) show_token_error_context(true);
  }
  close_sexpr_file();
  return result;
}

int read_colormap_file() {
  // Sources in order of precedence: a colour file named at startup, colours read with the design,
  // the user's own colors file unless no_init is set, and last color.std, looked up relative to
  // the design. The first that applies is used alone; design colours need no file, so the function
  // ends here.
  if (design_colors_read && !startup.has_color) {
    emit_message("useColorMap", "design file");
    journal_note("# Use Colormap In Design File.\n#\n#\n#\n#\n");
    return 0;
  }
  std::string path;
  if (startup.has_color) {
    path = startup.color_file;
    // A file asked for by name has to exist, so its absence is a failure; a missing color.std
    // below is not and returns 0.
    if (!file_exists(design_relative_path(path))) return 1;
    path = design_relative_path(path);
    journal_note((std::string("# Colormap File Name : ") + startup.color_file + "\n#\n#\n#\n#\n").c_str());
  } else {
    const std::string user = user_settings_dir(false);
    if (!startup.no_init && !user.empty() && file_exists(user + "/colors")) {
      path = user + "/colors";
    } else {
      path = design_relative_path("color.std");
      if (!file_exists(path)) return 0;
    }
  }
  if (open_sexpr_file(path.c_str(), false) != 0) return 1;
  emit_message("useColorMap", path.c_str());
  char token[kTokenBuffer];
  int code;
  int result = 1;
  if (read_token(&code, token) == 0 && is_open(token) && read_token(&code, token) == 0 && word_is(token, "colors"))
    result = read_colors_section(0);
  // Unlike the command, this also shows the context for a file that does not begin with a colors
  // list.
  if (result != 0) show_token_error_context(true);
  close_sexpr_file();
  return result;
}
