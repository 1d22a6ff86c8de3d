testmessage oneCharString one
testmessage oneCharString two ; testmessage oneCharString three
no_such_command
testmessage oneCharString never
