write pin_placement empty.pin
read pin_placement given.pin
write pin_placement a.pin
read pin_placement a.pin
write pin_placement b.pin
read pin_placement given_mm.pin
pin_optimization (use_dbu off)
write pin_placement user_units.pin
read pin_placement user_units.pin
write pin_placement from_user_units.pin
write session blocks.ses (include pin_placement)
read pin_placement blocks.ses
read pin_placement blocks.dsn
quit
