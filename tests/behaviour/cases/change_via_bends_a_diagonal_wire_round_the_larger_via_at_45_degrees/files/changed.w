(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net C 
 (wire (path TOP 100  1000 1000 3572 3572 3444 3700
     4300 4556 4428 4428 7000 7000)
    (net C ))
# Net V 
 (wire (path BOTTOM 100  4300 3700 8000 3700)
    (net V ))
   (via viaB 4300 3700 (net V ))
)
