(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net SIG3 
 (wire (path BOTTOM 100  2000 12000 4000 12000)
    (net SIG3 ))
)
