// The bodies of the library's (padstack ...) and (via_image ...) items and
// of (via_array_template ...): the pad shapes of each layer with their
// reduced shapes and windows, the attach, via-site, rotate, absolute, rule,
// unit and property items, and the cuts of a via made of several cuts.
#pragma once

struct pad_outline_typ;
struct padstack_typ;
struct shape_typ;

// After the padstack's name up to its ")": the pad shapes come back through
// shapes; the reduced shapes are stored on the padstack.  0, or 1 after the
// report.
int read_padstack_body(padstack_typ* padstack, shape_typ** shapes);
// The contents of one (shape ...) after its keyword, up to its ")": the
// pad shapes and the reduced shapes of the item, and whether the pad
// shapes may be connected to ((connect off) says no).  When the pieces of a
// polygon pad lose copper, outline (if given) receives the polygon's corners.
int read_pad_shape(shape_typ** shapes, shape_typ** reduced, bool* connectable, pad_outline_typ* outline = nullptr);
// (attach ...) and (via_site ...) after their keyword, also for the
// padstack form of the define command.
int read_attach(padstack_typ* padstack);
int read_via_site(padstack_typ* padstack);
// (property (name value) ...) after its keyword: properties of kind via.
int read_via_properties(padstack_typ* padstack);
// The define command's "<name> {(via_site ...) | (attach ...)}".
int read_define_padstack();
// What that form changes, of every padstack as it is now, for undo.
class state_snapshot;
state_snapshot* capture_padstack_definitions();
// After the template's name up to its ")".  The padstack is the template's.
int read_via_array_template(padstack_typ* padstack);
