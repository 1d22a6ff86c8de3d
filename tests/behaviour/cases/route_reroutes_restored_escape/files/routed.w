(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path BOTTOM 60  25000 6000 10600 6000 10600 10000)
    (net A ))
 (wire (path TOP 60  10600 10000 10600 10710 10000 10710
     10000 10000)
    (net A )
    (attr fanout))
   (via via20 10600 10000 (net A )
    (attr fanout))
# Net C 
 (wire (path TOP 60  10400 9600 10400 10400)
    (net C )
    (type protect))
)
