// The names of special nets: those that hold copper read or left without a
// net are named "sp_net" and a number, and a new one takes a number no
// special net has.
#pragma once

// Whether a special net of the list has the name.
bool special_net_named(const char* name);
