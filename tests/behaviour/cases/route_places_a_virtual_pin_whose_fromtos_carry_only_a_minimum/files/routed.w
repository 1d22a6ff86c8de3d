(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net LONG 
 (wire (path TOP 100  10000 3000 10000 3918 2418 3918
     2418 3000 3000 3000)
    (net LONG ))
 (wire (path TOP 100  17000 3000 10000 3000)
    (net LONG ))
   (virtual_pin V1 10000 3000 (net LONG ))
# Net BOTH 
 (wire (path TOP 100  10000 11000 3000 11000)
    (net BOTH ))
 (wire (path TOP 100  17000 11000 10000 11000)
    (net BOTH ))
   (virtual_pin V2 10000 11000 (net BOTH ))
)
