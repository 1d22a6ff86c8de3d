do inner.do
testmessage oneCharString "outer goes on"
