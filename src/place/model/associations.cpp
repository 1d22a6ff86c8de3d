/*
 * Two maps keyed by component name, one the reverse of the other, hold which small components
 * belong to which large one. Attaching and detaching change both maps together, and detaching
 * drops a list once it is empty, so an empty map means that nothing is attached. The queries look
 * names up in the same shared state and do not create entries. The report walks the design's
 * components and prints the list of each one that has any, with write_report taking the printing
 * as a callback.
 */
#include "place/model/associations.h"

#include <algorithm>
#include <map>

#include "checks/report_output.h"
#include "database/component.h"
#include "runtime/messages.h"
#include "runtime/output.h"

namespace {

struct association_state {
  // Large component -> its small ones, and small -> its large one.
  std::map<std::string, std::vector<std::string>> small_of;
  std::map<std::string, std::string> large_of;
};

association_state& associations() {
  static association_state s;
  return s;
}

// A null component or name becomes the empty string, which is then looked up like any other key.
std::string association_name(const place_typ* c) { return c && c->name() ? c->name() : ""; }

// Names six to a line after the component's name; a further line starts
// under the first name.
void print_association_line(FILE* f, const std::string& large, const std::vector<std::string>& small) {
  const bool long_name = large.size() > 15;
  if (long_name) out_fprintf(f, "%s  ", large.c_str());
  else out_fprintf(f, "%-15s", large.c_str());
  for (size_t i = 0; i < small.size(); ++i) {
    const char* name = small[i].c_str();
    // Six names fill a line: the sixth (index 5) gets no trailing space, and the seventh (index 6)
    // begins the next line behind an indent.
    if (i > 0 && i % 6 == 0) {
      if (long_name) out_fprintf(f, "\n%*s%s ", static_cast<int>(large.size() + 3), "", name);
      else out_fprintf(f, "\n               %s ", name);
      continue;
    }
    out_fprintf(f, i % 6 == 5 ? "%s" : "%s ", name);
  }
  out_fprintf(f, "\n\n");
}

int association_report(const char* destination, void* argument) {
  return write_report(destination, argument, association_report, "assoc.tmp", "Placement Associativity",
                      "$/assoc.rpt", "Placement Associativity", [](FILE* f, void*) { print_associations(f); });
}

}  // namespace

const std::vector<std::string>& plc_associated_small(const place_typ* large) {
  // Returned for a component without a list. A reference to a real list dies once detaching or
  // resetting erases that list.
  static const std::vector<std::string> none;
  const auto it = associations().small_of.find(association_name(large));
  return it == associations().small_of.end() ? none : it->second;
}

std::string plc_associated_large(const place_typ* small) {
  const auto it = associations().large_of.find(association_name(small));
  return it == associations().large_of.end() ? std::string() : it->second;
}

bool any_component_has_associates() { return !associations().small_of.empty(); }

bool plc_attach_component(const place_typ* large, const place_typ* small) {
  association_state& s = associations();
  const std::string l = association_name(large), m = association_name(small);
  // A small component has one large one at most; the first attachment holds until it is detached.
  if (s.large_of.count(m)) return false;
  s.large_of[m] = l;
  std::vector<std::string>& list = s.small_of[l];
  if (std::find(list.begin(), list.end(), m) == list.end()) list.push_back(m);
  return true;
}

void plc_detach_component(const place_typ* component, bool report) {
  association_state& s = associations();
  const std::string name = association_name(component);
  if (const auto it = s.large_of.find(name); it != s.large_of.end()) {
    // Copied because the erase below destroys the string in the map, while the name is still
    // needed for the list and the notice.
    const std::string large = it->second;
    s.large_of.erase(it);
    if (const auto l = s.small_of.find(large); l != s.small_of.end()) {
      std::erase(l->second, name);
      if (l->second.empty()) s.small_of.erase(l);
    }
    if (report) emit_message("compWasAttachedTo", name.c_str(), large.c_str());
  }
  if (const auto it = s.small_of.find(name); it != s.small_of.end()) {
    for (const std::string& small : it->second) s.large_of.erase(small);
    s.small_of.erase(it);
  }
}

void plc_reset_associations() {
  associations().small_of.clear();
  associations().large_of.clear();
}

void print_associations(FILE* f) {
  out_fprintf(f, "== Placement Association Report ===================\n\n");
  out_fprintf(f, "Component Associations\n");
  out_fprintf(f, "----------------------\n");
  for (const place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    const std::vector<std::string>& small = plc_associated_small(c);
    if (!small.empty()) print_association_line(f, association_name(c), small);
  }
  out_fprintf(f, "=================================================\n\n");
}

int report_associations(const char* destination) { return association_report(destination, nullptr); }
