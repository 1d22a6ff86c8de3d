(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
)
(gwiring 
 (resolution mil 10)
  (gwire (gpath (layer BOTTOM) 998 8500 4500 8500 6500 7500 6500 7500 8500)
    (gpath (layer TOP) 998 7500 8500 1500 8500)
    (gpath (layer BOTTOM) 998 1500 8500 1500 4500)
    (connect (terminal pin B-1) (terminal pin A-1)))
)
