/*
 * Turns a name or pattern from a rule clause into a vector of matching database records. Each
 * lookup returns an empty vector for a null or empty name. Pattern matches arrive as a temporary
 * link list, which one local helper converts and frees, so callers hold only pointers to records
 * that still belong to the database. Some lookups send plain names to a direct finder, while
 * others run the matcher for every name.
 */
#include "reader/name_matching.h"

#include "database/component.h"
#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "runtime/hash_table.h"
#include "runtime/strings.h"
#include "runtime/wildcard.h"

namespace {
// Frees the list cells but not the records they point to. The items are copied out first, because
// the links are gone once free_links returns.
std::vector<void*> take(link_typ* list) {
  std::vector<void*> out;
  for (link_typ* l = list; l; l = l->next) out.push_back(l->item);
  free_links(list);
  return out;
}
}  // namespace

bool name_has_wildcard(const char* name) { return name && has_wildcard(name, 0); }

std::vector<net_typ*> nets_named(const char* name) {
  std::vector<net_typ*> out;
  if (!name || !*name) return out;
  if (!name_has_wildcard(name)) {
    if (net_typ* n = find_net(name)) out.push_back(n);
    return out;
  }
  // The cast lets the generic matcher walk the net chain, so it depends on net_typ sharing the
  // leading layout of name_record.
  for (void* item : take(match_names(name, reinterpret_cast<name_record*>(net_typ::firstNet()), names_case_sensitive,
                                     nullptr)))
    out.push_back(static_cast<net_typ*>(item));
  return out;
}

std::vector<net_typ*> special_nets_named(const char* name) {
  std::vector<net_typ*> out;
  if (!name || !*name) return out;
  // Unlike nets_named, plain names also go through the matcher, so one name can yield several
  // records.
  for (void* item :
       take(match_names(name, reinterpret_cast<name_record*>(first_special_net()), names_case_sensitive, nullptr)))
    out.push_back(static_cast<net_typ*>(item));
  return out;
}

std::vector<group_typ*> groups_named(const char* name) {
  std::vector<group_typ*> out;
  if (!name || !*name) return out;
  for (void* item : take(match_names(name, reinterpret_cast<name_record*>(first_fromto_group()), true, nullptr)))
    out.push_back(static_cast<group_typ*>(item));
  return out;
}

std::vector<net_typ*> selected_nets() {
  std::vector<net_typ*> out;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    if (n->flags & net_flags::kSelected) out.push_back(n);
  return out;
}

std::vector<place_typ*> components_named(const char* name) {
  std::vector<place_typ*> out;
  if (!name || !*name) return out;
  link_typ* found = match_names_wild(
      name, place_typ::firstPlace(), [](void* o) -> void* { return static_cast<place_typ*>(o)->next; },
      [](void* o) -> const char* { return static_cast<place_typ*>(o)->pname; }, names_case_sensitive, nullptr);
  for (void* item : take(found)) out.push_back(static_cast<place_typ*>(item));
  // The direct finder is a second try for plain names only; a pattern that matched nothing stays
  // empty.
  if (out.empty() && !name_has_wildcard(name))
    if (place_typ* c = find_component(name)) out.push_back(c);
  return out;
}

std::vector<image_typ*> images_named(const char* name) {
  std::vector<image_typ*> out;
  if (!name || !*name) return out;
  if (!name_has_wildcard(name)) {
    if (image_typ* i = find_image(name)) out.push_back(i);
    return out;
  }
  link_typ* found = match_names_wild(
      name, image_typ::firstImage(), [](void* o) -> void* { return static_cast<image_typ*>(o)->next; },
      [](void* o) -> const char* { return static_cast<image_typ*>(o)->name; }, names_case_sensitive, nullptr);
  for (void* item : take(found)) out.push_back(static_cast<image_typ*>(item));
  return out;
}

std::vector<term_typ*> terminals_named(term_typ* first, const char* name) {
  std::vector<term_typ*> out;
  if (!name || !*name) return out;
  if (!name_has_wildcard(name)) {
    // The whole chain is scanned without stopping at the first hit, since several terminals may
    // compare equal to one name.
    for (term_typ* t = first; t; t = t->next_in_list)
      if (compare_term_name(t, name)) out.push_back(t);
    return out;
  }
  link_typ* found = match_names_wild(
      name, first, [](void* o) -> void* { return static_cast<term_typ*>(o)->next_in_list; },
      [](void* o) -> const char* {
        // A terminal may have no name; the empty string keeps a null pointer from reaching the
        // matcher.
        const char* n = static_cast<term_typ*>(o)->pname;
        return n ? n : "";
      }, names_case_sensitive, nullptr);
  for (void* item : take(found)) out.push_back(static_cast<term_typ*>(item));
  return out;
}
