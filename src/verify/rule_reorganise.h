// Reorganisation of a compiled rules file's tasks: within each segment of
// the task list (one starts at the first task and one at the
// connectivity), a computation written twice is made once and read where
// the first is, and tasks that read the same inputs are folded into one
// (a chain of checks or results, devices on one recognition layer), so
// that the run scans those inputs once.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "verify/rule_program.h"

namespace verify {

// The operation code of a geometric task (113 to 116 the Booleans, 117
// the complement, 131 a sizing, 118 to 129 the relations, 31 to 44 the
// other operators by their task kinds), or 0 for a task that is not one;
// and the task kind of a code: the Booleans are one kind (28), as are
// sizing (29) and the selections by relation (30).
int operation_code(const rule_program& p, const task& t);
int operation_kind(int code);

// The text of a task that absorbs another: both texts, the second on a
// line of its own indented under the first, while together they hold at
// most 8000 characters (else the first stays); a task without text takes
// the other's.
void vcJoinTexts(std::string& into, const std::string& other);

// Rebuilds a model's terminal entries, which follow the old terminal
// layers, in the order of the new ones: a layer the model did not name
// gets an entry without names.
void vcReorderTerminals(const std::vector<int>& old_layers, const std::vector<int>& new_layers, device_model& model);

// Joins device task s into r when both are extractDevice statements (a
// transistor never joins) whose terminal layers share one at least and
// together make at most 15: r then declares every model of both over the
// union of their terminal layers.  False, changing nothing, otherwise.
// The recognition layer is the caller's to compare.
bool vcJoinDevices(task& r, task& s);

// In every task after the one at the place given, up to the end place
// (not included), the layer from is read as the layer to; the connectivity
// among them reads it so too, and the pin tags name it instead.
void vcRetarget(rule_program& program, size_t after, int from, int to, size_t end);

// The pass, run once a rules file has compiled: 1, or -1 when a step
// failed and the rules cannot run.
int vcReorganize(rule_program& program);

}  // namespace verify
