(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net ACROSS 
 (wire (path TOP 100  2400 15000 2400 11690 17600 11690
     17600 15000)
    (net ACROSS ))
)
