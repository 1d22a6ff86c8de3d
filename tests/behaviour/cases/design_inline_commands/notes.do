# Each append writes one line; left and right alignment lead it with their
# code, and the quotes around a text are not written.
create notes.txt
append # plain line
append (left) # "quoted"
append (right) # right text
append (center) # centred
