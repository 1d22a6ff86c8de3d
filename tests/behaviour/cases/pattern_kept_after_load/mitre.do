# The wire of S carries a sawtooth turn, which the design brought as a
# length pattern: the corner pass leaves it, where it cuts an ordinary V.
miter
write wire mitred.w
quit
