(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net SIG1 
 (wire (path TOP 100  5400 5000 6000 5000 6000 6000)
    (net SIG1 ))
 (wire (path TOP 100  9000 7750 11500 7750)
    (net SIG1 ))
 (wire (path TOP 100  9000 7750 9000 5600 4600 5600
     4600 6200)
    (net SIG1 ))
   (via via_rect 4600 6200 (rotate 90) (net SIG1 ))
)
