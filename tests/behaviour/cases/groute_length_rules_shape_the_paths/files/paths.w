(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
)
(gwiring 
 (resolution mil 10)
  (gwire (gpath (layer TOP) 1998 15000 5000 5000 5000)
    (connect (terminal pin B1-1) (terminal pin A1-1)))
  (gwire (gpath (layer TOP) 1998 15000 15000 15000 15000)
    (gpath (layer BOTTOM) 1998 15000 15000 15000 17000)
    (gpath (layer TOP) 1998 15000 17000 5000 17000)
    (gpath (layer BOTTOM) 1998 5000 17000 5000 15000)
    (gpath (layer TOP) 1998 5000 15000 5000 15000)
    (connect (terminal pin B2-1) (terminal pin A2-1)))
)
