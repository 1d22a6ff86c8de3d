(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net P5 
 (wire (path TOP 60  5000 10000 5310 10000)
    (net P5 )
    (attr fanout))
   (via via20 5310 10000 (net P5 )
    (attr fanout))
)
