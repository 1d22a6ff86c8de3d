/*
 * Reads the rest of a define or forget command and applies it to the alignment groups. Both entry
 * points check the keyword first, then run the same reader under a snapshot of the groups. The
 * reader gathers components and direction completely before it touches a group, so a bad word
 * leaves the groups as they were.
 */
#include "route/compaction/alignment_commands.h"

#include <algorithm>
#include <vector>

#include "database/component.h"
#include "route/compaction/alignment.h"
#include "runtime/messages.h"
#include "reader/command_words.h"
#include "undo/undoable_scope.h"

namespace {

// A change recorded for undo when it succeeds.
int record_alignment_change(int (*change)(bool), bool define) {
  // The snapshot is built before the change runs, so it holds the former groups.
  return record_unless_failed(new alignments_snapshot("alignment groups"), [&] { return change(define); });
}

std::vector<place_typ*> selected_for_alignment() {
  std::vector<place_typ*> out;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
    if (c->isSelected()) out.push_back(c);
  return out;
}

// "(direction word)" after its "(": the mask, or 0 after the report.
uint32_t read_alignment_direction(bool define) {
  // Every valid mask is nonzero (1, 2, or 3 for "all"), which leaves 0 free to mean failure. Only
  // forget takes "all", because a group is joined under a single direction.
  const char* context = define ? "define align_component" : "forget align_component";
  char word[kTokenBuffer];
  if (!next_word(word)) {
    report_unexpected_eof(context);
    return 0;
  }
  if (!word_is(word, "direction")) {
    emit_message("unknownOption", context, word);
    return 0;
  }
  if (!next_word(word)) {
    report_unexpected_eof(context);
    return 0;
  }
  uint32_t mask = 0;
  if (word_prefix(word, "vertical", 4)) mask = kAlignVertical;
  else if (word_prefix(word, "horizontal", 4)) mask = kAlignHorizontal;
  else if (!define && word_is(word, "all")) mask = kAlignVertical | kAlignHorizontal;
  if (mask == 0) {
    emit_message("unknownOption", context, word);
    return 0;
  }
  if (!next_word(word) || !is_close(word)) {
    report_expected_parens(word, context);
    return 0;
  }
  return mask;
}

// The words up to the form's ")" (define) or the end of the line (forget).
int alignment_change(bool define) {
  const char* context = define ? "define align_component" : "forget align_component";
  std::vector<place_typ*> components;
  uint32_t mask = 0;
  char word[kTokenBuffer];
  for (;;) {
    if (!next_word(word)) {
      // A define still waits for its ")" here, so the end of input is an error; for forget it is
      // the normal end.
      if (define) return report_unexpected_eof(context);
      break;
    }
    if (define && is_close(word)) break;
    if (is_open(word)) {
      // The direction reader consumes its own ")", so the one this loop sees closes the whole
      // define form. A second direction replaces the first.
      mask = read_alignment_direction(define);
      if (mask == 0) return 1;
      continue;
    }
    place_typ* c = find_component(word);
    if (!c) {
      emit_message("compNotDefine", word);
      return 1;
    }
    // A component named twice is one member: alone it makes no group.
    if (std::find(components.begin(), components.end(), c) == components.end()) components.push_back(c);
  }
  // The selection counts only when no component was named; the two are never mixed.
  if (components.empty()) components = selected_for_alignment();
  // Define needs two different components: "A A" with a direction leaves one and is reported.
  // Forget is content with one, but needs a direction too.
  if (mask == 0 || components.size() < (define ? 2u : 1u)) {
    emit_message("optionMissing", context, "[<comp_id>|direction]");
    return 1;
  }
  if (define) join_alignment_group(components, mask);
  else
    for (place_typ* c : components) forget_component_alignment(c, mask);
  return 0;
}

}  // namespace

int define_alignment(const char* keyword) {
  // Returns before any further word is read, so the caller can still try the keyword elsewhere.
  if (!word_prefix(keyword, "align_component", 5)) return -2;
  return record_alignment_change(alignment_change, true);
}

int forget_alignment(const char* kind) {
  if (!word_prefix(kind, "align_component", 5)) return -2;
  return run_undoable("forget align_component", [] { return record_alignment_change(alignment_change, false); });
}
