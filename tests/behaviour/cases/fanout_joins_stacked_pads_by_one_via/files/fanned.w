(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
   (via via30 5000 5000 (net A )
    (attr fanout))
# Net B 
 (wire (path BOTTOM 100  14500 5000 14000 5000)
    (net B )
    (attr fanout))
 (wire (path TOP 100  14000 5000 14000 5500)
    (net B )
    (attr fanout))
   (via via30 14000 5000 (net B )
    (attr fanout))
   (via via30 14000 5500 (net B )
    (attr fanout))
# Net C 
 (wire (path TOP 100  5000 2000 5000 2500)
    (net C )
    (attr fanout))
 (wire (path BOTTOM 100  5000 2000 5500 2000)
    (net C )
    (attr fanout))
   (via via30 5000 2500 (net C )
    (attr fanout))
   (via via30 5500 2000 (net C )
    (attr fanout))
)
