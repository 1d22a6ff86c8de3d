/*
 * Reads the groups of a pin_optimization command into one shared option record and gives that
 * record its defaults. The caller resets the record, then parse_pin_optimization_options walks the
 * parenthesised groups and read_group stores each value, passing keywords it does not know to the
 * parser of the design-level assignment. Values are stored as they are read, so a later group
 * overrides an earlier one, and a failure leaves the earlier ones in place. The record also holds
 * the counter from which new padstacks are named.
 */
#include "ic/pinopt/pin_opt_options.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "database/ic/pin_opt_language.h"
#include "database/ic/pin_opt_records.h"
#include "database/keywords.h"
#include "database/layers.h"
#include "database/library.h"
#include "route/global/groute_stages.h"
#include "runtime/messages.h"
#include "runtime/run_flags.h"
#include "runtime/token_reader.h"
#include "runtime/units.h"

namespace {

constexpr const char* kCommand = "pin_optimization";

// True when a token was read; the token's code is dropped, so a reader that must tell numbers from
// words calls read_token itself.
bool next(char* word) {
  int code = 0;
  return read_token(&code, word) == 0;
}

int read_mode(pin_opt_options& o) {
  char word[kTokenBuffer];
  if (!next(word)) return report_unexpected_eof(kCommand);
  if (word_is(word, "all") || word_is(word, "router")) {
    o.mode = 0;
  } else if (word_prefix(word, "input", 2)) {
    o.mode = 1;
  } else if (word_prefix(word, "output", 3)) {
    o.mode = 3;
  } else if (word_prefix(word, "assign", 3)) {
    o.mode = 2;
  } else if (word_prefix(word, "fast", 4)) {
    o.mode = 4;
    // Fast mode also switches off the global route and edge pins, but only at this point: a groute
    // group after it sets the count again, while one before it is lost.
    o.groute_count = 0;
    o.use_groute = o.make_edge_pin = false;
  } else if (word_prefix(word, "cut_keepout", 5)) {
    o.mode = 1;
    o.cut_keepout = true;
  } else {
    return report_unrecognized_token(word, "mode");
  }
  return 0;
}

int read_free_pins(pin_opt_options& o) {
  char word[kTokenBuffer];
  // Cleared before reading, so "off" needs no branch of its own; "all" sets both bits, 1 + 2 = 3.
  o.free_pins = 0;
  if (!next(word)) return report_unexpected_eof("assign_free_pin");
  if (word_is(word, "all")) o.free_pins = 3;
  else if (word_prefix(word, "unconnected", 3)) o.free_pins = 1;
  else if (word_prefix(word, "single", 3)) o.free_pins = 2;
  else if (!word_prefix(word, "off", 3)) return report_unrecognized_token(word, "assign_free_pin");
  return 0;
}

int read_gtile_size(pin_opt_options& o) {
  char word[kTokenBuffer];
  int code = 0;
  if (read_token(&code, word) != 0) return report_unexpected_eof("gtile_size");
  // Adding 0.5 rounds to the nearest database unit: at a resolution of 1000, 2.5 gives 2500. Mode
  // 0 then keeps pinopt_route_globally from replacing this size with one of its own choosing.
  if (code == TOKEN_INT || code == TOKEN_REAL) {
    // A size in user units sets the global router's tiles at once.
    groute_check_tile_size(static_cast<int32_t>(current_resolution() * std::atof(word) + 0.5));
    o.gtile_size = 0;
    return 0;
  }
  struct named {
    const char* word;
    int prefix;
    int32_t size;
  };
  // A prefix of 0 asks for the whole word. The sizes 1 to 4 are one less than their multiple,
  // because the tile chooser multiplies the base by the mode plus one: "3x" is stored as 2.
  static const named kSizes[] = {{"default", 0, 0}, {"1x", 0, 0},        {"2x", 0, 1},       {"3x", 0, 2},
                                 {"4x", 0, 3},      {"5x", 0, 4},        {"wire_grid", 3, 5}, {"pin_width", 3, 6},
                                 {"auto", 3, 7}};
  for (const named& n : kSizes)
    if (n.prefix ? word_prefix(word, n.word, n.prefix) : word_is(word, n.word)) {
      o.gtile_size = n.size;
      return 0;
    }
  return report_unrecognized_token(word, "gtile_size");
}

// One group's keyword and value, the ")" not yet read.
int read_group(pin_opt_options& o, const char* k) {
  if (word_prefix(k, "mode", 4)) return read_mode(o);
  if (word_prefix(k, "assign_io", 9)) return read_pin_option_on_off(&o.assign_io, "assign_io");
  if (word_prefix(k, "set_optimized_pin_status", 24)) {
    char word[kTokenBuffer];
    if (!next(word)) return report_unexpected_eof("pin optimization");
    if (word_prefix(word, "floating", 5)) o.optimized_pin_status = 1;
    else if (word_is(word, "fixed")) o.optimized_pin_status = 0;
    else return report_unrecognized_token(word, "set_optimized_pin_status");
    return 0;
  }
  if (word_prefix(k, "make_edge_pin", 6)) return read_pin_option_on_off(&o.make_edge_pin, "make_edge_pin");
  if (word_is(k, "groute")) {
    if (read_pin_option_count(&o.groute_count, "groute") != 0) return 1;
    // Without router passes there is no route to use, so a count of 0 clears use_groute too; a
    // later use_groute group can still set it.
    if (o.groute_count == 0) o.use_groute = false;
    return 0;
  }
  if (word_prefix(k, "post_assign", 4) || word_prefix(k, "iteration", 4)) {
    if (read_pin_option_count(&o.iterations, k) != 0) return 1;
    o.iterations_given = true;
    return 0;
  }
  if (word_prefix(k, "keep_pin_point", 6)) return read_pin_option_on_off(&o.keep_pin_point, "keep_pin_point");
  if (word_prefix(k, "use_groute", 5)) return read_pin_option_on_off(&o.use_groute, "use_groute");
  if (word_prefix(k, "check_bus", 7)) return read_pin_option_on_off(&o.check_bus, "check_bus");
  if (word_prefix(k, "use_dbu", 6)) return read_pin_option_on_off(&o.use_dbu, "use_dbu");
  if (word_prefix(k, "assign_free_pin", 9)) return read_free_pins(o);
  if (word_prefix(k, "gtile_size", 5)) return read_gtile_size(o);
  // Without view_engr this keyword falls through to the shared parser below.
  if (view_engr && word_prefix(k, "zone_pin", 5)) return read_pin_option_on_off(&o.zone_pin, "zone_pin");
  if (word_prefix(k, "wrong_way_route", 7)) {
    bool on = false;
    if (read_pin_option_on_off(&on, "wrong_way_grid") != 0) return 1;
    // The option is stored inverted: allowing wrong-way routes turns the wrong-way grid off.
    o.wrong_way_grid = !on;
    return 0;
  }
  // Tried last, so the keywords above take precedence. A negative result means an unknown keyword;
  // other results go back to the caller, where nonzero ends the parse.
  const int shared = parse_pin_option_keyword(o.design_assignment.get(), k, true);
  if (shared < 0) return report_unrecognized_token(k, kCommand);
  return shared;
}

}  // namespace

// The extra entry lets a layer number, counted from 1, serve as the index.
pin_opt_options::pin_opt_options()
    : via_extent_across(design_layer_count + 1, -1), via_extent_along(design_layer_count + 1, -1) {
  reset();
}
// Defined here because the header only declares PinAssignment, and unique_ptr needs the complete
// type to delete it.
pin_opt_options::~pin_opt_options() = default;

void pin_opt_options::reset() {
  // Assigns the base part alone, so the tile size base, the via extents and the other members
  // declared in pin_opt_options itself survive unless they are set below.
  static_cast<pin_opt_values&>(*this) = pin_opt_values{};
  const double resolution = current_resolution();
  margin = penalty = static_cast<int32_t>(20 * resolution);
  search_edge_offset = static_cast<int32_t>(5 * resolution);
  padstack_counter = 0;
  feedthrough_nets.clear();
  // Starting from the number of existing padstacks makes a clash of names less likely: with 12 in
  // the library, the first number tried is 13.
  for (padstack_typ* p = first_padstack(); p; p = p->next) ++padstack_counter;
  // The caches keep what they measured; a design with more layers than
  // when they were made gets unmeasured entries for the new ones.
  const size_t layers = static_cast<size_t>(design_layer_count) + 1;
  if (via_extent_across.size() < layers) via_extent_across.resize(layers, -1);
  if (via_extent_along.size() < layers) via_extent_along.resize(layers, -1);
  // The previous assignment is destroyed here, so a pointer to it taken before the reset must not
  // be used afterwards.
  design_assignment = std::make_unique<PinAssignment>("design", nullptr);
}

pin_opt_options& current_pin_opt_options() {
  static pin_opt_options options;
  return options;
}

padstack_typ* pinopt_own_padstack(const char* pin_name) {
  pin_opt_options& o = current_pin_opt_options();
  const std::string stem = std::string(pin_name ? pin_name : "pin") + "_";
  std::string name;
  // The counter is shared by all pins and moves on even when a name is taken: for pin A1 at 12,
  // A1_13 is tried first, then A1_14.
  do name = stem + std::to_string(++o.padstack_counter);
  while (find_padstack(name.c_str()));
  padstack_typ* pad = get_padstack(name.c_str());
  pad->flags |= padstack_flags::kDefined;
  return pad;
}

int parse_pin_optimization_options() {
  pin_opt_options& o = current_pin_opt_options();
  char word[kTokenBuffer];
  // Input may end here, with no group at all, or after a closed group; an end inside a group is
  // reported as an error.
  if (!next(word)) return 0;
  for (;;) {
    if (!is_open(word)) return report_expected_parens(word, kCommand);
    char keyword[kTokenBuffer];
    if (!next(keyword)) return report_unexpected_eof(kCommand);
    if (read_group(o, keyword) != 0) return 1;
    if (!next(word)) return report_unexpected_eof(kCommand);
    if (!is_close(word)) return report_expected_parens(word, kCommand);
    if (!next(word)) return 0;
  }
}
