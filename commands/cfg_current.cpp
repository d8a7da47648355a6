// The current build's configuration: the default files, and each file
// parsed whole by the grammar.
#include "commands/cfg.h"

#include "commands/cmd.h"
#include "commands/cmd_parse.h"
#include "commands/cmd_queue.h"
#include "server/environ.h"
#include "server/log.h"

// Turns configuration sources into queued commands. Start-up takes either the single given path or
// the colon-separated defaults, expands each default and hands it to load_cfg, which comes back
// through cfg_load_text with the file's contents. There the text is parsed whole, and the
// resulting list is queued, dropped or reported as a cause, depending on the parse status and
// flags.
static const char cfg_default_files[] =
    "/opt/etc/ferl.conf:~/.ferl.conf:~/.config/ferl/ferl.conf";

// A default path with "~/" or "$VAR" at its start expanded; false when that
// cannot be done.
static bool
cfg_expand_path(const std::string &path, const char *home, std::string *out)
{
	if (path.compare(0, 2, "~/") == 0) {
		if (home == nullptr)
			return false;
		*out = std::string(home) + path.substr(1);
		return true;
	}
	if (!path.empty() && path[0] == '$') {
		size_t slash = path.find('/');
		// For "$X/a" the slash is at 2, so the name is one character, "X"; without a slash the
		// rest of the path is the name.
		std::string name = path.substr(1, slash == path.npos ?
		    path.npos : slash - 1);
		environ_entry *envent = environ_find(global_environ, name);
		if (envent == nullptr || !envent->value.has_value())
			return false;
		*out = *envent->value;
		if (slash != path.npos)
			*out += path.substr(slash);
		return true;
	}
	*out = path;
	return true;
}

void
start_cfg_files(const std::string &file, const char *home, client *c)
{
	if (!file.empty()) {
		// No quiet flag here: a file named explicitly but missing is recorded as a cause, while a
		// missing default is skipped silently.
		load_cfg(file.c_str(), c, nullptr, 0, nullptr);
		return;
	}

	std::string_view list = cfg_default_files;
	while (!list.empty()) {
		size_t colon = list.find(':');
		std::string path(list.substr(0, colon));
		list = colon == list.npos ? "" : list.substr(colon + 1);

		std::string expanded;
		if (!cfg_expand_path(path, home, &expanded)) {
			log_debug("couldn't expand %s", path.c_str());
			continue;
		}
		log_debug("expanded %s to %s", path.c_str(), expanded.c_str());
		load_cfg(expanded.c_str(), c, nullptr, CMD_PARSE_QUIET, nullptr);
	}
}

// Queues what a parse gave: after item, or on the global queue.
static int
cfg_queue(cmd_parse_result *pr, const char *path, cmdq_item *item, int flags,
    cmdq_item **new_item)
{
	// An empty, failed or unexecuted parse returns before new_item is written, so a caller must
	// set it beforehand.
	if (pr->status == CMD_PARSE_EMPTY)
		return 0;
	if (pr->status == CMD_PARSE_ERROR) {
		cfg_add_cause("%s", pr->error.c_str());
		return -1;
	}
	if (flags & CMD_PARSE_NOEXEC) {
		cmd_list_free(pr->cmdlist);
		return 0;
	}

	log_debug("queueing commands of %s", path);
	cmdq_item *first = cmdq_get_command(pr->cmdlist, nullptr, nullptr, 0);
	cmdq_item *last;
	if (item != nullptr)
		last = cmdq_insert_after(item, first);
	else
		last = cmdq_append(nullptr, first);
	// Drops the reference the parser handed over; the queued items hold their own.
	cmd_list_free(pr->cmdlist);

	if (new_item != nullptr)
		*new_item = last;
	return 0;
}

static cmd_parse_input
cfg_input(const char *path, client *c, cmdq_item *item, int flags)
{
	cmd_parse_input pi;
	pi.flags = flags;
	pi.file = path;
	pi.line = 1;
	pi.item = item;
	pi.c = c;
	return pi;
}

int
cfg_load_text(std::string_view buf, const char *path, client *c,
    cmdq_item *item, int flags, cmdq_item **new_item)
{
	cmd_parse_input pi = cfg_input(path, c, item, flags);
	cmd_parse_result pr = cmd_parse_from_buffer(buf, &pi);
	return cfg_queue(&pr, path, item, flags, new_item);
}
