// The automatic placement words: "initplace [count] [(option ...) ...]"
// places the unplaced components with the placement engine, its options
// giving the placement preferences of surface-mount and through-pin images, "setupplace" sets the rotations,
// sides and interchange passes of large and small components, "interchange [passes] [(type
// category ...)]" swaps placed components where that shortens their
// connections.  Each runs as one undoable command; the engine's trial moves
// are not recorded, so every component in scope records where it stood
// before the engine starts, and undo gives that back.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "database/component.h"
#include "database/keywords.h"
#include "database/placement/place_data.h"
#include "place/commands/place_command_words.h"
#include "place/commands/place_ops.h"
#include "place/commands/undo_place.h"
#include "place/engine/engine_entry.h"
#include "place/engine/place_engine_state.h"
#include "place/model/fit_view.h"
#include "place/model/floor_plan_model.h"
#include "place/model/place_grid_checks.h"
#include "place/model/place_model.h"
#include "place/model/place_rules.h"
#include "place/model/placement_grid.h"
#include "runtime/display_hooks.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/token_reader.h"
#include "runtime/units.h"
#include "undo/undoable_scope.h"

bool plc_any_selected() {
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
    if (c->isSelected()) return true;
  return false;
}

namespace {

// The components the engine may move, where they stand now.
void record_movable_components() {
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
    if (!c->fixed()) record_plc_place_comp(c, true);
}

// One engine task; true when the run may go on (no stop was asked for).
bool run_task(int task, bool evaluate_first = false) {
  place_typ* result = nullptr;
  test_main(0, evaluate_first ? 1 : 0, 1, task, &result);
  return !plc_stop_requested();
}

}  // namespace

int plc_run_engine_task(const char* name, int task, bool evaluate_first) {
  undoable_scope scope(name);
  record_movable_components();
  run_task(task, evaluate_first);
  plc_engine.comp_scope = 0;
  // The engine may have placed components outside the window shown; the
  // fit's zoom is the run's one repaint.
  plc_fit_view();
  return scope.close(0);
}

void plc_reset_scope_settings() {
  plc_engine_state& e = plc_engine;
  e.comp_scope = e.cluster_type = e.comp_count = e.interchange_rounds = 0;
  e.small_side = e.large_side = 2;
}

namespace {

// A placement preference: what a placement command asks of one image kind
// (surface-mount or through-pin) of one part category.
struct plc_place_pref {
  int32_t spacing = 0, grid = 0;  // database units; 0 none
  uint8_t front_rotations = 1, back_rotations = 1;
  uint8_t side = 2;  // 0 front only, 1 back only, 2 both, 3 front preferred, 4 back preferred
};
// Rotation bits beside the four angles: one of the two axes only.
constexpr uint8_t kHorizontal = 0x40, kVertical = 0x80;
enum pref_kind { kSmd = 0, kPin = 1 };
enum pref_category { kGeneral = 0, kSmallAll, kCapacitorPrefs, kDiscretePrefs, kResistorPrefs, kCategoryCount };

// The records the last commands left, by category and image kind.
plc_place_pref plc_initplace_prefs[kCategoryCount][2];

// The values one command collects while its options are read.
struct pref_parse {
  plc_place_pref work[2];
  int side_preference = 2;  // 0 front preferred, 1 back preferred, 2 none
  int same_side_small = 0;
  bool spacing_given = false, side_given = false, orient_given = false;
  int last_side = 2;  // the side of the previous prefer_side, for a word it does not know
};

// What the options' readers give for a preferred grid the grid checks
// refused: the command ends quietly.
constexpr int kGridRefused = -3;

// "(" "image_type" smd|pin ")" after its "(": the kind, or -1.
int read_image_type(char* token) {
  int code = 0;
  if (read_token(&code, token) != 0 || !word_is(token, "image_type")) return -1;
  if (read_token(&code, token) != 0) return -1;
  const int kind = word_is(token, "smd") ? kSmd : word_is(token, "pin") ? kPin : -1;
  if (kind < 0 || read_token(&code, token) != 0 || !is_close(token)) return -1;
  return kind;
}

// The kinds an option applies to: one, or both when none was named.
template <typename F>
void for_kinds(int kind, F f) {
  for (int k = kSmd; k <= kPin; ++k)
    if (kind < 0 || kind == k) f(k);
}

// prefer_orient angles ... [(side front|back|both)] [(image_type smd|pin)]
// up to its ")"; 0, or -2 after a wrong word.
int read_prefer_orient(char* token, pref_parse& p) {
  int code = 0, rotations = 0, kind = -1, side = 2;
  bool side_given = false, kind_given = false;
  static const char* const kAngles[] = {"0", "90", "180", "270"};
  while (read_token(&code, token) == 0 && !is_close(token)) {
    if (is_open(token)) {
      if (read_token(&code, token) != 0) return -2;
      if (word_is(token, "side") && !side_given) {
        side_given = true;
        if (read_token(&code, token) != 0) return -2;
        side = word_is(token, "front") ? 0 : word_is(token, "back") ? 1 : word_is(token, "both") ? 2 : -1;
        if (side < 0 || read_token(&code, token) != 0 || !is_close(token)) return -2;
      } else if (word_is(token, "image_type") && !kind_given) {
        kind_given = true;
        if (read_token(&code, token) != 0) return -2;
        kind = word_is(token, "smd") ? kSmd : word_is(token, "pin") ? kPin : -1;
        if (kind < 0 || read_token(&code, token) != 0 || !is_close(token)) return -2;
      } else {
        return -2;
      }
      continue;
    }
    int bits = 0;
    for (int i = 0; i < 4; ++i)
      if (word_is(token, kAngles[i])) bits = 1 << i;
    if (!bits && word_prefix(token, "horizontal", 3)) bits = kHorizontal;
    if (!bits && word_prefix(token, "vertical", 3)) bits = kVertical;
    // The two axes stand alone: neither goes with an angle or the other.
    if (!bits || ((bits & (kHorizontal | kVertical)) && rotations) || (rotations & (kHorizontal | kVertical)))
      return -2;
    rotations |= bits;
  }
  if (!rotations) return -2;
  for_kinds(kind, [&](int k) {
    if (side != 1) p.work[k].front_rotations = static_cast<uint8_t>(rotations);
    if (side != 0) p.work[k].back_rotations = static_cast<uint8_t>(rotations);
  });
  return 0;
}

// prefer_side where [(image_type smd|pin)] up to its ")".
int read_prefer_side(char* token, pref_parse& p, const char* word) {
  struct side_word {
    const char* word;
    int shortest;
    int side, preference;
  };
  static constexpr side_word kSides[] = {{"top_only", 3, 0, -1},        {"front_only", 3, 0, -1},
                                         {"bottom_only", 4, 1, -1},     {"back_only", 3, 1, -1},
                                         {"prefer_front", 10, 3, 0},    {"prefer_back", 10, 4, 1},
                                         {"both", 4, 2, -1}};
  int code = 0;
  if (read_token(&code, token) != 0) return report_unexpected_eof(word), 1;
  int side = p.last_side;
  for (const side_word& s : kSides)
    if (word_prefix(token, s.word, s.shortest)) {
      side = s.side;
      if (s.preference >= 0) p.side_preference = s.preference;
      break;
    }
  p.last_side = side;
  p.side_given = true;
  int kind = -1;
  while (read_token(&code, token) == 0 && !is_close(token)) {
    if (!is_open(token) || (kind = read_image_type(token)) < 0) return report_unrecognized_token(token, word), 1;
  }
  for_kinds(kind, [&](int k) { p.work[k].side = static_cast<uint8_t>(side); });
  return 0;
}

// prefer_grid dimension [(image_type smd|pin)] up to its ")".
int read_prefer_grid(char* token, pref_parse& p, const char* word) {
  int grid = 0;
  if (read_dimension(&grid) != 0) return report_unexpected_eof(word), 1;
  int code = 0, kind = -1;
  while (read_token(&code, token) == 0 && !is_close(token)) {
    if (!is_open(token) || (kind = read_image_type(token)) < 0) return report_unrecognized_token(token, word), 1;
  }
  // The grid-size checks refuse a grid too large for the board, or one
  // that leaves fewer than three steps across it: the command ends there.
  if (grid > 0) {
    count_sizable_components();
    if (check_plc_grid_large(grid, 1) != 0) return kGridRefused;
    if (check_plc_grid_cells(grid) != 0) {
      char text[32];
      std::snprintf(text, sizeof text, "%8.4f", to_user_units(grid));
      emit_message("gridTooBig", text);
      return kGridRefused;
    }
  }
  for_kinds(kind, [&](int k) { p.work[k].grid = grid < 0 ? 0 : grid; });
  return 0;
}

// "on" or "off" up to the option's ")": 1, 0, or -1.
int read_switch(char* token) {
  int code = 0, value = -1;
  while (read_token(&code, token) == 0 && !is_close(token)) {
    if (word_is(token, "on")) value = 1;
    else if (word_is(token, "off")) value = 0;
    else return -1;
  }
  return value;
}

// The options of initplace up to the end of the statement; 0, 1 after a
// report, -2 after a wrong word of prefer_orient.
int read_initplace_options(char* token, bool have_token, pref_parse& p, const char* word) {
  int code = 0;
  while (have_token || read_token(&code, token) == 0) {
    have_token = false;
    if (is_open(token) || is_close(token)) continue;
    int result = 0;
    if (word_prefix(token, "prefer_orient", 10)) {
      result = read_prefer_orient(token, p);
      p.orient_given = true;
      if (result) report_unrecognized_token(token, word);
    } else if (word_prefix(token, "prefer_same_side_for_small", 11)) {
      const int on = read_switch(token);
      if (on < 0) return report_unrecognized_token(token, word), 1;
      p.same_side_small = on;
    } else if (word_prefix(token, "prefer_side", 9)) {
      result = read_prefer_side(token, p, word);
    } else if (word_prefix(token, "prefer_grid", 10)) {
      result = read_prefer_grid(token, p, word);
    } else if (word_prefix(token, "prefer_spacing", 11)) {
      int spacing = 0;
      if (p.spacing_given || read_dimension(&spacing) != 0) return report_unrecognized_token(token, word), 1;
      p.spacing_given = true;
      for (plc_place_pref& w : p.work) w.spacing = spacing < 0 ? 0 : spacing;
      if (read_token(&code, token) == 0 && !is_close(token)) return report_unrecognized_token(token, word), 1;
    } else if (word_prefix(token, "expansion", 5)) {
      // Taken on a board, where the halo refinement has no switch.
      if (read_switch(token) < 0) return report_unrecognized_token(token, word), 1;
    } else {
      return report_unrecognized_token(token, word), 1;
    }
    if (result) return result;
  }
  return 0;
}

// The rotations of the large components from the two kinds' front and
// back rotations: their union, or 0 degrees alone when an axis rule is
// among them (the axis rules have no reader in the engine).
int rotation_summary_of(const plc_place_pref work[2]) {
  int all = 0;
  for (int k = kSmd; k <= kPin; ++k) all |= work[k].front_rotations | work[k].back_rotations;
  return all & (kHorizontal | kVertical) ? 1 : all & 15;
}

// Puts each kind's preferred grid (from work) into the placement grid where
// it fits; records still hold the previous command's preferences.
void apply_preferred_grids(const plc_place_pref records[2], const plc_place_pref work[2], plc_engine_state& e) {
  plc_place_grid_setting& g = plc_place_grid();
  for (int k = kSmd; k <= kPin; ++k) {
    const int32_t preferred = work[k].grid;
    if ((preferred > 0) != (records[k].grid > 0) || (preferred > 0 && preferred != records[k].grid)) e.setup_state = 0;
    if (preferred <= 0) continue;
    plc_grid_axis* axes = k == kSmd ? g.smd : g.pin;
    const int32_t divisor = k == kPin && g.pin[0].pitch <= 0 ? g.smd[0].pitch : axes[0].pitch;
    if (divisor > 0 && preferred % divisor != 0) continue;
    axes[0].pitch = axes[1].pitch = preferred;
  }
}

// The side mode of the large components from the two kinds' sides.
int side_mode_of(const plc_place_pref work[2]) {
  if (work[kSmd].side == 0) return work[kPin].side != 0 ? 2 : 0;
  if (work[kSmd].side == 1 && work[kPin].side == 1) return 1;
  return 2;
}

}  // namespace

int plc_initplace_word(const char* word) {
  char token[kTokenBuffer];
  int code = 0;
  bool counted = false, have_token = false;
  long count = 0;
  if (read_token(&code, token) == 0) {
    char* end = nullptr;
    count = std::strtol(token, &end, 10);
    if (end == token || *end) have_token = true;
    else counted = true;
  }
  if (counted && count < 1) {
    out_printf("# There is no process to place %d components.\n", static_cast<int>(count));
    return 1;
  }
  pref_parse prefs;
  prefs.work[kPin].side = 0;
  const int parsed = read_initplace_options(token, have_token, prefs, word);
  if (parsed) return plc_pass_over_statement(), parsed == kGridRefused ? 0 : parsed;
  const int remaining = plc_count_unplaced();
  if (counted && count > remaining) {
    out_printf("# There are only %d components to be placed\n", remaining);
    count = remaining;
  }
  plc_engine_state& e = plc_engine;
  e.comp_scope = plc_any_selected() ? 10 : counted ? 0 : 9;
  e.comp_count = counted ? static_cast<int>(count) : 0;
  // The preferences become the engine's: the large components' side mode
  // and side preference, and whether small parts follow their partners'
  // side.  A change of the side mode makes the next run set up again.
  plc_place_pref(&records)[2] = plc_initplace_prefs[kGeneral];
  // The spacing sizes the engine's model: a new one, or one the previous
  // command asked for and this one does not, makes the run set up again.
  if (prefs.work[kPin].spacing > 0 || records[kPin].spacing > 0) e.setup_state = 0;
  // A preferred grid is the placement grid of its image kind for this run
  // when the kind's grid is unset or divides it (through-pin images with no
  // grid of their own: the surface-mount grid); a preference other than the
  // previous command's makes the run set up again.
  const plc_place_grid_setting grids = plc_place_grid();
  apply_preferred_grids(records, prefs.work, e);
  records[kSmd] = prefs.work[kSmd];
  records[kPin] = prefs.work[kPin];
  // Stand-in until the overlaps between the two sides are removed after a
  // run: without a prefer_side the large components keep the side mode
  // and the side preference that setupplace gave them, where the command
  // would take both sides with no preference.  Both sides by default left
  // components overlapping on four boards of the twelve of the placement
  // table (legal boards 12 -> 8); dropping only the preference (setupplace
  // without a side prefers the front) left 59pct_keyboard with 15 and
  // Hardware_Playground_E3 with 12 overlaps between the sides.
  const int side_mode = prefs.side_given ? side_mode_of(prefs.work) : e.large_side;
  if (side_mode != e.large_side) e.setup_state = 0;
  e.large_side = side_mode;
  if (prefs.side_given) e.large_side_pref = prefs.side_preference;
  e.prefer_same_side_small = prefs.same_side_small;
  e.expansion = 0;
  // Clusters that "form_cluster" formed are placed now, and the request is
  // done.
  const int task = e.cluster_type == 6 ? 7 : e.cluster_type == 3 && e.comp_scope == 9 ? 8 : e.cluster_type == 9 ? 9 : 1;
  // The preferred spacing holds for this command's run only, and so do the
  // preferred rotations: a later initplace without them turns the large
  // components as setupplace allows (as with the side, a plain initplace
  // leaves setupplace's settings).
  plc_set_preferred_spacing(records[kPin].spacing, records[kSmd].spacing);
  const int orient_mask = e.large_orient_mask;
  if (prefs.orient_given) e.large_orient_mask = rotation_summary_of(prefs.work);
  const int result = plc_run_engine_task("initplace", task);
  e.large_orient_mask = orient_mask;
  plc_set_preferred_spacing(0, 0);
  plc_place_grid() = grids;
  if (task != 1) e.cluster_type = 0;
  return result;
}

namespace {

// The categories of the interchange and rotation runs: the engine's part
// type bits each stands for in either run (and the shortest form there),
// the design's category and the report when it has none.
struct category {
  const char* word;
  int interchange_shortest, interchange_bits;
  int rotation_shortest, rotation_bits;
  uint8_t kind;  // 0: not reported
  const char* none;
};
constexpr category kCategories[] = {{"large", 3, 0x8, 3, 0x8, 0, nullptr},
                                    {"discrete", 3, 0x1, 3, 0x1, elec_type::kDiscrete, "noDiscrete"},
                                    {"capacitor", 3, 0x2, 3, 0x2, elec_type::kCapacitor, "noCapacitor"},
                                    {"resistor", 3, 0x1000, 3, 0x1000, elec_type::kResistor, "noResistor"},
                                    {"small", 4, 0x1103, 3, 0x10, elec_type::kSmall, "noSmall"}};

// "(" type category ... ")" after its "(": the bits, or -1 after a report.
int read_type_group(char* token, const char* word) {
  int code = 0;
  if (read_token(&code, token) != 0 || !word_prefix(token, "type", 3)) return report_unrecognized_token(token, word), -1;
  int bits = 0;
  while (read_token(&code, token) == 0) {
    if (is_close(token)) return bits;
    const int more = plc_category_bits(token, false);
    if (!more) return report_unrecognized_token(token, word), -1;
    bits |= more;
  }
  report_unexpected_eof(word);
  return -1;
}

}  // namespace

int plc_category_bits(const char* token, bool rotation) {
  if (word_is(token, "all")) return rotation ? 0x111b : 0x110b;
  for (const category& k : kCategories) {
    if (!word_prefix(token, k.word, rotation ? k.rotation_shortest : k.interchange_shortest)) continue;
    if (k.kind && !plc_design_has_category(k.kind)) emit_message(k.none);
    return rotation ? k.rotation_bits : k.interchange_bits;
  }
  return 0;
}

int plc_interchange_word(const char* word) {
  char token[kTokenBuffer];
  int code = 0;
  int passes = 0, types = 0;
  while (read_token(&code, token) == 0) {
    if (is_open(token)) {
      const int bits = read_type_group(token, word);
      if (bits < 0) return 1;
      types |= bits;
      continue;
    }
    char* end = nullptr;
    const long value = std::strtol(token, &end, 10);
    passes = end == token || *end ? 8 : static_cast<int>(value);
  }
  plc_engine.comp_scope = plc_any_selected() ? 10 : 9;
  plc_engine.interchange_types = 0x100 | (types ? types : 0x110b);
  plc_engine.interchange_rounds = passes > 0 ? passes : 8;
  return plc_run_engine_task("interchange", 60);
}

namespace {

// Reads words up to ")" into a rotation set (0x1 0, 0x2 90, 0x4 180, 0x8
// 270); other words are passed over.
int read_rotations(char* token) {
  int code = 0, bits = 0;
  while (read_token(&code, token) == 0 && !is_close(token)) {
    static const char* const kAngles[] = {"0", "90", "180", "270"};
    for (int i = 0; i < 4; ++i)
      if (word_is(token, kAngles[i])) bits |= 1 << i;
  }
  return bits;
}

// "setupplace" (large (orient angle ...) (side where) (interchange n))
// (small (orient ...) (side ...) (under_smd on|off) (interchange n)): the
// rotations, sides and interchange passes the engine uses for large and
// small components.  Other options are passed over.
}  // namespace

int plc_setupplace_word(const char* word) {
  char token[kTokenBuffer];
  int code = 0;
  plc_engine_state& e = plc_engine;
  while (read_token(&code, token) == 0) {
    if (is_open(token) || is_close(token)) continue;
    const bool large = word_prefix(token, "large", 4);
    if (!large && !word_prefix(token, "small", 3)) continue;
    int rotations = 0, side = -1, preference = 0, passes = -1, under = 0;
    while (read_token(&code, token) == 0 && !is_close(token)) {
      if (!is_open(token) || read_token(&code, token) != 0) continue;
      if (word_prefix(token, "orient", large ? 4 : 2)) {
        rotations |= read_rotations(token);
        continue;
      }
      const bool is_side = word_prefix(token, "side", large ? 3 : 2);
      const bool is_passes = word_prefix(token, "interchange", 6);
      const bool is_under = !large && word_prefix(token, "under_smd", 5);
      if (read_token(&code, token) != 0) break;
      if (is_side) {
        if (word_prefix(token, "top", 3) || word_prefix(token, "front", 3)) side = 0;
        else if (word_prefix(token, "bottom", 4) || word_prefix(token, "back", 3)) side = 1;
        else if (word_prefix(token, "prefer_top", 10) || word_prefix(token, "prefer_front", 10)) side = 2, preference = 0;
        else if (word_prefix(token, "prefer_bottom", 11) || word_prefix(token, "prefer_back", 10)) side = 2, preference = 1;
        else if (word_is(token, "both")) side = 2, preference = 2;
      } else if (is_passes) {
        char* end = nullptr;
        passes = static_cast<int>(std::strtol(token, &end, 10));
        if (end == token || *end) return report_unrecognized_token(token, word), 1;
      } else if (is_under) {
        if (word_is(token, "on")) under = 15;
        else if (word_is(token, "off")) under = 9;
      }
      while (!is_close(token) && read_token(&code, token) == 0) {
      }
    }
    if (large) {
      e.large_orient_mask = rotations ? rotations : 1;
      e.large_side = side < 0 ? 2 : side;
      e.large_side_pref = side < 0 ? 0 : preference;
      e.large_interchange_rounds = passes < 0 ? 6 : passes;
    } else {
      e.small_orient_mask = rotations ? rotations : 15;
      e.small_side = side < 0 ? 2 : side;
      e.under_smd = under ? under : 15;
      e.small_interchange_rounds = passes < 0 ? 2 : passes;
    }
  }
  return 0;
}

namespace {

bool rooms_or_clusters_defined() { return !floor_plan().rooms.empty() || !floor_plan().clusters.empty(); }

// The sequence of "autoplace": clusters (step 2), their placement or the
// initial placement, interchange of the large components, the small
// components, their interchange.  false when it stopped early.
bool autoplace_sequence(int step) {
  plc_engine_state& e = plc_engine;
  if (step == 2) {
    e.cluster_type = 6;
    if (!plc_cluster_scope_unplaced(e.comp_scope == 10)) return false;
    out_printf("#\n###### test_main(0, 0, 1, 5) - form clusters\n#\n");
    if (!run_task(5)) return false;
  }
  e.decongest_mode = 0;
  if (e.cluster_type == 6) {
    const bool go_on = run_task(7);
    e.cluster_type = 0;
    if (!go_on) return false;
  } else if (step == 1 || rooms_or_clusters_defined()) {
    e.setup_state = 0;
    if (step == 0) emit_message("ignoreOverlapPlace");
    if (!run_task(1)) return false;
  }
  e.interchange_types = 0x8;
  e.interchange_rounds = e.large_interchange_rounds;
  if (!run_task(60)) return false;
  repaint_view(2);
  e.interchange_types = (e.interchange_types & ~0x8) | 0x103;
  if (!run_task(50)) return false;
  repaint_view(2);
  e.interchange_rounds = e.small_interchange_rounds;
  return run_task(60);
}

}  // namespace

int plc_autoplace_word(const char*) {
  char token[kTokenBuffer];
  int code = 0;
  int step = 0;
  if (read_token(&code, token) == 0) {
    char* end = nullptr;
    const long value = std::strtol(token, &end, 10);
    if (end != token && !*end && value >= 0 && value <= 2) step = static_cast<int>(value);
  }
  plc_pass_over_statement();
  plc_engine_state& e = plc_engine;
  e.setup_state = 0;
  e.comp_count = 0;
  e.comp_scope = plc_any_selected() ? 10 : 9;
  undoable_scope scope("autoplace");
  record_movable_components();
  autoplace_sequence(step);
  plc_reset_scope_settings();
  plc_fit_view();
  return scope.close(0);
}
