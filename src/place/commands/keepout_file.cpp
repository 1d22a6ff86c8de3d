#include "place/commands/keepout_file.h"

#include <algorithm>
#include <cstdlib>
#include <strings.h>
#include <string>
#include <vector>

#include "database/net.h"

#include "reader/command_words.h"
#include "reader/design_reader.h"
#include "reader/keepouts.h"
#include "reader/reader_services.h"
#include "place/commands/forget_keepouts.h"
#include "route/global/groute_stages.h"
#include "runtime/display_hooks.h"
#include "runtime/messages.h"
#include "runtime/paths.h"
#include "runtime/strings.h"
#include "runtime/token_reader.h"

namespace {

bool is_read_keepout_kind(const char* k) {
  // Elongate keepouts are not carried from one session to the next.
  return word_is(k, "keepout") || word_is(k, "place_keepout") || word_is(k, "via_keepout") ||
         word_is(k, "bend_keepout") || word_is(k, "horizontal_keepout") || word_is(k, "vertical_keepout") ||
         word_is(k, "wire_keepout");
}

std::vector<const net_typ*> keepout_nets() {
  std::vector<const net_typ*> nets;
  for (const design_keepout& k : design_keepouts()) nets.push_back(k.net);
  return nets;
}

// "NewKeepout"N names go on from the highest N present at the first use in
// the run, even when lower numbers are free.
int next_new_keepout_number() {
  static int last = -1;
  if (last < 0) {
    last = 0;
    for (const design_keepout& k : design_keepouts())
      if (k.net && k.net->name && !k.anonymous && strncasecmp(k.net->name, "NewKeepout", 10) == 0)
        last = std::max(last, std::atoi(k.net->name + 10));
  }
  return ++last;
}

// A keepout the file gives no name is named like one the user just drew.
void name_new_keepout() {
  std::vector<design_keepout> list = design_keepouts();
  if (list.empty() || !list.back().anonymous || !list.back().net) return;
  design_keepout& k = list.back();
  const std::string name = "NewKeepout" + std::to_string(next_new_keepout_number());
  free_string(k.net->name);
  k.net->name = dup_string(name.c_str());
  k.anonymous = false;
  set_design_keepouts(list);
}

// The entries of the structure section up to its ")".
int read_structure_keepouts(section_unit_scope& units) {
  char token[kTokenBuffer];
  int code;
  for (;;) {
    if (read_token(&code, token) != 0) return report_unexpected_eof("structure");
    if (is_close(token)) return 0;
    if (!is_open(token)) return report_expected_parens(token, "structure");
    if (read_token(&code, token) != 0) return report_unexpected_eof("structure");
    int result;
    if (is_read_keepout_kind(token)) {
      keepout_read_flags flags;
      flags.own_net = true;
      flags.interactive = true;
      flags.make_terminal = true;
      flags.keep_polygons = true;
      flags.zone_now = true;
      const size_t before = design_keepouts().size();
      result = read_keepout(nullptr, nullptr, token, flags);
      if (result == 0 && design_keepouts().size() > before) name_new_keepout();
    } else if (word_is(token, "deleted_keepout")) {
      result = read_deleted_keepouts(false);
    } else if (word_prefix(token, "resolution", 4)) {
      result = read_section_unit(true, &units.pushed, true);
    } else {
      result = skip_sexpr();
    }
    if (result != 0) return 1;
  }
}

int read_session_keepouts() {
  char token[kTokenBuffer];
  int code;
  if (read_token(&code, token) != 0 || !is_open(token)) return 0;
  if (read_token(&code, token) != 0 || !word_is(token, "session")) return 0;
  if (read_token(&code, token) != 0) return 0;  // the session's name
  section_unit_scope units;
  for (;;) {
    if (read_token(&code, token) != 0 || is_close(token)) return 0;
    if (!is_open(token)) return report_expected_parens(token, "session");
    if (read_token(&code, token) != 0) return report_unexpected_eof("session");
    if (word_prefix(token, "structure", 4)) {
      // Whatever follows the first structure section is no business of a
      // keepout file.
      return read_structure_keepouts(units);
    }
    if (skip_sexpr() != 0) return 1;
  }
}

}  // namespace

int plc_read_keepout_file(const char* path) {
  if (!path || !*path) {
    emit_message("openfileFail", "");
    return 1;
  }
  if (open_sexpr_file(expand_file_name(path).c_str(), false) != 0) return 1;
  record_design_keepouts_for_undo();
  const std::vector<const net_typ*> before = keepout_nets();
  const int result = read_session_keepouts();
  if (result != 0) show_token_error_context(true);
  close_sexpr_file();
  // The global cells' capacities were measured with the keepouts as they
  // were; a file that adds, replaces or deletes one leaves them stale.
  if (keepout_nets() != before) groute_free_data();
  gui_update_listvar("keepout");
  repaint_whole_view();
  return result;
}
