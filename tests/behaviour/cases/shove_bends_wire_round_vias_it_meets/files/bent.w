(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 1)
# Net A 
 (wire (path TOP 10  200 500 672 500 672 442
     728 442 728 500 1200 500)
    (net A ))
# Net B 
 (wire (path BOTTOM 10  700 520 1000 520)
    (net B ))
   (via via30 700 520 (net B ))
# Net C 
 (wire (path BOTTOM 10  700 470 1000 470)
    (net C ))
   (via via30 700 470 (net C ))
# Net F 
 (wire (path BOTTOM 10  700 565 1000 565)
    (net F ))
   (via via30 700 565 (net F ))
)
