# Four routing layers and no plane: GND becomes a power net by the supply
# mark of C1-2, but no plane or pour of it stands anywhere, so a via at one
# of its pads would meet no copper of GND.  Its four pads are left to the
# router (four failures, no GND via in the escapes); the signal pads of
# VCC and SIG1 are escaped as ever.  The route then joins GND pad to pad.
assign_supply GND (pin C1-2)
fanout
write wire escapes.w
route 10
clean 2
quit
