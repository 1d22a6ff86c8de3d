// The via sites of the padstack form: the list "via_site_xy" of the active
// padstack's sites and the row that adds a pair typed into the form.  Both
// make their items in one format, so that a typed pair and a stored site
// compare as the same item.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include <strings.h>

#include "database/library.h"
#include "gui/shell/listvar.h"
#include "gui/shell/setup_form.h"
#include "runtime/number_texts.h"
#include "runtime/strings.h"
#include "runtime/token_reader.h"
#include "runtime/variables.h"

namespace {

// The columns only widen during a run, so items made earlier still line up.
int site_width = 0;

std::string via_site_columns(const char* x, const char* y) {
  char text[160];
  std::snprintf(text, sizeof text, "%*s   %*s", site_width, x, site_width, y);
  return text;
}

padstack_typ* via_site_padstack() {
  char* name = gui_get_variable_string("active_pad", 1);
  padstack_typ* pad = nullptr;
  for (padstack_typ* p = first_padstack(); p && name && !pad; p = p->next)
    if (p->name && std::strcmp(p->name, name) == 0) pad = p;
  free_string(name);
  if (!pad && (pad = first_padstack()) != nullptr) gui_set_variable("active_pads", pad->name, nullptr, 2);
  return pad;
}

void list_source_via_site(const char* name) {
  gui_list_clear_items(name);
  padstack_typ* pad = via_site_padstack();
  if (!pad) return;
  for (const padstack_typ::via_site& s : pad->sites) {
    char x[64], y[64];
    format_real_trimmed(s.x, x, 4);
    format_real_trimmed(s.y, y, 4);
    gui_list_insert_item(name, format_via_site(x, y).c_str(), -1);
  }
}

bool next_site_word(std::string& word) {
  int code = 0;
  return read_token_text(&code, word, TOKEN_STRIP_QUOTES) == 0;
}

}  // namespace

std::string format_via_site(const char* x, const char* y) {
  const int widest = static_cast<int>(std::max(std::strlen(x), std::strlen(y)));
  if (widest > site_width) {
    site_width = widest;
    gui_set_variable("pad_via_title", via_site_columns("X Offset", "Y Offset").c_str(), nullptr, 2);
  }
  return via_site_columns(x, y);
}

void register_via_site_list() { gui_register_list("via_site_xy", list_source_via_site); }

void setup_add_coord_list() {
  std::string list, token, x, y;
  if (!next_site_word(list) || !next_site_word(token) || token != "(" || strcasecmp(list.c_str(), "via_site_xy") != 0) return;
  if (!next_site_word(x) || !next_site_word(y) || !next_site_word(token) || token != ")") return;
  gui_list_insert_item("via_site_xy", format_via_site(x.c_str(), y.c_str()).c_str(), -1);
  gui_set_variable("pad_viasite_x", "", nullptr, 2);
  gui_set_variable("pad_viasite_y", "", nullptr, 2);
}
