(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 1)
# Net A 
 (wire (path TOP 10  300 150 667 517 667 558
     708 558 900 750 1100 850)
    (net A ))
# Net C 
 (wire (path TOP 10  560 570 649 570 649 576
     690 576 690 800)
    (net C ))
# Net D 
 (wire (path TOP 10  560 590 631 590 631 594
     670 594 670 800)
    (net D ))
# Net E 
 (wire (path TOP 10  745 430 745 560)
    (net E ))
# Net F 
 (wire (path TOP 10  1200 150 1200 190)
    (net F )
    (attr fanout))
 (wire (path TOP 10  1200 400 1200 360)
    (net F )
    (attr fanout))
   (via via30 1200 190 (net F )
    (attr fanout))
   (via via30 1200 360 (net F )
    (attr fanout))
)
