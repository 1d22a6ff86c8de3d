#include "database/layers.h"

#include <cstdio>
#include <string>
#include <vector>

int design_layer_count = 0;
uint8_t layer_count_byte = 0;
int load_phase = 2;

namespace {

struct layer_table {
  std::vector<layer_typ> layers;
  std::vector<std::string> names;
  std::vector<layer_reference> references;
  std::vector<std::string> reference_names;
};

layer_table& table() {
  static layer_table* t = new layer_table;
  return *t;
}

}  // namespace

layer_typ* layer_record(int n) {
  layer_table& t = table();
  if (n < 1 || n > static_cast<int>(t.layers.size())) return nullptr;
  return &t.layers[static_cast<size_t>(n - 1)];
}

void set_design_layers(int count) {
  layer_table& t = table();
  if (count < 0) count = 0;
  t.layers.assign(static_cast<size_t>(count), layer_typ());
  t.names.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "L%d", i + 1);
    t.names[static_cast<size_t>(i)] = name;
    t.layers[static_cast<size_t>(i)].number = i + 1;
  }
  for (int i = 0; i < count; ++i) t.layers[static_cast<size_t>(i)].name = t.names[static_cast<size_t>(i)].c_str();
  design_layer_count = count;
}

int add_layer_reference(const char* name, int layer, int mirror_layer, bool layer_mark) {
  layer_table& t = table();
  t.reference_names.emplace_back(name ? name : "");
  t.references.push_back(layer_reference{layer, nullptr, mirror_layer, layer_mark});
  for (size_t i = 0; i < t.references.size(); ++i) t.references[i].name = t.reference_names[i].c_str();
  return static_cast<int>(t.references.size()) + 1;
}

const layer_reference* find_layer_reference(int number) {
  layer_table& t = table();
  int i = number - 2;
  if (i < 0 || i >= static_cast<int>(t.references.size())) return nullptr;
  return &t.references[static_cast<size_t>(i)];
}

void clear_layer_references() {
  table().references.clear();
  table().reference_names.clear();
}
