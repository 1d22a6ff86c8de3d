(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net C 
 (wire (path TOP 100  3000 3600 3000 4280 6300 4280
     6300 3600)
    (net C ))
# Net D 
 (wire (path TOP 100  3000 3000 10000 3000)
    (net D )
    (type protect))
)
