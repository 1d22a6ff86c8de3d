# GND's pour covers the middle of BOT; SIG's pads lie on BOT above and
# below it and a keepout closes TOP between them, so SIG runs straight
# through the pour.  The pour is poured again around SIG's wire and falls
# into two pieces, one under each GND pin: GND is joined by a wire over TOP,
# round the keepout, and nothing is a conflict.
route 10
clean 2
check
write wires out.w
quit
