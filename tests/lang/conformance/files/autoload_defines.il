procedure(alDefined(x) x * 10)
