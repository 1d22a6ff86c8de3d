// The property forms of "forget": user properties removed from images,
// components, pins, IO ports, nets, layers, vias and the design.
#pragma once

// The form named by the word after "forget": its result, or -2 when the
// word names no property form.
int forget_property_form(const char* kind);
