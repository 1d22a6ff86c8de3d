(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net OPEN 
 (wire (path TOP 60  5000 15000 5260 15000)
    (net OPEN )
    (attr fanout))
   (via via20 5260 15000 (net OPEN )
    (attr fanout))
)
