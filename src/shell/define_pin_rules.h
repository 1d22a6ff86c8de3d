// The IC pin-optimisation rules that "define" and "forget" give images,
// components and their pins: (image name (pin_assignment ...)),
// (instance name (pin_assignment ...)), (image_pin name (pin names)
// (pin_constraint ...)) and (instance_pin ...).  Each change is one step
// of "undo".
#pragma once

// The definition for the define keyword: 0, 1 after the report, or -2 when
// the keyword is not one of these or the design is no IC design.
int define_pin_rule_keyword(const char* keyword);
// The same for the forget kinds, in any mode, inside a command of their own.
int forget_pin_rule_kind(const char* kind);
