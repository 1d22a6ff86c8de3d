write pin_placement c.pin
quit
