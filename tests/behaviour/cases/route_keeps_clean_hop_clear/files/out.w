(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path TOP 80  19550 5000 450 5000)
    (net A ))
# Net B 
 (wire (path TOP 80  10000 9450 10000 8730)
    (net B ))
 (wire (path BOTTOM 80  10000 8730 10000 4720)
    (net B ))
 (wire (path TOP 80  10000 4720 10000 550)
    (net B ))
   (via V24 10000 8730 (net B ))
   (via V24 10000 4720 (net B ))
)
