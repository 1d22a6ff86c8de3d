tlFirst = 1
undefinedFunctionHere(1)
tlThird = 3
