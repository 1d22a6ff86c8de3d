(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net ROUND_WINDOW 
 (wire (path TOP 100  300 3000 7700 3000)
    (net ROUND_WINDOW ))
# Net ROUND_KEEPOUT 
 (wire (path TOP 100  300 1000 7700 1000)
    (net ROUND_KEEPOUT ))
# Net WALL_WINDOW 
 (wire (path TOP 100  10000 3000 14000 3000)
    (net WALL_WINDOW ))
# Net WALL_KEEPOUT 
 (wire (path TOP 100  14000 1000 14000 2516 10000 2516
     10000 1000)
    (net WALL_KEEPOUT ))
# Net BLOCK_WINDOW 
 (wire (path TOP 100  20400 3000 19600 3000)
    (net BLOCK_WINDOW ))
)
