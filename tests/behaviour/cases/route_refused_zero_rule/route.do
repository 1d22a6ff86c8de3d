route 1
testmessage oneCharString never
