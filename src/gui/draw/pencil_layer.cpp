#include "gui/draw/pencil_layer.h"

#include <string>

#include "database/layers.h"
#include "runtime/variables.h"

namespace {

int changes = 0;

}  // namespace

void gui_display::set_pencil_layer_var(int layer) {
  const layer_typ* l = layer_record(layer);
  if (!l || !l->name) return;
  gui_set_variable((std::string(l->name) + "_active").c_str(), std::to_string(++changes).c_str(), nullptr, 2);
  gui_set_variable("pencil_layer", l->name, nullptr, 2);
}
