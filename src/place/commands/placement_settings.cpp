// The placement setting words that act on the placement grid, the image
// sites and the place rules: "site" hands its line to the image-site
// reader, "place_rule" and "room_rule" theirs to the place-rule readers,
// "snap_place on|off" switches snapping to the placement grid,
// "place_status_file [name]" keeps the placement status file.
#include <algorithm>
#include <string>
#include <vector>

#include "database/component.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/library.h"
#include "place/model/place_rules.h"

#include "database/keywords.h"
#include "place/commands/place_command_words.h"
#include "place/model/floor_plan_model.h"
#include "place/model/image_sites.h"
#include "place/model/place_checks.h"
#include "place/model/place_history.h"
#include "place/model/placement_grid.h"
#include "runtime/layout_mode.h"
#include "runtime/messages.h"
#include "runtime/token_reader.h"
#include "runtime/work_files.h"

int plc_site_word(const char*) { return plc_read_site(); }

int plc_room_rule_word(const char*) { return room_rule_command(); }

namespace {

// The rest of the command line, the rule's text.
std::string rest_of_rule_line() {
  char* rest = read_rest_of_line();
  std::string text = rest ? rest : "";
  delete[] rest;
  while (!text.empty() && (text.back() == '\n' || text.back() == ';' || text.back() == ' ')) text.pop_back();
  return text;
}

// The rule text after the target is what the design file holds after the
// owner's "place_rule" keyword, less the parenthesis that closes the
// owner's group there: the reader is given the text with it.
template <typename Reader>
int read_text_with(const std::string& text, Reader reader) {
  if (push_work_file("", nullptr, -1, (text + " )").c_str(), nullptr) != 0) return 1;
  const int result = reader();
  pop_work_file();
  return result;
}

template <typename Reader>
int read_rule_text(Reader reader) {
  return read_text_with(rest_of_rule_line(), reader);
}

// A rule read changes what the placement check finds: the components it
// reaches are checked again by the next placement command.
template <typename Reaches>
int rules_changed(int result, Reaches reaches) {
  if (result != 0) return result;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
    if (reaches(static_cast<const place_typ*>(c))) plc_mark_for_recheck(c);
  plc_note_place_rules_changed();
  return 0;
}

bool every_component(const place_typ*) { return true; }
bool no_component(const place_typ*) { return false; }

int read_side_rule_word(const char* word) {
  char token[kTokenBuffer];
  int code = 0;
  if (read_token(&code, token) != 0) return report_unexpected_eof(word);
  int layer = 0;
  if (word_is(token, "top") || word_is(token, "front") || word_is(token, "both")) layer = 1;
  else if (word_is(token, "back") || word_is(token, "bottom")) layer = std::max(design_layer_count, 1);
  layer_typ* record = layer ? layer_record(layer) : nullptr;
  if (!record) {
    emit_message("unknownOption", word, token);
    skip_rest_of_line();
    return 1;
  }
  const int result = read_rule_text([record] { return plc_read_layer_place_rule(record); });
  const int side = word_is(token, "both") ? -1 : layer == 1 ? 0 : 1;
  return rules_changed(result, [side](const place_typ* c) { return side < 0 || c->side == side; });
}

// Rooms are named as written, as room_rule names them.
const room_typ* room_named(const std::string& name) {
  for (const room_typ& r : floor_plan().rooms)
    if (r.name == name) return &r;
  return nullptr;
}

// The text of a room's or a cluster's rule is kept with it as well, so
// that the floor plan written holds the rule.
int read_room_rule(const std::string& name) {
  const std::string text = rest_of_rule_line();
  if (plc_read_room_place_rule(name, text) != 0) return 1;
  for (room_typ& r : floor_plan_edit().rooms)
    if (r.name == name) r.place_rules.push_back(kept_rule_as_read(text));
  return rules_changed(0, [&name](const place_typ* c) {
    const place_fp_typ* fp = component_fp_if_any(c);
    return fp && std::find(fp->rooms_in.begin(), fp->rooms_in.end(), name) != fp->rooms_in.end();
  });
}

int read_cluster_rule(const std::string& name) {
  const std::string text = rest_of_rule_line();
  if (read_text_with(text, [&name] { return plc_read_cluster_place_rule(name); }) != 0) return 1;
  std::vector<const place_typ*> members;
  for (macro_typ& m : floor_plan_edit().clusters)
    if (m.name == name) {
      m.place_rules.push_back(kept_rule_as_read(text));
      for (const macro_element& e : m.elements)
        if (e.kind == 1 && e.component) members.push_back(e.component);
    }
  return rules_changed(0, [&members](const place_typ* c) {
    return std::find(members.begin(), members.end(), c) != members.end();
  });
}

bool of_image(const place_typ* c, const image_typ* image) {
  return c->pimage && (c->pimage == image || base_image(c->pimage) == image);
}

}  // namespace

int plc_place_rule_word(const char* word) {
  char token[kTokenBuffer];
  int code = 0;
  if (read_token(&code, token) != 0) return report_unexpected_eof(word);
  int result = 1;
  if (word_is(token, "row") || word_prefix(token, "column", 3)) {
    skip_rest_of_line();
    return 0;
  }
  if (word_is(token, "pcb")) {
    return rules_changed(read_rule_text(plc_read_pcb_place_rule), every_component);
  } else if (word_is(token, "side")) {
    return read_side_rule_word(word);
  } else if (word_is(token, "image_image")) {
    return rules_changed(read_rule_text(plc_read_image_image_rule), every_component);
  } else if (word_is(token, "family_family")) {
    return rules_changed(read_rule_text(plc_read_family_family_rule), every_component);
  } else if (word_is(token, "image")) {
    if (read_token(&code, token, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof(word);
    image_typ* image = find_image(token);
    if (image)
      return rules_changed(read_rule_text([image] { return plc_read_image_place_rule(image); }),
                           [image](const place_typ* c) { return of_image(c, image); });
    emit_message("invalidImages", token);
  } else if (word_prefix(token, "component", 4)) {
    if (read_token(&code, token, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof(word);
    place_typ* component = find_component(token);
    if (component)
      return rules_changed(read_rule_text([component] { return plc_read_component_place_rule(component); }),
                           no_component);
    emit_message("compNotDefine", token);
  } else if (word_is(token, "image_set") && !is_ic_mode()) {
    return rules_changed(read_rule_text(plc_read_image_set_place_rule), every_component);
  } else if (word_is(token, "cluster")) {
    if (read_token(&code, token, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof(word);
    if (find_cluster(token)) return read_cluster_rule(token);
    emit_message("clusterNotFound", token);
  } else if (word_is(token, "room")) {
    if (read_token(&code, token, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof(word);
    if (room_named(token)) return read_room_rule(token);
    emit_message("roomNotFound", token);
  } else if (word_prefix(token, "selected", 6)) {
    std::vector<place_typ*> selected;
    for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
      if (c->isSelected()) selected.push_back(c);
    if (selected.empty()) emit_message("noCompSelected");
    return rules_changed(read_rule_text([&selected] { return plc_read_selected_place_rule(selected); }),
                         no_component);
  } else {
    emit_message("unknownOption", word, token);
  }
  skip_rest_of_line();
  return result;
}

int plc_snap_place_word(const char* word) {
  char token[kTokenBuffer];
  int code = 0;
  if (read_token(&code, token) != 0) return report_unexpected_eof(word);
  if (word_is(token, "on")) plc_place_grid().snapping_off = false;
  else if (word_is(token, "off")) plc_place_grid().snapping_off = true;
  plc_pass_over_statement();
  return 0;
}

int plc_place_status_file_word(const char*) {
  char token[kTokenBuffer];
  int code = 0;
  std::string name;
  if (read_token(&code, token, TOKEN_FILE_NAME) == 0) name = token;
  plc_pass_over_statement();
  return plc_keep_status_file(name);
}
