timer print
evaluate (1 + 2 * 3)
setexpr count (0)
while (count < 3) (setexpr count (count + 1) ; testmessage oneCharString round)
evaluate (count)
if ('on') (testmessage oneCharString on_taken) else (testmessage oneCharString not_taken)
qif (0) (testmessage oneCharString not_taken)
setexpr count (-1) ; if (count) (testmessage oneCharString never) else (testmessage oneCharString never)
sh false
evaluate (sh_status != 0)
sh true
evaluate (sh_status)
setenv KV_TEST_VALUE abc
getenv KV_TEST_VALUE
setenv KV_TEST_VALUE
evaluate (5 / 0)
testmessage oneCharString not_reached
