(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
)
(gwiring 
 (resolution mil 10)
  (gwire (gpath (layer TOP) 600 1500 4000 1500 8500 8500 8500 8500 4000)
    (connect (terminal pin A-1) (terminal pin C-1)))
  (gwire (gpath (layer BOTTOM) 200 1500 1500 1500 600 8500 600 8500 1500)
    (connect (terminal pin D-1) (terminal pin F-1)))
)
