(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path TOP 60  9000 4000 8540 4000)
    (net A ))
# Net B 
 (wire (path TOP 60  11000 4000 11460 4000)
    (net B )
    (attr fanout))
 (wire (path TOP 60  11000 10000 11460 10000)
    (net B )
    (attr fanout))
   (via via20 11460 4000 (net B )
    (attr fanout))
   (via via20 11460 10000 (net B )
    (attr fanout))
)
