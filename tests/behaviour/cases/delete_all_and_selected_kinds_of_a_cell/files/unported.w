(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net IO 
 (wire (path M1 100  3000 3000 9000 3000)
    (net IO ))
)
