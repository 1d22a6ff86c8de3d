(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net PAST_TOP_KEEPOUT 
 (wire (path TOP 100  16000 4000 16000 7310 4000 7310
     4000 4000)
    (net PAST_TOP_KEEPOUT ))
# Net PAST_ALL_LAYERS 
 (wire (path TOP 100  4000 11000 4200 11000 4200 14310
     16000 14310 16000 11000)
    (net PAST_ALL_LAYERS ))
)
