x = car(1)
