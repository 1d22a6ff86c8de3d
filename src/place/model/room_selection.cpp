/*
 * Turns the selection of rooms, clusters, image families, images and components on, off or over,
 * from the words of a command or from a rectangle. The command entries read names until the reader
 * reports the end, expand wildcards against the floor plan's or the families' lists and hand each
 * match to a setter. The setters settle a toggle into plain on or off before passing it down, so
 * nested clusters, components and images follow their owner. The selection lives in flag bits on
 * the rooms and clusters themselves, and the list variables and the view are refreshed once, after
 * the changes.
 */
#include "place/model/room_selection.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "database/component.h"
#include "database/keywords.h"
#include "database/library.h"
#include "place/model/floor_plan_model.h"
#include "place/model/image_selection.h"
#include "place/model/place_rules.h"
#include "runtime/display_hooks.h"
#include "runtime/hash_table.h"
#include "runtime/messages.h"
#include "runtime/strings.h"
#include "runtime/token_reader.h"
#include "runtime/wildcard.h"
#include "selection/selection.h"

namespace room_selection_detail {
namespace {

constexpr uint32_t kRoomSelected = 0x20;
constexpr uint8_t kClusterSelected = 0x20;

// Type 0 turns on, 2 inverts the present state, and any other value turns off; with type 2 an item
// now on gives false.
bool turned_on(bool now, int type) { return type == 2 ? !now : type == 0; }

// The names of the list that the pattern stands for: every match of a
// wildcard pattern, else the name itself when it is there.
template <typename T, typename Name>
std::vector<T*> named(std::vector<T>& items, const char* pattern, Name name_of) {
  // The result points into the caller's vector, so that vector must not grow or shrink while the
  // pointers are in use. Items that share a name are all returned.
  std::vector<T*> out;
  if (!has_wildcard(pattern, 0)) {
    for (T& item : items)
      if (names_case_sensitive ? name_of(item) == pattern : strcasecmp(name_of(item).c_str(), pattern) == 0)
        out.push_back(&item);
    return out;
  }
  // Without case sensitivity the pattern and each name are lowered on copies, so "RAM*" finds
  // "ram1" and the stored names keep their spelling.
  std::string text = pattern;
  if (!names_case_sensitive) lower_case_in_place(text.data());
  int trailing = 0;
  char* expression = wildcard_to_regexp(text.c_str(), &trailing);
  regexp_program* program = expression ? regexp_compile(expression) : nullptr;
  free_string(expression);
  // A pattern that does not compile gives an empty list, which the callers report like a name that
  // was not found.
  if (!program) return out;
  for (T& item : items) {
    std::string name = name_of(item);
    if (!names_case_sensitive) lower_case_in_place(name.data());
    if (regexp_execute(program, name.c_str())) out.push_back(&item);
  }
  regexp_free(program);
  return out;
}

const std::string& room_name(const room_typ& r) { return r.name; }
const std::string& cluster_name(const macro_typ& c) { return c.name; }

void set_component(place_typ* c, bool on) { select_component_objects(c, on ? SELECT_ON : SELECT_OFF, true, false, false); }

// Sub-clusters are handled first, then this cluster's own bit, then its direct components. All of
// them get the same state whatever they had before. A sub-cluster is looked up by name at each
// call, and a name that no longer resolves is passed over.
void set_cluster(macro_typ& cluster, bool on, int depth) {
  // A cluster that names itself among its members, however far down, must
  // not hold the walk.
  if (depth > 64) return;
  for (const macro_element& e : cluster.elements)
    if (e.kind == 2)
      if (macro_typ* sub = find_cluster(e.name.c_str())) set_cluster(*sub, on, depth + 1);
  cluster.state = on ? (cluster.state | kClusterSelected) : (cluster.state & ~kClusterSelected);
  for (const macro_element& e : cluster.elements)
    if (e.kind == 1 && e.component) set_component(e.component, on);
}

// "(word value)" of the room contents: the value, or false after a report.
bool read_item(const char* keyword, std::string* value) {
  char word[kTokenBuffer];
  int code = 0;
  // A ")" here means the item has no value, as in "(room )"; it is reported in the same way as the
  // end of the input.
  if (read_token(&code, word, TOKEN_STRIP_QUOTES) != 0 || std::strcmp(word, ")") == 0) {
    report_unexpected_eof(keyword);
    return false;
  }
  *value = word;
  if (read_token(&code, word, TOKEN_STRIP_QUOTES) != 0 || std::strcmp(word, ")") != 0) {
    report_expected_parens(word, keyword);
    return false;
  }
  return true;
}

// The two bits of kinds choose which role lists are searched: with included false and kinds 2,
// only the soft exclude list counts. The comparison is exact in case, so the room must be given in
// its stored spelling.
bool holds(const inout_typ<std::string>& rooms, const std::string& room, bool included, int kinds) {
  // kinds: 1 hard, 2 soft, 3 both.
  const int hard = included ? kIncludeHard : kExcludeHard, soft = included ? kIncludeSoft : kExcludeSoft;
  const auto in = [&](int role) {
    for (const std::string& r : rooms.lists[role])
      if (r == room) return true;
    return false;
  };
  return ((kinds & 1) && in(hard)) || ((kinds & 2) && in(soft));
}

}  // namespace
}  // namespace room_selection_detail

using namespace room_selection_detail;

void plc_set_room_selected(room_typ& room, int type) {
  room.flags = turned_on(room.flags & kRoomSelected, type) ? (room.flags | kRoomSelected) : (room.flags & ~kRoomSelected);
}

int plc_select_room_args(int type, bool all) {
  std::vector<room_typ>& rooms = floor_plan_edit().rooms;
  if (all) {
    skip_rest_of_line();
    for (room_typ& r : rooms) plc_set_room_selected(r, type);
  } else {
    char name[kTokenBuffer];
    int code = 0;
    // An unknown name is reported and the loop goes on, so the other names on the line still take
    // effect and the result stays 0.
    while (read_token(&code, name, TOKEN_STRIP_QUOTES) == 0) {
      const std::vector<room_typ*> found = named(rooms, name, room_name);
      if (found.empty()) emit_message("roomNotFound", name);
      for (room_typ* r : found) plc_set_room_selected(*r, type);
    }
  }
  gui_update_listvar("room");
  repaint_view(2);
  return 0;
}

// Gives a room only when exactly one is selected. None or several lead to a message and null, so a
// caller needs no report of its own.
room_typ* plc_the_selected_room() {
  room_typ* found = nullptr;
  for (room_typ& r : floor_plan_edit().rooms) {
    if (!(r.flags & kRoomSelected)) continue;
    if (found) {
      emit_message("moreThanOneRoomSel");
      return nullptr;
    }
    found = &r;
  }
  if (!found) emit_message("noRoomSelected");
  return found;
}

// Reads "(keyword value)" items in any order, a later one overriding an earlier one of the same
// keyword. Nothing is selected until the whole line has been read, so a bad item leaves the
// selection as it was. Without items it takes the selected room, included contents, hard and soft
// alike.
int plc_select_room_contents(int type) {
  std::string room_name_given;
  bool by_name = false, included = true;
  int kinds = 3;
  char word[kTokenBuffer];
  int code = 0;
  while (read_token(&code, word, TOKEN_STRIP_QUOTES) == 0) {
    if (std::strcmp(word, "(") != 0) {
      skip_rest_of_line();
      return report_expected_parens(word, "room_contents");
    }
    if (read_token(&code, word, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("room_contents");
    const std::string keyword = word;
    std::string value;
    if (!read_item(keyword.c_str(), &value)) {
      skip_rest_of_line();
      return 1;
    }
    if (word_is(keyword.c_str(), "room")) {
      // "selected" on six letters means the selected room.
      by_name = !(value.size() >= 6 && strncasecmp(value.c_str(), "selected", value.size()) == 0);
      room_name_given = value;
    } else if (word_is(keyword.c_str(), "contents")) {
      if (value.size() >= 4 && strncasecmp(value.c_str(), "included", value.size()) == 0) {
        included = true;
      } else if (value.size() >= 4 && strncasecmp(value.c_str(), "excluded", value.size()) == 0) {
        included = false;
      } else {
        emit_message("unknownObjectType", "contents", value.c_str());
        skip_rest_of_line();
        return 1;
      }
    } else if (word_is(keyword.c_str(), "type")) {
      if (word_is(value.c_str(), "hard")) kinds = 1;
      else if (word_is(value.c_str(), "soft")) kinds = 2;
      else if (word_is(value.c_str(), "both")) kinds = 3;
      else {
        emit_message("unknownObjectType", "type", value.c_str());
        skip_rest_of_line();
        return 1;
      }
    } else {
      emit_message("unknownObjectType", "room_contents", keyword.c_str());
      skip_rest_of_line();
      return 1;
    }
  }
  const room_typ* room = nullptr;
  if (by_name) {
    room = find_room(room_name_given.c_str());
    if (!room) {
      emit_message("roomNotFound", room_name_given.c_str());
      return 1;
    }
  } else {
    room = plc_the_selected_room();
    if (!room) return 1;
  }
  // The stored name replaces the typed one because holds compares exactly, while the lookup may
  // have been given another spelling.
  const std::string name = room->name;
  // Every type but SELECT_OFF selects here; there is no toggle for room contents.
  const bool on = type != SELECT_OFF;
  for (macro_typ& c : floor_plan_edit().clusters)
    if (((c.state & kClusterSelected) != 0) != on && holds(c.rooms, name, included, kinds)) set_cluster(c, on, 0);
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    // Components already in the wanted state are skipped, which includes those just set through
    // their cluster.
    if (c->isSelected() == on) continue;
    const place_fp_typ* fp = component_fp_if_any(c);
    if (fp && holds(fp->rooms, name, included, kinds)) set_component(c, on);
  }
  gui_update_listvar("macro");
  gui_update_listvar("comp_selected");
  repaint_view(2);
  return 0;
}

// A toggle is decided by the cluster's own bit alone. If it is off, the whole tree beneath it goes
// on, even members that were already selected.
void plc_set_cluster_selected(macro_typ& cluster, int type) {
  set_cluster(cluster, turned_on(cluster.state & kClusterSelected, type), 0);
}

int plc_select_cluster_args(int type, bool supers_only, bool all) {
  std::vector<macro_typ>& clusters = floor_plan_edit().clusters;
  const auto kind_fits = [supers_only](const macro_typ& c) { return !supers_only || (c.type & cluster_type::kSuper); };
  if (all) {
    skip_rest_of_line();
    for (macro_typ& c : clusters)
      if (kind_fits(c)) plc_set_cluster_selected(c, type);
  } else {
    char name[kTokenBuffer];
    int code = 0;
    while (read_token(&code, name, TOKEN_STRIP_QUOTES) == 0) {
      bool any = false;
      for (macro_typ* c : named(clusters, name, cluster_name)) {
        if (!kind_fits(*c)) continue;
        plc_set_cluster_selected(*c, type);
        any = true;
      }
      // A name that matches only clusters of the wrong kind is also reported as not found. For a
      // wildcard, one fitting match is enough to keep the message away.
      if (!any) emit_message("clusterNotFound", name);
    }
  }
  gui_update_listvar("macro");
  gui_update_listvar("comp_selected");
  repaint_view(2);
  return 0;
}

void plc_set_family_selected(int family, int type) {
  // The family's state is settled once and passed to its images as plain on or off. Passing the
  // toggle on would flip each image separately and leave a mixed family mixed.
  const bool on = turned_on(plc_family_selected(family), type);
  plc_mark_family_selected(family, on);
  for (image_typ* i = image_typ::firstImage(); i; i = i->next) {
    const std::vector<int>& families = plc_image_families(i);
    if (std::find(families.begin(), families.end(), family) != families.end()) plc_set_image_selected(i, on ? 0 : 1);
  }
}

int plc_select_families(int type, bool all) {
  std::vector<std::string> names = plc_families();
  if (all) {
    skip_rest_of_line();
    if (names.empty() && type != 1) emit_message("noImageFamily");
    // Families are numbered from 1 in the order of the name list, so index 0 is family 1.
    for (size_t i = 0; i < names.size(); ++i) plc_set_family_selected(static_cast<int>(i) + 1, type);
  } else {
    char name[kTokenBuffer];
    int code = 0;
    while (read_token(&code, name, TOKEN_STRIP_QUOTES) == 0) {
      const std::vector<std::string*> found = named(names, name, [](const std::string& n) { return n; });
      if (found.empty()) emit_message("partNotFound", "Image Family", name);
      // The matches point into names, so the distance from its start gives the index: the third
      // name is at distance 2 and stands for family 3.
      for (std::string* f : found) plc_set_family_selected(static_cast<int>(f - names.data()) + 1, type);
    }
  }
  gui_update_listvar("image");
  gui_update_listvar("comp_selected");
  repaint_view(2);
  return 0;
}

namespace {

// The area is x low, y low, x high, y high. Edges count as meeting: against an area ending at x =
// 10, a box starting at 10 meets it and one starting at 11 does not.
bool boxes_meet(int32_t axlo, int32_t aylo, int32_t axhi, int32_t ayhi, const int32_t area[4]) {
  return axlo <= area[2] && area[0] <= axhi && aylo <= area[3] && area[1] <= ayhi;
}

bool component_in_area(const place_typ* c, const int32_t area[4]) {
  int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
  int zlo = 0, zhi = 0;
  return c && component_bbox(c, &xlo, &ylo, &xhi, &yhi, &zlo, &zhi) && boxes_meet(xlo, ylo, xhi, yhi, area);
}

}  // namespace

int plc_select_in_area(plc_area_kind kind, int type, const int32_t area[4]) {
  switch (kind) {
    case plc_area_kind::kRoom: {
      // A toggle goes the way the first room met asks, for all of them.
      int how = type;
      for (room_typ& r : floor_plan_edit().rooms) {
        if (!r.outline.get() || !boxes_meet(r.xlo, r.ylo, r.xhi, r.yhi, area)) continue;
        // After the first room met, how is 0 or 1 and no longer changes. If that room is on and
        // the next is off, both end up off.
        if (how == 2) how = (r.flags & kRoomSelected) ? 1 : 0;
        plc_set_room_selected(r, how);
      }
      gui_update_listvar("room");
      break;
    }
    case plc_area_kind::kCluster:
    case plc_area_kind::kSuper:
      for (macro_typ& m : floor_plan_edit().clusters) {
        if (kind == plc_area_kind::kSuper && !(m.type & cluster_type::kSuper)) continue;
        // Only direct component members are tested against the area; a cluster is not met through
        // its sub-clusters' components.
        const bool met = std::any_of(m.elements.begin(), m.elements.end(), [area](const macro_element& e) {
          return e.kind == 1 && component_in_area(e.component, area);
        });
        if (met) plc_set_cluster_selected(m, type);
      }
      gui_update_listvar("macro");
      gui_update_listvar("comp_selected");
      break;
    case plc_area_kind::kImage: {
      // The images are gathered without duplicates before any is changed. Two components of one
      // image in the area would otherwise toggle it twice and leave it as it was.
      std::vector<image_typ*> images;
      for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
        // The base image is one of the design's own, which the selection marks.
        auto* image = c->pimage ? const_cast<image_typ*>(base_image(c->pimage)) : nullptr;
        if (image && component_in_area(c, area) && std::find(images.begin(), images.end(), image) == images.end())
          images.push_back(image);
      }
      for (image_typ* i : images) plc_set_image_selected(i, type);
      gui_update_listvar("image");
      gui_update_listvar("comp_selected");
      break;
    }
  }
  repaint_view(2);
  return 0;
}
