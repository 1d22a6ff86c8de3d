# A's middle segment runs north-east on y = x - 200; C's runs beside it on
# y = x - 180, 14 mil away where 18 are asked (8 + 5 + 5).  Shoved off A,
# C moves north-west at 45 degrees, straight across A's line: it runs on
# y = x - 174.4 (18.1 from A) from its horizontal leg at 334.4,160 to its
# vertical one at 480,305.6.  Before, it went round the box of A's segment
# northward: up a vertical step at x = 282 and along y = 318.
check
shove
check
write wire moved.w
quit
