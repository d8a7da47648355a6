#include "commands/cfg.h"

#include "commands/cmd.h"
#include "commands/cmd_parse.h"
#include "commands/cmd_queue.h"
#include "modes/window_copy.h"
#include "server/environ.h"
#include "server/ferl.h"
#include "server/log.h"
#include "server/session.h"
#include "server/window.h"
#include "server/window_pane.h"
#include "server/server_client.h"
#include "server/xmalloc.h"
#include "terminal/status_prompt.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

int cfg_finished;
std::vector<std::string> cfg_causes;
client *cfg_client;

static cmdq_item *cfg_item;
static std::string cfg_file;

static const char cfg_default_files[] =
    "/opt/etc/ferl.conf:~/.ferl.conf:~/.config/ferl/ferl.conf";

void
set_cfg_file(const char *path)
{
	cfg_file = path != nullptr ? path : "";
}

// Holds the first client's queue until loading ends. The item is only
// remembered once it has run: before that it belongs to the queue alone,
// which frees it if the client goes.
static cmd_retval
cfg_client_done(cmdq_item *item, void *)
{
	if (!cfg_finished) {
		cfg_item = item;
		return CMD_RETURN_WAIT;
	}
	return CMD_RETURN_NORMAL;
}

static cmd_retval
cfg_done(cmdq_item *, void *)
{
	if (cfg_finished)
		return CMD_RETURN_NORMAL;
	cfg_finished = 1;

	if (!sessions.empty() && !cfg_causes.empty())
		cfg_show_causes(sessions.begin()->second);

	if (cfg_item != nullptr) {
		cmdq_continue(cfg_item);
		cfg_item = nullptr;
	}
	if (cfg_client != nullptr) {
		server_client_unref(cfg_client);
		cfg_client = nullptr;
	}

	status_prompt_load_history();
	return CMD_RETURN_NORMAL;
}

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
start_cfg()
{
	const char *home = find_home();

	// The client is held until loading ends: its directory is where
	// everything starts meanwhile.
	cfg_client = clients.empty() ? nullptr : clients.front();
	if (cfg_client != nullptr) {
		cfg_client->references++;
		// The client has sent nothing else yet, so its command queues
		// behind this and waits for the loading to end.
		cmdq_append(cfg_client, cmdq_get_callback(cfg_client_done,
		    nullptr));
	}

	if (!cfg_file.empty())
		load_cfg(cfg_file.c_str(), cfg_client, nullptr, 0, nullptr);
	else {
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
			log_debug("expanded %s to %s", path.c_str(),
			    expanded.c_str());
			load_cfg(expanded.c_str(), cfg_client, nullptr,
			    CMD_PARSE_QUIET, nullptr);
		}
	}

	cmdq_append(nullptr, cmdq_get_callback(cfg_done, nullptr));
}

// Queues what a parse gave: after item, or on the global queue.
static int
cfg_queue(cmd_parse_result *pr, const char *path, cmdq_item *item, int flags,
    cmdq_item **new_item)
{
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
load_cfg(const char *path, client *c, cmdq_item *item, int flags,
    cmdq_item **new_item)
{
	log_debug("loading %s", path);
	FILE *f = fopen(path, "rb");
	if (f == nullptr) {
		if (errno == ENOENT && (flags & CMD_PARSE_QUIET))
			return 0;
		cfg_add_cause("%s: %s", path, strerror(errno));
		return -1;
	}

	cmd_parse_input pi = cfg_input(path, c, item, flags);
	cmd_parse_result pr = cmd_parse_from_file(f, &pi);
	fclose(f);
	return cfg_queue(&pr, path, item, flags, new_item);
}

int
load_cfg_from_buffer(std::string_view buf, const char *path, client *c,
    cmdq_item *item, int flags, cmdq_item **new_item)
{
	log_debug("loading %s", path);
	cmd_parse_input pi = cfg_input(path, c, item, flags);
	cmd_parse_result pr = cmd_parse_from_buffer(buf, &pi);
	return cfg_queue(&pr, path, item, flags, new_item);
}

void
cfg_add_cause(const char *fmt, ...)
{
	va_list ap;
	va_start(ap, fmt);
	std::string msg = xvstrformat(fmt, ap);
	va_end(ap);
	log_debug("configuration cause: %s", msg.c_str());
	cfg_causes.push_back(std::move(msg));
}

void
cfg_print_causes(cmdq_item *item)
{
	for (const std::string &cause : cfg_causes)
		cmdq_print(item, "%s", cause.c_str());
	cfg_causes.clear();
}

void
cfg_show_causes(session *s)
{
	if (s == nullptr || cfg_causes.empty())
		return;
	window_pane *wp = s->curw->window->active;
	window_copy_view(wp);
	for (const std::string &cause : cfg_causes)
		window_copy_add(wp, "%s", cause.c_str());
	cfg_causes.clear();
}
