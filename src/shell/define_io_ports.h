// "define (io_port ...)": the port is queued for assignment, one step of
// "undo".
#pragma once

// 0, 1 after the report, or -2 for another keyword.
int define_io_port_keyword(const char* keyword);
// "forget all io_ports": the IO-port terminals go with their wiring and
// the ports waiting for assignment are dropped, one step of "undo".  0, 1 after the report, or -2 for another kind.
int forget_io_ports_kind(const char* kind);
// "assign_io_port": the pending ports become terminals of their nets, one
// step of "undo".  0.
int cmd_assign_io_port();
