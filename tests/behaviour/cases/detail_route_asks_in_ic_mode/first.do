route 1
