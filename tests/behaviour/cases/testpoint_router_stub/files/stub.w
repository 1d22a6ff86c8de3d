(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net HEMMED 
 (wire (path TOP 100  3000 5000 11000 5000)
    (net HEMMED ))
 (wire (path BOTTOM 100  3000 5000 5000 5000 5000 6000)
    (net HEMMED ))
   (via via30 5000 6000 (net HEMMED )
    (attr test))
# Net SHORT_REACH 
 (wire (path TOP 100  16000 5000 24000 5000)
    (net SHORT_REACH ))
# Net NO_ANTENNA 
 (wire (path TOP 100  29000 5000 37000 5000)
    (net NO_ANTENNA ))
# Net LOW 
 (wire (path TOP 100  1500 3000 3000 3000)
    (net LOW ))
 (wire (path TOP 100  3000 3000 12500 3000)
    (net LOW ))
   (via via30 3000 3000 (net LOW )
    (attr test))
# Net HIGH 
 (wire (path TOP 100  1500 7000 3000 7000)
    (net HIGH ))
 (wire (path TOP 100  3000 7000 12500 7000)
    (net HIGH ))
   (via via30 3000 7000 (net HIGH )
    (attr test))
# Net LOW2 
 (wire (path TOP 100  14500 3000 16000 3000)
    (net LOW2 ))
 (wire (path TOP 100  16000 3000 25500 3000)
    (net LOW2 ))
   (via via30 16000 3000 (net LOW2 )
    (attr test))
# Net HIGH2 
 (wire (path TOP 100  14500 7000 16000 7000)
    (net HIGH2 ))
 (wire (path TOP 100  16000 7000 25500 7000)
    (net HIGH2 ))
   (via via30 16000 7000 (net HIGH2 )
    (attr test))
# Net LOW3 
 (wire (path TOP 100  27500 3000 29000 3000)
    (net LOW3 ))
 (wire (path TOP 100  29000 3000 38500 3000)
    (net LOW3 ))
   (via via30 29000 3000 (net LOW3 )
    (attr test))
# Net HIGH3 
 (wire (path TOP 100  27500 7000 29000 7000)
    (net HIGH3 ))
 (wire (path TOP 100  29000 7000 38500 7000)
    (net HIGH3 ))
   (via via30 29000 7000 (net HIGH3 )
    (attr test))
)
