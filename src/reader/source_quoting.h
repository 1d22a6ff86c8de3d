// How the active source of the token reader quotes names: what a design's
// parser section sets, and what the files read beside the design set for
// themselves.
#pragma once

// The active source reads on under this quoting at once, the rest of the
// line it stands in included; the settings of the design stay as they are.
void apply_source_quoting(char quote, bool spaces_in_quotes);
// The characters a (string_quote C) entry may name.
bool is_string_quote_char(char c);
