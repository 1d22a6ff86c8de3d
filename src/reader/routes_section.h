// Routes files: routed wiring per net with its own resolution, padstacks
// and via arrays, read as a (routes ...) section of a session, as a body of
// a wires file and by the read routes command.
#pragma once

#include <vector>

struct net_typ;

// Reads the sections of a routes list after its keyword "routes", up to and
// including its ")".  present: set when routing data were found.  0 when
// the list ended at ")".
int read_routes_file(int options, bool* present);
// The open file's "(" "routes" and then read_routes_file, the count of net
// terminals; closes the file.
int read_route_descriptor(int options, bool* present);
// The read routes command: full read, or the incremental update that only
// replaces what the file names.  0, or 1 after the report.  opened: set
// when the file could be opened (nothing of the design changed otherwise);
// present: set when it held routing data.  The caller rebuilds the routing
// view over what was read.
int read_routes_command(const char* path, int options, bool* opened = nullptr, bool* present = nullptr);
int read_routes_update(const char* path, int options, bool* opened = nullptr, bool* present = nullptr);
// The nets the last update named (their updated marks), until
// end_routes_update clears them.
std::vector<net_typ*> routes_updated_nets();
void end_routes_update();
