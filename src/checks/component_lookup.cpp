/*
 * Resolves component and pin names while a design is read, and counts and reports the names that
 * fail. Message limits rest on counters that last across calls, so they have to be reset for the
 * limits to start afresh.
 */
#include "checks/component_lookup.h"

#include <cstring>

#include "database/component.h"
#include "database/library.h"
#include "database/net.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/reader_state.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

namespace {

int missing_pins = 0;

const char* image_name(const place_typ* c) {
  const image_typ* i = c ? c->pimage : nullptr;
  return i && i->name ? i->name : "";
}

}  // namespace

// In quiet mode a missing component is neither reported nor counted as an error.
place_typ* find_comp_or_warn(const char* name) {
  place_typ* c = find_component(name ? name : "");
  if (!c && !reader_quiet) {
    emit_message_limited(30, "compNotFound", name ? name : "");
    ++reader_error_count;
  }
  return c;
}

// Leading zeros are ignored: "007" equals "7", and "0" equals the empty name. Zeros further in
// still count, so "A01" differs from "A1".
bool pin_names_equal(const char* a, const char* b) {
  if (!a || !b) return a == b;
  while (*a == '0') ++a;
  while (*b == '0') ++b;
  return std::strcmp(a, b) == 0;
}

term_typ* resolve_net_pin(const char* pin_name, place_typ* component, term_typ** found, net_typ* net,
                          net_typ** found_net) {
  term_typ* pin = component ? find_component_pin(component, pin_name) : nullptr;
  // The scan runs only after the direct lookup fails, so an exact name takes precedence over one
  // that differs in leading zeros.
  for (term_typ* t = component && !pin ? component->pins : nullptr; t && !pin; t = t->next_in_list)
    if (pin_names_equal(t->pname, pin_name)) pin = t;
  if (pin) {
    if (found) *found = pin;
    if (found_net) *found_net = pin->net();
    if (!pin->net() || !net) return pin;
    // A pin already on this net also returns null, but without an error; found tells it apart from
    // a missing pin, provided the caller cleared it beforehand.
    if (pin->net() == net) return nullptr;
    ++reader_error_count;
    if (place_typ* c = pin->component()) {
      // The design's count of pins named by two nets (reported as a total
      // after the read) is the one the popups are limited by.
      ++pins_in_two_nets;
      emit_message(pins_in_two_nets <= 5 ? "twoNetsPin" : "twoNetsPinNoPop", c->pname ? c->pname : "",
                   image_name(c), pin_name ? pin_name : "", pin->net()->name ? pin->net()->name : "",
                   net->name ? net->name : "");
    }
    return nullptr;
  }
  ++reader_error_count;
  // Messages stop after 99 missing pins, while the error count goes on.
  if (++missing_pins < 100) {
    emit_message("pinNotDefine", net && net->name ? net->name : "Unknown",
                 component && component->pname ? component->pname : "", pin_name ? pin_name : "",
                 image_name(component));
    if (view_engr && component && !component->pimage && component->pins)
      out_fprintf(stderr, "## returning NULL from place_typ::image()\n");
  }
  return nullptr;
}

void count_net_terminals() {
  reader_term_count = 0;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (const term_typ* t = n->first_term; t; t = t->pterm) ++reader_term_count;
}

void reset_pin_lookup_counts() { pins_in_two_nets = missing_pins = 0; }
