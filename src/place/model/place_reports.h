// The placement reports: images, swap history, rooms, clusters and power
// dissipation, and the property table other reports include.
#pragma once

#include <cstdio>

struct place_typ;
struct user_property_typ;

// A property list under its column heads; nothing for an empty list.
void print_property_table(FILE* stream, const user_property_typ* list);

// The component report's placement lines: its root image, part number,
// type, value, height, power dissipation and floor-plan memberships.
void print_component_part_info(FILE* stream, const place_typ* component);

// The lines the object information adds for a component, by kind: 1 its
// part data (part number, value, height, power dissipation, each when
// set), 2 its memberships (super cluster, floor-plan and piggy-back
// clusters, rooms), 3 a room (the object is a room_typ), 4 its location,
// side or mirror, and rotation.
void print_component_info_lines(int kind, const void* object);
// The lines a component's measure report takes from placement: kinds 1, 2
// and 4 of the above.
void component_report_lines(const place_typ* component);

// The chip component report's identical pins: its image's groups, a pin
// alone in its group with the join type its net's same-name list gives.
// Nothing for an image without groups.
void print_component_identical_pins(FILE* stream, const place_typ* component);
// The gates of the component's logical part with each pin's swap code;
// nothing for a component without gates.
void print_swappable_pins(FILE* stream, place_typ* component);

// The image report of the image of that name: its properties, the
// components made from it, its outline and its pins.  1 for an unknown
// image (invalidImages) or a file that cannot be written, else 0.
int report_image_by_name(const char* destination, const char* image_name);

// The room report: with own_report its title and selection lines, else the
// body alone as the placement rules report holds it.  0.
int report_rooms(FILE* stream, bool own_report);
// The cluster report.  0.
int report_clusters(FILE* stream);
// The power dissipation report: the components' sum, then the rooms with a
// heat limit or heat and the clusters whose components dissipate.  0.
int report_power(FILE* stream);

// Ends the open swap report: its closing rule, then the file takes its name
// and the user is told.  Nothing when none is open.
void close_swap_report();

// The placement report of that kind number (1 swap history, 2 rooms,
// 3 clusters, 6 interchanges, 7 placement status, 8 associations, 10 image
// families, 12 power dissipation) to the destination: "window", a file
// name, or empty for the kind's default file.  0, or 1 when the file could
// not be written; a kind without a report writes nothing and gives 0.  The
// swap history report stays open until "off" comes as its destination,
// another swap report starts or the run ends; a window gets it closed.
int placement_report(int kind, const char* destination);
