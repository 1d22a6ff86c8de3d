(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path TOP 60  5000 5000 5000 5600)
    (net A )
    (attr fanout))
   (via via24 5000 5600 (net A )
    (attr fanout))
# Net B 
 (wire (path BOTTOM 60  2000 5780 4790 5780 4790 5810
     5210 5810 5210 5780 8000 5780)
    (net B ))
)
