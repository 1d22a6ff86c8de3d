// The active source of the token reader.  Internal to the runtime.
#pragma once

class lexer_source;
class LineBasedLexer;
class StreamLexer;

// The active source (none before the first push), and the same when it is
// a data source (else none).
extern lexer_source* active_lexer;
extern StreamLexer* active_data_source;
lexer_source* active_source();
LineBasedLexer* active_line_source();
StreamLexer* active_stream_source();
// Queues a line read by a command-mode source (and the requeue case).
void queue_read_line(const char* text);
// Called once the token reader has read an item from a line source.
void note_item_read();
// The error-context report is enabled by each push and used up by one report.
extern bool token_error_context_enabled;
