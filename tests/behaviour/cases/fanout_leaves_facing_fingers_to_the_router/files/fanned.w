(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net C 
 (wire (path TOP 100  13000 1000 13500 1000)
    (net C )
    (attr fanout))
   (via via30 13500 1000 (net C )
    (attr fanout))
)
