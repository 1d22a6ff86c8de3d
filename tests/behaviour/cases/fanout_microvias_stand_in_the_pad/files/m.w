(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net E 
 (wire (path TOP 60  10000 10000 10360 10000)
    (net E )
    (attr fanout))
   (via micro 10360 10000 (net E )
    (attr fanout))
# Net F 
   (via micro 10001 5000 (net F )
    (attr fanout))
)
