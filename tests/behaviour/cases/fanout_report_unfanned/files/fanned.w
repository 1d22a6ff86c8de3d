(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net FENCED 
 (wire (path TOP 60  10311 10311 10311 10240 10000 10240
     10000 10000)
    (net FENCED )
    (attr fanout))
   (via via20 10311 10311 (net FENCED )
    (attr fanout))
# Net OPEN 
 (wire (path TOP 60  5000 15000 5000 15260)
    (net OPEN )
    (attr fanout))
   (via via20 5000 15260 (net OPEN )
    (attr fanout))
)
