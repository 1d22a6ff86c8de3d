(image C (pin pad 1 0 0) (pin pad 2 0 100))
