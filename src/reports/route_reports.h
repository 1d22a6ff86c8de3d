// Reports over routing state (ports, conduits, global routing, conflicts,
// corners, the demand histogram).
#pragma once

int report_port(const char* destination, void* = nullptr);
int report_ioport(const char* destination, void* = nullptr);
int report_conduit(const char* destination, void* = nullptr);
int report_gr_blk_pin(const char* destination, void* = nullptr);
int report_groute_layer_direction(const char* destination, void* = nullptr);
int report_groute_failure(const char* destination, void* = nullptr);
// The argument is non-null for the selected nets only.
int report_groute_length(const char* destination, void* selected_only = nullptr);
// The violation kinds listed are those of the working check types.
int report_conflict(const char* destination, void* = nullptr);
int report_corners(const char* destination, void* = nullptr);
int report_histgram(const char* destination, void* = nullptr);
// The connections still to route, net by net, with both ends located.
int report_unconn(const char* destination, void* = nullptr);
