#include "gui/shell/layer_panel.h"

#include <set>
#include <string>

#include "database/layers.h"
#include "runtime/variables.h"

namespace {

std::set<const layer_typ*> disabled, hidden;

void publish(const layer_typ* layer, const char* suffix, bool on) {
  if (!layer->name) return;
  const std::string name = std::string(layer->name) + suffix;
  gui_set_variable(name.c_str(), on ? "on" : "off", nullptr, 2);
}

}  // namespace

void gui_display::set_layer_enable_toggle(layer_typ* layer, bool on) {
  if (!layer) return;
  if (on) disabled.erase(layer);
  else disabled.insert(layer);
  publish(layer, "_enable", on);
}

bool layer_enabled(const layer_typ* layer) { return layer && !disabled.contains(layer); }

void gui_display::set_layer_view_toggle(layer_typ* layer, bool on) {
  if (!layer) return;
  if (on) hidden.erase(layer);
  else hidden.insert(layer);
  publish(layer, "_view", on);
}

bool gui_display::layer_visible(const layer_typ* layer) { return layer && !hidden.contains(layer); }

void reset_layer_panel() {
  disabled.clear();
  hidden.clear();
}
