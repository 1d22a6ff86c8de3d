// What the visit list and its collectors share: the type table, the item
// maker and the text collector of the running collection.
#pragma once

#include <cstdint>

struct shape_typ;

struct visit_type_row {
  const char* name;
  int category;
  int kind;
  void (*collect)();
};
// The 33 types; name + "Visit" is the catalogue key of a type's title.
const visit_type_row* visit_type_table(int* count);

// Appends the formatted catalogue message to the collected text.
void visit_append(const char* key, const char* a1 = nullptr, const char* a2 = nullptr, const char* a3 = nullptr,
                  const char* a4 = nullptr, const char* a5 = nullptr);
// The description of a chain of shapes (one line per shape).
void visit_append_shapes(const shape_typ* first, bool whole_chain);
// An item of the current category and kind on the box widened by the
// margins, over the layers, with the collected text; the text is cleared.
void visit_make_item(int zlo, int zhi, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int32_t margin_x,
                     int32_t margin_y);
// Sets a type's marker variable "on"; with error_layer the layer "Error" is
// made visible and the view repainted.
void visit_mark_found(const char* variable, bool error_layer);
// A length in the current user unit as "%-8.4f".
const char* visit_length_text(int32_t length, char* buffer, int size);
// The recorded grid values of the current item, cleared after use.
struct visit_grid_record {
  int reason = 0;
  int32_t grid = 0, offset = 0;
  int32_t manufacturing_grid = 0;
  int manufacturing_layer = 0;
  bool manufacturing_recorded = false;
};
visit_grid_record& visit_grid();
