tlA = 1
tlB = list(tlA 2)
tlC = list(tlB)
