(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
)
(gwiring 
 (resolution mil 10)
  (gwire (gpath (layer TOP) 2046 1024 7168 1024 5120 5120 5120)
    (connect (terminal pin J1-1) (terminal pin R1-1)))
  (gwire (gpath (layer TOP) 2046 15360 9216 17408 9216 17408 7168 3072 7168)
    (connect (terminal pin U1-8) (terminal pin J1-1)))
  (gwire (gpath (layer TOP) 2046 3072 9216 7168 9216 7168 11264 5120 11264)
    (connect (terminal pin J1-2) (terminal pin R2-2)))
  (gwire (gpath (layer TOP) 2046 11264 7168 3072 7168)
    (connect (terminal pin U1-4) (terminal pin J1-2)))
  (gwire (gpath (layer TOP) 2046 11264 7168 13312 7168 13312 5120 5120 5120)
    (connect (terminal pin U1-2) (terminal pin R1-2)))
  (gwire (gpath (layer TOP) 2046 11264 7168 1024 7168 1024 9216 5120 9216)
    (connect (terminal pin U1-3) (terminal pin R2-1)))
)
