/*
 * Edits the two sets of check types and reads them from command text. Keywords are matched against
 * a table and become bits of the routing word, while placement, outline and the group words are
 * handled before the table. The configured set serves as the source of defaults for those group
 * words and as the copy from which the working set is restored when a command cannot be parsed. In
 * PCB mode, copying or clearing a set leaves the component outline check on.
 */
#include "checks/check_types.h"

#include <initializer_list>

#include "database/design.h"
#include "database/keywords.h"
#include "runtime/token_reader.h"

check_type_set default_check_options() {
  check_type_set d;
  d.route = check_bit::kClearance | check_bit::kCrosstalk | check_bit::kDiffpair | check_bit::kLength;
  if (is_ic_mode()) d.route |= check_bit::kPolygonWire | check_bit::kReentrantPath | check_bit::kMinWidthWire;
  d.place = check_bit::kPlace | (is_ic_mode() ? 0u : check_bit::kCompOutline);
  return d;
}

// Both sets start equal, so a restore before any edit gives the defaults again.
void init_check_options() {
  const check_type_set d = default_check_options();
  copy_check_options(configured_check_types, d);
  copy_check_options(check_types, d);
}

void clear_check_options(check_type_set& o) {
  o.route = 0;
  o.place &= ~check_bit::kPlace;
  if (is_ic_mode()) o.place &= ~check_bit::kCompOutline;
  else o.place |= check_bit::kCompOutline;
}

// Only the placement and outline bits of the placement word are touched; its other bits keep the
// target's values.
void copy_check_options(check_type_set& to, const check_type_set& from) {
  to.route = from.route;
  to.place = (to.place & ~check_bit::kPlace) | (from.place & check_bit::kPlace);
  if (!is_ic_mode()) to.place |= check_bit::kCompOutline;
  else to.place = (to.place & ~check_bit::kCompOutline) | (from.place & check_bit::kCompOutline);
}

// The outline bit changes only when the group names it. Routing bits that the group does not name
// stay as they are in both directions.
void merge_check_options(check_type_set& o, const check_type_set& parsed, bool on) {
  if (on) o.route |= parsed.route;
  else o.route &= ~parsed.route;
  if (parsed.place & check_bit::kCompOutline) {
    if (on) o.place |= check_bit::kCompOutline;
    else o.place &= ~check_bit::kCompOutline;
  }
  // The parser stores the on/off value of "place" in bit 0 and leaves it 0
  // when "place" is not named.
  if (((parsed.place & check_bit::kPlace) != 0) == on) {
    if (on) o.place |= check_bit::kPlace;
    else o.place &= ~check_bit::kPlace;
  }
}

// Both sets are changed because a later restore copies the configured set over the working one and
// would otherwise undo the option.
void set_check_option_bits(uint32_t bits, bool on) {
  for (check_type_set* s : {&check_types, &configured_check_types}) {
    if (on) s->route |= bits;
    else s->route &= ~bits;
  }
}

// -- the check-type keywords ----------------------------------------------------------------

namespace {

// One keyword and the way it may be shortened. Several rows may carry the same bit, as "clearance"
// and "conflict" do.
struct keyword_row {
  const char* word;
  int prefix;  // 0: the whole word; negative: a prefix of the keyword this long
  uint32_t bit;
};

// In the order the keywords are tried.
constexpr keyword_row kKeywords[] = {
    {"clearance", 5, check_bit::kClearance},
    {"conflict", 4, check_bit::kClearance},
    {"corner_corner", 6, check_bit::kCornerCorner},
    {"crosstalk", 3, check_bit::kCrosstalk},
    {"xtalk", 3, check_bit::kCrosstalk},
    {"diffpair", 5, check_bit::kDiffpair},
    {"same_net", 4, check_bit::kSameNet},
    {"polygon_wire", 4, check_bit::kPolygonWire},
    {"protected", 4, check_bit::kProtected},
    {"pin", 0, check_bit::kPin},
    {"length", 3, check_bit::kLength},
    {"order", 3, check_bit::kOrder},
    {"stub", 3, check_bit::kStub},
    {"use_layerset", 10, check_bit::kUseLayerset},
    {"use_layer", 5, check_bit::kUseLayer},
    {"use_via", 5, check_bit::kUseVia},
    {"miter", 3, check_bit::kMiter},
    {"limit_way", 5, check_bit::kLimitWay},
    {"stagger", 3, check_bit::kStagger},
    {"segment", -3, check_bit::kStagger},
    {"reentrant_path", 5, check_bit::kReentrantPath},
    {"min_width_pin", 11, check_bit::kMinWidthPin},
    {"min_width_wire", 11, check_bit::kMinWidthWire},
    {"off_manuf_grid_pin", 5, check_bit::kOffManufGridPin},
    {"off_wire_grid_pin", 5, check_bit::kOffWireGridPin},
    {"pin_too_small", 5, check_bit::kPinTooSmall},
    {"inaccessible_pin", 5, check_bit::kInaccessiblePin},
    {"antenna_rule", 9, check_bit::kAntennaRule},
    {"max_via", 5, check_bit::kMaxVia},
    {"end_cap", 7, check_bit::kEndCap},
    {"min_mask_edge_length", -17, check_bit::kMinMaskEdgeLength},
};

// The sign of the count picks the comparison, so the negative form is negated before it is passed
// on: "segment" with -3 is compared with a length of 3.
bool matches(const char* word, const keyword_row& k) {
  if (k.prefix == 0) return word_is(word, k.word);
  if (k.prefix < 0) return word_abbrev(word, k.word, -k.prefix);
  return word_prefix(word, k.word, k.prefix);
}

void set_bit(uint32_t& word, uint32_t bit, bool on) {
  if (on) word |= bit;
  else word &= ~bit;
}

}  // namespace

// The first row that accepts the word decides, so the table's order matters where two rows could
// accept the same abbreviation. 0 is free to mean an unknown word because each row carries a bit.
uint32_t check_type_keyword_bit(const char* keyword) {
  for (const keyword_row& k : kKeywords)
    if (matches(keyword, k)) return k.bit;
  return 0;
}

// The words with a meaning of their own are tried before the table, and they return 0 without
// reaching it.
int set_check_type(const char* keyword, check_type_set& set, bool on) {
  const check_type_set& defaults = configured_check_types;
  // Compared by address. The configured set cannot take its routing word from itself, as that
  // would change nothing, so "route" and "all" turn on every bit there, while another set receives
  // the configured bits.
  const bool is_default = &set == &configured_check_types;
  if (word_prefix(keyword, "place", 3)) {
    set_bit(set.place, check_bit::kPlace, on);
    if (on) {
      // Turning placement on brings the outline check with it in PCB mode, or in IC mode when it
      // is configured, and the pin check when that is configured. Turning placement off removes
      // the placement bit alone.
      if ((defaults.place & check_bit::kCompOutline) || !is_ic_mode()) set.place |= check_bit::kCompOutline;
      if (defaults.route & check_bit::kPin) set.route |= check_bit::kPin;
    }
    return 0;
  }
  if (word_prefix(keyword, "comp_outline", 6)) {
    // In PCB mode the outline check stays on even when the word is excluded.
    set_bit(set.place, check_bit::kCompOutline, on || !is_ic_mode());
    return 0;
  }
  if (word_prefix(keyword, "route", 3)) {
    set.route = is_default ? ~0u : defaults.route;
    return 0;
  }
  if (word_is(keyword, "all")) {
    if (!on) {
      clear_check_options(set);
    } else {
      set.route = is_default ? ~0u : defaults.route;
      // Placement follows the configured set rather than being forced on. If the set being edited
      // is the configured one, this keeps the bit it already has.
      set_bit(set.place, check_bit::kPlace, (defaults.place & check_bit::kPlace) != 0);
      set_bit(set.place, check_bit::kCompOutline, !is_ic_mode() || (defaults.place & check_bit::kCompOutline));
    }
    return 0;
  }
  // Accepted as a valid word, but no bit is changed.
  if (word_is(keyword, "notch")) return 0;
  const uint32_t bit = check_type_keyword_bit(keyword);
  if (!bit) return 1;
  set_bit(set.route, bit, on);
  return 0;
}

// The first word is taken as a keyword without a test for the closing parenthesis, so a list needs
// at least one entry. Keywords read before an error have already changed the set; undoing that is
// left to the caller.
int read_check_type_list(check_type_set& set, bool on) {
  char token[kTokenBuffer];
  int code;
  if (read_token(&code, token) != 0 || set_check_type(token, set, on) != 0) return 1;
  for (;;) {
    if (read_token(&code, token) != 0) return 1;
    if (is_close(token)) return 0;
    if (set_check_type(token, set, on) != 0) return 1;
  }
}

int parse_check_options(int* result, bool* ended) {
  *result = 0;
  if (ended) *ended = false;
  char token[kTokenBuffer];
  int code;
  // A read at the end of a statement ends it, and one more read would take
  // the words of the next statement: the caller learns that none are left.
  if (read_token(&code, token) != 0) {
    // No words at all means the configured checks are to run.
    if (ended) *ended = true;
    copy_check_options(check_types, configured_check_types);
    return 0;
  }
  for (;;) {
    // A word that opens no clause (such as "-off") is the caller's.
    if (!is_open(token)) {
      unread_token();
      return 0;
    }
    if (read_token(&code, token) != 0) break;
    int failed;
    if (word_is(token, "type")) {
      // "type" replaces the selection, so the working set is emptied first; "include" and
      // "exclude" alter it as it stands.
      clear_check_options(check_types);
      failed = read_check_type_list(check_types, true);
    } else if (word_prefix(token, "include", 4)) {
      failed = read_check_type_list(check_types, true);
    } else if (word_prefix(token, "exclude", 4)) {
      failed = read_check_type_list(check_types, false);
    } else {
      *result = 1;
      // Only the clause word goes back. Its opening parenthesis has been consumed, so the caller
      // continues inside the clause.
      unread_token();
      return 0;
    }
    if (failed) break;
    // The list reader has consumed the closing parenthesis, so this token starts the next clause
    // or belongs to the caller. Running out of words here is a normal end and keeps the clauses
    // read so far.
    if (read_token(&code, token) != 0) {
      if (ended) *ended = true;
      return 0;
    }
  }
  // Reached only through a failed read or list, so a half-applied command does not leave its
  // changes in the working set.
  copy_check_options(check_types, configured_check_types);
  return 1;
}
