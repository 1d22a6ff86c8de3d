# The design holds notes after "#" at the start of a word: an indented line,
# notes after a list, a list commented out.  Names that begin with "#" are
# quoted; written back, they are quoted again, and the session reads back
# routed.
route 3
write session routed.ses
write wires routed.w
quit
