(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net SIG1 
 (wire (path TOP 100  5400 5000 9000 5000)
    (net SIG1 ))
 (wire (path BOTTOM 100  9000 5000 12600 5000)
    (net SIG1 ))
   (via via_top_mid 9000 5000 (net SIG1 ))
   (via via_mid_bottom 9000 5000 (net SIG1 ))
# Net SIG2 
 (wire (path TOP 100  5400 10000 9000 10000)
    (net SIG2 ))
 (wire (path BOTTOM 100  9000 10000 12600 10000)
    (net SIG2 ))
   (via via_top_mid 9000 10000 (net SIG2 ))
   (via via_mid_bottom_40 9000 10000 (net SIG2 ))
)
