/*
 * Carries out "highlight" and "unhighlight" by turning command words into numeric codes for the
 * marking routines. The highlight command tries its kinds in a fixed order: those with sub-words
 * or names first, then tables of plain kinds, and last the kinds that depend on a mode. Most marks
 * go through highlight_by_code, while test points, gate protection, shield loops and the
 * manufacturing grid have routines of their own. Since marking and drawing are separate steps, the
 * paths that mark through these routines end with a repaint.
 */
#include "shell/highlight_command.h"

#include "database/component.h"
#include "database/design.h"
#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "gui/draw/repaint.h"
#include "database/display/colour_table.h"
#include "database/rule_holders.h"
#include "database/wire.h"
#include "runtime/messages.h"
#include "runtime/preprocessor.h"
#include "reader/command_words.h"
#include "route/cleanup/wire_end_shrink.h"
#include "route/optimize/gate_protection.h"
#include "route/optimize/testpoints.h"
#include "route/shield/shield_driver.h"
#include "rules/select/highlight.h"

namespace {

// Both commands share these codes, so that unhighlight addresses the same kind of mark that
// highlight made.
constexpr int kNetCode = 31, kComponentNetsCode = 25, kComponentCode = 41, kPinsCode = 43;

int highlight_and_repaint(const char* word, int code) {
  // The -1 asks for no particular colour, as does the starting value in read_highlight_names.
  highlight_by_code(word, code, -1);
  repaint_view(2);
  return 0;
}

enum class name_kind { net, net_class, component };

void highlight_name(name_kind kind, const char* name, int colour) {
  switch (kind) {
    case name_kind::net: highlight_by_code(name, kNetCode, colour); break;
    case name_kind::component: highlight_by_code(name, kComponentCode, colour); break;
    case name_kind::net_class: {
      net_class_typ* c = find_class(name);
      // A class flagged as forgotten is treated like one that does not exist. The report does not
      // stop the command; the names after it are still handled.
      if (!c || (c->flags & class_flag_bits::kForgotten)) {
        emit_message("classNotFound", name);
        break;
      }
      // A class has no mark of its own: each of its nets is marked with the net code, which is why
      // unhighlighting a class uses that code too.
      for (link_typ* l = c->nets; l; l = l->next) highlight_by_code(static_cast<net_typ*>(l->item)->name, kNetCode, colour);
      break;
    }
  }
}

// Names to the end of the command, with (color name) clauses that colour
// the names after them.  0 when a name was read.
int read_highlight_names(name_kind kind) {
  // Stays -1 until a color clause is read. In "net A (color red) B C", A is marked with -1 and
  // both B and C with the index of red.
  int colour = -1;
  bool any = false;
  char word[kTokenBuffer];
  while (next_word(word)) {
    if (!is_open(word)) {
      // Counts the words read, not the objects found, so a name that matches nothing still lets
      // the command return 0.
      any = true;
      highlight_name(kind, word, colour);
      continue;
    }
    char keyword[kTokenBuffer], name[kTokenBuffer];
    if (!next_word(keyword) || !next_word(name)) return report_unexpected_eof("highlight class");
    if (!word_is(keyword, "color")) return report_unrecognized_token(keyword, "highlight class");
    const int index = color_index_by_name(name);
    if (index < 0) {
      emit_message("colorCanNotAllocated", name);
      return 1;
    }
    colour = index;
    if (!next_word(word) || !is_close(word)) return report_expected_parens(word, "highlight class");
  }
  repaint_view(2);
  return any ? 0 : 1;
}

struct word_code {
  const char* word;
  int letters;  // 0: the whole word
  // Its meaning depends on the table: a code for highlight_by_code, a mask of object types, or the
  // kind argument of a specialized routine.
  int code;
};

bool matches(const char* word, const word_code& w) {
  return w.letters == 0 ? word_is(word, w.word) : word_prefix(word, w.word, w.letters);
}

// A sub-word chosen from the table (none: the default code); an unknown
// one is reported with the context.  -1 after the report.
int sub_code(const word_code* table, int count, int none, const char* context) {
  char word[kTokenBuffer];
  // End of line is not an error here; it selects the default. Because -1 signals a reported
  // failure, codes in the tables must not be negative.
  if (!next_word(word)) return none;
  for (int i = 0; i < count; ++i)
    if (matches(word, table[i])) return table[i].code;
  emit_message("unknownOption", context, word);
  return -1;
}

int highlight_off_grid(const char* kind) {
  // The codes are bits that add up: wire 1, pin 2, via 4, component 8, and all is 1+2+4+8 = 15.
  static constexpr word_code kMasks[] = {{"all", 3, 15}, {"wire", 3, 1}, {"pin", 3, 2}, {"via", 3, 4},
                                         {"component", 4, 8}};
  // Without a sub-word the mask is 7, that is wires, pins and vias (1+2+4); components must be
  // asked for, by name or with all.
  const int mask = sub_code(kMasks, 5, 7, "highlight off_grid");
  if (mask < 0) return 1;
  // A (manufacturing) clause measures against the manufacturing grid.
  char word[kTokenBuffer];
  // The clause is looked for after the sub-word, so "off_grid wire (manufacturing)" checks wires
  // alone, with mask 1.
  if (next_word(word)) {
    char inner[kTokenBuffer], close[kTokenBuffer];
    if (is_open(word) && next_word(inner) && word_prefix(inner, "manufacturing", 4) && next_word(close) &&
        is_close(close)) {
      highlight_manufacturing_off_grid(mask, false);
      repaint_view(2);
      return 0;
    }
  }
  return highlight_and_repaint(kind, mask);
}

int highlight_identical_pins(const char* kind) {
  char word[kTokenBuffer];
  // A bare identical_pins means the same as strong. The other codes are 101 for must_join, 102 for
  // weak and 103 for weak wrong_use.
  int code = 100;
  if (next_word(word)) {
    if (word_prefix(word, "strong", 4)) {
      code = 100;
    } else if (word_prefix(word, "must_join", 4)) {
      code = 101;
    } else if (word_prefix(word, "weak", 4)) {
      code = 102;
      // Only weak takes a further word, and wrong_use is the one it accepts.
      if (next_word(word)) {
        if (!word_prefix(word, "wrong_use", 4)) {
          emit_message("unknownOption", "highlight identical_pins weak", word);
          return 1;
        }
        code = 103;
      }
    } else {
      emit_message("unknownOption", "highlight identical_pins", word);
      return 1;
    }
  }
  return highlight_and_repaint(kind, code);
}

// The plain rows: a kind word and its code.
constexpr word_code kPlainRows[] = {
    {"last_load", 7, 42},
    {"pins", 0, kPinsCode},
    {"no_fanout", 6, 16},
    {"no_pin_escape", 8, 16},
    {"power_fanout_order_violations", 9, 17},
    {"order_violations", 9, 18},
    {"elongation_violations", 15, 19},
    {"no_testpoint", 7, 23},
    {"decompose", 6, 0},
    {"incomplete_wires", 0, 32},
    {"redundant_wires", 0, 33},
    {"shield", 0, 27},
    {"no_shield", 0, 28},
    {"off", 0, 0},
};

// The test points' own highlights, by their kind of highlight_testpoints.
constexpr word_code kTestpointRows[] = {{"testpoint_antennas", 13, 1}, {"testpoint_violations", 13, 2}};

// The gate protection's highlights, by their kind of highlight_gate_protection.
constexpr word_code kGateRows[] = {{"diode", 3, 0},
                                   {"welltie", 5, 1},
                                   {"gates_without_welltie_in_radius", 15, 3},
                                   {"gates_without_diode", 15, 2}};

// Kinds whose highlights belong to checks not built yet.
constexpr word_code kAwaited[] = {
    {"stack_via", 9, 0},
};

}  // namespace

int cmd_highlight() {
  char kind[kTokenBuffer];
  if (!next_word(kind)) {
    // Without a kind there is nothing to mark: the line ended too soon.
    emit_message("cmdSyntaxError");
    return 1;
  }
  forget_last_message();
  if (word_prefix(kind, "off_grid", 5)) return highlight_off_grid(kind);
  if (word_prefix(kind, "bend", 4)) {
    static constexpr word_code kBends[] = {{"90", 0, 90}, {"45", 0, 45}, {"all_angle", 3, 92}};
    // The codes 90 and 45 equal the words typed, but 92 is merely the selector for all_angle. With
    // no sub-word, 90 is used.
    const int code = sub_code(kBends, 3, 90, "highlight bend");
    return code < 0 ? 1 : highlight_and_repaint(kind, code);
  }
  if (word_is(kind, "net")) return read_highlight_names(name_kind::net);
  if (word_prefix(kind, "class", 5)) return read_highlight_names(name_kind::net_class);
  // Asking for 13 letters keeps plain "component", which has nine, from matching here, so it
  // reaches its own test below.
  if (word_prefix(kind, "component_nets", 13)) {
    char name[kTokenBuffer];
    bool any = false;
    while (next_word(name)) any = true, highlight_by_code(name, kComponentNetsCode, -1);
    repaint_view(2);
    // At least one name is required; a line without names returns 1.
    return any ? 0 : 1;
  }
  if (word_prefix(kind, "component", 4)) return read_highlight_names(name_kind::component);
  if (word_prefix(kind, "emissions_failures", 8)) {
    repaint_view(2);
    return 0;
  }
  if (word_prefix(kind, "identical_pins", 5)) return highlight_identical_pins(kind);
  // The first matching row wins, so a row whose word could also satisfy an earlier one must be
  // placed ahead of it.
  for (const word_code& row : kPlainRows)
    if (matches(kind, row)) return highlight_and_repaint(kind, row.code);
  if (word_is(kind, "shield_tie_down_interval_overrun")) {
    // The shield loops still waiting for a tie-down.
    for_each_unrouted_shield_stub([](wire_typ* loop, void*) { highlight_shape_chain(loop->shape, true); }, nullptr);
    repaint_view(2);
    return 0;
  }
  for (const word_code& row : kTestpointRows)
    if (matches(kind, row)) {
      // These rows hold arguments for highlight_testpoints, not codes for highlight_by_code, so
      // they cannot be merged into the plain table. The gate rows below are separate for the same
      // reason.
      highlight_testpoints(row.code);
      repaint_view(2);
      return 0;
    }
  for (const word_code& row : kGateRows)
    if (matches(kind, row)) {
      highlight_gate_protection(row.code);
      repaint_view(2);
      return 0;
    }
  // Stand-in until the unconnected-pin check and the stacked-via check
  // exist: their kinds mark nothing.
  for (const word_code& row : kAwaited)
    if (matches(kind, row)) {
      repaint_view(2);
      return 0;
    }
  // Recognized only in IC mode; otherwise the word falls through to the unknownOption report. The
  // handler's own result is returned directly.
  if (is_ic_mode() && word_prefix(kind, "wrong_width", 7)) return change_width_by_rule_command(true);
  if (dataprep_flag && word_prefix(kind, "unconnected_pins", 6)) {
    repaint_view(2);
    return 0;
  }
  emit_message("unknownOption", "highlight", kind);
  return 1;
}

int cmd_unhighlight() {
  char kind[kTokenBuffer];
  if (!next_word(kind)) {
    // As with highlight: the line ended where the kind was wanted.
    emit_message("cmdSyntaxError");
    return 1;
  }
  int code = 0;
  bool net_class = false;
  if (word_is(kind, "component_nets")) code = kComponentNetsCode;
  else if (word_prefix(kind, "net", 3)) code = kNetCode;
  else if (word_prefix(kind, "class", 5)) code = kNetCode, net_class = true;
  else if (word_prefix(kind, "component", 4)) code = kComponentCode;
  else if (word_is(kind, "pins")) code = kPinsCode;
  else {
    emit_message("unknownOption", "unhighlight", kind);
    return 1;
  }
  // Pins are cleared all together, with a null name, so this kind needs no names and is finished
  // before they are read.
  if (code == kPinsCode) {
    unhighlight_by_code(nullptr, code);
    repaint_view(2);
    return 0;
  }
  char name[kTokenBuffer];
  bool any = false;
  while (next_word(name)) {
    any = true;
    if (!net_class) {
      unhighlight_by_code(name, code);
      continue;
    }
    // The kForgotten flag is not tested here, unlike in highlight_name, so a forgotten class that
    // find_class still returns has its nets cleared.
    net_class_typ* c = find_class(name);
    if (!c) {
      emit_message("classNotFound", name);
      // An unknown class is reported and skipped. It has already counted as a name, so the command
      // goes on and returns 0.
      continue;
    }
    for (link_typ* l = c->nets; l; l = l->next) unhighlight_by_code(static_cast<net_typ*>(l->item)->name, code);
  }
  // With no names nothing was changed, so the command fails without a repaint.
  if (!any) return 1;
  repaint_view(2);
  return 0;
}
