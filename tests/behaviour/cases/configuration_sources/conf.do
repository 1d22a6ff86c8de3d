show guidir
#include part
testmessage oneCharString after_the_inclusion
#include not_a_source
testmessage oneCharString after_a_missing_source
set guidir no_such_folder
show guidir
#ifdef MYFLAG
testmessage oneCharString never_an_unknown_name
#endif
setexpr MYFLAG ('on')
#ifdef MYFLAG
testmessage oneCharString MYFLAG_on_is_defined
#endif
setexpr MYFLAG ('off')
#ifdef MYFLAG
testmessage oneCharString never_MYFLAG_off
#endif
#ifdef ZOR_MINIMAL_GUI
testmessage oneCharString never_set_to_0
#endif
#ifdef KESTROVE_VIEWER
testmessage oneCharString KESTROVE_VIEWER_set_to_1
#endif
#ifdef IC
testmessage oneCharString never_IC
#else
testmessage oneCharString else_of_IC
#else
testmessage oneCharString second_else_reported
#endif
#ifndef A1
#ifndef A2
#ifndef A3
#ifndef A4
#ifndef A5
#ifndef A6
#ifndef A7
#ifndef A8
testmessage oneCharString seven_levels_deep
#endif
#endif
#endif
#endif
#endif
#endif
#endif
testmessage oneCharString back_at_the_top
