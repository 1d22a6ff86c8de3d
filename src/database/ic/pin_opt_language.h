// The two pin-optimisation rule descriptors of "define" and "forget": the
// "pin_constraint" of pins and io ports and the "pin_assignment" of images
// and components, read from the current token source after their keyword
// up to and including the ")" that closes them.  A descriptor is applied
// only when it was read whole.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct PinAssignment;
struct PinOptPin;
struct term_typ;

// 0, or 1 after the report.  With io_port_mode the record goes to out
// instead of the pins; each pin gets the rule in place of its old one.
int parse_pin_constraint(const std::vector<term_typ*>& pins, std::unique_ptr<PinOptPin>* out, bool io_port_mode);
// Targets are images, or components with for_components; a target's
// record takes the keywords given over its own.
int parse_pin_assignment(const std::vector<void*>& targets, bool for_components);
// The targets' records go; then the closing ")" is expected (1 without a
// message otherwise).
int forget_pin_assignment(const std::vector<void*>& targets, bool for_components);
int forget_pin_constraint(const std::vector<term_typ*>& pins);
// "on" or "off", and a whole number not below 0, each the value of the
// keyword named in the reports: 0, or 1 after the report.
int read_pin_option_on_off(bool* bit, const char* keyword);
int read_pin_option_count(int32_t* count, const char* keyword);
// The keywords shared with the pin_optimization options: 0 done, 1 failed
// (reported), -1 not one of them (not reported).
int parse_pin_option_keyword(PinAssignment* record, const char* keyword, bool options_mode);
