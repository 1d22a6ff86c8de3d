(gwiring
 (resolution mil 10)
# Both nets' pins lie in a row, A B C and D E F, their connections joining
# neighbours.  N1's global wire names only A and ends at C over the board's
# top; N2's names no pin and runs from D to F under the row on BOTTOM.
  (gwire (connect (terminal pin A-1))
    (gpath (layer TOP) 600 1500 4000 1500 8500 8500 8500 8500 4000))
  (gwire (net N2)
    (gpath (layer BOTTOM) 200 1500 1500 1500 600 8500 600 8500 1500))
)
