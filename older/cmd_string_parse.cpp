// The older build's parse entry points: text is split a line at a time,
// argument vectors are cut at words ending in ';', and aliases are
// expanded when a command name is not found.
#include "older/cmd_string.h"

#include "commands/cmd.h"
#include "commands/cmd_parse.h"
#include "server/log.h"
#include "server/options.h"
#include "server/server.h"

#include <cstring>

static cmd_parse_result
cmd_string_result(cmd_list *list, std::string *cause)
{
	cmd_parse_result pr;
	if (list != nullptr) {
		pr.status = CMD_PARSE_SUCCESS;
		pr.cmdlist = list;
	} else if (!cause->empty()) {
		pr.status = CMD_PARSE_ERROR;
		pr.error = std::move(*cause);
	}
	return pr;
}

// Each line is a list of its own (and so a group); they run in order.
cmd_parse_result
cmd_parse_from_buffer(std::string_view buf, cmd_parse_input *pi)
{
	cmd_parse_input input;
	if (pi == nullptr)
		pi = &input;
	const char *file = pi->file.empty() ? nullptr : pi->file.c_str();
	bool apply = (~pi->flags & CMD_PARSE_NOEXEC) != 0;

	cmd_list *result = nullptr;
	while (!buf.empty()) {
		size_t newline = buf.find('\n');
		std::string line(buf.substr(0, newline));
		buf = newline == buf.npos ? "" : buf.substr(newline + 1);

		std::string cause;
		cmd_list *list = cmd_string_parse1(line.c_str(), file, pi->line,
		    apply, &cause);
		if (list == nullptr && !cause.empty()) {
			if (result != nullptr)
				cmd_list_free(result);
			return cmd_string_result(nullptr, &cause);
		}
		if (!buf.empty())
			pi->line++;
		if (list == nullptr)
			continue;
		if (result == nullptr)
			result = cmd_list_new();
		cmd_list_move(result, list);
		cmd_list_free(list);
	}
	std::string none;
	return cmd_string_result(result, &none);
}

cmd_parse_result
cmd_parse_from_arguments(const std::vector<std::string> &argv,
    cmd_parse_input *pi)
{
	cmd_parse_input input;
	if (pi == nullptr)
		pi = &input;
	cmd_log_argv(argv, "%s", __func__);
	if (argv.empty())
		return cmd_parse_result();

	std::string cause;
	cmd_list *list = cmd_list_parse(argv, pi->file.empty() ? nullptr :
	    pi->file.c_str(), pi->line, &cause);
	return cmd_string_result(list, &cause);
}

// Only the server expands aliases, and only for a name that is unknown or
// ambiguous: the first command-alias item for the name gives the words
// that replace it, so an alias makes exactly one command.
bool
cmd_alias_replace(std::vector<std::string> *argv)
{
	if (server_proc == nullptr || global_options == nullptr)
		return false;
	options_entry *o = options_get_only(global_options, "command-alias");
	if (o == nullptr)
		return false;

	const std::string &name = (*argv)[0];
	for (options_array_item *a = options_array_first(o); a != nullptr;
	    a = options_array_next(a)) {
		const std::string &text = options_array_item_value(a)->string;
		if (text.compare(0, name.size(), name) != 0 ||
		    text.size() <= name.size() || text[name.size()] != '=')
			continue;

		const char *alias = text.c_str() + name.size() + 1;
		std::vector<std::string> words;
		if (cmd_string_split(alias, &words) != 0 || words.empty())
			return false;
		log_debug("alias: %s=%s", name.c_str(), alias);
		for (size_t i = 0; i < words.size(); i++)
			log_debug("alias: argv[%zu] = %s", i, words[i].c_str());

		argv->erase(argv->begin());
		argv->insert(argv->begin(), words.begin(), words.end());
		return true;
	}
	return false;
}
