(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net SIG 
 (wire (path M2 100  6800 2000 6850 2000 6850 5850)
    (net SIG ))
 (wire (path M1 100  2150 2000 6800 2000)
    (net SIG ))
   (via VA (va_config 1 1) 6800 2000 (net SIG ))
)
