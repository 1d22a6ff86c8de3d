(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net S2 
 (wire (path TOP 60  10707 9293 10962 9038)
    (net S2 )
    (attr fanout))
   (via via20 10962 9038 (net S2 )
    (attr fanout))
# Net S5 
 (wire (path TOP 60  10707 10707 10962 10962)
    (net S5 )
    (attr fanout))
   (via via20 10962 10962 (net S5 )
    (attr fanout))
# Net S8 
 (wire (path TOP 60  9293 10707 9038 10962)
    (net S8 )
    (attr fanout))
   (via via20 9038 10962 (net S8 )
    (attr fanout))
# Net S11 
 (wire (path TOP 60  9293 9293 9038 9038)
    (net S11 )
    (attr fanout))
   (via via20 9038 9038 (net S11 )
    (attr fanout))
)
