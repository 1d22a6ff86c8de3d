// The keepout descriptor, wherever it occurs (the structure of a design or a
// session, an image's keepouts and conductors), and the window descriptor
// that cuts an area out of a keepout or a plane.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "database/keepout_windows.h"

struct image_typ;
struct net_typ;
struct rule_typ;
struct shape_typ;

// How the caller wants the keepout read.
struct keepout_read_flags {
  bool own_net = false;        // a design keepout with a net of its own
  bool interactive = false;    // new keepouts are named "NewKeepout<n>"
  bool make_terminal = false;  // a terminal carries the shapes
  bool image = false;          // the keepout belongs to the image given
  bool zone_now = false;       // the shapes are zoned at once
  bool keep_polygons = false;  // complex polygons stay polygon objects
  // A sequence number names the design keepout the new one replaces, or
  // one deleted earlier (a session's structure, the define command).
  bool numbers_name_keepouts = false;
};

// The owner kind that a keepout keyword gives its shapes; 0 for a keyword
// that names no keepout.
int keepout_owner_kind(const char* keyword);
// Reads one keepout after its keyword, up to its ")".  The shapes read come
// back through out.  0, or 1 after the report.
int read_keepout(shape_typ** out, image_typ* image, const char* keyword, const keepout_read_flags& flags);
// A keepout's rule descriptor, after its word "rule", into the rule.  0,
// or 1 after the report.
int read_keepout_rule(rule_typ* rule);
// The clauses of a keepout's own rule that act on it (" (width N)
// (clearance N) (clearance N (type a_b)) ..."): its width and the
// clearances its shapes take (the cells of the kinds and the gaps), each
// length given by `length` (database units in a structure section, the
// command's unit in a definition).  A clearance given for every kind at
// once comes first and the kinds that differ from it follow, as the rule
// entry reads them back.
std::string keepout_rule_clauses(const rule_typ* rule, std::string (*length)(int32_t));
// Reads "(" shape ")": the window, a copy of the shape with owner kind 25.
int read_window(shape_typ** window);
// The last of the shapes one descriptor of an area gave, from s: a
// polygon's edges up to the one that closes it, a path's segments while
// they go on, or the shape alone.
shape_typ* area_descriptor_last(shape_typ* s);
// The area as rectangles with the windows cut out of each of its shapes
// (a rectangle, a polygon, a circle or a path, segment by segment); what no
// window meets is given back as it was.  The windows stay the caller's.
// Abutting pieces (copper) meet the window's edge and each other exactly;
// otherwise (a keepout) they keep a unit off the window.
shape_typ* cut_windows_from_area(shape_typ* shapes, const std::vector<shape_typ*>& windows, bool abutting);

// The window shapes read with an area: they go with the read, whichever way
// it ends (the cut keeps none of them).
struct read_windows : std::vector<shape_typ*> {
  read_windows() = default;
  read_windows(const read_windows&) = delete;
  read_windows& operator=(const read_windows&) = delete;
  ~read_windows();
};

// A round or path keepout given windows, as it was given: the cut makes
// such a shape pieces round its windows, and the writers give back the
// outline and its windows, not what the cut left, while the keepout's
// shapes are still those the read left.
struct keepout_outline {
  int kind = 0;  // CIRCLE or PATH; 0: none kept
  int zlo = 0, zhi = 0;
  int32_t width = 0;                                // a circle's diameter, a path's width
  std::vector<std::pair<int32_t, int32_t>> points;  // a circle's centre, a path's points
  std::vector<keepout_window> windows;
  uint64_t shapes_print = 0;  // of the shapes the read left
};

// A design keepout: its net (special, carrying one AREA terminal), its
// sequence number in reading order and the marks of its type and attributes.
struct design_keepout {
  net_typ* net = nullptr;
  int owner_kind = 0;
  int sequence = 0;
  bool numbered = false;  // the sequence number was given
  bool anonymous = false;
  // Made in this run by a command or a session, not read with the design:
  // it has no sequence number of the design's and goes by its name.
  bool user = false;
  // A keepout of the design that a numbered keepout of this run replaced.
  bool replaced = false;
  // Its outline was given as a rectangle: the writers keep that form while
  // the outline (made a polygon object for its windows) is still that box.
  bool rect_outline = false;
  uint32_t type_word = 0;
  uint32_t attr_word = 0;
  keepout_outline outline;
};
const std::vector<design_keepout>& design_keepouts();
// The design's keepout whose net this is, or none.
const design_keepout* design_keepout_of(const net_typ* net);
// The keepout's outline as given, while its shapes are still those the
// read left; null otherwise (none kept, or the shapes were edited since).
const keepout_outline* standing_outline(const design_keepout& k);
// The keepout's (type ...) and (attr ...) entries as the keepout reader
// reads them (" (type protect) (attr test)"); empty when it was given none.
std::string keepout_type_entries(const design_keepout& k);
// Gives the keepout of the net the next sequence number.
void number_design_keepout(net_typ* net);
// Forgets the design keepouts (a new load).
void reset_keepout_reader();
// Takes the keepout of the net off the design keepouts, when its net is
// about to be deleted.
void drop_design_keepout(net_typ* net);
// Whether the net's keepout came from the design file (it has the design's
// sequence number, whichever file gave its shapes since).
bool is_original_keepout(const net_typ* net);
// The design file's keepout of the net goes first among the deleted ones,
// when it is not there yet; the keepout itself stays.
void note_original_keepout_deleted(const net_typ* net);
// Replaces the design keepouts (undo puts a former list back).
void set_design_keepouts(const std::vector<design_keepout>& keepouts);

// Deletes a design keepout's net with undo records; the placement floor
// registers it at start-up.
extern void (*remove_keepout_net_hook)(net_typ* net);
// Deletes the design keepout of that sequence number and keeps the number
// as deleted, so that a later keepout may take it; false when no design
// keepout has it.
bool delete_numbered_keepout(int sequence);
// The numbers of a (deleted_keepout N ...) list, after its keyword, through
// its ")": each names a design keepout that goes.  With must_exist, a
// number no keepout has fails the read after a message; otherwise it is
// passed over.  0, or 1 after the report.
int read_deleted_keepouts(bool must_exist);
// The sequence numbers of the design's keepouts deleted in this run, each
// once, in the order deleted.
const std::vector<int>& deleted_keepout_numbers();
