(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
# Net A 
 (wire (path TOP 1800  49300 48687 49300 42340 67955 42340)
    (net A ))
 (wire (path BOTTOM 1800  49300 48687 49300 110000)
    (net A ))
 (wire (path TOP 1800  49300 110000 10000 110000)
    (net A ))
   (via via600 49300 48687 (net A ))
   (via via600 49300 110000 (net A ))
# Net B 
 (wire (path TOP 1800  110000 110000 69014 110000 69014 60402)
    (net B ))
# Net C 
 (wire (path TOP 1800  60000 110000 60000 102300 63358 102300
     63358 67103)
    (net C ))
# Net D 
 (wire (path TOP 1800  38086 10000 10000 10000)
    (net D ))
 (wire (path BOTTOM 1800  38086 10000 38086 59309)
    (net D ))
 (wire (path TOP 1800  38086 59309 50986 59309)
    (net D ))
   (via via600 38086 10000 (net D ))
   (via via600 38086 59309 (net D ))
# Net E 
 (wire (path TOP 1800  110000 10000 110000 31500 28786 31500
     28786 66766 44429 66766)
    (net E ))
)
