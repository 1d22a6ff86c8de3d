(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net N1 
 (wire (path TOP 100  7988 5806 7988 17806)
    (net N1 ))
# Net N2 
 (wire (path TOP 100  9988 3806 15362 3806)
    (net N2 ))
# Net N3 
 (wire (path TOP 100  9988 19806 10648 19806 10648 10630)
    (net N3 ))
 (wire (path BOTTOM 100  10648 10630 18754 10630)
    (net N3 ))
 (wire (path TOP 100  18754 10630 19542 10630 19542 14686)
    (net N3 ))
   (via via_round_30 10648 10630 (net N3 ))
   (via via_round_30 18754 10630 (net N3 ))
)
