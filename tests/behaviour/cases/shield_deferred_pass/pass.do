# With shielding deferred the route leaves the signal net bare; the shield
# word builds its shields over the whole design and turns the deferral off,
# and a second shield pass finds nothing left to build.
route 10
write wire bare.w
shield
check
write wire shielded.w
shield
write wire again.w
quit
