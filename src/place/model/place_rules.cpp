#include "place/model/place_rules.h"

#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>

#include "database/component.h"
#include "database/keywords.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/placement/place_data.h"
#include "database/library.h"
#include "database/rotate.h"
#include "database/term.h"
#include "geometry/shape.h"
#include "place/model/floor_plan_model.h"
#include "place/model/place_grid_checks.h"
#include "place/model/placement_grid.h"
#include "reader/reader_services.h"
#include "runtime/hash_table.h"
#include "runtime/layout_mode.h"
#include "runtime/links.h"
#include "runtime/messages.h"
#include "runtime/strings.h"
#include "runtime/token_reader.h"
#include "runtime/units.h"
#include "runtime/wildcard.h"
#include "runtime/work_files.h"

namespace {

place_rule_typ make_default() {
  place_rule_typ r;
  for (auto& row : r.spacing)
    for (int32_t& v : row) v = -1;
  return r;
}

// A mask record marks with 1 each cell a statement gave.
place_rule_typ make_clear() {
  place_rule_typ r;
  std::memset(r.spacing, 0, sizeof r.spacing);
  r.opposite = 0;
  return r;
}

struct rule_state {
  place_rule_pair pcb;
  std::unordered_map<const layer_typ*, place_rule_typ*> sides;
  std::array<place_rule_pair*, 10> image_classes{};
  std::unordered_map<const image_typ*, place_rule_pair> images;
  std::unordered_map<const place_typ*, place_rule_pair> components;
  std::unordered_map<const net_typ*, place_rule_pair> keepouts;
  std::unordered_map<const net_typ*, kept_place_rule> keepout_texts;
  std::unordered_map<std::string, place_rule_pair> rooms;
  std::unordered_map<std::string, place_rule_pair> clusters;
  std::unordered_map<std::string, std::array<place_rule_pair*, 10>> room_classes;
  std::vector<const image_typ*> paired_images;
  std::vector<std::string> families;
  std::vector<bool> families_selected;
  std::unordered_map<const image_typ*, std::vector<int>> image_families;
  // Pair rules by the two numbers (smaller first); one record serves both orders.
  std::unordered_map<uint64_t, place_rule_pair> image_pairs, family_pairs;
  place_rule_pair masks;
  bool opposite_read = false;
  bool changed = false;
  std::vector<std::unique_ptr<place_rule_typ>> records;
  std::vector<place_rule_typ*> free_records;
};

rule_state& the_rule_state() {
  static auto* s = new rule_state;
  return *s;
}

place_rule_typ* take_record(const place_rule_typ& from) {
  rule_state& s = the_rule_state();
  place_rule_typ* r;
  if (!s.free_records.empty()) {
    r = s.free_records.back();
    s.free_records.pop_back();
  } else {
    s.records.push_back(std::make_unique<place_rule_typ>());
    r = s.records.back().get();
  }
  *r = from;
  return r;
}

// A free record holds no clearance: the largest spacing is read over
// every record made.
void free_record(place_rule_typ*& r) {
  if (r) {
    *r = make_default();
    the_rule_state().free_records.push_back(r);
  }
  r = nullptr;
}

void clear_masks() {
  for (place_rule_typ*& m : the_rule_state().masks.side) free_record(m);
}

place_rule_typ& mask(int side) {
  place_rule_typ*& m = the_rule_state().masks.side[side];
  if (!m) m = take_record(make_clear());
  return *m;
}

uint64_t pair_key(int a, int b) {
  if (a > b) std::swap(a, b);
  return (static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32) | static_cast<uint32_t>(b);
}

// Where a statement writes: a pair (common form) or one record (side form),
// and whether its spacing names pads and bodies.
struct rule_target {
  place_rule_pair* pair = nullptr;
  place_rule_typ* one = nullptr;
  bool pad_body = false;
  const char* pair_keyword = nullptr;  // image_image_spacing or family_family_spacing

  bool side_form() const { return one != nullptr; }
  // The record of the side, made when missing.
  place_rule_typ& record(int side) {
    if (one) return *one;
    if (!pair->side[side]) pair->side[side] = plc_new_rule(nullptr);
    return *pair->side[side];
  }
  place_rule_typ* existing(int side) { return one ? one : pair->side[side]; }
  // A cluster's statements also arrange its members; other owners read
  // those statements and drop them.
  cluster_constraint_read* cluster = nullptr;
  int sides() const { return one ? 1 : 2; }
  place_rule_typ& mask_of(int side) { return mask(one ? 0 : side); }
};

int read_word(char* token) {
  int code;
  return read_token(&code, token);
}

// An image's name as the library writes it: quoted when it holds a blank.
int read_pair_rule_image_name(char* token) {
  int code;
  return read_token(&code, token, TOKEN_STRIP_QUOTES);
}

// (side word ...) after "side": bit 0 front, bit 1 back.  0 on failure.
int read_side_list() {
  char token[kTokenBuffer];
  int sides = 0;
  for (;;) {
    if (read_word(token) != 0 || is_open(token)) return 0;
    if (is_close(token)) return sides;
    if (word_is(token, "front") || word_is(token, "top")) sides |= 1;
    else if (word_is(token, "back") || word_is(token, "bottom")) sides |= 2;
    else if (word_is(token, "both")) sides |= 3;
    else return 0;
  }
}

// The end of a statement; expectedParens when it is missing.
int close_statement(const char* keyword) {
  char token[kTokenBuffer];
  if (read_word(token) != 0) return report_unexpected_eof(keyword);
  if (is_close(token)) return 0;
  emit_message("expectedParens", token, keyword);
  return 1;
}

// One object type of a clearance pair, or -1.
int object_type(const std::string& word, bool pad_body) {
  if (pad_body) {
    if (word_is(word.c_str(), "BODY")) return kPlaceBody;
    if (word_is(word.c_str(), "PAD")) return kPlacePad;
    return -1;
  }
  if (word_is(word.c_str(), "PIN")) return kPlacePin;
  if (word_is(word.c_str(), "SMD")) return kPlaceSmd;
  if (word_is(word.c_str(), "AREA")) return kPlaceArea;
  return -1;
}

// (spacing value [(type pair ...)] [(side ...)]).
int read_spacing(rule_target& t) {
  char token[kTokenBuffer];
  int32_t value = -1;
  if (read_word(token) != 0) return 1;
  if (std::strcmp(token, "-1") != 0) {
    unread_token();
    if (read_dimension(&value) != 0) return 1;
    if (check_plc_clearance_large(value) != 0) {
      // The value is refused; the rest of the statement goes unread.
      if (t.pad_body) return 1;
      return skip_sexpr();
    }
  }
  const int n = t.pad_body ? 2 : 3;
  bool cells[3][3] = {};
  bool typed = false;
  int sides = 3;
  for (;;) {
    if (read_word(token) != 0) return 1;
    if (is_close(token)) break;
    if (!is_open(token) || read_word(token) != 0) return 1;
    if (word_is(token, "type")) {
      bool any = false;
      for (;;) {
        if (read_word(token) != 0) return 1;
        if (is_close(token)) break;
        const std::string word = token;
        const size_t cut = word.find('_');
        const int a = cut == std::string::npos ? -1 : object_type(word.substr(0, cut), t.pad_body);
        const int b = cut == std::string::npos ? -1 : object_type(word.substr(cut + 1), t.pad_body);
        if (a < 0 || b < 0) {
          emit_message("unknownClearType", token);
          return 1;
        }
        cells[a][b] = cells[b][a] = true;
        any = typed = true;
      }
      if (!any) return 1;
    } else if (word_is(token, "side")) {
      if (t.side_form()) {
        if (skip_sexpr() != 0) return 1;
      } else if ((sides = read_side_list()) == 0) {
        return 1;
      }
    } else {
      return 1;
    }
  }
  for (int side = 0; side < t.sides(); ++side) {
    if (!(sides & (1 << side))) continue;
    place_rule_typ& r = t.record(side);
    place_rule_typ& m = t.mask_of(side);
    for (int a = 0; a < n; ++a)
      for (int b = 0; b < n; ++b)
        if (!typed || cells[a][b]) {
          r.spacing[a][b] = value;
          m.spacing[a][b] = 1;
        }
  }
  if (!t.pad_body) the_rule_state().changed = true;
  return 0;
}

// (permit_orient word ... [(side ...)]).
int read_permit_orient(rule_target& t) {
  char token[kTokenBuffer];
  uint8_t bits = 0;
  bool angles = false, axes = false, remove = false, any = false;
  for (;;) {
    if (read_word(token) != 0) return 1;
    if (is_open(token) || is_close(token)) {
      unread_token();
      break;
    }
    any = true;
    if (!std::strcmp(token, "0")) bits |= orient_bits::k0, angles = true;
    else if (!std::strcmp(token, "90")) bits |= orient_bits::k90, angles = true;
    else if (!std::strcmp(token, "180")) bits |= orient_bits::k180, angles = true;
    else if (!std::strcmp(token, "270")) bits |= orient_bits::k270, angles = true;
    else if (word_prefix(token, "vertical", 3)) bits |= orient_bits::kVertical, axes = true;
    else if (word_prefix(token, "horizontal", 3)) bits |= orient_bits::kHorizontal, axes = true;
    else if (!std::strcmp(token, "-1")) remove = true;
    else return 1;
  }
  if (!any || (remove && (angles || axes)) || (angles && axes)) return 1;
  int sides = 3;
  if (read_word(token) != 0) return 1;
  if (is_open(token)) {
    if (read_word(token) != 0 || !word_is(token, "side")) return 1;
    if (t.side_form()) {
      if (skip_sexpr() != 0) return 1;
    } else if ((sides = read_side_list()) == 0) {
      return 1;
    }
    if (close_statement("permit_orient") != 0) return 1;
  }
  for (int side = 0; side < t.sides(); ++side) {
    if (!(sides & (1 << side))) continue;
    if (bits) t.record(side).orient = bits;
    else if (place_rule_typ* r = t.existing(side)) r->orient = 0;
    t.mask_of(side).orient = 1;
  }
  return 0;
}

uint8_t allow_orient_bit(const char* name) {
  struct named {
    const char* name;
    uint8_t bit;
  };
  const bool rf = rotate_first_switch;
  const uint8_t x90 = rf ? 0x20 : 0x80, x270 = rf ? 0x80 : 0x20;
  const named table[] = {{"0", 0x01},    {"180XY", 0x01}, {"XY180", 0x01}, {"90", 0x02},   {"270XY", 0x02},
                         {"XY270", 0x02}, {"180", 0x04},  {"0XY", 0x04},   {"XY0", 0x04},  {"270", 0x08},
                         {"90XY", 0x08}, {"XY90", 0x08},  {"0X", 0x10},    {"180Y", 0x10}, {"X0", 0x10},
                         {"Y180", 0x10}, {"90X", x90},    {"270Y", x90},   {"X90", x90},   {"Y270", x90},
                         {"270X", x270}, {"90Y", x270},   {"X270", x270},  {"Y90", x270},  {"180X", 0x40},
                         {"0Y", 0x40},   {"X180", 0x40},  {"Y0", 0x40},    {"all", 0xff}};
  for (const named& n : table)
    if (word_is(name, n.name)) return n.bit;
  return 0x01;
}

// (allow_orient name ...).  Its ")" is taken here, so that statements after
// it in the same rule are read too.
int read_allow_orient(rule_target& t) {
  char token[kTokenBuffer];
  uint8_t bits = 0;
  for (;;) {
    if (read_word(token) != 0) return 1;
    if (is_close(token)) break;
    if (is_open(token)) {
      unread_token();
      break;
    }
    bits |= allow_orient_bit(token);
  }
  for (int side = 0; side < t.sides(); ++side) t.record(side).orient = bits ? bits : 0xff;
  return 0;
}

// (permit_side -1) or (permit_side word ...).
int read_permit_side(rule_target& t) {
  char token[kTokenBuffer];
  if (read_word(token) != 0) return 1;
  if (!std::strcmp(token, "-1")) {
    for (int side = 0; side < t.sides(); ++side)
      if (place_rule_typ* r = t.existing(side)) r->permit_side = 0;
    return close_statement("permit_side");
  }
  unread_token();
  if (t.side_form()) return skip_sexpr();
  const int sides = read_side_list();
  if (sides == 0) return 1;
  for (int side = 0; side < 2; ++side) {
    t.record(side).permit_side = (sides & (1 << side)) ? 2 : 1;
    t.mask_of(side).permit_side = 1;
  }
  return 0;
}

// (opposite_side on|off [(type kind ...)]).
int read_opposite_side(rule_target& t) {
  char token[kTokenBuffer];
  if (read_word(token) != 0) return 1;
  bool on;
  if (word_is(token, "on")) on = true;
  else if (word_is(token, "off")) on = false;
  else return 1;
  uint8_t bits = 0;
  if (read_word(token) != 0) return 1;
  if (is_close(token)) {
    bits = 7;
  } else {
    if (!is_open(token) || read_word(token) != 0 || !word_is(token, "type")) return 1;
    for (;;) {
      if (read_word(token) != 0) return 1;
      if (is_close(token)) break;
      if (word_is(token, "large_large")) bits |= opposite_bits::kLargeLarge;
      else if (word_is(token, "large_small")) bits |= opposite_bits::kLargeSmall;
      else if (word_is(token, "small_small")) bits |= opposite_bits::kSmallSmall;
      else return 1;
    }
    if (close_statement("opposite_side") != 0) return 1;
  }
  for (int side = 0; side < t.sides(); ++side) {
    place_rule_typ& r = t.record(side);
    r.opposite = on ? (r.opposite | bits) : (r.opposite & ~bits);
    t.mask_of(side).opposite |= bits;
  }
  the_rule_state().opposite_read = true;
  return 0;
}

bool cluster_constraint(const char* k) {
  static const char* const whole[] = {"same_row",    "lock_order",  "lock_DX",        "lock_DY",
                                      "lock_orient", "lock_X",      "lock_Y",         "lock_row",
                                      "max_displacement", "min_spacing", "symmetry_vertical_axis",
                                      "symmetry_horizontal_axis"};
  if (word_prefix(k, "grouping", 5) || word_prefix(k, "align_vertical", 9) || word_prefix(k, "align_horizontal", 9))
    return true;
  for (const char* w : whole)
    if (word_is(k, w)) return true;
  return false;
}

// -- the cluster form -------------------------------------------------------------------

namespace rule_bit = cluster_rule_bit;

// "on" or "off"; -1 for any other word (the statement fails).
int read_on_off() {
  char token[kTokenBuffer];
  if (read_word(token) != 0) return -1;
  if (word_is(token, "on")) return 1;
  if (word_is(token, "off")) return 0;
  return -1;
}

// A statement clears its own bits in both sets, then turns them on or off.
void set_bits(cluster_constraint_read& c, uint32_t bits, bool on) {
  c.on &= ~bits, c.off &= ~bits;
  (on ? c.on : c.off) |= bits;
}

// (reference word): the codes of one direction and the four both share.
// A horizontal reference takes left or right, a vertical one bottom or top.
int read_reference(int* out, bool horizontal) {
  if (*out == 0) *out = horizontal ? 3 : 1;
  char token[kTokenBuffer];
  if (read_word(token) != 0) return 1;
  int code = 0;
  if (!horizontal && word_prefix(token, "bottom", 3)) code = 1;
  else if (!horizontal && word_is(token, "top")) code = 2;
  else if (horizontal && word_is(token, "left")) code = 3;
  else if (horizontal && word_is(token, "right")) code = 4;
  else if (word_is(token, "center")) code = 5;
  else if (word_is(token, "origin")) code = 6;
  else if (word_is(token, "inner")) code = 7;
  else if (word_is(token, "auto")) code = 8;
  if (code == 0) return 1;
  *out = code;
  return close_statement("reference");
}

// (object_of component_outline|layer): the outline bit, or a layer by name
// (an unknown one is told and the statement goes on).
int read_object_of(cluster_constraint_read& c, uint32_t outline_bit, std::string* layer) {
  char token[kTokenBuffer];
  if (read_word(token) != 0) return 1;
  if (word_prefix(token, "component_outline", 13)) {
    c.off &= ~outline_bit;
    c.on |= outline_bit;
  } else {
    c.on &= ~outline_bit;
    c.off |= outline_bit;
    if (find_layer(token)) *layer = token;
    else emit_message("layerNotFound", token);
  }
  return close_statement("object_of");
}

// The kind of a lock or displacement item: 1 component, 2 subcluster,
// 4 io port, 0 none.
int object_kind(const char* word) {
  if (word_prefix(word, "component", 4)) return 1;
  if (word_prefix(word, "subcluster", 3)) return 2;
  if (word_prefix(word, "io_ports", 7) || word_prefix(word, "port", 4)) return 4;
  return 0;
}

// The object a name stands for, told when there is none.
bool object_named(int kind, const char* name, cluster_object* out) {
  out->kind = kind;
  out->name = name;
  if (kind == 1) {
    out->component = find_component(name);
    if (!out->component) emit_message("compNotFound", name);
    return out->component != nullptr;
  }
  if (kind == 2) {
    if (find_cluster(name)) return true;
    emit_message("clusterNotFound", name);
    return false;
  }
  if (find_net(name)) return true;
  emit_message("netNotFound", name);
  return false;
}

// A value of a position, or use_placement (0).
int read_position(int32_t* out) {
  char token[kTokenBuffer];
  if (read_word(token) != 0) return 1;
  if (word_prefix(token, "use_placement", 6)) {
    *out = 0;
    return 0;
  }
  unread_token();
  return read_dimension(out);
}

template <typename Entry>
Entry& entry_for(std::vector<Entry>& list, const cluster_object& object) {
  for (Entry& e : list)
    if (e.object == object) return e;
  list.insert(list.begin(), Entry{});
  list.front().object = object;
  return list.front();
}

// (kind name ... (sub-item ...) ...) items up to ")": the names of one
// kind item form a group; sub_item reads one sub-item after its keyword,
// and done gives the group what its sub-items said.
template <typename SubItem, typename Done>
int read_kind_items(SubItem sub_item, Done done) {
  char token[kTokenBuffer];
  for (;;) {
    if (read_word(token) != 0) return 1;
    if (is_close(token)) return 0;
    if (!is_open(token) || read_word(token) != 0) return 1;
    const int kind = object_kind(token);
    if (kind == 0) return 1;
    std::vector<cluster_object> group;
    for (;;) {
      if (read_word(token) != 0) return 1;
      if (is_close(token)) break;
      if (!is_open(token)) {
        cluster_object o;
        if (object_named(kind, token, &o) && std::find(group.begin(), group.end(), o) == group.end())
          group.push_back(o);
        continue;
      }
      if (read_word(token) != 0 || sub_item(kind, token) != 0) return 1;
    }
    done(group);
  }
}

// (lock (kind name ... (at v) (between lo hi) (reference r)) ...) after
// "(lock".
int read_lock_item(std::vector<macro_lock_entry>& list, bool horizontal) {
  int32_t at = kUnsetPosition, low = kUnsetPosition, high = kUnsetPosition;
  int reference = 0;
  bool placed = false;
  const auto sub_item = [&](int, const char* keyword) {
    char token[kTokenBuffer];
    if (word_prefix(keyword, "at", 2)) {
      placed = true;
      return read_position(&at) != 0 ? 1 : close_statement("at");
    }
    if (word_is(keyword, "between")) {
      if (read_position(&low) != 0 || read_word(token) != 0) return 1;
      if (is_close(token)) {
        high = low;
      } else {
        unread_token();
        if (read_position(&high) != 0 || close_statement("between") != 0) return 1;
      }
      if (low > high) std::swap(low, high);
      if (low == high) at = low;
      placed = true;
      return 0;
    }
    if (word_is(keyword, "reference")) return read_reference(&reference, horizontal);
    return 1;
  };
  const auto done = [&](const std::vector<cluster_object>& group) {
    for (const cluster_object& o : group) {
      macro_lock_entry& e = entry_for(list, o);
      if (placed) e.at = at, e.low = low, e.high = high;
      if (reference) e.reference = reference;
    }
    at = low = high = kUnsetPosition, reference = 0, placed = false;
  };
  return read_kind_items(sub_item, done);
}

// lock_X or lock_Y: on|off, then (lock ...) items up to ")".
int read_lock_list(cluster_constraint_read& c, bool x) {
  const int on = read_on_off();
  if (on < 0) return 1;
  set_bits(c, x ? rule_bit::kLockX : rule_bit::kLockY, on != 0);
  std::vector<macro_lock_entry>& list = c.locks[x ? 0 : 1];
  char token[kTokenBuffer];
  for (;;) {
    if (read_word(token) != 0) return 1;
    if (is_close(token)) return 0;
    if (!is_open(token) || read_word(token) != 0 || !word_is(token, "lock") || read_lock_item(list, x) != 0) {
      list.clear();
      return 1;
    }
  }
}

// (displacement (kind name ... (min v) (max v)) ...) after "(displacement";
// one of the two given stands for both.
int read_displacement_item(std::vector<macro_displacement>& list) {
  int32_t max = 0, min = 0;
  bool has_max = false, has_min = false;
  const auto sub_item = [&](int kind, const char* keyword) {
    const bool is_max = word_is(keyword, "max");
    if (!is_max && !word_is(keyword, "min")) return 1;
    char token[kTokenBuffer];
    int32_t value = 0;
    if (read_word(token) != 0) return 1;
    if (!(kind != 2 && word_prefix(token, "use_placement", 6))) {
      unread_token();
      if (read_dimension(&value) != 0) return 1;
    }
    if (close_statement(is_max ? "max" : "min") != 0) return 1;
    (is_max ? max : min) = value;
    (is_max ? has_max : has_min) = true;
    return 0;
  };
  const auto done = [&](const std::vector<cluster_object>& group) {
    if (has_max && !has_min) min = max;
    if (has_min && !has_max) max = min;
    for (const cluster_object& o : group) {
      macro_displacement& e = entry_for(list, o);
      e.max = max, e.min = min;
    }
    max = min = 0, has_max = has_min = false;
  };
  return read_kind_items(sub_item, done);
}

// align_vertical (lock_DX) or align_horizontal (lock_DY).
int read_alignment(cluster_constraint_read& c, bool vertical) {
  const char* keyword = vertical ? "align_vertical" : "align_horizontal";
  const int i = vertical ? 0 : 1;
  // An alignment on a vertical line is placed by left or right.
  c.align_reference[i] = vertical ? 3 : 1;
  const int on = read_on_off();
  if (on < 0) return 1;
  set_bits(c, vertical ? rule_bit::kAlignVertical : rule_bit::kAlignHorizontal, on != 0);
  char token[kTokenBuffer];
  for (;;) {
    if (read_word(token) != 0) return 1;
    if (is_close(token)) return 0;
    if (!is_open(token)) {
      emit_message("expectedParens", token, keyword);
      return 1;
    }
    if (read_word(token) != 0) return 1;
    int r;
    if (word_is(token, "reference")) r = read_reference(&c.align_reference[i], vertical);
    else if (word_is(token, "displacement")) r = read_displacement_item(c.displacements[i]);
    else if (word_prefix(token, "object_of", 6) || word_is(token, "layer"))
      r = read_object_of(c, vertical ? rule_bit::kAlignVerticalOutline : rule_bit::kAlignHorizontalOutline,
                         &c.align_layer[i]);
    else r = 1;
    if (r != 0) return 1;
  }
}

// Pairs of an axis: a component in a new pair leaves every other pair.
void add_component_pair(std::vector<macro_pair>& pairs, place_typ* a, place_typ* b) {
  std::erase_if(pairs, [a, b](const macro_pair& p) {
    return p.first == a || p.second == a || p.first == b || p.second == b;
  });
  pairs.push_back(macro_pair{a, b, true});
}

// symmetry_vertical_axis or symmetry_horizontal_axis.
int read_symmetry_axis(cluster_constraint_read& c, bool vertical) {
  const int i = vertical ? 0 : 1;
  const uint32_t axis = vertical ? rule_bit::kVerticalAxis : rule_bit::kHorizontalAxis;
  const uint32_t strict = vertical ? rule_bit::kStrictX : rule_bit::kStrictY;
  const uint32_t outline = vertical ? rule_bit::kVerticalAxisOutline : rule_bit::kHorizontalAxisOutline;
  const uint32_t pairing = vertical ? rule_bit::kVerticalPairing : rule_bit::kHorizontalPairing;
  c.on &= ~(axis | strict | pairing);
  c.off &= ~(axis | strict | outline | pairing);
  c.on |= outline;
  c.axis_on[i] = false, c.floating[i] = false, c.axis_layer[i].clear(), c.axis_reference[i] = 7;
  const int on = read_on_off();
  if (on < 0) return 1;
  if (on) c.on |= axis, c.axis_on[i] = true;
  else c.off |= axis | strict;
  c.pairs[i].clear();
  const char* coordinate = vertical ? "X_coordinate" : "Y_coordinate";
  char token[kTokenBuffer];
  for (;;) {
    if (read_word(token) != 0) return 1;
    if (is_close(token)) return 0;
    if (!is_open(token) || read_word(token) != 0) return 1;
    const std::string item = token;
    int r = 0;
    if (word_is(token, coordinate)) {
      if (read_word(token) != 0) return 1;
      if (word_is(token, "floating")) {
        c.floating[i] = true;
      } else {
        unread_token();
        if (read_dimension(&c.axis_coordinate[i]) != 0) return 1;
      }
      r = close_statement(item.c_str());
    } else if (word_is(token, "reference")) {
      r = read_reference(&c.axis_reference[i], vertical);
    } else if (word_prefix(token, "object_of", 6) || word_is(token, "layer")) {
      r = read_object_of(c, outline, &c.axis_layer[i]);
    } else if (word_prefix(token, "paired_components", 16)) {
      char first[kTokenBuffer], second[kTokenBuffer];
      if (read_word(first) != 0 || read_word(second) != 0) return 1;
      place_typ* a = find_component(first);
      place_typ* b = find_component(second);
      if (!a) emit_message("compNotFound", first);
      if (!b) emit_message("compNotFound", second);
      if (a && b) add_component_pair(c.pairs[i], a, b);
      c.on &= ~pairing, c.off &= ~pairing;
      r = close_statement(item.c_str());
    } else if (word_prefix(token, "automatic_pairing", 14)) {
      const int pair_on = read_on_off();
      if (pair_on < 0) return 1;
      set_bits(c, pairing, pair_on != 0);
      r = close_statement(item.c_str());
    } else {
      r = 1;
    }
    if (r != 0) return 1;
  }
}

// One arrangement statement of a cluster, its keyword read.
int read_cluster_constraint(cluster_constraint_read& c, const char* k) {
  if (word_prefix(k, "grouping", 5) || word_is(k, "same_row") || word_is(k, "lock_orient")) {
    const uint32_t bit = word_is(k, "same_row")      ? rule_bit::kSameRow
                         : word_is(k, "lock_orient") ? rule_bit::kLockOrient
                                                     : rule_bit::kGrouping;
    const int on = read_on_off();
    if (on < 0) return 1;
    set_bits(c, bit, on != 0);
    return close_statement(k);
  }
  if (word_is(k, "lock_order")) {
    const int on = read_on_off();
    if (on < 0) return 1;
    set_bits(c, rule_bit::kLockOrder, on != 0);
    c.order_direction = 2;
    char token[kTokenBuffer];
    if (read_word(token) != 0) return 1;
    if (is_close(token)) return 0;
    if (!is_open(token) || read_word(token) != 0 || !word_prefix(token, "direction", 3) || read_word(token) != 0)
      return 1;
    if (word_prefix(token, "horizontal", 3)) c.order_direction = 0;
    else if (word_prefix(token, "vertical", 3)) c.order_direction = 1;
    else if (word_is(token, "any")) c.order_direction = 2;
    else return 1;
    return close_statement("direction") != 0 ? 1 : close_statement(k);
  }
  if (word_prefix(k, "align_vertical", 9) || word_is(k, "lock_DX")) return read_alignment(c, true);
  if (word_prefix(k, "align_horizontal", 9) || word_is(k, "lock_DY")) return read_alignment(c, false);
  if (word_is(k, "lock_X") || word_is(k, "lock_Y")) return read_lock_list(c, word_is(k, "lock_X"));
  if (word_is(k, "symmetry_vertical_axis")) return read_symmetry_axis(c, true);
  if (word_is(k, "symmetry_horizontal_axis")) return read_symmetry_axis(c, false);
  // lock_row, max_displacement, min_spacing: read, not kept.
  if (read_on_off() < 0) return 1;
  return close_statement(k);
}

// The statements up to the ")" that ends the enclosing form (or the end of
// a command line).  first: a keyword already read after its "(".
int parse_statements(rule_target& t, const char* first = nullptr) {
  char token[kTokenBuffer];
  int result = 1;
  for (;;) {
    if (first) {
      std::strcpy(token, first);
      first = nullptr;
    } else {
      if (read_word(token) != 0) return result;
      if (is_close(token)) return 0;
      if (!is_open(token)) return 1;
      if (read_word(token) != 0) return 1;
    }
    result = 0;
    int r;
    if (t.pad_body) {
      r = word_is(token, "spacing") || word_is(token, t.pair_keyword) ? read_spacing(t) : 1;
    } else if (word_is(token, "spacing")) {
      r = read_spacing(t);
    } else if (word_is(token, "permit_orient")) {
      r = read_permit_orient(t);
    } else if (word_is(token, "allow_orient")) {
      r = read_allow_orient(t);
    } else if (word_is(token, "permit_side")) {
      r = is_ic_mode() ? skip_sexpr() : read_permit_side(t);
    } else if (word_is(token, "opposite_side")) {
      r = is_ic_mode() ? skip_sexpr() : read_opposite_side(t);
    } else if (cluster_constraint(token)) {
      // A constraint of a cluster's arrangement: other owners have none.
      r = t.cluster ? read_cluster_constraint(*t.cluster, token) : skip_sexpr();
    } else {
      r = 1;
    }
    if (r != 0) return 1;
  }
}

// Copies into the target pair each cell the statements set.
void copy_masked(const place_rule_pair& from, place_rule_pair& to) {
  for (int side = 0; side < 2; ++side) {
    const place_rule_typ* m = the_rule_state().masks.side[side];
    if (!m) continue;
    if (!from.side[side]) {
      free_record(to.side[side]);
      continue;
    }
    if (!to.side[side]) to.side[side] = plc_new_rule(nullptr);
    place_rule_typ& d = *to.side[side];
    const place_rule_typ& s = *from.side[side];
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b)
        if (m->spacing[a][b] > 0) d.spacing[a][b] = s.spacing[a][b];
    if (m->orient) d.orient = s.orient;
    if (m->side_setting) d.side_setting = s.side_setting;
    if (m->permit_side) d.permit_side = s.permit_side;
    if (m->opposite) d.opposite = s.opposite;
  }
}

using class_table = std::array<place_rule_pair*, 10>;

place_rule_pair*& class_slot(class_table& table, int type, int smd) {
  return table[static_cast<size_t>(type * 2 + smd)];
}
place_rule_pair*& class_slot(int type, int smd) { return class_slot(the_rule_state().image_classes, type, smd); }

// The image type of an image-set rule, by its first three letters; -1 for
// none.
int image_set_type(const char* word) {
  static const char* const types[] = {"capacitor", "discrete", "resistor", "small", "large"};
  static const int codes[] = {kClassCapacitor, kClassDiscrete, kClassResistor, kClassSmall, kClassLarge};
  for (int i = 0; i < 5; ++i)
    if (word_prefix(word, types[i], 3)) return codes[i];
  return -1;
}

// A rule for both kinds of one image type: read into the through-pin pair,
// and what the statements set copied into the surface-mount one.
int read_both_kinds(class_table& table, int type, const char* first) {
  clear_masks();
  place_rule_pair*& pin = class_slot(table, type, 0);
  if (!pin) pin = new place_rule_pair;
  rule_target t{pin};
  const int result = parse_statements(t, first);
  place_rule_pair*& smd = class_slot(table, type, 1);
  if (!smd) smd = new place_rule_pair;
  copy_masked(*pin, *smd);
  return result;
}

// (object_type image_set type [(image_type pin|smd)]) after "image_set",
// then the statements, into the board's table or a room's.
int read_image_set_rule(class_table& table) {
  char token[kTokenBuffer];
  if (read_word(token) != 0) return 1;
  const int type = image_set_type(token);
  if (type < 0) return 1;
  int kind = -1;
  if (read_word(token) != 0) return 1;
  if (is_open(token)) {
    if (read_word(token) != 0 || !word_is(token, "image_type") || read_word(token) != 0) return 1;
    if (word_is(token, "pin")) kind = 0;
    else if (word_prefix(token, "smd", 3)) kind = 1;
    else return 1;
    if (expect_close("image_type") != 0 || expect_close("object_type") != 0) return 1;
  } else if (!is_close(token)) {
    return 1;
  }
  if (kind >= 0) {
    place_rule_pair*& slot = class_slot(table, type, kind);
    if (!slot) slot = new place_rule_pair;
    rule_target t{slot};
    return parse_statements(t);
  }
  return read_both_kinds(table, type, nullptr);
}

// The command's form, after "image_set": the type, an optional
// (image_type pin|smd), then the statements.
int read_image_set_command(class_table& table) {
  char token[kTokenBuffer];
  if (read_word(token) != 0) return 1;
  const int type = image_set_type(token);
  if (type < 0) return 1;
  if (read_word(token) != 0 || !is_open(token) || read_word(token) != 0) return 1;
  if (word_is(token, "image_type")) {
    int kind = -1;
    if (read_word(token) != 0) return 1;
    if (word_is(token, "pin")) kind = 0;
    else if (word_prefix(token, "smd", 3)) kind = 1;
    else return 1;
    if (expect_close("image_type") != 0) return 1;
    place_rule_pair*& slot = class_slot(table, type, kind);
    if (!slot) slot = new place_rule_pair;
    rule_target t{slot};
    return parse_statements(t);
  }
  return read_both_kinds(table, type, token);
}

template <typename T>
int number_of(std::vector<T>& list, const T& item) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == item) return static_cast<int>(i) + 1;
  list.push_back(item);
  return static_cast<int>(list.size());
}

// Stores the scratch rule into the pair rule of every named pair: the four
// body/pad cells it gave, and the smallest of its values as the area row
// and column.
void store_pair_rule(const place_rule_pair& scratch, const std::vector<std::pair<int, int>>& pairs,
                     std::unordered_map<uint64_t, place_rule_pair>& matrix) {
  for (const auto& [a, b] : pairs) {
    place_rule_pair& cell = matrix[pair_key(a, b)];
    for (int side = 0; side < 2; ++side) {
      const place_rule_typ* s = scratch.side[side];
      const place_rule_typ* m = the_rule_state().masks.side[side];
      if (!s) continue;
      if (!cell.side[side]) cell.side[side] = plc_new_rule(nullptr);
      place_rule_typ& d = *cell.side[side];
      for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
          if (m && m->spacing[i][j] > 0) d.spacing[i][j] = s->spacing[i][j];
      const int32_t low = std::min<int32_t>({s->spacing[0][0], s->spacing[0][1], s->spacing[1][1]});
      for (int i = 0; i < 3; ++i) d.spacing[2][i] = d.spacing[i][2] = low;
    }
  }
  the_rule_state().changed = true;
}

// The statements of a pair rule, after the groups (whose last "(" was read)
// up to the rule's own ")": wrapped in (place_rule ...), as files hold
// them, or, as a command may type them, one after the other.
int read_pair_statements(const std::vector<std::pair<int, int>>& pairs, const char* keyword,
                         std::unordered_map<uint64_t, place_rule_pair>& matrix) {
  char token[kTokenBuffer];
  if (read_word(token) != 0 || is_open(token) || is_close(token)) return 1;
  const bool wrapped = word_is(token, "place_rule");
  clear_masks();
  place_rule_pair scratch;
  rule_target t{&scratch};
  t.pad_body = true;
  t.pair_keyword = keyword;
  int result = wrapped ? parse_statements(t) : parse_statements(t, token);
  if (result == 0 && wrapped) result = expect_close("place_rule");
  if (result == 0) store_pair_rule(scratch, pairs, matrix);
  plc_free_rule_pair_records(&scratch);
  return result;
}

}  // namespace

// (image first other ...) ... (place_rule ...) after "image_image".
int plc_read_image_image_rule() {
  char token[kTokenBuffer];
  std::vector<std::pair<int, int>> pairs;
  for (;;) {
    if (read_word(token) != 0 || !is_open(token)) return 1;
    if (read_word(token) != 0) return 1;
    if (!word_is(token, "image")) {
      unread_token();
      break;
    }
    if (read_pair_rule_image_name(token) != 0 || is_close(token)) {
      emit_message("missingImage");
      return 1;
    }
    image_typ* first = find_image(token);
    if (!first) {
      emit_message("invalidImages", token);
      return 1;
    }
    for (;;) {
      if (read_pair_rule_image_name(token) != 0) return 1;
      if (is_close(token)) break;
      link_typ* matched = match_names_wild(
          token, image_typ::firstImage(), [](void* i) -> void* { return static_cast<image_typ*>(i)->next; },
          [](void* i) -> const char* { return static_cast<image_typ*>(i)->name; }, names_case_sensitive, nullptr);
      if (!matched) {
        emit_message("invalidImages", token);
        return 1;
      }
      for (link_typ* l = matched; l; l = l->next) {
        // The design's own image, which a pattern may match, has no pins.
        if (!static_cast<const image_typ*>(l->item)->pins) continue;
        // The first image of the group is numbered before those it pairs with.
        const int a = number_of(the_rule_state().paired_images, static_cast<const image_typ*>(first));
        pairs.emplace_back(a, number_of(the_rule_state().paired_images, static_cast<const image_typ*>(l->item)));
      }
      free_links(matched);
    }
  }
  if (pairs.empty()) {
    emit_message("missingImage");
    return 1;
  }
  return read_pair_statements(pairs, "image_image_spacing", the_rule_state().image_pairs);
}

namespace {

// The numbers of the families a name of a family group names: those its
// pattern matches, or, when none does and it is no pattern, a new family
// of that name.  Empty when a pattern matches nothing.
std::vector<int> families_named(const char* name) {
  struct match_state {
    std::vector<int> numbers;
  } state;
  name_enumerator names;
  // Items are family numbers (1 for the first) in the pointer.
  names.first = [](void*) -> void* {
    return plc_families().empty() ? nullptr : reinterpret_cast<void*>(static_cast<intptr_t>(1));
  };
  names.next = [](void*, void* item) -> void* {
    const intptr_t n = reinterpret_cast<intptr_t>(item) + 1;
    return n > static_cast<intptr_t>(plc_families().size()) ? nullptr : reinterpret_cast<void*>(n);
  };
  names.name = [](void*, void* item) -> const char* {
    return plc_families()[static_cast<size_t>(reinterpret_cast<intptr_t>(item) - 1)].c_str();
  };
  match_wildcard_names(
      name, names,
      [](void* data, void* item, const char*) {
        std::vector<int>& numbers = static_cast<match_state*>(data)->numbers;
        const int n = static_cast<int>(reinterpret_cast<intptr_t>(item));
        if (std::find(numbers.begin(), numbers.end(), n) == numbers.end()) numbers.push_back(n);
      },
      nullptr, &state, false);
  if (state.numbers.empty() && !has_wildcard(name, 0)) state.numbers.push_back(plc_family_number(name));
  return state.numbers;
}

}  // namespace

// (family first other ...) (place_rule ...) after "family_family".
int plc_read_family_family_rule() {
  char token[kTokenBuffer];
  if (read_word(token) != 0 || !is_open(token) || read_word(token) != 0 || !word_is(token, "family")) return 1;
  std::vector<int> first;
  std::vector<std::pair<int, int>> pairs;
  for (;;) {
    if (read_word(token) != 0) return 1;
    if (is_close(token)) break;
    const std::vector<int> named = families_named(token);
    if (named.empty()) return 1;
    if (first.empty()) {
      first = named;
      continue;
    }
    for (int a : first)
      for (int b : named) pairs.emplace_back(a, b);
  }
  if (pairs.empty()) {
    emit_message("missingImage");
    return 1;
  }
  if (read_word(token) != 0 || !is_open(token)) return 1;
  return read_pair_statements(pairs, "family_family_spacing", the_rule_state().family_pairs);
}

namespace {

int read_owner_rule(place_rule_pair& pair) {
  char token[kTokenBuffer];
  if (read_word(token) != 0 || !is_open(token)) return 1;
  if (read_word(token) != 0) return 1;
  rule_target t{&pair};
  return parse_statements(t, token);
}

}  // namespace

const place_rule_typ& plc_default_rule() {
  static const place_rule_typ r = make_default();
  return r;
}

place_rule_typ* plc_new_rule(place_rule_typ* record) { return record ? record : take_record(plc_default_rule()); }

void plc_free_rule_pair_records(place_rule_pair* pair) {
  for (place_rule_typ*& r : pair->side) free_record(r);
}

place_rule_pair& plc_pcb_rules() { return the_rule_state().pcb; }

place_rule_typ* plc_side_rule(const layer_typ* layer) {
  auto it = the_rule_state().sides.find(layer);
  return it == the_rule_state().sides.end() ? nullptr : it->second;
}

place_rule_pair* plc_image_class_rules(int type, int smd) { return class_slot(type, smd); }

place_rule_pair* plc_image_rules(const image_typ* image) {
  auto it = the_rule_state().images.find(image);
  return it == the_rule_state().images.end() ? nullptr : &it->second;
}

place_rule_pair* plc_component_rules(const place_typ* component) {
  auto it = the_rule_state().components.find(component);
  return it == the_rule_state().components.end() ? nullptr : &it->second;
}

place_rule_pair* plc_keepout_rules(const net_typ* keepout) {
  auto it = the_rule_state().keepouts.find(keepout);
  return it == the_rule_state().keepouts.end() ? nullptr : &it->second;
}

const std::vector<const image_typ*>& plc_paired_images() { return the_rule_state().paired_images; }

place_rule_pair* plc_image_pair_rules(const image_typ* a, const image_typ* b) {
  const auto& list = the_rule_state().paired_images;
  int i = 0, j = 0;
  for (size_t k = 0; k < list.size(); ++k) {
    if (list[k] == a) i = static_cast<int>(k) + 1;
    if (list[k] == b) j = static_cast<int>(k) + 1;
  }
  if (!i || !j) return nullptr;
  auto it = the_rule_state().image_pairs.find(pair_key(i, j));
  return it == the_rule_state().image_pairs.end() ? nullptr : &it->second;
}

const std::vector<std::string>& plc_families() { return the_rule_state().families; }

bool plc_family_selected(int family) {
  const std::vector<bool>& marks = the_rule_state().families_selected;
  return family >= 1 && family <= static_cast<int>(marks.size()) && marks[static_cast<size_t>(family) - 1];
}

void plc_mark_family_selected(int family, bool on) {
  rule_state& s = the_rule_state();
  if (family < 1 || family > static_cast<int>(s.families.size())) return;
  s.families_selected.resize(s.families.size());
  s.families_selected[static_cast<size_t>(family) - 1] = on;
}

int plc_family_number(const std::string& name) {
  std::vector<std::string>& list = the_rule_state().families;
  for (size_t i = 0; i < list.size(); ++i)
    if (strcasecmp(list[i].c_str(), name.c_str()) == 0) return static_cast<int>(i) + 1;
  list.push_back(name);
  return static_cast<int>(list.size());
}

void plc_set_image_families(const image_typ* image, const std::vector<std::string>& names) {
  std::vector<int>& numbers = the_rule_state().image_families[image];
  numbers.clear();
  for (const std::string& name : names) {
    const int n = plc_family_number(name);
    if (std::find(numbers.begin(), numbers.end(), n) == numbers.end()) numbers.push_back(n);
  }
}

const std::vector<int>& plc_image_families(const image_typ* image) {
  static const std::vector<int> none;
  auto it = the_rule_state().image_families.find(image);
  return it == the_rule_state().image_families.end() ? none : it->second;
}

place_rule_pair* plc_family_pair_rules(int a, int b) {
  auto it = the_rule_state().family_pairs.find(pair_key(a, b));
  return it == the_rule_state().family_pairs.end() ? nullptr : &it->second;
}

bool plc_image_has_pair_rules(const image_typ* image) {
  if (!image) return false;
  const image_typ* base = base_image(image);
  for (const image_typ* other : the_rule_state().paired_images)
    if (plc_image_pair_rules(base, other)) return true;
  const int families = static_cast<int>(the_rule_state().families.size());
  for (int own : plc_image_families(base))
    for (int other = 1; other <= families; ++other)
      if (plc_family_pair_rules(own, other)) return true;
  return false;
}

bool plc_opposite_rules_read() { return the_rule_state().opposite_read; }

void plc_reset_place_rules() {
  rule_state& s = the_rule_state();
  plc_free_rule_pair_records(&s.pcb);
  for (auto& [layer, r] : s.sides) free_record(r);
  s.sides.clear();
  for (place_rule_pair*& p : s.image_classes) {
    if (p) plc_free_rule_pair_records(p);
    delete p;
    p = nullptr;
  }
  for (auto& [owner, pair] : s.images) plc_free_rule_pair_records(&pair);
  for (auto& [owner, pair] : s.components) plc_free_rule_pair_records(&pair);
  for (auto& [owner, pair] : s.keepouts) plc_free_rule_pair_records(&pair);
  for (auto& [name, pair] : s.rooms) plc_free_rule_pair_records(&pair);
  for (auto& [name, pair] : s.clusters) plc_free_rule_pair_records(&pair);
  for (auto& [name, table] : s.room_classes)
    for (place_rule_pair*& p : table) {
      if (p) plc_free_rule_pair_records(p);
      delete p;
    }
  s.images.clear();
  s.components.clear();
  s.keepouts.clear();
  s.keepout_texts.clear();
  s.rooms.clear();
  s.clusters.clear();
  s.room_classes.clear();
  for (auto* map : {&s.image_pairs, &s.family_pairs})
    for (auto& [key, pair] : *map) plc_free_rule_pair_records(&pair);
  s.image_pairs.clear();
  s.family_pairs.clear();
  s.paired_images.clear();
  s.families.clear();
  s.families_selected.clear();
  s.image_families.clear();
  clear_masks();
  s.opposite_read = false;
  s.changed = false;
}

int plc_read_place_rule(place_rule_pair* pair) {
  rule_target t{pair};
  return parse_statements(t);
}

int plc_read_side_place_rule(place_rule_typ* record) {
  rule_target t;
  t.one = record;
  return parse_statements(t);
}

int plc_read_pcb_place_rule() {
  char token[kTokenBuffer];
  if (read_word(token) != 0 || !is_open(token)) return 1;
  if (read_word(token) != 0) return 1;
  rule_target t{&the_rule_state().pcb};
  if (!word_is(token, "object_type")) return parse_statements(t, token);
  if (read_word(token) != 0) return 1;
  if (!std::strcmp(token, "pcb")) {
    if (expect_close("object_type") != 0) return 1;
    return parse_statements(t);
  }
  if (!std::strcmp(token, "image_set")) return read_image_set_rule(the_rule_state().image_classes);
  return 1;
}

int plc_read_layer_place_rule(layer_typ* layer) {
  place_rule_typ*& r = the_rule_state().sides[layer];
  if (!r) r = plc_new_rule(nullptr);
  return plc_read_side_place_rule(r);
}

int plc_read_image_place_rule(image_typ* image) { return read_owner_rule(the_rule_state().images[image]); }

int plc_read_component_place_rule(place_typ* component) { return read_owner_rule(the_rule_state().components[component]); }

namespace {

std::string length_text(int32_t length, const char* unit) {
  push_unit(unit);
  const double v = to_user_units(length);
  pop_unit();
  char text[64];
  std::snprintf(text, sizeof text, "%.10g", v);
  return text;
}

// The side item of a statement for the sides it holds (bit 0 front, bit 1
// back); nothing for both.
std::string side_item(int sides) { return sides == 3 ? "" : sides == 1 ? " (side front)" : " (side back)"; }

// The spacing statements of one record, given for the sides listed: the
// value most cells hold for all nine when every cell is given, then the
// cells that differ by their types.
void put_spacings(std::string& out, const place_rule_typ& r, int sides, const char* unit) {
  static const char* const kTypes[] = {"PIN", "SMD", "AREA"};
  bool all_given = true;
  int32_t common = -1;
  int most = 0;
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b) {
      all_given = all_given && r.spacing[a][b] >= 0;
      int n = 0;
      for (int c = 0; c < 3; ++c)
        for (int d = 0; d < 3; ++d) n += r.spacing[c][d] == r.spacing[a][b];
      if (n > most) most = n, common = r.spacing[a][b];
    }
  if (all_given) out += "(spacing " + length_text(common, unit) + side_item(sides) + ")";
  for (int a = 0; a < 3; ++a)
    for (int b = a; b < 3; ++b)
      if (r.spacing[a][b] >= 0 && !(all_given && r.spacing[a][b] == common))
        out += "(spacing " + length_text(r.spacing[a][b], unit) + " (type " + kTypes[a] + "_" + kTypes[b] + ")" +
               side_item(sides) + ")";
}

bool same_spacings(const place_rule_typ& a, const place_rule_typ& b) {
  return std::memcmp(a.spacing, b.spacing, sizeof a.spacing) == 0;
}

// allow_orient names that give the byte back, whatever rotate_first says.
std::string allow_orient_names(uint8_t bits) {
  if (bits == 0xff) return "all";
  const bool rf = rotate_first_switch;
  const std::pair<uint8_t, const char*> names[] = {{0x01, "0"},   {0x02, "90"},  {0x04, "180"},
                                                   {0x08, "270"}, {0x10, "0X"},  {0x20, rf ? "90X" : "270X"},
                                                   {0x40, "180X"}, {0x80, rf ? "270X" : "90X"}};
  std::string out;
  for (const auto& [bit, name] : names)
    if (bits & bit) out += (out.empty() ? "" : " ") + std::string(name);
  return out;
}

// permit_orient words for one side's byte; empty when none say it (an
// orientation by mirroring, or angles with an axis).
std::string permit_orient_words(uint8_t bits) {
  const uint8_t angles = bits & 0x0f, axes = bits & (orient_bits::kHorizontal | orient_bits::kVertical);
  if ((bits & 0x30) || (angles && axes)) return {};
  std::string out;
  const std::pair<uint8_t, const char*> words[] = {
      {0x01, "0"}, {0x02, "90"}, {0x04, "180"}, {0x08, "270"}, {orient_bits::kHorizontal, "horizontal"},
      {orient_bits::kVertical, "vertical"}};
  for (const auto& [bit, word] : words)
    if (bits & bit) out += (out.empty() ? "" : " ") + std::string(word);
  return out;
}

}  // namespace

std::string plc_place_rule_statements(const place_rule_pair& pair, const char* unit) {
  const place_rule_typ* const f = pair.side[0];
  const place_rule_typ* const b = pair.side[1];
  std::string out;
  if (f && b && same_spacings(*f, *b)) {
    put_spacings(out, *f, 3, unit);
  } else {
    if (f) put_spacings(out, *f, 1, unit);
    if (b) put_spacings(out, *b, 2, unit);
  }
  // allow_orient gives both sides one byte; sides that differ take
  // permit_orient, side by side.
  const uint8_t fo = f ? f->orient : 0, bo = b ? b->orient : 0;
  if (fo && fo == bo) {
    out += "(allow_orient " + allow_orient_names(fo) + ")";
  } else {
    for (int side = 0; side < 2; ++side) {
      const uint8_t o = side ? bo : fo;
      const std::string words = o ? permit_orient_words(o) : std::string();
      if (!words.empty()) out += "(permit_orient " + words + side_item(side ? 2 : 1) + ")";
    }
  }
  if (!is_ic_mode()) {
    // permit_side lists the sides allowed and forbids the other.
    const uint8_t fs = f ? f->permit_side : 0, bs = b ? b->permit_side : 0;
    if (fs == 2 && bs == 2) out += "(permit_side both)";
    else if (fs == 2 && bs == 1) out += "(permit_side front)";
    else if (fs == 1 && bs == 2) out += "(permit_side back)";
    const uint8_t fp = f ? f->opposite : 7, bp = b ? b->opposite : 7;
    const uint8_t off = static_cast<uint8_t>(~(fp & bp) & 7);
    if (off) {
      out += "(opposite_side off (type";
      if (off & opposite_bits::kLargeLarge) out += " large_large";
      if (off & opposite_bits::kLargeSmall) out += " large_small";
      if (off & opposite_bits::kSmallSmall) out += " small_small";
      out += "))";
    }
  }
  return out;
}

int plc_read_keepout_place_rule(const net_typ* keepout) {
  // The clause is kept as written too: the keepout's writers give it back.
  std::string text;
  if (read_clause_text(text) != 0 || push_work_file("", nullptr, -1, text.c_str(), nullptr) != 0) return 1;
  const int result = read_owner_rule(the_rule_state().keepouts[keepout]);
  pop_work_file();
  if (result == 0) the_rule_state().keepout_texts[keepout] = kept_rule_as_read(text);
  return result;
}

const kept_place_rule* plc_keepout_rule_text(const net_typ* keepout) {
  auto it = the_rule_state().keepout_texts.find(keepout);
  return it == the_rule_state().keepout_texts.end() ? nullptr : &it->second;
}

int plc_read_image_set_place_rule() { return read_image_set_command(the_rule_state().image_classes); }

namespace {

place_rule_copy copy_of(const place_rule_pair* pair) {
  place_rule_copy c;
  if (!pair) return c;
  for (int side = 0; side < 2; ++side)
    if (pair->side[side]) {
      c.given[side] = true;
      c.side[side] = *pair->side[side];
    }
  return c;
}

void install(const place_rule_copy& c, place_rule_pair& pair) {
  for (int side = 0; side < 2; ++side) {
    free_record(pair.side[side]);
    if (c.given[side]) pair.side[side] = take_record(c.side[side]);
  }
}

// An owner's rules leave with it: their records are freed before the entry
// goes, as the maps hold the only pointers to them.
template <class Map, class Key>
void erase_owner_rules(Map& rules, const Key& owner) {
  if (auto it = rules.find(owner); it != rules.end()) {
    plc_free_rule_pair_records(&it->second);
    rules.erase(it);
  }
}

}  // namespace

keepout_rule_copy plc_copy_keepout_rules(const net_typ* keepout) {
  keepout_rule_copy c;
  const rule_state& s = the_rule_state();
  if (auto it = s.keepouts.find(keepout); it != s.keepouts.end()) {
    c.given = true;
    c.rules = copy_of(&it->second);
  }
  if (auto it = s.keepout_texts.find(keepout); it != s.keepout_texts.end()) {
    c.has_text = true;
    c.text = it->second.text;
    c.unit = it->second.unit;
  }
  return c;
}

void plc_forget_keepout_rules(const net_typ* keepout) {
  rule_state& s = the_rule_state();
  erase_owner_rules(s.keepouts, keepout);
  s.keepout_texts.erase(keepout);
}

place_rule_copy plc_copy_component_rules(const place_typ* component) {
  const rule_state& s = the_rule_state();
  auto it = s.components.find(component);
  return copy_of(it == s.components.end() ? nullptr : &it->second);
}

void plc_forget_component_rules(const place_typ* component) {
  rule_state& s = the_rule_state();
  erase_owner_rules(s.components, component);
}

void plc_forget_image_rules(const image_typ* image) {
  rule_state& s = the_rule_state();
  erase_owner_rules(s.images, image);
  s.image_families.erase(image);
}

void plc_set_component_rules(const place_typ* component, const place_rule_copy& copy) {
  plc_forget_component_rules(component);
  if (copy.given[0] || copy.given[1]) install(copy, the_rule_state().components[component]);
}

void plc_set_keepout_rules(const net_typ* keepout, const keepout_rule_copy& copy) {
  plc_forget_keepout_rules(keepout);
  rule_state& s = the_rule_state();
  if (copy.given) install(copy.rules, s.keepouts[keepout]);
  if (copy.has_text) s.keepout_texts[keepout] = kept_place_rule{copy.text, copy.unit};
}

namespace {

void free_room_classes(const std::string& room) {
  auto& tables = the_rule_state().room_classes;
  auto it = tables.find(room);
  if (it == tables.end()) return;
  for (place_rule_pair*& p : it->second) {
    if (p) plc_free_rule_pair_records(p);
    delete p;
  }
  tables.erase(it);
}

// The room's or cluster's copy follows each read into its rules.
void keep_room_copy(const std::string& name) {
  room_typ* room = find_room(name.c_str());
  if (!room || room->name != name) return;
  rule_state& s = the_rule_state();
  auto own = s.rooms.find(name);
  room->rules.own = copy_of(own == s.rooms.end() ? nullptr : &own->second);
  room->rules.classes.clear();
  auto classes = s.room_classes.find(name);
  if (classes != s.room_classes.end())
    for (int slot = 0; slot < static_cast<int>(classes->second.size()); ++slot)
      if (const place_rule_pair* p = classes->second[static_cast<size_t>(slot)])
        room->rules.classes.emplace_back(slot, copy_of(p));
}

void keep_cluster_copy(const std::string& name) {
  macro_typ* cluster = find_cluster(name.c_str());
  if (!cluster) return;
  auto it = the_rule_state().clusters.find(name);
  cluster->rules.own = copy_of(it == the_rule_state().clusters.end() ? nullptr : &it->second);
}

}  // namespace

void plc_forget_room_rules(const std::string& room) {
  rule_state& s = the_rule_state();
  erase_owner_rules(s.rooms, room);
  free_room_classes(room);
}

void plc_forget_cluster_rules(const std::string& cluster) {
  rule_state& s = the_rule_state();
  erase_owner_rules(s.clusters, cluster);
}

void plc_adopt_floor_plan_rules() {
  rule_state& s = the_rule_state();
  std::vector<std::string> names;
  for (const auto& [name, pair] : s.rooms) names.push_back(name);
  for (const auto& [name, table] : s.room_classes) names.push_back(name);
  for (const std::string& name : names) plc_forget_room_rules(name);
  names.clear();
  for (const auto& [name, pair] : s.clusters) names.push_back(name);
  for (const std::string& name : names) plc_forget_cluster_rules(name);
  for (const room_typ& room : floor_plan().rooms) {
    const group_rule_copy& kept = room.rules;
    if (kept.own.given[0] || kept.own.given[1]) install(kept.own, s.rooms[room.name]);
    if (kept.classes.empty()) continue;
    std::array<place_rule_pair*, 10>& table = s.room_classes[room.name];
    table.fill(nullptr);
    for (const auto& [slot, copy] : kept.classes) {
      place_rule_pair*& p = table[static_cast<size_t>(slot)];
      if (!p) p = new place_rule_pair;
      install(copy, *p);
    }
  }
  for (const macro_typ& cluster : floor_plan().clusters)
    if (cluster.rules.own.given[0] || cluster.rules.own.given[1]) install(cluster.rules.own, s.clusters[cluster.name]);
}

int plc_read_cluster_place_rule(const std::string& cluster, cluster_constraint_read* constraints) {
  cluster_constraint_read scratch;
  cluster_constraint_read& read = constraints ? *constraints : scratch;
  char token[kTokenBuffer];
  int result = 1;
  if (read_word(token) == 0 && is_open(token) && read_word(token) == 0) {
    rule_target t{&the_rule_state().clusters[cluster]};
    t.cluster = &read;
    result = parse_statements(t, token);
  }
  keep_cluster_copy(cluster);
  if (result != 0) {
    read.on = read.off = 0;
    read.axis_coordinate[0] = read.axis_coordinate[1] = 0;
  } else if (!constraints) {
    if (macro_typ* m = find_cluster(cluster.c_str())) macro_apply_constraints(*m, read);
  }
  return result;
}

place_rule_pair* plc_cluster_rules(const std::string& cluster) {
  auto it = the_rule_state().clusters.find(cluster);
  return it == the_rule_state().clusters.end() ? nullptr : &it->second;
}

int plc_read_selected_place_rule(const std::vector<place_typ*>& components) {
  clear_masks();
  place_rule_pair scratch;
  const int result = read_owner_rule(scratch);
  // The template passes on every byte a statement gave it.  allow_orient
  // marks no mask (a merged rule keeps its own orientations), yet the
  // orientations it gives the template are given all the same.
  for (int side = 0; side < 2 && result == 0; ++side)
    if (scratch.side[side] && scratch.side[side]->orient) mask(side).orient = 1;
  if (result == 0)
    for (place_typ* c : components) copy_masked(scratch, the_rule_state().components[c]);
  plc_free_rule_pair_records(&scratch);
  return result;
}

namespace {

// The rule of the super cluster the component belongs to; none when it
// belongs to none or the cluster has no rule.
const place_rule_pair* super_cluster_rules(const place_typ* c) {
  const place_fp_typ* fp = component_fp_if_any(c);
  return fp && !fp->super_cluster.empty() ? plc_cluster_rules(fp->super_cluster) : nullptr;
}

// The rule records that apply to the component on the side, the most
// particular first.
std::vector<const place_rule_typ*> rules_in_force(const place_typ* c, int side) {
  std::vector<const place_rule_typ*> out;
  if (side < 0 || side > 1) return out;
  if (const place_rule_pair* p = plc_component_rules(c); p && p->side[side]) out.push_back(p->side[side]);
  if (const place_rule_pair* p = super_cluster_rules(c); p && p->side[side]) out.push_back(p->side[side]);
  for (const image_typ* i = c->pimage; i; i = i->derived_from)
    if (const place_rule_pair* p = plc_image_rules(i); p && p->side[side]) out.push_back(p->side[side]);
  if (const place_rule_typ* r = plc_pcb_rules().side[side]) out.push_back(r);
  return out;
}

}  // namespace

int plc_component_permitted_side(const place_typ* c) {
  bool allowed[2] = {true, true};
  for (int side = 0; side < 2; ++side)
    for (const place_rule_typ* r : rules_in_force(c, side))
      if (r->permit_side) {
        allowed[side] = r->permit_side == 2;
        break;
      }
  if (allowed[0] && !allowed[1]) return 0;
  if (allowed[1] && !allowed[0]) return 1;
  return 2;
}

uint8_t plc_component_orient_rule(const place_typ* c, int side) {
  for (const place_rule_typ* r : rules_in_force(c, side))
    if (r->orient) return r->orient;
  return 0;
}

int plc_permitted_orients(const place_typ* c, int side, int* r0, int* r90, int* r180, int* r270) {
  const uint8_t rule = plc_component_orient_rule(c, side);
  *r0 = 1, *r90 = 2, *r180 = 4, *r270 = 8;
  if (!rule || (rule & 0x10) || rule == 0xff) return 31;
  // Horizontal permits 0 and 180, vertical 90 and 270.
  const bool horizontal = rule & orient_bits::kHorizontal, vertical = rule & orient_bits::kVertical;
  if (!(rule & orient_bits::k0) && !horizontal) *r0 = 0;
  if (!(rule & orient_bits::k90) && !vertical) *r90 = 0;
  if (!(rule & orient_bits::k180) && !horizontal) *r180 = 0;
  if (!(rule & orient_bits::k270) && !vertical) *r270 = 0;
  const int permitted = *r0 | *r90 | *r180 | *r270;
  return permitted ? permitted : 31;
}

namespace {

// The cell [a][b] of a side's record when the record gives it; -1 else.
int32_t spacing_cell(const place_rule_pair* pair, int side, int a, int b) {
  if (!pair || !pair->side[side]) return -1;
  return pair->side[side]->spacing[a][b];
}

// A later source's value replaces the earlier one only when it is given.
void take_given(int32_t& clr, int32_t value) {
  if (value >= 0) clr = value;
}

// The type word that decides a component's image classes: its own type
// record, else its image's (or the image's it was derived from).
elec_type_word type_word_of(const place_typ* c, const image_typ* image) {
  if (c && c->electrical) return c->electrical->type;
  for (const image_typ* i = image ? image : c ? c->pimage : nullptr; i; i = i->derived_from)
    if (i->electrical) return i->electrical->type;
  return 0;
}

bool has_type_record(const place_typ* c) {
  if (c->electrical) return true;
  for (const image_typ* i = c->pimage; i; i = i->derived_from)
    if (i->electrical) return true;
  return false;
}

int base_class_of(elec_type_word type) { return (type & elec_type::kSmall) ? kClassSmall : kClassLarge; }

int extra_class_of(elec_type_word type) {
  if (type & elec_type::kCapacitor) return kClassCapacitor;
  if (type & elec_type::kDiscrete) return kClassDiscrete;
  if (type & elec_type::kResistor) return kClassResistor;
  return -1;
}

// Surface-mount: pins, all of them on one layer.
int mounting_of(const image_typ* image) { return image && image->pins && !plc_image_through_pin(image) ? 1 : 0; }

// The classes whose image-type rules speak for a component: its base class
// and, when it has one, its extra class; -1 for none.
struct class_pair {
  int base = kClassLarge, extra = -1, mounting = 0;
};

class_pair classes_of(const place_typ* c, const image_typ* image) {
  const elec_type_word type = type_word_of(c, image);
  return {base_class_of(type), extra_class_of(type), mounting_of(image)};
}

// The image-type rules of the classes, then the image's own rule (its root
// image's); -1 when none gives the cell.
int32_t image_spacing(const place_typ* c, const image_typ* image, int side, int a, int b) {
  const class_pair k = classes_of(c, image);
  int32_t v = -1;
  take_given(v, spacing_cell(plc_image_class_rules(k.base, k.mounting), side, a, b));
  if (k.extra >= 0) take_given(v, spacing_cell(plc_image_class_rules(k.extra, k.mounting), side, a, b));
  take_given(v, spacing_cell(plc_image_rules(base_image(image)), side, a, b));
  return v;
}

const class_table* room_class_table(const room_typ& room) {
  auto it = the_rule_state().room_classes.find(room.name);
  return it == the_rule_state().room_classes.end() ? nullptr : &it->second;
}

// A room's image-type rule for a class and mounting; none when unset.
const place_rule_pair* room_class_rules(const room_typ& room, int type, int mounting) {
  const class_table* table = room_class_table(room);
  if (!table || type < 0 || is_ic_mode()) return nullptr;
  return (*table)[static_cast<size_t>(type * 2 + mounting)];
}

// A room's rule of the side, then its own image-type rule for the class.
int32_t room_spacing(const room_typ& room, int type, int mounting, int side, int a, int b) {
  int32_t v = spacing_cell(plc_room_rules(room.name), side, a, b);
  take_given(v, spacing_cell(room_class_rules(room, type, mounting), side, a, b));
  return v;
}

}  // namespace

namespace {

// False for a shape that is no placement object.
bool clear_object_of_shape(const shape_typ* s, plc_clear_object* out) {
  if (!s) return false;
  switch (s->objKind()) {
    case OBJ_COMPONENT: *out = {s->component(), false}; return true;
    case OBJ_TERM: {
      // The copper keepouts of parts are terminals of special nets of
      // their own, and keep the part's spacing from keepouts.
      const term_typ* t = s->term();
      const place_typ* c = t ? t->component() : nullptr;
      *out = {c, !c && t && t->net() && (t->net()->flags & net_flags::kSpecial), c != nullptr};
      return true;
    }
    case OBJ_KEEPOUT:
    case OBJ_PLACE_KEEPOUT: {
      const term_typ* t = s->term();
      *out = {t ? t->component() : nullptr, true};
      out->keepout_net = t ? t->net() : nullptr;
      return true;
    }
    default: return false;
  }
}

}  // namespace

int32_t plc_clear_of_shapes(const shape_typ* a, const shape_typ* b, int layer) {
  const int last = std::max(design_layer_count, 1);
  const int side = layer == 1 ? 0 : layer == last ? 1 : -1;
  plc_clear_object first, second;
  if (side < 0 || !clear_object_of_shape(a, &first) || !clear_object_of_shape(b, &second)) return 0;
  return plc_clear_between(first, second, side);
}

namespace {

// By mounting (0 through-pin, 1 surface-mount); see plc_set_preferred_spacing.
int32_t g_preferred_spacing[2] = {0, 0};

}  // namespace

void plc_set_preferred_spacing(int32_t through_pin, int32_t surface_mount) {
  g_preferred_spacing[0] = std::max<int32_t>(0, through_pin);
  g_preferred_spacing[1] = std::max<int32_t>(0, surface_mount);
}

int32_t plc_largest_spacing() {
  int32_t largest = std::max(g_preferred_spacing[0], g_preferred_spacing[1]);
  for (const std::unique_ptr<place_rule_typ>& r : the_rule_state().records)
    for (const auto& row : r->spacing)
      for (const int32_t v : row) largest = std::max(largest, v);
  return largest;
}

int plc_spacing_class(const plc_clear_object& o) {
  if (o.keepout) return kPlaceArea;
  if (!o.component || !o.component->pimage) return kPlacePin;
  return mounting_of(base_image(o.component->pimage)) == 1 ? kPlaceSmd : kPlacePin;
}

int32_t plc_clear_between(const plc_clear_object& first, const plc_clear_object& second, int side) {
  if (side < 0 || side > 1) return 0;
  const int a = plc_spacing_class(first), b = plc_spacing_class(second);
  int32_t clr = 0;
  take_given(clr, spacing_cell(&plc_pcb_rules(), side, a, b));
  const int layer = side == 0 ? 1 : std::max(design_layer_count, 1);
  if (const layer_typ* l = layer_record(layer)) {
    const place_rule_typ* r = plc_side_rule(l);
    if (r) take_given(clr, r->spacing[a][b]);
  }
  const place_typ* const comps[2] = {first.component, second.component};
  const image_typ* const images[2] = {comps[0] ? comps[0]->pimage : nullptr, comps[1] ? comps[1]->pimage : nullptr};
  // Each step takes the larger of what the two objects' own sources ask.
  int32_t step = -1;
  for (int k = 0; k < 2; ++k)
    if (images[k]) step = std::max(step, image_spacing(comps[k], images[k], side, a, b));
  take_given(clr, step);
  step = -1;
  for (const place_typ* c : comps) {
    if (!c) continue;
    int32_t own = spacing_cell(plc_component_rules(c), side, a, b);
    if (const place_rule_pair* p = super_cluster_rules(c)) take_given(own, spacing_cell(p, side, a, b));
    step = std::max(step, own);
  }
  // A design keepout's own rule is its placement record: it stands where a
  // component's own rule stands.
  for (const plc_clear_object* o : {&first, &second})
    if (!o->component && o->keepout_net) step = std::max(step, spacing_cell(plc_keepout_rules(o->keepout_net), side, a, b));
  take_given(clr, step);
  // Rooms both lie in decide alone; else each object's rooms.
  const std::vector<room_typ>& rooms = floor_plan().rooms;
  if (!rooms.empty() && images[0] && images[1]) {
    const class_pair k[2] = {classes_of(comps[0], images[0]), classes_of(comps[1], images[1])};
    int32_t common = -1;
    bool any_common = false;
    int32_t own[2] = {-1, -1}, own_extra[2] = {-1, -1};
    for (const room_typ& room : rooms) {
      const bool in[2] = {component_in_room(room, comps[0]), component_in_room(room, comps[1])};
      if (in[0] && in[1]) {
        any_common = true;
        common = std::max(common, spacing_cell(plc_room_rules(room.name), side, a, b));
        for (const class_pair& p : k)
          for (int type : {p.base, p.extra})
            common = std::max(common, spacing_cell(room_class_rules(room, type, p.mounting), side, a, b));
      }
      for (int i = 0; i < 2; ++i) {
        if (!in[i]) continue;
        own[i] = std::max(own[i], room_spacing(room, k[i].base, k[i].mounting, side, a, b));
        if (k[i].extra >= 0)
          own_extra[i] = std::max(own_extra[i], room_spacing(room, k[i].extra, k[i].mounting, side, a, b));
      }
    }
    for (int i = 0; i < 2; ++i) take_given(own[i], own_extra[i]);
    take_given(clr, any_common ? common : std::max(own[0], own[1]));
  }
  // Pair rules give bodies and pads spacings of their own: the families'
  // first, then the two images' own.
  if (first.pair_rules && second.pair_rules && !first.keepout && !second.keepout && images[0] && images[1]) {
    const image_typ* const bases[2] = {base_image(images[0]), base_image(images[1])};
    const int ka = first.pad ? kPlacePad : kPlaceBody, kb = second.pad ? kPlacePad : kPlaceBody;
    int32_t family_step = -1;
    for (int fa : plc_image_families(bases[0]))
      for (int fb : plc_image_families(bases[1]))
        family_step = std::max(family_step, spacing_cell(plc_family_pair_rules(fa, fb), side, ka, kb));
    take_given(clr, family_step);
    take_given(clr, spacing_cell(plc_image_pair_rules(bases[0], bases[1]), side, ka, kb));
  }
  // A preferred spacing of the command running now outweighs every rule.
  for (int k = 0; k < 2; ++k)
    if (images[k]) clr = std::max(clr, g_preferred_spacing[mounting_of(base_image(images[k]))]);
  return clr;
}

int plc_base_class(const place_typ* c, const image_typ* image) { return base_class_of(type_word_of(c, image)); }
int plc_extra_class(const place_typ* c, const image_typ* image) { return extra_class_of(type_word_of(c, image)); }

namespace {

// The opposite-side byte of the most particular rule that exists for the
// component, front side only; none when no rule exists.
const place_rule_typ* opposite_rule_of(const place_typ* c) {
  const place_rule_typ* found = nullptr;
  const auto consider = [&found](const place_rule_pair* p) {
    if (p && p->side[0]) found = p->side[0];
  };
  const bool ic = is_ic_mode();
  const class_pair k = classes_of(c, c->pimage);
  consider(&plc_pcb_rules());
  if (!ic) {
    consider(plc_image_class_rules(k.base, k.mounting));
    if (k.extra >= 0) consider(plc_image_class_rules(k.extra, k.mounting));
  }
  consider(plc_image_rules(base_image(c->pimage)));
  consider(plc_component_rules(c));
  consider(super_cluster_rules(c));
  for (const room_typ& room : floor_plan().rooms) {
    if (!component_in_room(room, c)) continue;
    consider(plc_room_rules(room.name));
    consider(room_class_rules(room, k.base, k.mounting));
    consider(room_class_rules(room, k.extra, k.mounting));
  }
  return found;
}

bool rule_side_permits(const place_typ* c, uint8_t mask) {
  if (!c->pimage) return true;
  const place_rule_typ* r = opposite_rule_of(c);
  return !r || (r->opposite & mask) != 0;
}

bool typed_large(const place_typ* c) { return (type_word_of(c, c->pimage) & elec_type::kLarge) != 0; }

}  // namespace

bool plc_components_opposite_allowed(const place_typ* a, const place_typ* b) {
  if (!has_type_record(a) || !has_type_record(b)) return true;
  const int large = (typed_large(a) ? 1 : 0) + (typed_large(b) ? 1 : 0);
  const uint8_t kind = large == 2 ? opposite_bits::kLargeLarge : large == 1 ? opposite_bits::kLargeSmall
                                                                            : opposite_bits::kSmallSmall;
  return rule_side_permits(a, kind) && rule_side_permits(b, kind);
}

place_rule_pair* plc_room_rules(const std::string& room) {
  auto it = the_rule_state().rooms.find(room);
  return it == the_rule_state().rooms.end() ? nullptr : &it->second;
}

int plc_read_room_place_rule(const std::string& room, const std::string& text) {
  if (push_work_file("", nullptr, -1, text.c_str(), nullptr) != 0) return 1;
  char token[kTokenBuffer];
  int result = 1;
  if (read_word(token) == 0 && is_open(token) && read_word(token) == 0) {
    rule_target t{&the_rule_state().rooms[room]};
    if (!word_is(token, "object_type")) {
      result = parse_statements(t, token);
    } else if (read_word(token) == 0) {
      if (!std::strcmp(token, "room")) {
        result = expect_close("object_type") != 0 ? 1 : parse_statements(t);
      } else if (!std::strcmp(token, "room_image_set")) {
        class_table& table = the_rule_state().room_classes[room];
        result = read_image_set_rule(table);
      }
    }
  }
  pop_work_file();
  keep_room_copy(room);
  return result;
}
