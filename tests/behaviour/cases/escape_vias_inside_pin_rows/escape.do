# A 24-pin part with a row of pins along its top and bottom edges on a
# horizontal layer: escape takes each pin out with a short straight wire
# to a via on a line inside the rows, marked as fanout.
escape
write wire escaped.w
quit
