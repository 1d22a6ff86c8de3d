// "pin_antenna": antenna data (per layer: gate area, perimeter, capacity,
// activity) attached to the pins of an image or the IO ports of a net, and
// "forget pin_antenna", which takes it off again.
#pragma once

// (image name) pin | (io_port_net net) port, then antenna clauses.  0, or
// 1 after the report; a failure changes nothing.
int cmd_pin_antenna();
// The same as part of a "define".
int define_pin_antenna();
// The same reference, then nothing (all antenna data) or the clauses to
// take off.
int cmd_forget_pin_antenna();
