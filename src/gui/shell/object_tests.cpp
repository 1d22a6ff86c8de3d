/*
 * Answers whether objects of a kind are selected and whether a named object, readable file or
 * appendable file exists. For object kinds, isa_test gathers the names of all candidates as
 * borrowed pointers and name_matches compares them with the wanted name, directly or as a wildcard
 * pattern. The two file kinds ask the file system and return before that step.
 */
#include "gui/shell/object_tests.h"

#include <strings.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "database/component.h"
#include "database/library.h"
#include "database/net.h"
#include "runtime/hash_table.h"
#include "runtime/messages.h"
#include "database/rule_holders.h"
#include "runtime/paths.h"
#include "runtime/strings.h"
#include "runtime/wildcard.h"
#include "selection/selection.h"
#include "database/session/named_tables.h"
#include "ic/devplace/rows.h"
#include "place/model/floor_plan_model.h"

namespace {

// Null names are skipped, and an empty list matches nothing. Case counts only when
// names_case_sensitive is set, in both the direct and the wildcard comparison.
bool name_matches(const char* pattern, const std::vector<const char*>& names) {
  if (!std::strchr(pattern, wildcard_char())) {
    for (const char* n : names)
      if (n && (names_case_sensitive ? std::strcmp(n, pattern) : strcasecmp(n, pattern)) == 0) return true;
    return false;
  }
  std::string p = pattern;
  // Pattern and names are both lowered, or neither: if the wildcard is "*", "U*" becomes "u*" and
  // the name "U7" is tested as "u7".
  if (!names_case_sensitive) lower_case_in_place(p.data());
  char* expression = wildcard_to_regexp(p.c_str(), nullptr);
  regexp_program* program = expression ? regexp_compile(expression) : nullptr;
  free_string(expression);
  if (!program) return false;
  bool found = false;
  for (const char* n : names) {
    if (!n) continue;
    std::string text = n;
    if (!names_case_sensitive) lower_case_in_place(text.data());
    if (regexp_execute(program, text.c_str())) {
      found = true;
      // Leaves the loop rather than the function, so that the compiled program is freed below.
      break;
    }
  }
  regexp_free(program);
  return found;
}

std::vector<const char*> class_names() {
  std::vector<const char*> names;
  class_table().for_each(
      [](void* record, void* out) {
        // The lambda captures nothing, so the vector travels through the void pointer. The names
        // still belong to the class records.
        static_cast<std::vector<const char*>*>(out)->push_back(static_cast<net_class_typ*>(record)->name);
      },
      &names);
  return names;
}

// A file that does not exist yet can be appended to when its folder takes
// new files; nothing is created to find out.
bool can_append(const char* path) {
  // For an existing file its own write permission decides, and the folder is not asked.
  if (::access(path, F_OK) == 0) return ::access(path, W_OK) == 0;
  std::string folder = path_dirname(path);
  // Making a file needs both write and search permission on the folder; an empty folder name
  // stands for the current directory.
  return ::access(folder.empty() ? "." : folder.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

int is_selected_test(const char* text) {
  std::string t;
  // Blanks are dropped throughout, not just in front, and a null text counts as empty and gives 0.
  for (const char* p = text ? text : ""; *p; ++p)
    if (*p != ' ' && *p != '\t') t += *p;
  // Only the first letters count, whatever their case, so "Component" passes as well as "comps".
  if (strncasecmp(t.c_str(), "comp", 4) == 0) return any_component_selected() ? 1 : 0;
  if (strncasecmp(t.c_str(), "wire", 4) == 0) return any_wire_selected() ? 1 : 0;
  if (strncasecmp(t.c_str(), "net", 3) == 0) return any_net_selected() ? 1 : 0;
  return 0;
}

// Both arguments must be non-null. Kinds are compared with case, so "Net" ends in the unknown
// branch.
int isa_test(const char* name, const char* kind) {
  std::vector<const char*> names;
  if (std::strcmp(kind, "net") == 0) {
    for (net_typ* n = net_typ::firstNet(); n; n = n->next) names.push_back(n->name);
  } else if (std::strcmp(kind, "component") == 0) {
    for (place_typ* c = place_typ::firstPlace(); c; c = c->next) names.push_back(c->pname);
  } else if (std::strcmp(kind, "class") == 0) {
    names = class_names();
  } else if (std::strcmp(kind, "group") == 0) {
    for (fromto_group_typ* g = first_fromto_group(); g; g = g->next) names.push_back(g->name);
  } else if (std::strcmp(kind, "group_set") == 0) {
    for (group_set_typ* g = first_group_set(); g; g = g->next) names.push_back(g->name);
  } else if (std::strcmp(kind, "cluster") == 0) {
    // The loop variable must be a reference: the c_str() of a copy would dangle by the time
    // name_matches reads it.
    for (const macro_typ& m : floor_plan().clusters) names.push_back(m.name.c_str());
  } else if (std::strcmp(kind, "rc_cluster") == 0) {
    for (const auto& entry : dlp_rows().clusters) names.push_back(entry.first.c_str());
  } else if (std::strcmp(kind, "rfile") == 0) {
    // The name is a path here, so wildcards and the case setting play no part.
    return file_exists(name) ? 1 : 0;
  } else if (std::strcmp(kind, "wfile") == 0) {
    return can_append(name) ? 1 : 0;
  } else {
    emit_message("unknownOption", "isa", kind);
    return -1;
  }
  return name_matches(name, names) ? 1 : 0;
}
