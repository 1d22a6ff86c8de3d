// The project's own name server: a table of exported services and of
// interests in exports, kept for the messaging library of the programs of
// this machine.  It listens on 127.0.0.1 only, answers one request per
// connection, and checks an exporter that a checked look-up names by
// connecting to it with the port-check preamble.
#pragma once

#include <cstdint>

// Serves until the process ends; false when the port cannot be bound.
// Each request is logged on standard output when verbose.
bool name_server_run(uint16_t port, bool verbose);
