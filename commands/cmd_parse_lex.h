// The lexer of the command parser: cuts command text into tokens.
//
// Lines ending in an odd number of backslashes are joined; '#' starts a
// comment at the start of a word; words take quotes, backslash escapes,
// '~' and $VAR expansion and {brace strings}; words that start with '%'
// are the condition directives. The first error message of a parse is kept
// in the lexer and the failing word becomes an error token. Internal to the
// parser (commands/cmd_parse.cpp).
#pragma once

#include "commands/cmd_parse.h"

#include <cstdint>
#include <string>
#include <string_view>

enum class cmd_parse_token_type {
	error,
	if_,
	else_,
	elif,
	endif,
	format,
	word,
	assign,
	newline,
	semicolon,
	end,
};

struct cmd_parse_token {
	cmd_parse_token_type type = cmd_parse_token_type::end;
	std::string text;	// formats, words and assignments
	uint32_t line = 0;	// the line the token starts on
};

struct cmd_parse_lexer {
	std::string_view buf;
	size_t off = 0;

	bool condition = false;	// the last token was a directive
	bool eol = false;	// the last token was a newline
	bool eof = false;

	cmd_parse_input *input = nullptr;
	unsigned escapes = 0;	// backslashes read ahead
	std::string error;	// the first error of the parse
};

void cmd_parse_lex_start(cmd_parse_lexer *lx, std::string_view buf,
    cmd_parse_input *pi);
cmd_parse_token cmd_parse_lex(cmd_parse_lexer *lx);
// Keeps the first error of a parse, with the file and line when reading a
// file.
void cmd_parse_lex_error(cmd_parse_lexer *lx, uint32_t line, const char *fmt,
    ...) __attribute__((format(printf, 3, 4)));
