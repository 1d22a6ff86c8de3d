(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net B 
 (wire (path TOP 100  5000 5000 5000 6200)
    (net B )
    (type route))
 (wire (path BOT 100  5000 7200 5000 10870)
    (net B )
    (type route))
 (wire (path TOP 100  5000 10870 5000 6200)
    (net B ))
 (wire (path BOT 100  5000 10870 5000 11400 5000 12000)
    (net B )
    (type route))
   (via via40 5000 10870 (net B ))
# Net C 
 (wire (path TOP 100  20000 12000 20000 8200)
    (net C ))
 (wire (path TOP 100  20000 5000 20000 7870 20000 8200)
    (net C )
    (type route))
)
