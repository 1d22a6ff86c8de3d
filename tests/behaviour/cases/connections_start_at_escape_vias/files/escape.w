(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net D0 
 (wire (path TOP 100  2000 2000 2000 1500)
    (net D0 ))
 (wire (path TOP 100  8000 2000 2000 2000)
    (net D0 )
    (attr bus))
   (via via20 2000 1500 (net D0 ))
# Net D1 
 (wire (path TOP 100  2000 2500 1400 2500)
    (net D1 ))
 (wire (path TOP 100  8000 2500 2000 2500)
    (net D1 )
    (attr bus))
   (via via20 1400 2500 (net D1 ))
# Net D2 
 (wire (path TOP 100  2000 3000 2000 3500)
    (net D2 ))
 (wire (path TOP 100  8000 3000 2000 3000)
    (net D2 )
    (attr bus))
   (via via20 2000 3500 (net D2 ))
)
