(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
# Net A 
 (wire (path TOP 1800  53255 98000 10000 98000 10000 110000)
    (net A ))
 (wire (path BOTTOM 1800  53255 98000 53255 44140)
    (net A ))
 (wire (path TOP 1800  53255 44140 67055 44140)
    (net A ))
   (via via600 53255 98000 (net A ))
   (via via600 53255 44140 (net A ))
# Net B 
 (wire (path TOP 1800  110000 110000 73518 110000 73518 62204
     65657 54343)
    (net B ))
# Net C 
 (wire (path TOP 1800  60000 110000 67700 110000 67700 64258
     64547 64258)
    (net C ))
# Net D 
 (wire (path TOP 1800  54343 65657 62202 73516 62202 81263
     10000 81263 10000 10000)
    (net D ))
# Net E 
 (wire (path TOP 1800  110000 10000 28786 10000 28786 66766
     44429 66766)
    (net E ))
)
