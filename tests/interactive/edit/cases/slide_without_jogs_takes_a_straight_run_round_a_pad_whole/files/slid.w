(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path TOP 100  500 1000 2200 1000 4200 3000
     4544 3000 4800 2744 5056 3000 8000 3000)
    (net A ))
# Net B 
 (wire (path TOP 100  500 5000 2200 5000 4200 7000
     4200 7656 5256 7656 5256 7000 8000 7000)
    (net B ))
)
