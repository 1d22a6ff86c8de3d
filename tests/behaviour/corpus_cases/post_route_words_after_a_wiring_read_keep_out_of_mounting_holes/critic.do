# Straight after the wiring is read, nothing has zoned the mounting holes'
# keepouts yet: the clean-up must see them before it straightens a wire.
critic
check
quit
