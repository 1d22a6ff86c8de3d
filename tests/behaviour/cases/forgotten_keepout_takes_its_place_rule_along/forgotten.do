# K1's place rule keeps R1 100 mil off it.  Forgetting K1 takes the rule
# along: K2, drawn where K1 was with no rule of its own, lets R1 come to
# 80 mil of it, and the session names no rule for it.
check_type (include place)
define (place_keepout K1 (rect signal 400 1400 600 1600) (place_rule (spacing 100)))
place R1 500 1690 front 0
forget place_keepout K1
undo
redo
define (place_keepout K2 (rect signal 400 1400 600 1600))
place R1 500 1690 front 0
write session forgotten.ses
# Undone back to before the forget, K1 is there again with its rule: R1
# stays out, and the session carries the rule.
undo
undo
undo
place R1 500 1690 front 0
write session undone.ses
quit
