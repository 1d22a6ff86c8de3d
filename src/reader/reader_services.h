// Services that every section reader of the design file and of its sister
// files (placement, wires, routes, session) shares: coordinates in the
// file's unit or in a section's own resolution, the precision grid, shape
// lists, and the nets and terminals that carry read shapes.
#pragma once

#include <cstdint>
#include <set>
#include <string>

struct image_typ;
struct link_typ;
struct net_typ;
struct place_typ;
struct shape_typ;
struct term_typ;

// -- coordinates ----------------------------------------------------------------------
// Outside a section resolution a coordinate is a number in the current user
// unit; inside one (section-integer mode, reader_scaling_flag of the units,
// set from scale_for_unit) an integer scaled by reader_scale_factor when it
// is above 0, truncated, then snapped to the precision grid.  Each reader
// returns 0 on success; the checked forms report the token with the
// descriptor's name.
extern double reader_scale_factor;
int read_point(int32_t* x, int32_t* y);
int read_point_checked(int32_t* x, int32_t* y, const char* descriptor);
int read_coord_checked(int32_t* out, const char* descriptor);
int read_coord(int32_t* out);
// A negative dimension becomes -1 (section-integer mode keeps it).
int read_nonneg_coord(int32_t* out);
// Placement files write database units of the design that wrote them: two
// numbers taken as they stand, scaled by reader_scale_factor while a
// section resolution is in force.
int read_scaled_point(int32_t* x, int32_t* y);
// The value moved away from zero by half the precision grid and cut down
// to a multiple of it; unchanged while there is no grid.
int32_t snap_to_precision(int32_t value);
// Leaves section-integer mode (the end of a section with its own resolution).
void end_section_resolution();
// A (unit name) or (resolution name n) statement of a section after its
// keyword, up to its ")": the unit is pushed the first time in the section
// (unit_pushed tells) and set after; a resolution also starts
// section-integer mode.  With apply_unit clear a resolution leaves the unit
// alone.  0, or 1 after the report.
int read_section_unit(bool resolution, bool* unit_pushed, bool apply_unit);
// The unit and resolution of a body that may state its own (a library
// section, an image, a padstack): what the body pushes is popped and the
// section resolution in force before it is back when the scope ends.
struct section_unit_scope {
  bool pushed = false;
  bool saved_scaling;
  double saved_factor;
  section_unit_scope();
  ~section_unit_scope();
  section_unit_scope(const section_unit_scope&) = delete;
  section_unit_scope& operator=(const section_unit_scope&) = delete;
};
// Turns a pending command-line circle tolerance into database units.
void convert_pending_circle_tolerance();

// A file that a design names (nested section files, the bounds file):
// relative names are found in the design's directory.
std::string design_relative_path(const std::string& name);

// Passes over a list whose reader is not part of this version, up to its
// ")", after warning once per kind and name in a read that it is not read.  0 when
// the ")" was found.
int skip_unread_list(const char* kind, const char* name);
// Whether key is met for the first time in this design read (the warnings
// that name a thing once, not at every place it stands).
bool first_in_this_read(const std::string& key, std::set<std::string>* seen, unsigned* serial);
// A file that ends inside a section: unexpectedEOF with the section, and
// the reader names the file and the line where it ended.  Returns 1.
int report_section_cut(const char* section);

// -- lists ------------------------------------------------------------------------------
// Skips the rest of a list whose "(" was read, up to its ")"; 0 when found.
int skip_sexpr();
void append_shape(shape_typ** head, shape_typ* chain);
void append_shape_tracked(shape_typ** head, shape_typ** tail, shape_typ* chain);
// Sets a shape's owner; a zoned shape whose new kind selects another zone
// index moves to it.
void set_shape_owner_rezoned(shape_typ* shape, void* owner, int owner_kind);
void free_name_list(link_typ* list);

// Reads "(name value)" properties until the list's ")" into the list; an
// empty list reports optionMissing with the context and "property".
struct user_property_typ;
int read_user_properties(user_property_typ** list, const char* context);
// The rest of a "(property name value)" clause after its keyword, into the
// list (a name given before is replaced): an integer or a real value must
// be followed by ")"; any other value takes the words up to ")", one blank
// between each.  0, or 1 after the report.
int read_user_property(user_property_typ** list);

// -- nets and terminals -------------------------------------------------------------------
// Hangs the chain on the terminal (after its own shapes), puts the terminal
// on the net and makes it every shape's owner, with the owner kind when one
// is given (else the terminal kind 4).
void attach_shapes_to_term(term_typ* term, shape_typ* chain, net_typ* net, int owner_kind);
// The same for a command: its creation is recorded for undo.
net_typ* create_sp_net_undoable();
bool is_sp_net_name(const char* name);
// A net of that name made for the reader, optionally listed in reading
// order; it becomes the current net.
net_typ* new_reader_net(const char* name, bool add_to_list);
void set_current_net(net_typ* net);

// Reads a "boundary" list of a placement file after its keyword, up to its
// ")"; 0 on success.
int read_boundary_keepout();

// A pin reference "<component>-<pin>", split at its last "-" outside
// quotes: the component's pin, or none.  no_dash is set when the text has
// no "-" at all.
term_typ* find_pin_reference(const char* reference, bool* no_dash);

// The next entry of a list: 0 with the entry's keyword in token after its
// "("; -1 at the list's ")"; 1 after unexpectedEOF or expectedParens with the
// context.
int next_list_keyword(char* token, const char* context);
// The ")" that ends an entry; failedToGetToken with the context otherwise.
int read_list_close(const char* context);
// The ")" that ends a list: expectedParens with the token seen, or
// unexpectedEOF at the end of the input; 0 when it is there.
int expect_close(const char* context);
