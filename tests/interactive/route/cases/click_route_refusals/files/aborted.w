(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
   (wire 
    (net SIG1 )
    (type normal)
   )
)
