(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net LONE 
 (wire (path TOP 60  9000 10000 8540 10000)
    (net LONE )
    (attr fanout))
   (via via20 8540 10000 (net LONE )
    (attr fanout))
# Net ALONE 
 (wire (path TOP 60  11000 10000 11460 10000)
    (net ALONE )
    (attr fanout))
   (via via20 11460 10000 (net ALONE )
    (attr fanout))
)
