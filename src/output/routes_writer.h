// The routes file that hands routing back to a host CAD system: the parser
// settings it gave, the layers, the via padstacks used and per net the
// wires and vias; also the routing body of a session, and the route
// descriptor file that lists the route files written in the run.
#pragma once

#include <cstdio>

// The write routes command's entry: 0 on success (also when declined), 1
// after errWriteFile.
int save_routes(const char* name, int flags);
// The file: frame, body, infoWriteFile "Routing".
int write_routes_file(const char* name, int flags);
// The whole " (routes" body; 0 or 1.
int write_routes_header(FILE* stream, int flags);
// Adds the file to the run's route file list and rewrites the descriptor
// file named by -rted (nothing without it).  0 or 1.
int write_route_descriptor_file(const char* name);
// Whether -quit must wait because -rted was given and no route file was
// written (noRouteWritten has then been reported).
bool no_route_written_check();
// Forgets the run's route file list (tests).
void reset_route_file_list();
