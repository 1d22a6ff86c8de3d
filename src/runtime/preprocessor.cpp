#include "runtime/preprocessor.h"

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "runtime/config_sources.h"
#include "runtime/layout_mode.h"
#include "runtime/lexers.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/variables.h"
#include "runtime/shell_state.h"

bool dataprep_flag = false;

namespace {
const char* symbols[8] = {"PCB", "", "UNIX", "WIN_SHELL_NOT_UPDATED", "_ALLOW_ONLY_HASHFILL", "NONAPI", "SLA",
                          "NOALIVH"};

void report_directive_error(const LineBasedLexer& s) {
  emit_message("showErrorToken", s.name().c_str(), format_int(s.line_count), "1", s.line_.c_str());
}
}  // namespace

void recompute_preprocessor_symbols() {
  symbols[0] = is_ic_mode() ? "IC" : "PCB";
  if (is_ic_mode() && dataprep_flag) symbols[1] = "VIDADIDO";
  symbols[2] = platform_code >= 31 && platform_code <= 127 ? "WIN" : "UNIX";
  symbols[3] = "WIN_SHELL_NOT_UPDATED";
  symbols[4] = platform_code <= 65 ? "_ALLOW_ONLY_HASHFILL" : "_ALLOW_PATTERNFILL";
  symbols[5] = "NONAPI";
  symbols[6] = "SLA";
  symbols[7] = alivh_set() ? "ALIVH" : "NOALIVH";
}

bool preprocessor_symbol_defined(const char* name) {
  for (const char* s : symbols)
    if (*s && std::strcmp(s, name) == 0) return true;
  int v = variable_defines_symbol(name);
  if (v >= 0) return v == 1;
  if (std::strcmp(name, "ZOR_MINIMAL_GUI") == 0 || std::strcmp(name, "KESTROVE_LITE") == 0 ||
      std::strcmp(name, "KESTROVE_VIEWER") == 0) {
    const char* e = std::getenv(name);
    return e && std::strcmp(e, "0") != 0;
  }
  return false;
}

void handle_preprocessor_line(LineBasedLexer& s) {
  std::istringstream words(s.line_);
  std::string directive, name;
  words >> directive >> name;
  if (directive == "#ifdef" || directive == "#ifndef") {
    if (s.pp_depth >= kMaxIfdefLevels) {
      emit_message("badIfdefNesting", directive.c_str(), s.name().c_str(), format_int(s.line_count),
                   s.line_.c_str(), format_int(kMaxIfdefLevels));
      return;
    }
    if (name.empty()) {
      report_directive_error(s);
      return;
    }
    int state = directive == "#ifdef" ? 2 : 1;
    if (preprocessor_symbol_defined(name.c_str())) state = state == 2 ? 1 : 2;
    s.pp_state[++s.pp_depth] = state;
  } else if (directive == "#else") {
    int& st = s.pp_state[s.pp_depth];
    if (s.pp_depth > 0 && st == 1) st = 4;
    else if (s.pp_depth > 0 && st == 2) st = 3;
    else report_directive_error(s);
  } else if (directive == "#endif") {
    if (s.pp_depth == 0) report_directive_error(s);
    else s.pp_state[s.pp_depth--] = 0;
  } else if (directive == "#include") {
    // An inclusion in a section that is switched off includes nothing.
    if (name.empty() || s.line_inactive()) return;
    include_config_source(name.c_str(), s);
  }
}

void check_preprocessor_balance(LineBasedLexer& s) {
  if (s.pp_depth == 0) return;
  emit_message("showErrorToken", s.name().c_str(), format_int(s.line_count), "1", "#endif missing");
  s.pp_depth = 0;
}
