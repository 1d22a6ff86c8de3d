(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net N2 
 (wire (path TOP 100  1500 1500 8500 1500)
    (net N2 ))
)
(gwiring 
 (resolution mil 10)
  (gwire (gpath (layer TOP) 600 8500 4000 8500 8500 1500 8500 1500 4000)
    (connect (terminal pin B-1) (terminal pin A-1)))
  (gwire (gpath (layer TOP) 598 1500 1500 8500 1500)
    (connect (terminal pin C-1) (terminal pin D-1)))
)
