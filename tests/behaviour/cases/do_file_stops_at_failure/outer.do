do inner.do
testmessage oneCharString outer_goes_on
