(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net T 
 (wire (path TOP 100  5000 11000 1000 11000)
    (net T ))
 (wire (path TOP 100  1000 11000 1000 13000)
    (net T ))
 (wire (path TOP 100  13000 11000 5000 11000)
    (net T ))
 (wire (path TOP 100  19000 9000 13000 9000 13000 11000)
    (net T ))
 (wire (path TOP 100  19000 13000 19000 9000)
    (net T ))
 (wire (path TOP 100  1000 11000 1000 9000)
    (net T ))
   (virtual_pin V3 5000 11000 (net T ))
   (virtual_pin V4 13000 11000 (net T ))
)
