// The PCB rule as a test found it, put back when the test ends, with the
// undo history and the class-pair tables cleared: commands under test
// change design-wide state that outlives the test's own design.
#pragma once

#include "rules/class_pair_rules.h"
#include "database/rule_holders.h"
#include "database/rule_record.h"
#include "shell/rule_edit.h"
#include "undo/undo_commands.h"

struct design_rules_keeper {
  rule_typ* saved = detached_copy(&design_default_rule());

  design_rules_keeper() = default;
  design_rules_keeper(const design_rules_keeper&) = delete;
  design_rules_keeper& operator=(const design_rules_keeper&) = delete;
  ~design_rules_keeper() {
    clear_undo_history();
    rule_typ::clear(&design_default_rule());
    rule_typ::copy_deep(&design_default_rule(), saved);
    own_segment_lists(&design_default_rule());
    free_scratch_rule(saved);
    reset_class_pair_rules();
  }
};
