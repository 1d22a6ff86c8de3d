testmessage twoStringShow first line
bogus_command 1 2
testmessage oneCharString never
