(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 1)
# Net A 
 (wire (path TOP 10  1388 500 1388 498 12 498
     12 500)
    (net A ))
# Net B 
 (wire (path TOP 10  100 530 393 530 393 517
     1300 517 1300 530)
    (net B ))
)
