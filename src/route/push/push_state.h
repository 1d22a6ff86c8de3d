// Push-and-shove state that the geometry kernel feeds: while deletion
// recording is on, every destroyed shape's address goes into a set.
#pragma once

class ptrset;

extern bool push_deletion_recording;
ptrset& push_deletion_set();
