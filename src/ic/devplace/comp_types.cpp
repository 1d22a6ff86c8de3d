/*
 * Builds the table of component types on first request and changes it as rules are read. A type's
 * index is at once its place in the vector, its slot in the spacing rows and its mask bit, so
 * types are appended and never removed singly. Whoever appends must then widen the spacing rows
 * and after that apply the overlap defaults. The spacing and folding readers check a whole rule
 * before they write any of it, so a refused rule leaves the table as it was.
 */
#include "ic/devplace/comp_types.h"
#include "ic/devplace/context.h"
#include "ic/devplace/rule_groups.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "database/library.h"
#include "database/properties.h"
#include "database/units.h"
#include "runtime/display_hooks.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/token_reader.h"

namespace {

// Nothing here refuses a type beyond the limit, so code that adds names from a design or a rule
// checks it first. The spacing row stays empty until widen_rows runs, and the reference returned
// holds only until the next append.
dlp_comp_type& new_type(dlp_type_table& t, const std::string& name, bool port) {
  dlp_comp_type type;
  type.name = name;
  type.index = static_cast<int>(t.types.size());
  // Unset thresholds are minus one user unit.
  type.min_size = type.max_size = -static_cast<int32_t>(std::lround(current_resolution()));
  if (port) type.flags |= dlp_type_flags::kPort;
  t.types.push_back(type);
  return t.types.back();
}

dlp_comp_type* find(dlp_type_table& t, const std::string& name) {
  for (dlp_comp_type& type : t.types)
    if (type.name == name) return &type;
  return nullptr;
}

// Every row as long as there are types: old entries kept, new ones zero.
void widen_rows(dlp_type_table& t) {
  for (dlp_comp_type& type : t.types) type.spacing.resize(t.types.size());
}

bool is_transistor(const std::string& name) { return name == "n_transistor" || name == "p_transistor"; }

// Runs after widen_rows, since it writes into the type's own row. The entry set lets two
// transistors of the same type overlap; the entry between n and p stays 0 until a spacing rule
// changes it.
void mark_transistor(dlp_comp_type& type) {
  if (!is_transistor(type.name)) return;
  type.spacing[type.index].overlap = 1;
  type.flags |= dlp_type_flags::kFoldable;
}

// The seven built-in names take indices 0 to 6 and, except for undefined, are ports. That leaves
// room for 25 names from the images, each entered once as a device type.
void build(dlp_type_table& t) {
  static const char* const kBuiltIn[] = {"feedthrough", "undefined", "left", "right", "top", "bottom", "boundary"};
  for (const char* name : kBuiltIn)
    new_type(t, name, std::strcmp(name, "undefined") != 0).flags |= dlp_type_flags::kBuiltIn;
  for (image_typ* image = image_typ::firstImage(); image; image = image->next) {
    const user_property_typ* p = property_list_find(image->properties, "type");
    // An image without a text value falls under undefined, which is already in the table, so it
    // adds no type.
    const std::string name = p && p->kind() == prop_kind::kText && p->text ? p->text : "undefined";
    if (find(t, name)) continue;
    if (static_cast<int>(t.types.size()) >= kMaxCompTypes) {
      emit_message("tooManyTypes");
      break;
    }
    new_type(t, name, false);
  }
  widen_rows(t);
  for (dlp_comp_type& type : t.types) mark_transistor(type);
}

}  // namespace

dlp_type_table& dlp_comp_types() {
  // Making the context registers the controls, and the default of allow_folding asks for the
  // types, so this call can come back into the function. The flag is therefore tested only after
  // it returns.
  dlp_context& context = dlp_get_context();
  if (!context.types_built) {
    context.types_built = true;
    build(context.types);
    dlp_apply_overlap_defaults();
  }
  return context.types;
}

void reset_dlp_comp_types() {
  if (!dlp_context_exists()) return;
  dlp_context& context = dlp_get_context();
  // Spacings, thresholds and folding flags given by commands live in the table and go with it.
  context.types = dlp_type_table{};
  context.types_built = false;
}

dlp_comp_type* dlp_find_type(const char* name) {
  dlp_comp_type* type = find(dlp_comp_types(), name);
  if (!type) {
    const std::string line = std::string("Type property '") + name + "' is not pre-defined.\n";
    msgError(line.c_str());
  }
  return type;
}

// A distance of 7 gives a second half of 3 and a first half of 4, which add up to 7 again. Both
// entries get the same numbers, so the order of a and b does not matter, and a type may be paired
// with itself.
void dlp_set_spacing(dlp_comp_type& a, dlp_comp_type& b, int32_t x, int32_t y, bool overlap) {
  for (dlp_spacing_entry* e : {&a.spacing[b.index], &b.spacing[a.index]}) {
    e->x = x, e->y = y;
    e->second_x_half = x / 2, e->second_y_half = y / 2;
    e->first_x_half = e->second_x_half + (x % 2 != 0 ? 1 : 0);
    e->first_y_half = e->second_y_half + (y % 2 != 0 ? 1 : 0);
    e->overlap = overlap ? 1 : 0;
  }
}

// Writes the overlap field alone, so distances already set stay. Pairs of two devices are left as
// they are, which keeps the transistor entries and the spacing rules; pairs with a port go back to
// the default on every run.
void dlp_apply_overlap_defaults() {
  dlp_type_table& t = dlp_get_context().types;
  for (dlp_comp_type& a : t.types)
    for (dlp_comp_type& b : t.types) {
      if (a.isPort() && b.isPort()) a.spacing[b.index].overlap = 0;
      else if (a.isPort() != b.isPort()) a.spacing[b.index].overlap = 1;
    }
}

namespace {

void refresh_type_lists() {
  for (const char* list : {"comp_types", "io_port_types", "dlp_row_allowed_comp_types", "dlp_row_allowed_port_types"})
    gui_update_listvar(list);
}

}  // namespace

int dlp_define_spacing() {
  dlp_type_table& t = dlp_comp_types();
  std::vector<int> sequence;
  bool has_distance = false, overlap = false;
  int32_t x = 0, y = 0;
  const int read = dlp_read_groups([&](const dlp_group& g) {
    if (g[0] == "type") {
      if (g.size() != 3) return emit_message("twoTypes"), 1;
      for (size_t i = 1; i < 3; ++i) {
        const dlp_comp_type* type = dlp_find_type(g[i].c_str());
        if (!type) return 1;
        sequence.push_back(type->index);
      }
    } else if (g[0] == "distance") {
      if (has_distance) return emit_message("redefinedProperty", "distance"), 1;
      if (g.size() < 2 || g.size() > 3) return emit_message("illegalDistance"), 1;
      if (!dlp_user_coord(g[1], &x)) return 1;
      // With a single distance the vertical one is 0, not a copy of the horizontal.
      y = 0;
      if (g.size() == 3 && !dlp_user_coord(g[2], &y)) return 1;
      has_distance = true;
    } else if (g[0] == "allow_overlap") {
      if (g.size() > 1) return emit_message("syntaxError", g[1].c_str()), 1;
      overlap = true;
    }
    return 0;
  });
  if (read != 0) return 1;
  if (!has_distance) return emit_message("notProvided", "distance"), 1;
  if (!sequence.empty()) {
    // Neighbours in the sequence are paired, so one group naming two types gives one pair.
    for (size_t i = 1; i < sequence.size(); ++i)
      dlp_set_spacing(t.types[sequence[i - 1]], t.types[sequence[i]], x, y, overlap);
  } else {
    emit_message("applyToAll", "spacing rule", "components");
    // The loops meet a pair of different types in both orders and write the same values twice. The
    // undefined type is no port and is included.
    for (dlp_comp_type& a : t.types)
      for (dlp_comp_type& b : t.types)
        if (!a.isPort() && !b.isPort()) dlp_set_spacing(a, b, x, y, overlap);
  }
  gui_update_listvar("dlp_compspace");
  return 0;
}

int dlp_define_port_type(bool known_ok) {
  dlp_type_table& t = dlp_comp_types();
  dlp_group words;
  bool done = false;
  if (!dlp_next_group(&words, &done)) return 1;
  if (words.empty()) return emit_message("notProvided", "type"), 1;
  const size_t before = t.types.size();
  int result = 0;
  size_t known = 0;
  for (const std::string& name : words) {
    if (const dlp_comp_type* type = find(t, name)) {
      // A repeated port counts as known only when the caller allows it; a device type of that name
      // is reported in either case.
      if (known_ok && type->isPort()) ++known;
      else emit_message("alreadyDefined", name.c_str());
      continue;
    }
    if (static_cast<int>(t.types.size()) >= kMaxCompTypes) {
      emit_message("tooManyTypes");
      result = 1;
      break;
    }
    new_type(t, name, true);
  }
  // The types made before a failure stay, with their rows.
  widen_rows(t);
  dlp_apply_overlap_defaults();
  // Nothing was added and some name was refused. If two ports are given, both exist and known_ok
  // is set, known is 2 and the rule succeeds.
  if (t.types.size() == before && known != words.size()) return 1;
  if (result == 0) {
    // The rest of the form, or of the command line: nothing more is read
    // from it.
    char token[kTokenBuffer];
    int code;
    // A failed read means the line has ended, which is as good as the closing parenthesis.
    if (read_token(&code, token) == 0 && std::strcmp(token, ")") != 0) {
      emit_message("syntaxError", token);
      return 1;
    }
    refresh_type_lists();
  }
  return result;
}

int dlp_define_fold_thresh() {
  dlp_type_table& t = dlp_comp_types();
  std::vector<int> listed;
  bool has_min = false, has_max = false, has_choices = false;
  int32_t min_size = 0, max_size = 0;
  int choices = 0;
  // Shared by both size groups. A keyword without a value counts as given, with size 0.
  auto size_value = [](const dlp_group& g, bool* given, int32_t* value) {
    if (*given) return emit_message("redefinedProperty", g[0].c_str()), 1;
    if (g.size() > 2) return emit_message("expectValue", g[0].c_str()), 1;
    *given = true;
    *value = 0;
    return g.size() == 2 && !dlp_user_coord(g[1], value) ? 1 : 0;
  };
  const int read = dlp_read_groups([&](const dlp_group& g) {
    if (g[0] == "type") {
      for (size_t i = 1; i < g.size(); ++i) {
        const dlp_comp_type* type = dlp_find_type(g[i].c_str());
        if (!type) return 1;
        listed.push_back(type->index);
      }
    } else if (g[0] == "min_size") {
      return size_value(g, &has_min, &min_size);
    } else if (g[0] == "max_size") {
      return size_value(g, &has_max, &max_size);
    } else if (g[0] == "choices") {
      if (has_choices) return emit_message("redefinedProperty", "choices"), 1;
      if (g.size() > 2) return emit_message("expectValue", "choices"), 1;
      has_choices = true;
      choices = g.size() == 2 ? std::atoi(g[1].c_str()) : 0;
    }
    return 0;
  });
  if (read != 0) return 1;
  if (!has_min) return emit_message("notProvided", "min_size"), 1;
  if (!has_max) return emit_message("notProvided", "max_size"), 1;
  if (!has_choices) return emit_message("notProvided", "choices"), 1;
  if (max_size < min_size) return emit_message("wrongMinMaxSize"), 1;
  auto apply = [&](dlp_comp_type& type) {
    // Only a real change marks the folding as out of date, so repeating a rule costs no new
    // folding.
    if (type.min_size != min_size || type.max_size != max_size || type.choices != choices)
      t.folding_up_to_date = false;
    type.min_size = min_size, type.max_size = max_size, type.choices = choices;
    type.flags |= dlp_type_flags::kFoldable;
  };
  if (!listed.empty()) {
    for (int index : listed) apply(t.types[index]);
  } else {
    emit_message("applyToAll", "folding threshold", "transistors");
    // Without a type list the rule reaches the types that are no ports, whether or not they are
    // transistors.
    for (dlp_comp_type& type : t.types)
      if (!type.isPort()) apply(type);
  }
  return 0;
}
