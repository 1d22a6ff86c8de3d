(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
# Net A 
 (wire (path TOP 1800  10000 110000 10000 97156 83544 97156
     83544 38740 67955 38740 67955 42340)
    (net A ))
# Net B 
 (wire (path TOP 1800  61365 51886 61365 35138 110000 35138
     110000 110000)
    (net B ))
# Net C 
 (wire (path TOP 1800  71900 69000 71900 66059 63358 66059)
    (net C ))
 (wire (path BOTTOM 1800  71900 69000 71900 110000)
    (net C ))
 (wire (path TOP 1800  71900 110000 60000 110000)
    (net C ))
   (via via600 71900 69000 (net C ))
   (via via600 71900 110000 (net C ))
# Net D 
 (wire (path TOP 1800  50986 59308 10000 59308 10000 10000)
    (net D ))
# Net E 
 (wire (path TOP 1800  48687 86313 48687 72455)
    (net E ))
 (wire (path BOTTOM 1800  48687 86313 48687 10000)
    (net E ))
 (wire (path TOP 1800  48687 10000 110000 10000)
    (net E ))
   (via via600 48687 86313 (net E ))
   (via via600 48687 10000 (net E ))
)
