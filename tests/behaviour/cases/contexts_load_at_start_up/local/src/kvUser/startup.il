load("greet.il")
