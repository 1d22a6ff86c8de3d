// The limit of a check as the rules write it, a comparison of a keyword with
// numbers (width < 3, 0.5 <= sep < 2), read from the form the reader makes.
#pragma once

#include <string>

#include "lang/core/il.h"
#include "verify/edge_checks.h"

namespace verify_rules {

// The keyword and the bounds (not scaled); false after a diagnostic.
bool parse_range(ilValue form, verify::range& r, std::string& keyword);
// Whether the form is a comparison the reader made of a relational operator.
bool is_relation(ilValue form);

}  // namespace verify_rules
