(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path TOP 100  3000 3000 15000 3000)
    (net A )
    (type protect))
# Net B 
 (wire (path TOP 100  3000 3600 3000 4280 15000 4280
     15000 3600)
    (net B ))
# Net C 
 (wire (path TOP 100  3000 8600 3000 9280 15000 9280
     15000 8600)
    (net C ))
# Net D 
 (wire (path TOP 100  3000 8000 15000 8000)
    (net D )
    (type protect))
)
