// The task listing of a compiled rules file: each task written back as the
// rule statement that would make it, so that a listing reads as rules.
#pragma once

#include <string>
#include <vector>

#include "verify/rule_program.h"

namespace verify {

// A layer list as rule text: a derived layer by its name, a technology
// layer by its name in double quotes, each followed by a blank.
std::string vcLayerListText(const rule_program& program, const std::vector<int>& layers);
// A range in rule syntax, its values divided by the keyword's unit (the
// scale squared for area, 1 for ignore, keep and angle, else the scale).
std::string vcPrintRange(const range& r, const char* keyword, double scale);
// The word of a relation of edges, or of a measurement's pair, and a blank.
const char* edge_relation_word(edge_relation r);
// One task as rule text (several lines for none; each line ends in a
// newline); amounts and bounds in user units at the scale given.
std::string vcWriteTask(const rule_program& program, const task& t, double scale);
// A calculation in infix form, as the rules write it; "" when its postfix
// nodes do not make one expression.
std::string vcCalcWrite(const rule_program& program, const std::vector<calc_node>& nodes);
// The symbol of an operator code (175 plus ... 199 fmod), or null.
const char* vcCalcOperatorName(int code);
bool vcCalcBinary(int code);
// The listing: ";# n" and the task's rule text for every task (mode 2);
// another mode is refused with a warning and lists only the numbers.
std::string vcPrintTasks(const rule_program& program, double scale, int mode);

}  // namespace verify
