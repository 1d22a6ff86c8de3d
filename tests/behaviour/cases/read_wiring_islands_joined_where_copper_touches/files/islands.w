(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net CONTACT 
 (wire (path TOP 100  8000 7000 3100 7000)
    (net CONTACT ))
# Net SHORT 
 (wire (path TOP 100  3000 11000 8000 11000)
    (net SHORT ))
 (wire (path TOP 100  8000 11000 13000 11000)
    (net SHORT ))
# Net CROSS 
 (wire (path TOP 100  13000 3000 13000 5000)
    (net CROSS )
    (type protect))
 (wire (path TOP 100  11000 5000 13000 5000)
    (net CROSS )
    (type protect))
 (wire (path TOP 100  13000 5000 15000 5000)
    (net CROSS )
    (type protect))
 (wire (path TOP 100  13000 5000 13000 7000 17000 7000)
    (net CROSS )
    (type protect))
)
