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
int cfg_started;
std::vector<std::string> cfg_causes;
client *cfg_client;

static cmdq_item *cfg_item;
static std::string cfg_file;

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

void
start_cfg(client *c)
{
	const char *home = find_home();
	cfg_started = 1;

	// The client is held until loading ends: its directory is where
	// everything starts meanwhile.
	cfg_client = c;
	if (cfg_client != nullptr) {
		cfg_client->references++;
		// The client has sent nothing else yet, so its command queues
		// behind this and waits for the loading to end.
		cmdq_append(cfg_client, cmdq_get_callback(cfg_client_done,
		    nullptr));
	}

	start_cfg_files(cfg_file, home, cfg_client);

	cmdq_append(nullptr, cmdq_get_callback(cfg_done, nullptr));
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

	std::string buf = cmd_parse_read_file(f);
	fclose(f);
	return cfg_load_text(buf, path, c, item, flags, new_item);
}

int
load_cfg_from_buffer(std::string_view buf, const char *path, client *c,
    cmdq_item *item, int flags, cmdq_item **new_item)
{
	log_debug("loading %s", path);
	return cfg_load_text(buf, path, c, item, flags, new_item);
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
