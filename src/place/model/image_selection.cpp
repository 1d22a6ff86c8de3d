#include "place/model/image_selection.h"

#include <strings.h>

#include <string>
#include <vector>

#include "database/component.h"
#include "database/library.h"
#include "reader/name_matching.h"
#include "runtime/display_hooks.h"
#include "runtime/messages.h"
#include "runtime/token_reader.h"
#include "selection/selection.h"
#include "undo/undoable_scope.h"

void plc_set_image_selected(image_typ* image, int type) {
  if (!image) return;
  const bool on = type == 2 ? !image->selected : type == 0;
  image->selected = on;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
    if (c->pimage && base_image(c->pimage) == image)
      select_component_objects(c, on ? SELECT_ON : SELECT_OFF, true, false, false);
}

int plc_select_images(int type, bool all) {
  if (all) {
    skip_rest_of_line();
    for (image_typ* i = image_typ::firstImage(); i; i = i->next) plc_set_image_selected(i, type);
    repaint_view(2);
    return 0;
  }
  char name[kTokenBuffer];
  int code = 0;
  int result = 0;
  while (read_token(&code, name, TOKEN_STRIP_QUOTES) == 0) {
    const std::vector<image_typ*> found = images_named(name);
    if (found.empty()) {
      emit_message("imageNotFound", name);
      result = 1;
    }
    for (image_typ* i : found) plc_set_image_selected(i, type);
  }
  repaint_view(2);
  return result;
}

int plc_select_components_by_part_number(int mode) {
  char word[kTokenBuffer];
  int code = 0;
  if (read_token(&code, word, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("pn");
  if (std::string(word) == ")") return report_expected_parens(word, "pn");
  const std::string part_number = word;
  if (read_token(&code, word, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("pn");
  if (std::string(word) != ")") return report_expected_parens(word, "pn");
  std::vector<place_typ*> found;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
    if (c->part_number && strcasecmp(c->part_number, part_number.c_str()) == 0) found.push_back(c);
  if (found.empty()) {
    emit_message("partNotFound", "Part Number", part_number.c_str());
    return 0;
  }
  const std::string name = std::string(mode == SELECT_OFF ? "unselect" : "select") + " component by pn";
  for (place_typ* c : found)
    run_undoable(name.c_str(), [&] {
      select_component_objects(c, mode, false, false, false);
      return 0;
    });
  gui_update_listvar("comp_selected");
  repaint_view(2);
  return 0;
}
