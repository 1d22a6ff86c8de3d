/*
 * Reads the words of two commands and passes the result on: one collects the options for a summary
 * update, the other turns a word into a direction for the full synchronization. Both declare
 * themselves neutral to undo before reading anything, and both return 0 or 1.
 */
#include "shell/summary_synchronize_commands.h"

#include <string>

#include "checks/routing_status.h"
#include "runtime/messages.h"
#include "reader/command_words.h"
#include "shell/companion_link.h"
#include "undo/undo_commands.h"

namespace {
constexpr size_t kCommentMax = 255;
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
      // The group is heap text that belongs to this function, so it is copied and deleted before
      // use.
      char* group = read_paren_group(true);
      if (!group) return report_failed_to_get_token("(", "summary -com");
      std::string text = group;
      delete[] group;
      // One outer pair is stripped: "(abc)" becomes "abc" and "()" becomes empty. The size test
      // keeps a lone "(" from matching as both ends.
      if (text.size() >= 2 && text.front() == '(' && text.back() == ')') text = text.substr(1, text.size() - 2);
      comment = text.substr(0, kCommentMax);
    } else if (!named) {
      name = word;
      named = true;
    }
  }
  return open_summary_update(name.empty() ? nullptr : name.c_str(), append, short_form, comment.c_str(), "");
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
  // Codes outside 0 to 3 fail without a message.
  switch (oem_full_sync(direction)) {
    case 0: return 0;
    case 1: emit_message("syncAppsFailed"); return 1;
    case 2: emit_message("syncAppsNoUpdateData"); return 1;
    case 3: emit_message("syncAppsUpdateError"); return 1;
    default: return 1;
  }
}
