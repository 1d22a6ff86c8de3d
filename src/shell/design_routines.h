// Routines that the design commands share with the readers, the routers and
// the editors: the runner of pausable commands, the brackets of undoable
// edits, the grid value reader, the crossing clearance warning, the shadow
// display settings and the printout of a "set" option.
#pragma once

#include <cstdint>

#include "undo/undo_commands.h"

class state_snapshot;
struct net_typ;
struct rule_typ;

// Runs a command kind of the router as a pausable command: the line is
// journalled with the pausable marker and the pausable-command flag is set
// while the kind runs.  The kind's result.
int run_pausable_command(int kind);

// An undoable interactive edit named by the command text that causes it:
// the undo checkpoint, the conflict count made invalid meanwhile.
void begin_undoable_edit(const char* name);
// Ends the edit; the net, when given, is verified.
void end_undoable_edit(net_typ* net);
// The value of a grid (negative: -1) and its "(direction x|y)" and
// "(offset d)" groups up to a ")" (left unread) or the end of the line; the
// value and the offset go to both axes, or to the one the direction names.
// 0, or 1 after the report.
int read_grid_value(int32_t* value, int32_t* x, int32_t* y, int32_t* x_offset, int32_t* y_offset);
// After a grid option's "(": "direction x|y" (1 x, 2 y) or "offset d", and
// its ")".  0, or 1 after the report.
int read_grid_option(int* direction, int32_t* offset, bool* offset_given);

// In IC mode: warns once (xngClearRuleAffectRoutability) when a clearance of
// the new rule exceeds the old rule's.
void check_crossing_clearances(const rule_typ* new_rule, const rule_typ* old_rule, bool* warned, bool per_layer);

// The share of a colour left in a shadowed layer: 0.01 to 0.99, -1 unset.
extern double shadow_ratio_setting;
// Whether the shadow colours are shown.
extern bool shadow_display_on;
// Stores the ratio, limited to 0.01 .. 0.99; out of 0 .. 1 it is reported.
void set_shadow_ratio(double ratio);
// Switches the shadow display (and with store the control "shadow_mode").
void set_shadow_mode(bool on, bool store);

// While on, entering shapes into the zone index does not first recompile
// stale rules.
void set_rule_cache_deferral(bool on);

// After a command changed a net's definition (its pins, its wiring's
// states): its pins and links brought up to date, its connections made
// again from the copper as it stands, its structure checked.
void refresh_net_after_change(net_typ* net);

// "set name on|off" of a flag's value: on above 0 or below -1.
void report_set_value(const char* name, int value);

// Nets and components whose own highlight colour is no longer defined lose
// it; whether anything changed.
bool clear_stale_color_indices();
