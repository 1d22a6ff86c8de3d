// The one reader of placements: the (placement ...) section of a design, the
// placement file named at start-up or read by command, and the component
// and place statements of the define command.  Each component statement
// names an image and the components that are its instances, with their
// location, side, rotation, mirror, status and placement attributes.
#pragma once

#include <string>
#include <vector>

struct image_typ;
struct place_typ;
struct place_elec_typ;
struct user_property_typ;

// Who reads the placement, which decides how names and coordinates are
// taken.
struct placement_read_mode {
  // A design file's section: images are made empty when unknown (the
  // library defines them), components are made unbuilt and coordinates are
  // user units.
  bool design = false;
  // The define command: every component is new.
  bool define = false;
  // A placement file (coordinates as written, in database units): absent
  // components are made (install), or only present ones are touched.
  bool install = true;
  bool existing_only = false;
  // A session's section: without a place_control entry its angles are
  // rotate-first, as the session writer gives them (a placement file's are
  // mirror-first).
  bool session = false;
};

// After "(placement" in a design; in IC mode a placement file named at
// start-up replaces the section.  0, or 1 after the report.
int read_placement_section();
// The elements up to ")" (or the end of a nested file); the unit the body
// pushed is popped.
int read_placement_body(const placement_read_mode& mode);
// After "component" or "model": the image name and its place statements;
// the image through image_out.
int read_component(const placement_read_mode& mode, image_typ** image_out);
// After "place": 0 done, 1 error, 2 an existing component of a definition
// was skipped.
int read_place(const placement_read_mode& mode, image_typ* image, place_typ** out);

// The components the define command made, in order.
std::vector<place_typ*>& components_added_by_definition();

// read_placement_file flag: clear the changed marks after the read.
constexpr int kReadPlacementResetChanged = 0x20;
// 0 when the file was read; 1 after a report.
int read_placement_file(const char* path, int flags);
// Reads a mirror word: "y" 1, "x" 2, "xy" 3, "off" 4, and in the command
// form "reset" 8.  0 when one was read.
int parse_place_mirror(int* code, bool command_form);
// The same for a word already read.
int place_mirror_code(const char* word, int* code, bool command_form);

// The rotation a place statement stores, in hundredths of a degree, from
// the angle read: rounded by 1e-6 away from zero, whole degrees modulo 360
// and truncated hundredths, a negative result turned positive.
int stored_place_rotation(double degrees);

// The placement properties of a component after "property": (type ...)
// (value v) (height h [-1]) (power_dissipation p) (pin_model_name n) ...
// up to the closing ")"; any other entry is a named property, added to the
// list.  Every property read is marked given in the record.  With no
// family list the properties are a component's, to which no family
// belongs: one is reported and passed over; an image's families go into
// the list.  0, or 1 after the report.
int read_component_properties(place_elec_typ* e, user_property_typ** properties,
                              std::vector<std::string>* families = nullptr);
