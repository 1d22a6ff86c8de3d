(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path TOP 60  25000 6000 10690 6000 10690 11830
     10000 11830 10000 10000)
    (net A ))
# Net C 
 (wire (path TOP 60  10400 9200 10400 10800)
    (net C )
    (type protect))
)
