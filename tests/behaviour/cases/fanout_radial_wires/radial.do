# U is turned 45 degrees, V 90 degrees.  With radial wires every pin of U
# gets two stubs along its pad's long axis, ending at points on the wire
# grid, and its connections move to the nearer stub end; V's pins, on the
# axes, get none (they are fanned out to vias as usual).  The route joins
# the near stub ends and the stubs it did not use go at the pass's end;
# deleting the wiring takes the used stubs too.
fanout (radial_wires on)
write wire stubs.w
route 2
write wire routed.w
delete all wires (no_confirm)
write wire deleted.w
quit
