(wiring
 (resolution um 10)
# The end of the first wire lies inside the copper of the second wire's
# end and beside the third wire's line, 2.8 um off it, and the second wire
# lies along the third: reading this must not lay the 2.8 um between them.
 (wire (path B.Cu 1500  9212 -10000 9212 1955 3452 1955 3452 -2369) (net N))
 (wire (path B.Cu 1500  3480 -2195 3480 1955) (net N))
 (wire (path B.Cu 1500  3480 1955 3480 -6250) (net N))
 (wire (path B.Cu 1500  4979 9248 4979 1955 3480 1955) (net N))
)
