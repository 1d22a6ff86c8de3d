/*
 * Prints diagnostics and remembers the worst level and whether the current statement produced one.
 * vcMessageKey turns a catalogue entry into text and level for vcMessage, which leaves -1 in
 * vcCallDepth; vcEndStatement reads that mark to decide on the echo, so it must run after the
 * statement's last message. The keyword lookups and the name matcher stand apart from this state.
 */
#include "verify/rule_diagnostics.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "runtime/kw.h"
#include "runtime/messages.h"
#include "verify/name_patterns.h"

namespace verify {

int vcHighestSeverity = 0;
int vcStatementCounter = 1;
int vcCallDepth = 0;

namespace {

constexpr size_t kLineRoom = 2000;

const struct {
  char code;
  const char *keyword;
} kKeywordCodes[] = {
    {'S', "app"},   {'T', "area"},   {'U', "enc"},     {'V', "ignore"},  {'W', "keep"},
    {'X', "angle"}, {'Y', "length"}, {'Z', "lengtha"}, {'[', "lengthb"}, {'\\', "notch"},
    {']', "ovlp"},  {'^', "sep"},    {'_', "width"},   {'g', "fig"},     {'h', "figa"},
    {'i', "figb"},  {'j', "edge"},   {'k', "edgea"},   {'l', "edgeb"},
};

}  // namespace

void vcMessage(int level, const char *first, const char *second, const char *third) {
  // Info lines set the mark too, so they also bring the statement's echo.
  vcCallDepth = -1;
  if (level >= vcHighestSeverity) vcHighestSeverity = level;
  std::string line = level == 1 ? "info:   " : level == 2 ? "warn:   " : "error:  ";
  for (const char *text : {first, second, third}) {
    if (!text) continue;
    // The prefix counts towards the room: a line of 1995 characters takes 5 more, and later texts
    // add nothing.
    const size_t room = line.size() < kLineRoom ? kLineRoom - line.size() : 0;
    line.append(text, std::min(room, std::strlen(text)));
  }
  line += '.';
  vcMessageLine(line.c_str());
}

void vcMessageKey(const char *key, const char *a1, const char *a2, const char *a3) {
  const msg_def *entry = find_message(key);
  // A key the catalogue lacks counts as an error, so it stops the rules from running.
  const int level = !entry ? 3 : entry->klass == MSG_INFO ? 1 : entry->klass == MSG_WARNING ? 2 : 3;
  char *text = message_text(key, a1, a2, a3);
  vcMessage(level, text);
  delete[] text;
}

void vcMessageLine(const char *text) { kwPrint("%s\n", text); }

// Goes round vcMessage, so the echo neither raises the severity nor sets the mark again.
void vcEchoStatement(const char *text) {
  char number[16];
  std::snprintf(number, sizeof number, "%6d", vcStatementCounter);
  char *line = message_text("vcStatementEcho", number, text ? text : "");
  vcMessageLine(line);
  delete[] line;
}

void vcEndStatement(const char *call_text) {
  if (vcCallDepth == -1) vcEchoStatement(call_text);
  vcCallDepth = 0;
  ++vcStatementCounter;
}

const char *vcSpacingKeywordName(int code) {
  static char buffer[16];
  const char *name = "???";
  for (const auto &k : kKeywordCodes)
    if (k.code == code) name = k.keyword;
  std::snprintf(buffer, sizeof buffer, "%s", name);
  return buffer;
}

int vcSpacingKeywordCode(const char *keyword) {
  for (const auto &k : kKeywordCodes)
    if (keyword && !std::strcmp(k.keyword, keyword)) return k.code;
  return 0;
}

bool vcWildcardMatch(const char *pattern, const char *name) {
  if (!pattern || !name) return false;
  // An expression that does not compile matches no name.
  if (pattern[0] == '?') return !re_compile(pattern + 1) && re_exec(name);
  const size_t length = std::strlen(pattern);
  const bool leading = length > 0 && pattern[0] == '*';
  const bool trailing = length > 0 && pattern[length - 1] == '*';
  // A star inside the pattern is literal: "a*b" matches just the name "a*b".
  if (!leading && !trailing) return !std::strcmp(pattern, name);
  // Must come before the subtraction: a lone "*" is both leading and trailing, and 1 - 1 - 1 would
  // wrap.
  if (!std::strcmp(pattern, "*") || !std::strcmp(pattern, "**")) return true;
  const size_t n = length - (leading ? 1 : 0) - (trailing ? 1 : 0);
  const size_t name_length = std::strlen(name);
  if (name_length < n) return false;
  const char *core = pattern + (leading ? 1 : 0);
  if (!leading) return !std::strncmp(name, core, n);
  if (!trailing) return !std::strncmp(name + name_length - n, core, n);
  return std::string_view(name).find(std::string_view(core, n)) != std::string_view::npos;
}

}  // namespace verify
