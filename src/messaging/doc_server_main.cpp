// lfServer: the documentation server of the help command.
#include "messaging/doc_server.h"

int main(int argc, char** argv) { return doc_server_run(argc, argv); }
