# U-1 is escaped 200 mil up to a via of the plane; a plain wire joins it to
# U-2, and another joins the via to U-3.  That wiring is not the escape's:
# it holds both the pad and the via, so the rip-up of the 200 mil escape,
# too long for escapes of at most 60 mil, takes nothing whole.  The escape
# wire alone is taken back (the via still carries U-3 to the plane), and
# U-1, which U-2's wire no longer joins to the plane, gets a short escape
# of its own.  The second fanout finds every escape good.
read wires escapes.w
fanout (pin_type power) (max_len 60)
check
write wire after.w
fanout (pin_type power) (max_len 60)
write wire again.w
quit
