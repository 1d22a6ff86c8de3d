// The property report: the user-defined and system properties of
// components, component pins, images, image pins and, in IC designs, io
// ports, layers, nets and vias, one table per kind.
#pragma once

#include <cstdint>

namespace property_kind {
constexpr uint32_t kComponent = 0x1, kComponentPin = 0x2, kImage = 0x4, kImagePin = 0x8;
constexpr uint32_t kIoPort = 0x10, kLayer = 0x20, kNet = 0x40, kVia = 0x80;
}  // namespace property_kind

// "report property [destination] (kind ...)", the words after "property":
// 0 when no kind was given (nothing is written), 1 for a word it does not
// know, else the result of report_properties.
int report_property();
// Writes the sections of the kinds (property_kind bits) to the destination,
// the report window or the kind's default file; 1 when the file cannot be
// opened.
int report_properties(const char* destination, uint32_t kinds);
