// "define (io_port ...)": the port is queued for assignment, one step of
// "undo".
#pragma once

// 0, 1 after the report, or -2 for another keyword.
int define_io_port_keyword(const char* keyword);
