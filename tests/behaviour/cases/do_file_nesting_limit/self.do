testmessage oneCharString again
do self.do
