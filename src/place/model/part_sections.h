// The part sections of a design file: the part library (logical parts with
// their pins and gates, their mapping onto components, images and physical
// parts, part files found in directories) and the part reference table.
#pragma once

// The body of (part_library ...) after its keyword; 0, or 1 on a syntax
// error.  The components of every part get their gates afterwards.
int read_part_library();
// The body of (part_reference_table ...) after its keyword; 0 or 1.
int read_part_reference_table();
// The body of a session's (swap_history ...) after its keyword: its swaps
// join the swap history that the next session carries on; 0 or 1.
int read_swap_history();
// The body of (component_group ...) after its keyword, up to its ")":
// the placement model keeps no group of a design file, so the section is
// taken as it stands and the sections after it are read; 0, or 1 when the
// file ends inside it.
int read_component_group();

struct pin_pair_request;
// The body of a net entry's add_pin_pair up to its ")" (or the end of the
// command): the two pins of the pair ("component-pin", or "selected" for
// the selected pins), (between pin [pin]) and (new_net name), a name no net
// has yet.  0, or 1 with the pin lists cleared.
int plc_read_pin_pair(pin_pair_request* request);
