ipValue = 6 + 1
