/*
 * Reads the rules that define, edit, cluster and delete rows and columns, and keeps the results in
 * the table of the placement context. Definitions and edits feed parenthesised groups one at a
 * time to a rule_reader, which checks a group and stores it in the row it refers to. A definition
 * fills a private row that joins the table only when complete, while an edit changes the stored
 * row directly. New rows go to the front of the table, and repeat_row relies on that. Adding or
 * removing rows invalidates pointers from dlp_find_row, so names are copied before the table
 * changes.
 */
#include "ic/devplace/rows.h"

#include "ic/devplace/context.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <strings.h>

#include "database/component.h"
#include "database/layers.h"
#include "database/net.h"
#include "geometry/area_points.h"
#include "runtime/display_hooks.h"
#include "runtime/variables.h"
#include "ic/devplace/comp_types.h"
#include "ic/devplace/controls.h"
#include "ic/devplace/rule_groups.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/token_reader.h"

namespace {

struct word_code {
  const char* word;
  int code;
};

// Several words may share a code. The tables in row_reports.cpp pick one word for each, and it
// must also be present here to be read back.
constexpr word_code kAlignments[] = {{"bot", 1},    {"bottom", 1}, {"top", 2},   {"left", 3},
                                     {"right", 4},  {"center", 5}, {"origin", 6}, {"inner", 7},
                                     {"auto", 8},   {"any", 0},    {"none", 0}};
// Each orientation is one bit, and equivalent spellings share it. Mirroring in both axes equals a
// half turn, so 90xy has the bit of 270, which is 8.
constexpr word_code kOrients[] = {
    {"0", 1},      {"90", 2},     {"180", 4},    {"270", 8},    {"0x", 16},    {"x0", 16},    {"180y", 16},
    {"y180", 16},  {"90x", 32},   {"270y", 32},  {"x270", 32},  {"y90", 32},   {"0y", 64},    {"y0", 64},
    {"180x", 64},  {"x180", 64},  {"270x", 128}, {"90y", 128},  {"x90", 128},  {"y270", 128}, {"0xy", 4},
    {"xy0", 4},    {"90xy", 8},   {"xy90", 8},   {"180xy", 1},  {"xy180", 1},  {"270xy", 2},  {"xy270", 2},
    {"all", 255}};
constexpr word_code kRailPositions[] = {{"inside", 0}, {"outside", 1}, {"above_center", 2}, {"below_center", 3}};

// Case is ignored. An unknown word gives -1, as 0 is a real code ("any", "inside"), so callers
// test for a negative result.
template <size_t N>
int lookup(const word_code (&table)[N], const std::string& word) {
  for (const word_code& w : table)
    if (strcasecmp(w.word, word.c_str()) == 0) return w.code;
  return -1;
}

bool digits_only(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

const char* kind_word(int kind) { return kind == 0 ? "row" : "column"; }

// Applies one group after another to the row it refers to. The names in given serve twice: they
// catch a property stated twice, and they tell dlp_define_row_col which required ones came.
// Methods return 0 on success and 1 after a message, mostly through a comma expression that emits
// the message and yields 1.
struct rule_reader {
  dlp_row& row;
  std::set<std::string> given;

  int area(const dlp_group& g) {
    if (g.size() == 2) {
      if (g[1] != "digitize") return emit_message("unknownKeyword", g[1].c_str(), "area"), 1;
      const point_typ* head = digitized_area_points();
      if (!head) return emit_message("noAreaDefined"), 1;
      // The row gets the bounding box of the digitized points, whatever their shape. The bounds
      // are gathered before the points are cleared.
      int32_t xlo = head->x, ylo = head->y, xhi = head->x, yhi = head->y;
      for (const point_typ* p = head; p; p = p->next)
        xlo = std::min(xlo, p->x), ylo = std::min(ylo, p->y), xhi = std::max(xhi, p->x), yhi = std::max(yhi, p->y);
      clear_digitised_area();
      // The box lands on the placement grid, counted from the design origin
      // towards zero.
      auto snap = [](int32_t v, const char* grid, const char* origin) {
        // With origin 100 and grid 25, 160 becomes 150 and 40 becomes 50, since integer division
        // drops the fraction on both sides of the origin. A grid of 1 or less leaves the value as
        // it is.
        const int64_t g = dlp_control_int(grid), o = dlp_control_int(origin);
        return g > 1 ? static_cast<int32_t>(o + g * ((v - o) / g)) : v;
      };
      row.llx = snap(xlo, "x_place_grid", "x_design_origin"), row.urx = snap(xhi, "x_place_grid", "x_design_origin");
      row.lly = snap(ylo, "y_place_grid", "y_design_origin"), row.ury = snap(yhi, "y_place_grid", "y_design_origin");
      return 0;
    }
    if (g.size() != 5) return emit_message("wrongRectangle"), 1;
    // The corners are read into a local array, so a bad coordinate or a reversed box leaves the
    // row's area untouched. A box of zero width or height is accepted.
    int32_t v[4];
    for (int i = 0; i < 4; ++i)
      if (!dlp_user_coord(g[i + 1], &v[i])) return 1;
    if (v[2] < v[0] || v[3] < v[1]) return emit_message("wrongSize"), 1;
    row.llx = v[0], row.lly = v[1], row.urx = v[2], row.ury = v[3];
    return 0;
  }

  int alignment(const dlp_group& g) {
    if (g.size() != 2) return emit_message("wrongAlignment"), 1;
    int code = lookup(kAlignments, g[1]);
    if (code < 0) return emit_message("unknownKeyword", g[1].c_str(), "alignment"), 1;
    const bool sideways = code == 3 || code == 4;
    const bool upright = code == 1 || code == 2;
    // Rows can't align to left or right, nor columns to bot or top. The other codes fit both.
    if ((row.kind == 0 && sideways) || (row.kind == 1 && upright))
      return emit_message("illegalAlign", g[1].c_str(), kind_word(row.kind), row.name.c_str()), 1;
    // The code for "auto" is never stored: it becomes 1 (bot) for a row and 3 (left) for a column.
    if (code == 8) code = row.kind == 0 ? 1 : 3;
    row.alignment = code;
    return 0;
  }

  // The group replaces the earlier set and doesn't add to it. On an unknown type the names before
  // it stay in the mask.
  int allow_type(const dlp_group& g) {
    row.allowed_types = 0;
    row.takes_ports = false;
    if (g.size() < 2) return emit_message("noOptions", "allow_type"), 1;
    for (size_t i = 1; i < g.size(); ++i) {
      const dlp_comp_type* type = dlp_find_type(g[i].c_str());
      if (!type) return 1;
      // The type's index is its bit in a 32-bit mask, so indexes have to stay below 32.
      row.allowed_types |= 1u << type->index;
      if (type->isPort()) row.takes_ports = true;
      const std::string& n = type->name;
      // A type whose name starts with a side that doesn't suit the row's kind brings a message but
      // is still allowed.
      if (row.kind == 0 && (n.rfind("left", 0) == 0 || n.rfind("right", 0) == 0))
        emit_message("leftRightToRow", n.c_str());
      if (row.kind == 1 && (n.rfind("top", 0) == 0 || n.rfind("bot", 0) == 0)) emit_message("topBotToCol", n.c_str());
    }
    return 0;
  }

  // Words are combined, so "0 180" stores 1 | 4 = 5. As with types, the earlier mask is cleared
  // first.
  int allow_orient(const dlp_group& g) {
    row.allowed_orients = 0;
    if (g.size() < 2) return emit_message("noOptions", "allow_orient"), 1;
    for (size_t i = 1; i < g.size(); ++i) {
      const int bits = lookup(kOrients, g[i]);
      if (bits < 0) return emit_message("unknownKeyword", g[i].c_str(), "orient"), 1;
      row.allowed_orients = static_cast<uint8_t>(row.allowed_orients | bits);
    }
    return 0;
  }

  int add_rail(const dlp_group& g) {
    // The fields are the keyword, net, layer, width, position and offset, with an optional seventh
    // word "sharable".
    if (g.size() != 6 && g.size() != 7) return emit_message("wrongRail"), 1;
    dlp_rail rail;
    if (!find_net(g[1].c_str())) return emit_message("notFound", "<net_id>", g[1].c_str()), 1;
    rail.net = g[1];
    const layer_typ* layer = find_layer(g[2].c_str());
    if (!layer) return emit_message("notDefined", "<layer_id>", g[2].c_str()), 1;
    rail.layer = layer->index;
    if (!dlp_user_coord(g[3], &rail.width)) return 1;
    rail.position = lookup(kRailPositions, g[4]);
    if (rail.position < 0) return emit_message("unknownKeyword", g[4].c_str(), "keyword"), 1;
    if (!dlp_user_coord(g[5], &rail.offset)) return 1;
    if (g.size() == 7) {
      if (strcasecmp(g[6].c_str(), "sharable") != 0) return emit_message("unknownKeyword", g[6].c_str(), "keyword"), 1;
      rail.sharable = true;
    }
    // The rail joins the row only after its fields have passed, and goes to the head.
    // row_reports.cpp reverses the list in the embedded form for this reason.
    row.rails.insert(row.rails.begin(), rail);
    return 0;
  }

  int attached_comp(const dlp_group& g) {
    row.attached_components.clear();
    for (size_t i = 1; i < g.size(); ++i) {
      if (!find_component(g[i].c_str())) return emit_message("notFound", "<comp_id>", g[i].c_str()), 1;
      int align = 0;
      // Parentheses inside the group arrive as words of their own. In "A ( align top ) B" the name
      // A is at 1 and the closing parenthesis at 5; adding 4 lands on it, and the loop's own step
      // moves on to B.
      if (i + 1 < g.size() && g[i + 1] == "(") {
        // ( alignment word )
        if (i + 2 >= g.size() || strncasecmp(g[i + 2].c_str(), "align", 5) != 0)
          return emit_message("expectValue", "alignment"), 1;
        if (i + 3 >= g.size()) return emit_message("unknownKeyword", "", "alignment"), 1;
        align = lookup(kAlignments, g[i + 3]);
        if (align < 0) return emit_message("unknownKeyword", g[i + 3].c_str(), "alignment"), 1;
        if (i + 4 >= g.size() || g[i + 4] != ")")
          return emit_message("syntaxError", i + 4 < g.size() ? g[i + 4].c_str() : ""), 1;
        row.attached_components.emplace_back(g[i], align);
        i += 4;
        continue;
      }
      row.attached_components.emplace_back(g[i], align);
    }
    return 0;
  }

  int attached_port(const dlp_group& g) {
    row.attached_ports.clear();
    for (size_t i = 1; i < g.size(); ++i) {
      // ( port-keyword pin net )
      size_t end = i + 1;
      while (end < g.size() && g[end] != ")") ++end;
      // A port takes exactly five words, parentheses included, so the closing one must be 4 places
      // after the opening one.
      if (g[i] != "(" || end >= g.size() || end - i != 4) return emit_message("wrongPortId"), 1;
      const std::string& pin = g[i + 2];
      const std::string& net = g[i + 3];
      if (!find_net(net.c_str())) return emit_message("notFound", "<net_id>", net.c_str()), 1;
      // Net first, then pin: "( io_port P1 VDD )" is stored as "VDD P1". write_row splits the
      // string at the first blank.
      row.attached_ports.push_back(net + " " + pin);
      i = end;
    }
    return 0;
  }

  int group(const dlp_group& g) {
    // The group must hold at least its keyword.
    const std::string& k = g[0];
    static const char* const kOnce[] = {"area",       "class_id",   "alignment", "place_grid",
                                        "allow_type", "allow_orient", "max_util", "repeat"};
    // Listed properties may come once per rule. Others may repeat: rails add up, while a later
    // attached_comp or attached_port replaces the earlier list.
    for (const char* once : kOnce)
      if (k == once && !given.insert(k).second) return emit_message("redefinedProperty", k.c_str()), 1;
    if (k == "area") return area(g);
    if (k == "class_id") {
      if (g.size() != 2 || !digits_only(g[1])) return emit_message("wrongClassId"), 1;
      row.class_id = std::atoi(g[1].c_str());
      return 0;
    }
    if (k == "alignment") return alignment(g);
    if (k == "place_grid") {
      if (g.size() != 2) return emit_message("wrongPlaceGrid"), 1;
      int32_t grid = 0;
      if (!dlp_user_coord(g[1], &grid)) return 1;
      // Too small a grid is reported and left unset; the rule goes on.
      if (grid < 1) emit_message("wrongPlaceGrid");
      else row.place_grid = grid;
      return 0;
    }
    if (k == "allow_type") return allow_type(g);
    if (k == "allow_orient") return allow_orient(g);
    if (k == "max_util") {
      if (g.size() != 2) return emit_message("notProvided", "<utilization>"), 1;
      row.max_util = static_cast<float>(std::atof(g[1].c_str()));
      return 0;
    }
    if (k == "repeat") {
      if (g.size() != 3 && g.size() != 4) return emit_message("noOptions", "repeat"), 1;
      row.repeat = std::atoi(g[1].c_str());
      // Only the count and pitch are stored here; dlp_define_row_col makes the copies once the
      // whole rule has been read.
      return dlp_user_coord(g[2], &row.pitch) ? 0 : 1;
    }
    if (k == "add_rail") return add_rail(g);
    if (k == "attached_comp") return attached_comp(g);
    if (k == "attached_port") return attached_port(g);
    if (k == "alignment_offset") return 0;
    return emit_message("unknownKeyword", k.c_str(), "keyword"), 1;
  }
};

bool name_taken(const dlp_row_table& t, const std::string& name) {
  return std::any_of(t.rows.begin(), t.rows.end(), [&](const dlp_row& r) { return r.name == name; });
}

// The copies 1 .. count-1 of the row, each moved by one more pitch: up for
// a row, right for a column.
void repeat_row(dlp_row_table& t, dlp_row row) {
  const int count = row.repeat;
  t.rows.front().repeat = 1;
  row.repeat = 1;
  for (int i = 1; i < count; ++i) {
    dlp_row copy = row;
    copy.name = row.name + "_" + std::to_string(i);
    while (name_taken(t, copy.name)) copy.name += "A";
    // The shift is computed in 64 bits so that it can be compared with the 32-bit limits before
    // narrowing. With a pitch of 100, copy 3 moves by 300 from the original, not from copy 2.
    const int64_t shift = int64_t{i} * row.pitch;
    int32_t& lo = row.kind == 0 ? copy.lly : copy.llx;
    int32_t& hi = row.kind == 0 ? copy.ury : copy.urx;
    // A copy pushed past the coordinate range would wrap round to the far
    // side of the design: the repetition stops at the last one that fits.
    if (lo + shift < INT32_MIN || hi + shift > INT32_MAX) {
      const std::string line = "The " + std::string(kind_word(row.kind)) + " '" + copy.name +
                               "' would lie outside the coordinate range and is not made.\n";
      msgError(line.c_str());
      return;
    }
    lo = static_cast<int32_t>(lo + shift);
    hi = static_cast<int32_t>(hi + shift);
    t.rows.insert(t.rows.begin(), copy);
  }
}

// The id that starts a rule; false after "notProvided" with what.
bool read_id(char* token, const char* what) {
  int code;
  if (read_token(&code, token, TOKEN_STRIP_QUOTES) == 0 && std::strcmp(token, ")") != 0 && std::strcmp(token, "(") != 0)
    return true;
  emit_message("notProvided", what);
  return false;
}

void refresh_row_lists() {
  for (const char* list : {"row_col", "row_col_id", "non_cluster_rc"}) gui_update_listvar(list);
}

}  // namespace

dlp_row_table& dlp_rows() { return dlp_get_context().rows; }

// An absent context has no rows to reset and is left alone.
void reset_dlp_rows() {
  if (dlp_context_exists()) dlp_get_context().rows = dlp_row_table{};
}

// Names match exactly, including case. The pointer is null when no row has the name, and holds
// only until the table next grows or shrinks.
const dlp_row* dlp_find_row(const std::string& name) {
  for (const dlp_row& r : dlp_rows().rows)
    if (r.name == name) return &r;
  return nullptr;
}

int dlp_define_row_col(int kind) {
  dlp_row_table& t = dlp_rows();
  char token[kTokenBuffer];
  if (!read_id(token, "<id>")) return 1;
  if (name_taken(t, token)) return emit_message("redefinedProperty", token), 1;
  dlp_row row;
  row.name = token;
  row.kind = kind;
  // The reader fills the local row, so a failed rule leaves no trace in the table.
  rule_reader reader{row, {}};
  if (dlp_read_groups([&](const dlp_group& g) { return reader.group(g); }) != 0) return 1;
  bool complete = true;
  // The loop doesn't stop at the first missing property, so one attempt reports them all.
  for (const char* needed : {"area", "alignment", "allow_type", "allow_orient"})
    if (!reader.given.count(needed)) {
      emit_message("notProvided", needed);
      complete = false;
    }
  if (!complete) return 1;
  if (!row.rails.empty()) t.rails_present = true;
  // The insert at the front has to come before repeat_row, which changes the front row.
  t.rows.insert(t.rows.begin(), row);
  if (row.repeat > 1) repeat_row(t, row);
  refresh_row_lists();
  gui_set_variable("active_row_col", row.name.c_str(), nullptr, 2);
  return 0;
}

int dlp_edit_row_col(int kind) {
  char token[kTokenBuffer];
  if (!read_id(token, "<id>")) return 1;
  dlp_row* row = nullptr;
  for (dlp_row& r : dlp_rows().rows)
    if (r.name == token) row = &r;
  if (!row) return emit_message("notFound", "row/column", token), 1;
  // A row edited as a column, or the reverse, brings only a message; the edit goes on and the row
  // keeps its kind.
  if (row->kind != kind) emit_message(row->kind == 1 ? "useColumn" : "useRow");
  // The groups before a failing one stay applied.
  rule_reader reader{*row, {}};
  const int result = dlp_read_groups([&](const dlp_group& g) { return reader.group(g); });
  if (result != 0) return result;
  gui_set_variable("active_row_col", row->name.c_str(), nullptr, 2);
  refresh_row_lists();
  return 0;
}

int dlp_define_row_col_pair() {
  dlp_row_table& t = dlp_rows();
  char token[kTokenBuffer];
  if (!read_id(token, "<clusterId>")) return 1;
  const std::string id = token;
  const bool existing = t.clusters.count(id) != 0;
  // The changes are made on a copy of the member list and stored at the end, so a new cluster that
  // fails is never created.
  std::vector<std::string> members = existing ? t.clusters[id] : std::vector<std::string>();
  dlp_group g;
  bool done = false;
  int result = 1;
  if (dlp_next_group(&g, &done)) {
    const bool add = !g.empty() && strncasecmp(g[0].c_str(), "add", 3) == 0;
    const bool remove = !g.empty() && strncasecmp(g[0].c_str(), "remove", 6) == 0;
    if (!add && !remove) {
      emit_message("notProvided", "add_row_column/remove_row_column");
    } else {
      result = 0;
      for (size_t i = 1; i < g.size() && result == 0; ++i) {
        if (!dlp_find_row(g[i])) {
          emit_message("notFound", "row/column", g[i].c_str());
          result = 1;
          break;
        }
        auto at = std::find(members.begin(), members.end(), g[i]);
        // Adding a member already present does nothing. Removing one that isn't a member is
        // reported but doesn't fail the rule.
        if (add && at == members.end()) members.push_back(g[i]);
        if (remove && at != members.end()) members.erase(at);
        else if (remove) emit_message("notFound", "row/column", g[i].c_str());
      }
      // Exactly one group may stand in the rule: a second one, or an end that isn't properly
      // reached, is a syntax error.
      if (result == 0 && (dlp_next_group(&g, &done) || !done)) {
        emit_message("syntaxError", g.empty() ? "(" : g[0].c_str());
        result = 1;
      }
    }
  }
  // An existing cluster keeps the members handled before an error.
  if (result == 0 || existing) t.clusters[id] = members;
  if (result == 0) {
    gui_set_variable("active_rc_cluster", id.c_str(), nullptr, 2);
    for (const char* list : {"rc_cluster", "non_cluster_rc", "rc_in_cluster"}) gui_update_listvar(list);
  }
  return existing ? 0 : result;
}

namespace {

// Removes the rows the test picks; the lists are refreshed when any went.
template <typename Test>
void remove_rows_if(Test&& test) {
  std::vector<dlp_row>& rows = dlp_rows().rows;
  const size_t before = rows.size();
  rows.erase(std::remove_if(rows.begin(), rows.end(), test), rows.end());
  if (rows.size() != before) refresh_row_lists();
}

// The cluster choice names none once clusters went.
void refresh_cluster_lists() {
  gui_set_variable("active_rc_cluster", "", nullptr, 0);
  for (const char* list : {"rc_cluster", "non_cluster_rc", "rc_in_cluster"}) gui_update_listvar(list);
}

}  // namespace

// Kind 0 takes rows, 1 columns and 2 both.
void dlp_delete_all_row_col(int kind) {
  remove_rows_if([kind](const dlp_row& r) { return kind == 2 || r.kind == kind; });
}

void dlp_delete_all_clusters() {
  dlp_rows().clusters.clear();
  refresh_cluster_lists();
}

int dlp_delete_row_col(int kind) {
  const auto of_kind = [kind](const dlp_row& r) { return kind == 2 || r.kind == kind; };
  char token[kTokenBuffer];
  int code;
  // Stays true until a name or range has been read. It keeps "all" and "selected" from following
  // other options and detects an empty command at the end.
  bool first = true;
  while (read_token(&code, token, TOKEN_STRIP_QUOTES) == 0) {
    const bool all = strcasecmp(token, "all") == 0;
    const bool selected = strcasecmp(token, "selected") == 0;
    if (all || selected) {
      char more[kTokenBuffer];
      // One more token is read to make sure nothing follows the word; rows are removed only after
      // that check.
      if (!first || read_token(&code, more, TOKEN_STRIP_QUOTES) == 0) {
        emit_message("syntaxError", first ? more : token);
        return 1;
      }
      if (all) remove_rows_if(of_kind);
      else remove_rows_if([](const dlp_row& r) { return r.empty; });
      return 0;
    }
    first = false;
    if (std::strcmp(token, "(") == 0) {
      std::vector<std::string> words;
      while (read_token(&code, token, TOKEN_STRIP_QUOTES) == 0 && std::strcmp(token, ")") != 0) words.push_back(token);
      if (words.size() != 3 || strcasecmp(words[0].c_str(), "range") != 0) {
        emit_message("expectRange");
        return 1;
      }
      const std::string from = words[1], to = words[2];
      // Both ends are included and names compare as text, so a range from R1 to R2 also takes R10.
      remove_rows_if([&](const dlp_row& r) { return of_kind(r) && r.name >= from && r.name <= to; });
      continue;
    }
    const std::string id = token;
    const dlp_row* row = dlp_find_row(id);
    if (!row || !of_kind(*row)) {
      // An unknown name, or one of the other kind, is reported and skipped; the names after it are
      // still handled.
      emit_message("notFound", kind_word(kind), token);
      continue;
    }
    // The test compares with the copied id, not with the name inside the found row, because
    // remove_if moves rows about while it runs.
    remove_rows_if([&](const dlp_row& r) { return r.name == id; });
  }
  if (first) {
    emit_message("noOptions", kind == 0 ? "delete row" : kind == 1 ? "delete column" : "delete row_column");
    return 1;
  }
  return 0;
}

int dlp_delete_clusters() {
  std::map<std::string, std::vector<std::string>>& clusters = dlp_rows().clusters;
  char token[kTokenBuffer];
  int code;
  // Unknown clusters are reported and the rest still go. The rows that were members stay in the
  // table.
  while (read_token(&code, token, TOKEN_STRIP_QUOTES) == 0)
    if (clusters.erase(token) == 0) emit_message("notFound", "<cluster_id>", token);
  refresh_cluster_lists();
  return 0;
}
