(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 1)
# Net A 
 (wire (path TOP 10  200 500 1200 500)
    (net A ))
# Net C 
 (wire (path TOP 10  100 530 1300 530)
    (net C )
    (type protect))
# Net D 
 (wire (path TOP 10  100 470 1300 470)
    (net D )
    (type protect))
# Net E 
 (wire (path BOTTOM 10  300 800 600 800)
    (net E ))
# Net F 
 (wire (path BOTTOM 10  450 700 450 900)
    (net F ))
)
