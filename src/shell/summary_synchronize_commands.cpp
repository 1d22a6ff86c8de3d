#include "shell/summary_synchronize_commands.h"

#include <cstdio>
#include <string>

#include "database/summary.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/paths.h"
#include "shell/command_words.h"
#include "shell/companion_link.h"
#include "undo/undo_commands.h"

namespace {

constexpr size_t kCommentMax = 255;
constexpr const char* kDefaultSummaryFile = "$/status.rpt";

// Stand-in until the report files of the checks exist (opening a report
// under its default name, closing it with the message that names it): the
// summary is written straight to the expanded path.
int write_summary_file(const std::string& name, bool append, bool short_form, const std::string& comment) {
  const std::string shown = name.empty() ? kDefaultSummaryFile : name;
  const std::string path = expand_file_name(shown.c_str());
  FILE* f = std::fopen(path.c_str(), append ? "a" : "w");
  if (!f) {
    out_fprintf(stderr, "# Can not open %s for summary update.\n", shown.c_str());
    return 1;
  }
  write_regression_line(f, false, short_form, comment.c_str(), "");
  std::fclose(f);
  return 0;
}

}  // namespace

// summary [-new] [-short] [-com (comment)] [file]: the first other word is
// the file, later ones are ignored.
int cmd_summary() {
  declare_undo_neutral();
  bool append = true, short_form = false, named = false;
  std::string comment, name;
  char word[kTokenBuffer];
  while (next_word(word)) {
    if (word_is(word, "-new")) {
      append = false;
    } else if (word_is(word, "-short")) {
      short_form = true;
    } else if (word_is(word, "-com")) {
      char* group = read_paren_group(true);
      if (!group) return report_failed_to_get_token("(", "summary -com");
      std::string text = group;
      delete[] group;
      if (text.size() >= 2 && text.front() == '(' && text.back() == ')') text = text.substr(1, text.size() - 2);
      comment = text.substr(0, kCommentMax);
    } else if (!named) {
      name = word;
      named = true;
    }
  }
  return write_summary_file(name, append, short_form, comment);
}

int cmd_synchronize() {
  declare_undo_neutral();
  char word[kTokenBuffer];
  if (!next_word(word)) return report_unexpected_eof("synchronize");
  int direction = 0;
  if (word_is(word, "zor")) direction = 1;
  else if (word_is(word, "oem")) direction = 0;
  else {
    emit_message("synchronizeDirection", word);
    return 1;
  }
  switch (oem_full_sync(direction)) {
    case 0: return 0;
    case 1: emit_message("syncAppsFailed"); return 1;
    case 2: emit_message("syncAppsNoUpdateData"); return 1;
    case 3: emit_message("syncAppsUpdateError"); return 1;
    default: return 1;
  }
}
