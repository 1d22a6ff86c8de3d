setexpr n (-3)
while (n) (setexpr n (n + 1))
evaluate (n)
memusage
if (1 / 0) (testmessage oneCharString then_taken) else (testmessage oneCharString else_taken)
testmessage oneCharString not_reached
