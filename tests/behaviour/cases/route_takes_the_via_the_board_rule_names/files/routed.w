(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net SIG 
 (wire (path BOTTOM 100  15300 5000 16000 5000)
    (net SIG ))
 (wire (path TOP 100  4000 5000 15300 5000)
    (net SIG ))
   (via via40 15300 5000 (net SIG ))
)
