#ifdef UNIX
testmessage oneCharString UNIX_is_defined
#else
testmessage oneCharString not_reached
#endif
#ifdef WIN
testmessage oneCharString WIN_defined
#endif
#ifndef IC
testmessage oneCharString PCB_mode
#endif
do unbalanced.do
testmessage oneCharString after_the_unbalanced_file
