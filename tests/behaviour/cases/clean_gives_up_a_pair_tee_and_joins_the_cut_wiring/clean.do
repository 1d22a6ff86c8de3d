# A pair of three pins a side, wired as the design file gives it: J1-J2
# side by side on the top layer, up under J2, and J2-J3 pin to pin without
# a via (P1 on the bottom layer, N1 on the top).  Keep-outs let no fat wire
# leave J2 on the bottom layer.  The clean pass rips each J2-J3 member and
# routes it again with its partner, whose string leaves the star's middle
# pin beside its J1-J2 wiring; the fat wire tees into the J1-J2 wiring at
# its corner, which cuts both members there.  P1's new way takes two member
# vias where its old one took none, so the pass gives that attempt up: the
# cuts go, and P1's and N1's J1-J2 wires are whole again before N1 is
# ripped.  N1's new way is shorter and stays, with the tee at the corner.
# (Had the cuts stayed, N1's attempt would have met them and teed in
# 80 mil higher up.)
check
clean 1
check
write wire tee.w
quit
