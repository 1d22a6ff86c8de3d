/*
 * Reads switches from the process environment, walks the pins of a net or component through one
 * iterator, and searches property lists for pin model names. The search for a pin goes from the
 * specific to the general: its own properties, the like-named pins of its component's image, the
 * component, and last the image itself. Names are returned as new texts made by dup_string, which
 * the caller has to free.
 */
#include "database/env_value.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "database/component.h"
#include "database/library.h"
#include "database/net.h"
#include "database/properties.h"
#include "database/term.h"
#include "runtime/output.h"
#include "runtime/strings.h"

env_value env_value::read(const char* name, bool print_it) {
  env_value v;
  // The text stays the environment's own, so a later change of the variable can invalidate it.
  // Text that does not start with a number gives 0, just as an unset variable does.
  v.text = name ? std::getenv(name) : nullptr;
  v.value = v.text ? std::atoi(v.text) : 0;
  if (print_it) print(name);
  return v;
}

void env_value::print(const char* name) {
  const char* text = name ? std::getenv(name) : nullptr;
  int value = text ? std::atoi(text) : 0;
  const char* shown = name ? name : "<unknown>";
  if (text)
    out_printf("#* %20s: \"%s\"    (%d, %s)\n", shown, text, value, value ? "true" : "false");
  else
    out_printf("#* %20s: <NULL> (%d, %s)\n", shown, value, value ? "true" : "false");
}

// ---------------------------------------------------------------------------
// Pins of nets and components

namespace {
constexpr uint32_t kPropertyHidden = 1u << 2;
}  // namespace

pin_iterator pin_iterator::of_net(const net_typ* net) { return {net ? net->first_term : nullptr, 1}; }

pin_iterator pin_iterator::of_component(const place_typ* component) { return {component ? component->pins : nullptr, 2}; }

bool pin_iterator::next(pin_handle* out) {
  // Only a net's list is filtered; a component's pins are handed out as they stand, along a
  // different link.
  if (kind == 1)
    while (current && !current->isPinOrSmd()) current = current->pterm;
  if (!current) return false;
  if (out) out->pin = current;
  // Moving on before the return lets the caller relink the pin just handed out without upsetting
  // the walk.
  current = kind == 1 ? current->pterm : current->next_in_list;
  return true;
}

// ---------------------------------------------------------------------------
// Model names

// The component's own named properties.
user_property_typ* component_property_list(const place_typ* component) {
  return component ? component->properties : nullptr;
}

char* model_name_in_properties(const user_property_typ* list) {
  for (const user_property_typ* p = list; p; p = p->next) {
    if (!p->name || std::strcmp(p->name, "pin_model_name") != 0 || (p->flags & kPropertyHidden)) continue;
    switch (p->kind()) {
      case prop_kind::kText: return dup_string(p->text ? p->text : "");
      case prop_kind::kInteger: {
        // Sixteen bytes are enough for a 32-bit value: -2147483648 takes 11 characters and the
        // terminator.
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%d", p->int_value);
        return dup_string(buffer);
      }
      // Another kind of value ends the search of this list, even if a later entry would match; the
      // callers then try their next source.
      default: return nullptr;
    }
  }
  return nullptr;
}

char* component_model_name_of(const place_typ* component) {
  if (!component) return nullptr;
  if (char* own = model_name_in_properties(component_property_list(component))) return own;
  return component->pimage ? model_name_in_properties(component->pimage->properties) : nullptr;
}

char* pin_model_name_of(const term_typ* pin) {
  if (!pin) return nullptr;
  if (char* own = model_name_in_properties(pin->properties())) return own;
  const place_typ* component = pin->component();
  if (!component) return nullptr;
  // A matching image pin without a model does not end the loop, so a later match can still supply
  // one.
  if (const image_typ* image = component->pimage) {
    for (const term_typ* ip = image->pins; ip; ip = ip->next_in_list)
      if (compare_term_name(ip, pin->name()))
        if (char* found = model_name_in_properties(ip->properties())) return found;
  }
  return component_model_name_of(component);
}

char* pin_handle_name(const term_typ* pin) {
  const place_typ* component = pin ? pin->component() : nullptr;
  if (!component) return nullptr;
  // Component U1 and pin 3 give "U1-3"; a null name counts as empty and the hyphen stays.
  const std::string text = std::string(component->name() ? component->name() : "") + "-" + (pin->name() ? pin->name() : "");
  return dup_string(text.c_str());
}
