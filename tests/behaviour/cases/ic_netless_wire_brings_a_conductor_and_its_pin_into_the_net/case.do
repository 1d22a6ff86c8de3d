# A netless wire over a pin of net A crosses the metal bar of U1, whose
# image names no device type: the bar takes A and brings U1-2, which it
# touches, into A.  The same wire over the bar of the transistor Q1 leaves
# the bar and Q1-2 as they are: a device's metal is its own.
report network network.rpt
check
write wire extracted.w
quit
