procedure(alSomethingElse() 1)
