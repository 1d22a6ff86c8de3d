// Giving components another image while they stay where they are: the pins
// are made again from the new image, the pins of the design's own nets go
// back on those nets by name, the nets the old image's pins joined by
// themselves (must-join and serial-node nets) are offered to the new pins,
// and the wiring that hung on the old pins goes.  Recorded for undo.
#pragma once

#include <vector>

struct image_typ;
struct net_typ;
struct place_typ;

// Whether the component may leave the design, or lose its pins to an image
// change: a locked one only after a yes to okToDeleteLockedComp, a swapped
// one never in PCB designs, and none whose pin a fixed or protected wire
// holds (pinHasFixWire when reporting).
bool plc_may_delete_component(place_typ* component, bool report);

// A cell's new pins join their identical-pin groups (taking the spare
// made-up nets of must_join first; a net made up for a group that only
// bridges its pins goes again) and its netless serial-node pins take a
// spare of serial_node or a new net; the nets of its pins are added to nets
// (each once).  The spares left unused are the caller's to free.
void plc_relink_component_pins(place_typ* component, std::vector<net_typ*>& nets, std::vector<net_typ*>& must_join,
                               std::vector<net_typ*>& serial_node);

// The nets of the list that nothing uses any more (no terminal, no wire)
// leave the design, undoably; in mode 1 only must-join nets.  The nets
// that went.
std::vector<net_typ*> plc_free_empty_nets(const std::vector<net_typ*>& nets, int mode);

// Begin turns deferring on with no deferred nets; end turns it off and,
// with apply, breaks up every net deferred meanwhile.
void plc_defer_net_breakups(bool begin, bool apply);

// The change of one component; false when it is left alone (it has that
// image on a side already, or, with check, it may not lose its pins).  The
// nets its old pins had without being design-file pins are added to the
// two lists (each once).  With report the change is named (changeCompImage).
bool plc_change_component_image(place_typ* component, image_typ* image, std::vector<net_typ*>* must_join_nets,
                                std::vector<net_typ*>* serial_node_nets, bool check, bool report);

// Every component of the list takes the image; the nets of their new pins
// are broken into connections again (later, while deferring).
void plc_change_images(const std::vector<place_typ*>& components, image_typ* image, bool interactive);

// A session's placement gives the component the image it was changed to:
// the same change, without asking or naming it.
void plc_take_session_image(place_typ* component, image_typ* image);

// An image whose components are placed is defined again (a session's
// library): before the old definition goes, its components' pins and
// conductors go, the nets of the design's pins kept by name; once the new
// definition is read, the components are built from it again where they
// stand, the kept nets taking the new pins of those names (a name the new
// definition lacks leaves its net without the pin).
void plc_set_aside_image_components(const image_typ* image);
void plc_rebuild_image_components(const image_typ* image);

// "change component_image IMAGE (component NAME ... | selected)", after the
// kind word: 0 when read, 1 when the command fails.
int plc_change_component_image_cmd();
int change_component_image();
