// The grammar parser of the current build, behind the parse entry points.
#include "commands/cmd_parse.h"

#include "commands/cmd.h"
#include "commands/cmd_parse_lex.h"
#include "commands/cmd_queue.h"
#include "commands/format.h"
#include "server/environ.h"
#include "server/log.h"
#include "server/xmalloc.h"

using tok = cmd_parse_token_type;

// Conditions nested deeper than this fail the parse.
static constexpr size_t CMD_PARSE_MAX_DEPTH = 1000;

// One command as the grammar sees it, before it is looked up.
struct cmd_parse_command {
	std::string name;
	uint32_t line = 0;
	std::vector<std::string> argv;	// after the name
};
using cmd_parse_commands = std::vector<cmd_parse_command>;

// One open %if. Only the branch that is taken has effect, and nothing
// inside a branch that is not taken does, inner conditions included.
struct cmd_parse_scope {
	bool flag;	// the current branch is taken
	bool taken;	// some branch of this %if was taken
	bool parent;	// the enclosing branch is taken
};

struct cmd_parse_state {
	cmd_parse_lexer lx;
	cmd_parse_token token;	// the next token
	uint32_t line = 0;	// where the current statement starts
	std::vector<cmd_parse_scope> scopes;
};

static bool cmd_parse_statement_lines(cmd_parse_state *,
    cmd_parse_commands *);
static bool cmd_parse_command_sequence(cmd_parse_state *,
    cmd_parse_commands *);

static void
cmd_parse_next(cmd_parse_state *ps)
{
	ps->token = cmd_parse_lex(&ps->lx);
}

// A token that no rule takes: the lexer's message if it gave one.
static bool
cmd_parse_syntax_error(cmd_parse_state *ps)
{
	cmd_parse_lex_error(&ps->lx, ps->lx.input->line, "syntax error");
	return false;
}

static bool
cmd_parse_expect(cmd_parse_state *ps, tok type)
{
	if (ps->token.type != type)
		return cmd_parse_syntax_error(ps);
	cmd_parse_next(ps);
	return true;
}

static bool
cmd_parse_active(const cmd_parse_state *ps)
{
	return ps->scopes.empty() || ps->scopes.back().flag;
}

// A condition is the word expanded as a format, without jobs, for the
// input's client and target.
static bool
cmd_parse_condition_true(const std::string &word, const cmd_parse_input *pi)
{
	format_tree *ft;
	if (pi->item != nullptr) {
		ft = format_create(cmdq_get_client(pi->item), pi->item,
		    FORMAT_TAG_NONE, FORMAT_NOJOBS);
	} else
		ft = format_create(nullptr, nullptr, FORMAT_TAG_NONE,
		    FORMAT_NOJOBS);
	format_defaults_state(ft, pi->c, pi->fs);
	std::string value = format_expand(ft, word);
	format_free(ft);
	return format_true(value);
}

// The word after %if or %elif, decided only where it could be taken.
static bool
cmd_parse_condition(cmd_parse_state *ps, bool wanted, bool *value)
{
	if (ps->token.type != tok::format && ps->token.type != tok::word)
		return cmd_parse_syntax_error(ps);
	*value = wanted &&
	    cmd_parse_condition_true(ps->token.text, ps->lx.input);
	cmd_parse_next(ps);
	return true;
}

static bool
cmd_parse_if_head(cmd_parse_state *ps)
{
	if (ps->scopes.size() == CMD_PARSE_MAX_DEPTH) {
		cmd_parse_lex_error(&ps->lx, ps->lx.input->line,
		    "memory exhausted");
		return false;
	}
	bool parent = cmd_parse_active(ps), flag;
	cmd_parse_next(ps);
	if (!cmd_parse_condition(ps, parent, &flag))
		return false;
	ps->scopes.push_back({ flag, flag, parent });
	return true;
}

static bool
cmd_parse_elif_head(cmd_parse_state *ps)
{
	cmd_parse_scope &scope = ps->scopes.back();
	bool flag;
	cmd_parse_next(ps);
	if (!cmd_parse_condition(ps, scope.parent && !scope.taken, &flag))
		return false;
	scope.flag = flag;
	scope.taken = scope.taken || flag;
	return true;
}

static void
cmd_parse_else_head(cmd_parse_state *ps)
{
	cmd_parse_scope &scope = ps->scopes.back();
	scope.flag = scope.parent && !scope.taken;
	scope.taken = true;
	cmd_parse_next(ps);
}

// [NAME=value] word [word...], or an assignment alone.
static bool
cmd_parse_simple_command(cmd_parse_state *ps, cmd_parse_commands *out)
{
	if (ps->token.type == tok::assign) {
		if (cmd_parse_active(ps) &&
		    (~ps->lx.input->flags & CMD_PARSE_NOEXEC) &&
		    global_environ != nullptr)
			environ_put(global_environ, ps->token.text);
		cmd_parse_next(ps);
		if (ps->token.type != tok::word)
			return true;
	}

	// Every command of a statement takes the line the statement starts
	// on, whatever follows it (a comment, a joined line).
	cmd_parse_command command;
	command.name = std::move(ps->token.text);
	command.line = ps->line;
	cmd_parse_next(ps);
	while (ps->token.type == tok::word || ps->token.type == tok::assign) {
		command.argv.push_back(std::move(ps->token.text));
		cmd_parse_next(ps);
	}
	if (cmd_parse_active(ps))
		out->push_back(std::move(command));
	return true;
}

// The rest of a %if once its head is read. A block's heads each end their
// line and each body has at least one line; an inline condition lies on
// one line and its bodies are command sequences.
static bool
cmd_parse_condition_rest(cmd_parse_state *ps, cmd_parse_commands *out,
    bool block)
{
	auto body = [ps, out, block]() {
		if (!block)
			return cmd_parse_command_sequence(ps, out);
		return cmd_parse_expect(ps, tok::newline) &&
		    cmd_parse_statement_lines(ps, out);
	};

	if (!body())
		return false;
	while (ps->token.type == tok::elif) {
		if (!cmd_parse_elif_head(ps) || !body())
			return false;
	}
	if (ps->token.type == tok::else_) {
		cmd_parse_else_head(ps);
		if (!body())
			return false;
	}
	if (!cmd_parse_expect(ps, tok::endif))
		return false;
	ps->scopes.pop_back();
	return true;
}

// One simple command or inline condition of a sequence.
static bool
cmd_parse_sequence_item(cmd_parse_state *ps, cmd_parse_commands *out)
{
	switch (ps->token.type) {
	case tok::assign:
	case tok::word:
		return cmd_parse_simple_command(ps, out);
	case tok::if_:
		return cmd_parse_if_head(ps) &&
		    cmd_parse_condition_rest(ps, out, false);
	default:
		return cmd_parse_syntax_error(ps);
	}
}

// Items separated by ';', which may repeat or end the sequence.
static bool
cmd_parse_sequence_tail(cmd_parse_state *ps, cmd_parse_commands *out)
{
	while (ps->token.type == tok::semicolon) {
		cmd_parse_next(ps);
		switch (ps->token.type) {
		case tok::assign:
		case tok::word:
		case tok::if_:
			if (!cmd_parse_sequence_item(ps, out))
				return false;
			break;
		default:
			break;
		}
	}
	return true;
}

static bool
cmd_parse_command_sequence(cmd_parse_state *ps, cmd_parse_commands *out)
{
	return cmd_parse_sequence_item(ps, out) &&
	    cmd_parse_sequence_tail(ps, out);
}

// A statement and the newline that ends it. A %if whose word ends the line
// opens a block; otherwise it is inline.
static bool
cmd_parse_statement_line(cmd_parse_state *ps, cmd_parse_commands *out)
{
	ps->line = ps->token.line;
	switch (ps->token.type) {
	case tok::newline:
		break;
	case tok::if_:
		if (!cmd_parse_if_head(ps))
			return false;
		if (ps->token.type == tok::newline) {
			if (!cmd_parse_condition_rest(ps, out, true))
				return false;
			break;
		}
		if (!cmd_parse_condition_rest(ps, out, false) ||
		    !cmd_parse_sequence_tail(ps, out))
			return false;
		break;
	default:
		if (!cmd_parse_command_sequence(ps, out))
			return false;
		break;
	}
	return cmd_parse_expect(ps, tok::newline);
}

static bool
cmd_parse_statement_lines(cmd_parse_state *ps, cmd_parse_commands *out)
{
	do {
		if (!cmd_parse_statement_line(ps, out))
			return false;
	} while (ps->token.type == tok::newline ||
	    ps->token.type == tok::word || ps->token.type == tok::assign ||
	    ps->token.type == tok::if_);
	return true;
}

// Runs the grammar over buf: the commands, or false with *error set.
static bool
cmd_parse_run_parser(std::string_view buf, cmd_parse_input *pi,
    cmd_parse_commands *out, std::string *error)
{
	cmd_parse_state ps;
	cmd_parse_lex_start(&ps.lx, buf, pi);
	cmd_parse_next(&ps);
	while (ps.token.type != tok::end) {
		if (!cmd_parse_statement_line(&ps, out)) {
			*error = ps.lx.error;
			out->clear();
			return false;
		}
	}
	return true;
}

// Replaces each command named in command-alias by the commands of its
// value, given the command's arguments and line; once, not again.
static bool
cmd_parse_expand_aliases(cmd_parse_commands *commands, cmd_parse_input *pi,
    std::string *error)
{
	cmd_parse_commands expanded;
	for (cmd_parse_command &command : *commands) {
		std::string alias;
		if (!cmd_lookup_alias(command.name.c_str(), &alias)) {
			expanded.push_back(std::move(command));
			continue;
		}
		log_debug("%s: %u %s = %s", __func__, command.line,
		    command.name.c_str(), alias.c_str());

		pi->line = command.line;
		cmd_parse_commands replacement;
		if (!cmd_parse_run_parser(alias, pi, &replacement, error))
			return false;
		if (replacement.empty())
			continue;

		std::vector<std::string> &last = replacement.back().argv;
		last.insert(last.end(), command.argv.begin(),
		    command.argv.end());
		for (cmd_parse_command &c : replacement) {
			c.line = command.line;
			expanded.push_back(std::move(c));
		}
	}
	*commands = std::move(expanded);
	return true;
}

// Adds one line's commands to the result, printing them when asked.
static void
cmd_parse_flush_line(cmd_list *result, cmd_list *line, uint32_t number,
    const cmd_parse_input *pi)
{
	if (pi->item != nullptr && (pi->flags & CMD_PARSE_VERBOSE)) {
		std::string s = cmd_list_print(line, false);
		if (pi->file.empty())
			cmdq_print(pi->item, "%u: %s", number, s.c_str());
		else
			cmdq_print(pi->item, "%s:%u: %s", pi->file.c_str(),
			    number, s.c_str());
	}
	cmd_list_move(result, line);
	cmd_list_free(line);
}

static cmd_parse_result
cmd_parse_build_commands(cmd_parse_commands &commands, cmd_parse_input *pi)
{
	cmd_parse_result pr;
	if (commands.empty())
		return pr;

	if (!cmd_parse_expand_aliases(&commands, pi, &pr.error)) {
		pr.status = CMD_PARSE_ERROR;
		return pr;
	}
	if (commands.empty())
		return pr;

	// Each source line becomes a list of its own, and so a group.
	cmd_list *result = cmd_list_new(), *line = nullptr;
	uint32_t number = 0;
	const char *file = pi->file.empty() ? nullptr : pi->file.c_str();
	for (cmd_parse_command &command : commands) {
		if (line != nullptr && command.line != number) {
			cmd_parse_flush_line(result, line, number, pi);
			line = nullptr;
		}
		if (line == nullptr) {
			line = cmd_list_new();
			number = command.line;
		}

		command.argv.insert(command.argv.begin(), command.name);
		std::string cause;
		auto c = cmd_parse(command.argv, file, command.line, &cause);
		if (c == nullptr) {
			cmd_list_free(line);
			cmd_list_free(result);
			pr.status = CMD_PARSE_ERROR;
			pr.error = file == nullptr ? cause :
			    xstrformat("%s:%u: %s", file, command.line,
			    cause.c_str());
			return pr;
		}
		cmd_list_append(line, std::move(c));
	}
	cmd_parse_flush_line(result, line, number, pi);

	pr.status = CMD_PARSE_SUCCESS;
	pr.cmdlist = result;
	return pr;
}

cmd_parse_result
cmd_parse_from_buffer(std::string_view buf, cmd_parse_input *pi)
{
	cmd_parse_input input;
	if (pi == nullptr)
		pi = &input;

	cmd_parse_result pr;
	if (buf.empty())
		return pr;

	cmd_parse_commands commands;
	if (!cmd_parse_run_parser(buf, pi, &commands, &pr.error)) {
		pr.status = CMD_PARSE_ERROR;
		return pr;
	}
	return cmd_parse_build_commands(commands, pi);
}

// Makes a command of the arguments gathered since the last split, if any.
static void
cmd_parse_add_arguments(cmd_parse_commands *commands,
    std::vector<std::string> *current, uint32_t line)
{
	if (current->empty())
		return;
	cmd_parse_command command;
	command.name = (*current)[0];
	command.line = line;
	command.argv.assign(current->begin() + 1, current->end());
	commands->push_back(std::move(command));
	current->clear();
}

cmd_parse_result
cmd_parse_from_arguments(const std::vector<std::string> &argv,
    cmd_parse_input *pi)
{
	cmd_parse_input input;
	if (pi == nullptr)
		pi = &input;
	cmd_log_argv(argv, "%s", __func__);

	cmd_parse_commands commands;
	std::vector<std::string> current;
	for (const std::string &arg : argv) {
		if (arg.empty() || arg.back() != ';') {
			current.push_back(arg);
			continue;
		}
		std::string s = arg.substr(0, arg.size() - 1);
		if (!s.empty() && s.back() == '\\') {
			s.back() = ';';
			current.push_back(s);
			continue;
		}
		if (!s.empty())
			current.push_back(s);
		cmd_parse_add_arguments(&commands, &current, pi->line);
	}
	cmd_parse_add_arguments(&commands, &current, pi->line);
	return cmd_parse_build_commands(commands, pi);
}

// Aliases were expanded before the commands were looked up.
bool
cmd_alias_replace(std::vector<std::string> *)
{
	return false;
}
