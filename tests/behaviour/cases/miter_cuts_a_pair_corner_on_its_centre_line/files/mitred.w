(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net P1 
 (wire (path TOP 80  9840 2000 9840 7567 12433 10160
     20000 10160)
    (net P1 ))
# Net N1 
 (wire (path TOP 80  10160 2000 10160 7433 12567 9840
     20000 9840)
    (net N1 ))
# Net P2 
 (wire (path TOP 80  28840 2000 28840 7433 26433 9840
     21000 9840)
    (net P2 ))
# Net N2 
 (wire (path TOP 80  21000 10160 26567 10160 29160 7567
     29160 2000)
    (net N2 ))
)
