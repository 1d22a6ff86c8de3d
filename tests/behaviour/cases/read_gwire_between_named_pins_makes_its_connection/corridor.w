(wiring
 (resolution mil 10)
 (wire (path TOP 100 1500 1500 4000 1500) (net N2))
 (wire (path TOP 100 4000 1500 8500 1500) (net N2))
)
(gwiring
 (resolution mil 10)
# N1's pins lie in a row, A B C; its connections join A to B and B to C.
# The global wire joins A to C over the board's top, which no connection
# does.
  (gwire (connect (terminal pin A-1) (terminal pin C-1))
    (gpath (layer TOP) 600 1500 4000 1500 8500 8500 8500 8500 4000))
# N2 is wired D E F already: no open connection lies on the way from D to
# F to give way, and the wiring stays as it is.
  (gwire (connect (terminal pin D-1) (terminal pin F-1))
    (gpath (layer BOTTOM) 200 1500 500 8500 500))
)
