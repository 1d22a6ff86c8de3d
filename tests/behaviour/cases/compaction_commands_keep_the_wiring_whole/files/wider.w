(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net N1 
 (wire (path TOP 100  802 2977 802 14977)
    (net N1 ))
# Net N2 
 (wire (path TOP 100  2802 977 3826 977)
    (net N2 ))
# Net N3 
 (wire (path TOP 100  2802 16977 3462 16977 3462 3933)
    (net N3 ))
 (wire (path BOTTOM 100  3462 3933 12993 3933)
    (net N3 ))
 (wire (path TOP 100  12993 3933 13781 3933 13781 15602)
    (net N3 ))
   (via via_round_30 3462 3933 (net N3 ))
   (via via_round_30 12993 3933 (net N3 ))
)
