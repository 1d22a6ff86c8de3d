// Record types of the GUI state that selection changes: the item marks of
// GUI lists and GUI variables.
#include "runtime/display_hooks.h"
#include "runtime/strings.h"
#include "runtime/variables.h"
#include "undo/undo.h"
#include "undo/undo_records.h"

namespace {

// List and view names are the callers' constant texts, kept by address.
struct rec_list_marks {
  uint32_t type;
  int32_t index;
  int32_t count;
  const char* list;
  const char* view;
};

// The old value is a copy the record owns; the name and default are the
// caller's constant texts.
struct rec_variable {
  uint32_t type;
  int32_t context;
  const char* name;
  char* old_value;
  const char* default_value;
};

void record_marks(int code, const char* list, const char* view, const int* indexes, int count) {
  if (auto* r = undo_reserve<rec_list_marks>(code, 24)) {
    r->list = list, r->view = view;
    r->index = count > 0 && indexes ? indexes[0] : -1;
    r->count = count;
  }
}

void print_marks(FILE* f, const void* r) {
  auto* x = static_cast<const rec_list_marks*>(r);
  out_fprintf(f, "list_name=%s, view_name=%s, selections=%d, num_selections=%d\n", x->list ? x->list : "NULL",
              x->view ? x->view : "NULL", x->index, x->count);
}

}  // namespace

void irtu_GuiListvarAddSelectIndices(const char* list, const char* attribute, const int* indexes, int count) {
  record_marks(UT_UnGuiListvarAddSelectIndices, list, attribute, indexes, count);
  for (int i = 0; i < count; ++i) gui_listvar_set_attribute(list, attribute, indexes[i], true);
}

void irtu_GuiListvarRemoveSelectIndices(const char* list, const char* attribute, const int* indexes, int count) {
  record_marks(UT_UnGuiListvarRemoveSelectIndices, list, attribute, indexes, count);
  for (int i = 0; i < count; ++i) gui_listvar_set_attribute(list, attribute, indexes[i], false);
}

void irtu_GuiSetVariable(const char* name, const char* value, const char* default_value, int context) {
  if (!name) return;
  if (auto* r = undo_reserve<rec_variable>(UT_UnGuiSetVariable, 24)) {
    r->name = name;
    // The text a form shows: the plain entry of a known name, else its "@" entry.
    r->old_value = gui_get_variable_string(name, 1);
    r->default_value = default_value;
    r->context = context;
  }
  gui_set_variable(name, value, default_value, context);
}

void register_gui_undo_types() {
  KV_UNDO_REGISTER(UT_UnGuiListvarAddSelectIndices, 24, rec_list_marks, print_marks, [](void* r) {
    auto* x = static_cast<rec_list_marks*>(r);
    irtu_GuiListvarRemoveSelectIndices(x->list, x->view, &x->index, x->count > 0 ? 1 : 0);
  });
  KV_UNDO_REGISTER(UT_UnGuiListvarRemoveSelectIndices, 24, rec_list_marks, print_marks, [](void* r) {
    auto* x = static_cast<rec_list_marks*>(r);
    irtu_GuiListvarAddSelectIndices(x->list, x->view, &x->index, x->count > 0 ? 1 : 0);
  });
  KV_UNDO_REGISTER(
      UT_UnGuiSetVariable, 24, rec_variable,
      [](FILE* f, const void* r) {
        auto* x = static_cast<const rec_variable*>(r);
        out_fprintf(f, "variable_name=%s, old_value=%s, default_value=%s, context=%d\n", x->name ? x->name : "NULL",
                    x->old_value ? x->old_value : "NULL", x->default_value ? x->default_value : "NULL", x->context);
      },
      [](void* r) {
        auto* x = static_cast<rec_variable*>(r);
        irtu_GuiSetVariable(x->name, x->old_value, x->default_value, x->context);
      },
      [](void* r) {
        auto* x = static_cast<rec_variable*>(r);
        free_string(x->old_value);
        x->old_value = nullptr;
      });
}
