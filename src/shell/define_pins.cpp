#include "shell/define_pins.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "database/library.h"
#include "database/term.h"
#include "database/wire.h"

#include "place/dataprep/identical_relations.h"
#include "place/dataprep/nets_from_pins.h"
#include "place/dataprep/pin_definition.h"
#include "place/commands/forget_keepouts.h"
#include "place/commands/identical_pins.h"
#include "place/commands/pin_nets.h"
#include "place/commands/same_name_join.h"
#include "database/reader_state.h"
#include "database/keywords.h"
#include "database/placement/identical.h"
#include "rules/noise_tables.h"
#include "database/rule_record.h"
#include "runtime/messages.h"
#include "runtime/token_reader.h"
#include "shell/define_io_ports.h"
#include "shell/define_objects.h"
#include "shell/definitions_snapshot.h"
#include "shell/identical_change.h"
#include "shell/undoable_command.h"
#include "undo/state_snapshot.h"
#include "undo/undo_commands.h"
#include "undo/undo_ids.h"

namespace {

// The join types of same-name pins and whether the session writes them.
class same_name_joins_snapshot : public state_snapshot {
 public:
  same_name_joins_snapshot() : lists_(same_name_joins()), changed_(same_name_nets_changed()) {}
  state_snapshot* capture_live() const override { return new same_name_joins_snapshot; }
  void restore() const override {
    set_same_name_joins(lists_);
    set_same_name_nets_changed(changed_);
  }
  const char* describe() const override { return "same-name join types"; }

 private:
  same_name_join_lists lists_;
  bool changed_;
};

// Runs the change with its state recorded for undo; a failure keeps what
// it changed up to the error, as the reader leaves it, and undo takes that
// back too.
template <typename Snapshot, typename F>
int recorded(F&& change) {
  record_state_snapshot(new Snapshot);
  return change();
}

// "(identical_pins selected (type weak|strong|must_join))" of data
// preparation, after the keyword.
int define_selected_identical_pins() {
  const char* context = "define identical_pins";
  char word[kTokenBuffer];
  int code = 0;
  bool selected = false;
  int model = 0;
  for (;;) {
    if (read_token(&code, word) != 0) return report_unexpected_eof(context);
    if (is_close(word)) break;
    if (word_prefix(word, "selected", 6)) {
      selected = true;
      continue;
    }
    if (!is_open(word)) {
      emit_message("unknownOption", context, word);
      return 1;
    }
    if (read_token(&code, word) != 0) return report_unexpected_eof(context);
    if (!word_is(word, "type")) {
      emit_message("unknownOption", context, word);
      return 1;
    }
    if (read_token(&code, word) != 0) return report_unexpected_eof(context);
    if (word_prefix(word, "weak", 4)) model = JOIN_WEAK;
    else if (word_prefix(word, "strong", 4)) model = JOIN_STRONG;
    else if (word_prefix(word, "must_join", 4)) model = MUST_JOIN;
    else {
      emit_message("unknownOption", context, word);
      return 1;
    }
    if (read_token(&code, word) != 0 || !is_close(word)) return report_expected_parens(word, context);
  }
  if (!selected || model == 0) {
    emit_message("optionMissing", context, selected ? "type" : "selected");
    return 1;
  }
  return identical_change([model] { return define_identical_pins(model); });
}

// "forget identical_pins selected" of data preparation, after the kind.
int forget_selected_identical_pins() {
  char word[kTokenBuffer] = "";
  int code = 0;
  if (read_token(&code, word) != 0 || !word_prefix(word, "selected", 6)) {
    emit_message("unknownOption", "forget identical_pins", word);
    return 1;
  }
  // The connections go and come back as records, with no breakup of
  // their own on undo.
  undoable_command command("forget identical_pins");
  const int result = identical_change(forget_identical_pins);
  invalidate_rule_cache();
  return command.finish(result);
}

// "(convert_to_pin x y)": the candidates under the point.
int define_convert_to_pin() {
  int x = 0, y = 0;
  if (read_dimension_or_report(&x, "define convert_to_pin") != 0 ||
      read_dimension_or_report(&y, "define convert_to_pin") != 0)
    return 1;
  collect_pin_candidates(x, y);
  return 0;
}

// One parenthesised group of words, joined by blanks; false when the group
// does not open.
bool read_word_group(std::string* out) {
  char word[kTokenBuffer];
  int code = 0;
  if (read_token(&code, word, TOKEN_STRIP_QUOTES) != 0) return false;
  if (!is_open(word)) {
    unread_token();
    return false;
  }
  while (read_token(&code, word, TOKEN_STRIP_QUOTES) == 0 && !is_close(word)) {
    if (!out->empty()) *out += ' ';
    *out += word;
  }
  return true;
}

// "(pin (candidate label) (pin name))" of data preparation.
int define_named_pin() {
  std::string label, name;
  if (!read_word_group(&label) || label.empty()) {
    emit_message("optionMissing", "define pin", "<def_pin_id>");
    return 1;
  }
  if (!read_word_group(&name) || name.empty()) {
    emit_message("optionMissing", "define pin", "<pin_id>");
    return 1;
  }
  return identical_change([&] { return define_pin_command(label, name); });
}

// Takes the pins off their nets as one step of "undo"; a command that
// takes no pin off changes nothing and leaves the history alone.
int forget_pins_recorded(const std::vector<term_typ*>& pins, bool data_preparation) {
  if (pins.empty()) {
    declare_undo_neutral();
    return 0;
  }
  // The connections go and come back as records: undo needs no breakup of
  // the nets, which would replace the connections the records bring back.
  undoable_command command("forget pins");
  if (data_preparation) forget_pins(pins);
  else remove_pins_from_net(pins, true, true);
  return command.finish(0);
}

bool is_keepout_kind(const char* kind) {
  return word_is(kind, "keepout") || word_prefix(kind, "via_keepout", 8) || word_prefix(kind, "wire_keepout", 9) ||
         word_prefix(kind, "bend_keepout", 9) || word_prefix(kind, "place_keepout", 10);
}

}  // namespace

int define_pin_keyword(const char* k) {
  if (word_prefix(k, "same_pin_name_in_net", 13))
    return recorded<same_name_joins_snapshot>([] { return plc_define_same_pin_name_in_net(true); });
  if (word_prefix(k, "convert_to_pin", 8)) return define_convert_to_pin();
  if (word_is(k, "pin") && data_preparation_mode()) return define_named_pin();
  if (word_prefix(k, "identical_pins", 6)) {
    if (data_preparation_mode()) return define_selected_identical_pins();
    return recorded_identical_groups(plc_define_identical_pins);
  }
  return -2;
}

int forget_pin_kind(const char* kind) {
  if (is_keepout_kind(kind)) {
    undoable_command command("forget keepout");
    return command.finish(plc_forget_keepouts(kind));
  }
  if (word_prefix(kind, "identical_pins", 6)) {
    if (data_preparation_mode()) return forget_selected_identical_pins();
    undoable_command command("forget identical_pins");
    return command.finish(recorded_identical_groups(plc_forget_identical_pins));
  }
  if (word_prefix(kind, "pins", 3)) {
    if (data_preparation_mode()) return forget_pins_recorded(read_pins_to_forget(), true);
    return forget_pins_recorded(plc_keep_movable_pins(plc_read_forget_pins(), nullptr, true), false);
  }
  if (word_prefix(kind, "same_pin_name_in_net", 13)) {
    undoable_command command("forget same_pin_name_in_net");
    return command.finish(recorded<same_name_joins_snapshot>(plc_forget_same_pin_name_in_net));
  }
  if (const int r = forget_io_ports_kind(kind); r != -2) return r;
  if (const int r = forget_ic_kind(kind); r != -2) return r;
  if (word_prefix(kind, "noise_tables", 5)) {
    undoable_command command("forget noise_tables");
    record_state_snapshot(capture_noise_model());
    forget_noise_tables();
    invalidate_rule_cache();
    return command.finish(0);
  }
  return -2;
}
