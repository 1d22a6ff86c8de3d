// "setup_form generate VARIABLE KIND": the new-object forms offer a name of
// the kind that no object takes yet, the kind's word and a number one past
// the highest of the names made that way; and the list forms' selection
// steps ("setup_form list").
#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "database/component.h"
#include "database/library.h"
#include "database/net.h"
#include "database/pair_access.h"
#include "database/rule_holders.h"
#include "database/rules.h"
#include "database/term.h"
#include "gui/shell/listvar.h"
#include "gui/shell/setup_form.h"
#include "ic/devplace/rows.h"
#include "place/model/floor_plan_model.h"
#include "reader/keepouts.h"
#include "route/cleanup/io_ports.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/token_reader.h"
#include "runtime/variables.h"

namespace {

// The number of a name made from the kind's word: the word (case ignored)
// and then a remainder without letters; 0 for any other name.
unsigned generated_number(const char* name, const char* word) {
  const size_t n = std::strlen(word);
  if (!name || strncasecmp(name, word, n) != 0) return 0;
  const char* rest = name + n;
  for (const char* c = rest; *c; ++c)
    if (std::isalpha(static_cast<unsigned char>(*c))) return 0;
  return static_cast<unsigned>(std::strtoul(rest, nullptr, 10));
}

struct highest {
  const char* word;
  unsigned value = 0;
  void see(const char* name) {
    const unsigned v = generated_number(name, word);
    if (v > value) value = v;
  }
};

}  // namespace

unsigned next_free_number(const char* kind) {
  highest h{kind};
  if (!kind) return 0;
  auto is = [kind](const char* word) { return strcasecmp(kind, word) == 0; };
  if (is("class")) {
    for (const net_class_typ* c = first_class(); c; c = c->next) h.see(c->name);
  } else if (is("LS")) {
    for (const layer_set_typ* s = first_layer_set(); s; s = s->next) h.see(s->name);
  } else if (is("group")) {
    for (const group_typ* g = first_group(); g; g = g->next) h.see(g->name);
  } else if (is("grpset")) {
    for (const group_set_typ* s = first_group_set(); s; s = s->next) h.see(s->name);
  } else if (is("comp")) {
    for (const place_typ* p = place_typ::firstPlace(); p; p = p->next) h.see(p->name());
  } else if (is("user_net")) {
    for (const net_typ* n = net_typ::firstNet(); n; n = n->next) h.see(net_name(n));
  } else if (is("region")) {
    for (const rule_region* r = rule_region_list; r; r = r->next) h.see(r->name);
  } else if (is("cluster")) {
    for (const macro_typ& c : floor_plan().clusters) h.see(c.name.c_str());
  } else if (is("room")) {
    for (const room_typ& r : floor_plan().rooms) h.see(r.name.c_str());
  } else if (is("bundle")) {
    for (const dp_group_typ* g = dp_first_group(); g; g = g->next)
      if (g->kind != 0 && g->name) h.see(g->name);
  } else if (is("keepout")) {
    for (const design_keepout& k : design_keepouts())
      if (k.net && !k.replaced) h.see(net_name(k.net));
  } else if (is("rc_cluster")) {
    for (const auto& [id, members] : dlp_rows().clusters) h.see(id.c_str());
  } else if (is("rc")) {
    for (const dlp_row& r : dlp_rows().rows) h.see(r.name.c_str());
  } else if (is("ioport")) {
    // The ports placed as terminals of their nets and those still waiting
    // to be assigned.
    for (const net_typ* n = net_typ::firstNet(); n; n = n->next)
      for (const term_typ* t = n->first_term; t; t = t->pterm)
        if (t->node() == METAL && (t->flags2 & term_flags2::kPort)) h.see(t->name());
    for (const auto& list : pending_io_ports())
      for (const auto& port : list)
        if (port) h.see(port->id);
  }
  return h.value;
}

void setup_generate() {
  int code = 0;
  std::string variable, kind;
  if (read_token_text(&code, variable, TOKEN_STRIP_QUOTES) != 0 || read_token_text(&code, kind, TOKEN_STRIP_QUOTES) != 0)
    return;
  if (variable.empty() || kind.empty()) return;
  char name[64];
  std::snprintf(name, sizeof name, "%.21s%u", kind.c_str(), next_free_number(kind.c_str()) + 1);
  gui_set_variable(variable.c_str(), name, nullptr, 2);
}

// The selection steps of list widgets.
void setup_list() {
  int code = 0;
  std::string list, widget, option;
  if (read_token_text(&code, list, TOKEN_STRIP_QUOTES) != 0 || read_token_text(&code, widget, TOKEN_STRIP_QUOTES) != 0 ||
      read_token_text(&code, option, TOKEN_STRIP_QUOTES) != 0)
    return;
  if (strcasecmp(option.c_str(), "select_last_item") == 0) gui_list_select_last(list.c_str(), widget.c_str());
  else if (strcasecmp(option.c_str(), "remove_stored_selection") == 0)
    gui_list_hold_stored_selection(list.c_str(), widget.c_str());
  else if (trace_output_on) out_printf("### Unknown option: %s\n", option.c_str());
}
