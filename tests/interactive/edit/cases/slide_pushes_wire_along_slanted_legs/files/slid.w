(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path TOP 100  1000 1000 2500 2500 3500 2500
     5000 1000)
    (net A ))
# Net C 
 (wire (path TOP 100  3000 4000 3000 2680 2425 2680
     2365 2620 2150 2620)
    (net C ))
)
