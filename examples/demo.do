# The bundled example: what the program can do so far.
quit
