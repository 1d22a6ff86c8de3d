# Wiring read again over itself is found redundant and dropped, unless the
# named control skip_redundant_check asks that repeats be kept.
write wire once.w
read wires once.w
set skip_redundant_check on
read wires once.w
write wire twice.w
quit
