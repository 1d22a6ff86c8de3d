// The padstack and via reports of the report command.
#pragma once

// (destination, argument) -> 0, or 1 when the report cannot be written.
int report_padstack(const char* destination, void* argument);
int report_vias(const char* destination, void* argument);
