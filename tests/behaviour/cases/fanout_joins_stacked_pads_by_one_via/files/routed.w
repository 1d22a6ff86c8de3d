(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
   (via via30 5000 5000 (net A )
    (attr fanout))
# Net B 
 (wire (path TOP 100  14000 5000 14000 5500)
    (net B )
    (attr fanout))
 (wire (path BOTTOM 100  14000 5500 14000 5000 14500 5000)
    (net B ))
   (via via30 14000 5500 (net B )
    (attr fanout))
# Net C 
 (wire (path TOP 100  5000 2000 5500 2000)
    (net C ))
 (wire (path BOTTOM 100  5000 2000 5500 2000)
    (net C )
    (attr fanout))
   (via via30 5500 2000 (net C )
    (attr fanout))
# Net E 
 (wire (path TOP 100  5000 8000 5000 8301)
    (net E )
    (attr fanout))
 (wire (path BOTTOM 100  5000 8301 5000 8000)
    (net E ))
   (via via30 5000 8301 (net E )
    (attr fanout))
# Net D 
 (wire (path IN1 100  1000 8000 9000 8000)
    (net D )
    (type protect))
)
