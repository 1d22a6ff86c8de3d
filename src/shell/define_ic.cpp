/*
 * Makes the definition, forget and delete commands for device-level rows, columns, clusters and
 * component types undoable. Each change runs through one helper that copies both rule tables
 * before calling the routine that edits them. Definitions run inside the command their caller has
 * opened, while the forget and delete entry points open their own. Outside IC mode the entry
 * points return -2 and touch nothing.
 */
#include <memory>

#include "database/design.h"
#include "ic/devplace/comp_types.h"
#include "ic/devplace/rows.h"
#include "database/keywords.h"
#include "shell/define_objects.h"
#include "shell/undoable_command.h"
#include "undo/state_snapshot.h"

namespace {

// The rules of device-level placement as they were: the component types
// with their spacings and thresholds, the rows, columns and clusters.
class device_rules_snapshot : public state_snapshot {
 public:
  // Copies both live tables in full, so later edits to them do not reach the snapshot.
  device_rules_snapshot()
      : types_(std::make_unique<dlp_type_table>(dlp_comp_types())),
        rows_(std::make_unique<dlp_row_table>(dlp_rows())) {}
  state_snapshot* capture_live() const override { return new device_rules_snapshot(); }
  const char* describe() const override { return "device placement rules"; }
  // Assigns by copy and leaves the stored tables intact, so the same snapshot can be restored more
  // than once.
  void restore() const override {
    dlp_comp_types() = *types_;
    dlp_rows() = *rows_;
  }

 private:
  std::unique_ptr<dlp_type_table> types_;
  std::unique_ptr<dlp_row_table> rows_;
};

template <typename F>
int with_undo(F&& rule) {
  // The snapshot is built as an argument, hence before the rule can run, and so holds the state
  // from before the change.
  return record_unless_failed(new device_rules_snapshot(), rule);
}

}  // namespace

int define_ic_keyword(const char* k) {
  if (!is_ic_mode()) return -2;
  if (word_is(k, "component_spacing")) return with_undo(dlp_define_spacing);
  if (word_is(k, "folding_threshold")) return with_undo(dlp_define_fold_thresh);
  if (word_is(k, "io_port_type")) return with_undo([] { return dlp_define_port_type(); });
  if (word_is(k, "row_column_cluster")) return with_undo(dlp_define_row_col_pair);
  if (word_is(k, "row")) return with_undo([] { return dlp_define_row_col(0); });
  if (word_is(k, "column")) return with_undo([] { return dlp_define_row_col(1); });
  // Tells the define command that the keyword is not handled here, so it goes on to its next
  // reader; a failed definition must therefore not return -2.
  return -2;
}

namespace {

// Deletes the named rows, columns or clusters the rest of the line gives,
// as one step of "undo" named after the command and the kind.
int delete_named_ic_rows(const char* command_word, const char* k) {
  if (!is_ic_mode()) return -2;
  const int kind = word_is(k, "row") ? 0 : word_is(k, "column") ? 1 : word_is(k, "row_column_cluster") ? 2 : -1;
  // Unknown kinds leave before the undoable command is opened, so no empty command is begun for
  // them.
  if (kind < 0) return -2;
  static const char* const names[2][3] = {{"forget row", "forget column", "forget row_column_cluster"},
                                          {"delete row", "delete column", "delete row_column_cluster"}};
  // The first index is the command word and the second the kind: "forget" with "column" picks
  // names[0][1], "forget column".
  undoable_command command(names[word_is(command_word, "delete") ? 1 : 0][kind]);
  if (word_is(k, "row_column_cluster")) return command.finish(with_undo(dlp_delete_clusters));
  return command.finish(with_undo([k] { return dlp_delete_row_col(word_is(k, "row") ? 0 : 1); }));
}

}  // namespace

int forget_ic_kind(const char* k) { return delete_named_ic_rows("forget", k); }
int delete_ic_kind(const char* k) { return delete_named_ic_rows("delete", k); }

// The kind must be 0 to 3, as it indexes the names unchecked. Clusters are 3 here, not 2 as in
// delete_named_ic_rows; 2 is passed on to dlp_delete_all_row_col like 0 and 1.
int delete_all_ic_rows(int kind) {
  if (!is_ic_mode()) return -2;
  static const char* const names[] = {"delete all rows", "delete all columns", "delete all row_columns",
                                      "delete all row_column_cluster"};
  undoable_command command(names[kind]);
  return command.finish(with_undo([kind] {
    if (kind == 3) dlp_delete_all_clusters();
    else dlp_delete_all_row_col(kind);
    // The lambda reports success whichever deletion ran, even if there was nothing to delete.
    return 0;
  }));
}
