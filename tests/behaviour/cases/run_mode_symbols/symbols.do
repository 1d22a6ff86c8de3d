# The run's own symbols: a PCB run on this platform, the ALIVH variable set to 1.
#ifdef PCB
testmessage oneCharString PCB_defined
#endif
#ifdef IC
testmessage oneCharString IC_defined
#endif
#ifdef VIDADIDO
testmessage oneCharString VIDADIDO_defined
#endif
#ifdef UNIX
testmessage oneCharString UNIX_defined
#endif
#ifdef WIN
testmessage oneCharString WIN_defined
#endif
#ifdef WIN_SHELL_UPDATED
testmessage oneCharString WIN_SHELL_UPDATED_defined
#endif
#ifdef WIN_SHELL_NOT_UPDATED
testmessage oneCharString WIN_SHELL_NOT_UPDATED_defined
#endif
#ifdef _ALLOW_ONLY_HASHFILL
testmessage oneCharString _ALLOW_ONLY_HASHFILL_defined
#endif
#ifdef _ALLOW_PATTERNFILL
testmessage oneCharString _ALLOW_PATTERNFILL_defined
#endif
#ifdef NONAPI
testmessage oneCharString NONAPI_defined
#endif
#ifdef API
testmessage oneCharString API_defined
#endif
#ifdef SLA
testmessage oneCharString SLA_defined
#endif
#ifdef ALIVH
testmessage oneCharString ALIVH_defined
#endif
#ifdef NOALIVH
testmessage oneCharString NOALIVH_defined
#endif
