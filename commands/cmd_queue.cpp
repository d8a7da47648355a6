#include "commands/cmd_queue.h"

#include "commands/cfg.h"
#include "modes/window_copy.h"
#include "server/file.h"
#include "server/log.h"
#include "server/options.h"
#include "server/proc.h"
#include "server/server_client.h"
#include "server/session.h"
#include "server/window.h"
#include "server/window_pane.h"
#include "server/xmalloc.h"
#include "terminal/utf8.h"

#include <cctype>
#include <cstdarg>

static cmdq_list global_queue;

// Each item that fires takes the next number; the first is 1.
static uint32_t cmdq_next_number;

static cmdq_list *
cmdq_get(client *c)
{
	return c == nullptr ? &global_queue : c->queue;
}

// The queue's name for the log: only built when logging is on.
static std::string
cmdq_name(client *c)
{
	if (c == nullptr)
		return "<global>";
	if (!c->name.empty())
		return "<" + c->name + ">";
	return xstrformat("<%p>", (void *)c);
}

cmdq_list *
cmdq_new()
{
	return new cmdq_list;
}

void
cmdq_free(cmdq_list *queue)
{
	if (!queue->items.empty())
		fatalx("queue not empty");
	delete queue;
}

void
cmdq_flush(cmdq_list *queue)
{
	auto it = queue->items.begin();
	while (it != queue->items.end()) {
		cmdq_item *item = *it++;
		if (~item->flags & CMDQ_WAITING) {
			cmdq_remove(item);
			continue;
		}

		// Whoever the item waits for still holds it and will continue
		// it: it leaves the queue and lets go of its client now, and
		// is freed once continued.
		queue->items.erase(item->entry);
		item->queue = nullptr;
		item->orphan = true;
		if (item->client != nullptr) {
			server_client_unref(item->client);
			item->client = nullptr;
		}
	}
}

bool
cmdq_empty(const cmdq_list *queue)
{
	return queue->items.empty();
}

client *
cmdq_get_client(cmdq_item *item)
{
	return item->client;
}

cmd_find_state *
cmdq_get_source(cmdq_item *item)
{
	return &item->source;
}

cmd_find_state *
cmdq_get_target(cmdq_item *item)
{
	return &item->target;
}

cmd_find_state *
cmdq_get_current(cmdq_item *item)
{
	return item->shared != nullptr ? &item->shared->current : nullptr;
}

mouse_event *
cmdq_get_mouse(cmdq_item *item)
{
	return item->shared != nullptr ? &item->shared->mouse : nullptr;
}

int
cmdq_get_flags(cmdq_item *item)
{
	return item->flags;
}

cmdq_shared *
cmdq_get_shared(cmdq_item *item)
{
	return item->shared;
}

// Takes a chain apart, putting each item into queue before pos, for client c.
static cmdq_item *
cmdq_link(cmdq_list *queue, std::list<cmdq_item *>::iterator pos, client *c,
    cmdq_item *item)
{
	cmdq_item *last = nullptr;
	while (item != nullptr) {
		cmdq_item *next = item->next;
		item->next = nullptr;

		if (c != nullptr)
			c->references++;
		item->client = c;
		item->queue = queue;
		item->entry = queue->items.insert(pos, item);

		last = item;
		item = next;
	}
	return last;
}

cmdq_item *
cmdq_append(client *c, cmdq_item *item)
{
	cmdq_list *queue = cmdq_get(c);
	if (log_enabled()) {
		for (cmdq_item *i = item; i != nullptr; i = i->next)
			log_debug("%s %s: %s", __func__, cmdq_name(c).c_str(),
			    i->name.c_str());
	}
	return cmdq_link(queue, queue->items.end(), c, item);
}

cmdq_item *
cmdq_insert_after(cmdq_item *after, cmdq_item *item)
{
	client *c = after->client;
	if (log_enabled()) {
		for (cmdq_item *i = item; i != nullptr; i = i->next)
			log_debug("%s %s: %s after %s", __func__,
			    cmdq_name(c).c_str(), i->name.c_str(),
			    after->name.c_str());
	}
	return cmdq_link(after->queue, std::next(after->entry), c, item);
}

void
cmdq_insert_hook(session *s, cmdq_item *item, cmd_find_state *current,
    const char *fmt, ...)
{
	if (item != nullptr && (item->flags & CMDQ_NOHOOKS))
		return;

	va_list ap;
	va_start(ap, fmt);
	std::string name = xvstrformat(fmt, ap);
	va_end(ap);

	std::vector<cmd_list *> lists;
	if (!cmdq_hook_lists(s, name.c_str(), &lists))
		return;
	log_debug("running hook %s (parent %p)", name.c_str(), (void *)item);

	// Each list runs right after the one before, so the hook's commands
	// run in index order directly after item.
	for (cmd_list *list : lists) {
		cmdq_item *chain = cmdq_get_command(list, current, nullptr,
		    CMDQ_NOHOOKS);
		if (chain == nullptr)
			continue;
		cmdq_format(chain, "hook", "%s", name.c_str());
		if (item != nullptr)
			item = cmdq_insert_after(item, chain);
		else
			item = cmdq_append(nullptr, chain);
	}
}

static void
cmdq_remove_orphan(int, short, void *arg)
{
	cmdq_remove(static_cast<cmdq_item *>(arg));
}

void
cmdq_continue(cmdq_item *item)
{
	item->flags &= ~CMDQ_WAITING;

	// No queue will run an item whose client was lost: it goes on the
	// next loop turn, once the caller is done with it.
	if (item->orphan)
		proc_defer(cmdq_remove_orphan, item);
}

void
cmdq_remove(cmdq_item *item)
{
	if (item->queue != nullptr)
		item->queue->items.erase(item->entry);

	if (item->shared != nullptr && --item->shared->references == 0)
		delete item->shared;
	if (item->type == CMDQ_COMMAND && item->cmdlist != nullptr)
		cmd_list_free(item->cmdlist);
	client *c = item->client;
	delete item;
	if (c != nullptr)
		server_client_unref(c);
}

// Removes the later items of the failed item's group from its queue, unfired.
static void
cmdq_remove_group(cmdq_item *item)
{
	if (item->group == 0)
		return;
	auto it = std::next(item->entry);
	while (it != item->queue->items.end()) {
		cmdq_item *later = *it++;
		if (later->group == item->group)
			cmdq_remove(later);
	}
}

cmdq_item *
cmdq_get_command(cmd_list *cmdlist, cmd_find_state *current,
    const mouse_event *mouse, int flags)
{
	cmdq_item *first = nullptr, *last = nullptr;
	cmdq_shared *shared = nullptr;
	uint32_t group = 0;

	for (auto &cmd : cmdlist->commands) {
		if (shared == nullptr || cmd->group != group) {
			shared = new cmdq_shared;
			if (current != nullptr)
				cmd_find_copy_state(&shared->current, current);
			if (mouse != nullptr)
				shared->mouse = *mouse;
			group = cmd->group;
		}

		auto *item = new cmdq_item;
		item->name = xstrformat("[%s/%p]", cmd->entry->name,
		    (void *)item);
		item->type = CMDQ_COMMAND;
		item->group = cmd->group;
		item->flags = flags;
		item->shared = shared;
		shared->references++;
		item->cmdlist = cmdlist;
		cmdlist->references++;
		item->cmd = cmd.get();
		log_debug("%s: %s group %u", __func__, item->name.c_str(),
		    item->group);

		if (first == nullptr)
			first = item;
		if (last != nullptr)
			last->next = item;
		last = item;
	}
	return first;
}

cmdq_item *
cmdq_get_callback1(const char *name, cmdq_cb cb, void *data)
{
	auto *item = new cmdq_item;
	item->name = xstrformat("[%s/%p]", name, (void *)item);
	item->type = CMDQ_CALLBACK;
	item->cb = cb;
	item->data = data;
	return item;
}

static cmd_retval
cmdq_error_callback(cmdq_item *item, void *)
{
	cmdq_error(item, "%s", item->error.c_str());
	return CMD_RETURN_NORMAL;
}

cmdq_item *
cmdq_get_error(const char *error)
{
	// The text lives in the item, so that an item removed unfired (its
	// client lost) frees it too.
	cmdq_item *item = cmdq_get_callback(cmdq_error_callback, nullptr);
	item->error = error;
	return item;
}

// Resolves the source or target of the item's command into fs.
static cmd_retval
cmdq_find_flag(cmdq_item *item, cmd_find_state *fs, const cmd_entry_flag *flag)
{
	if (flag->flag == 0) {
		cmd_find_clear_state(fs, 0);
		return CMD_RETURN_NORMAL;
	}
	const char *value = args_get(item->cmd->args.get(), flag->flag);
	if (cmd_find_target(fs, item, value, flag->type,
	    flag->flags) != 0) {
		cmd_find_clear_state(fs, 0);
		return CMD_RETURN_ERROR;
	}
	return CMD_RETURN_NORMAL;
}

// The state the after- hook of a command runs for: its target, else its
// group's current state, else one from its client.
static bool
cmdq_hook_state(cmdq_item *item, cmd_find_state *fs)
{
	if (cmd_find_valid_state(&item->target))
		cmd_find_copy_state(fs, &item->target);
	else if (cmd_find_valid_state(&item->shared->current))
		cmd_find_copy_state(fs, &item->shared->current);
	else if (cmd_find_from_client(fs, item->client, 0) != 0)
		return false;
	return true;
}

static cmd_retval
cmdq_fire_command(cmdq_item *item)
{
	client *saved = item->client;
	cmd *cmd = item->cmd;
	const cmd_entry *entry = cmd->entry;

	if (log_get_level() > 1) {
		log_debug("%s %s: (%u) %s", __func__, cmdq_name(saved).c_str(),
		    item->group, cmd_log_print(cmd).c_str());
	}

	int flags = (item->shared->flags & CMDQ_SHARED_CONTROL) ? 1 : 0;
	cmdq_guard(item, "begin", flags);

	// An item with no client borrows the current one for the run, so
	// that output goes where the user sees it.
	if (item->client == nullptr)
		item->client = cmd_find_client(item, nullptr, true);

	cmd_retval retval = cmdq_find_flag(item, &item->source, &entry->source);
	if (retval == CMD_RETURN_NORMAL)
		retval = cmdq_find_flag(item, &item->target, &entry->target);
	if (retval == CMD_RETURN_NORMAL) {
		retval = entry->exec(cmd, item);
		if (retval != CMD_RETURN_ERROR &&
		    (entry->flags & CMD_AFTER_HOOK)) {
			cmd_find_state fs;
			if (cmdq_hook_state(item, &fs)) {
				cmdq_insert_hook(fs.s, item, &fs, "after-%s",
				    entry->name);
			}
		}
	}

	item->client = saved;
	if (retval == CMD_RETURN_ERROR) {
		cmdq_guard(item, "error", flags);
		cmdq_remove_group(item);
	} else
		cmdq_guard(item, "end", flags);
	return retval;
}

u_int
cmdq_next(client *c)
{
	cmdq_list *queue = cmdq_get(c);

	// Runs after every loop turn for every queue: the usual empty case
	// costs nothing.
	if (queue->items.empty()) {
		if (log_enabled())
			log_debug("%s %s: empty", __func__,
			    cmdq_name(c).c_str());
		return 0;
	}
	if (queue->items.front()->flags & CMDQ_WAITING) {
		if (log_enabled())
			log_debug("%s %s: waiting", __func__,
			    cmdq_name(c).c_str());
		return 0;
	}
	if (log_enabled())
		log_debug("%s %s: enter", __func__, cmdq_name(c).c_str());

	u_int items = 0;
	while (!queue->items.empty()) {
		cmdq_item *item = queue->items.front();
		if (log_enabled()) {
			log_debug("%s %s: %s (%d), flags %x", __func__,
			    cmdq_name(c).c_str(), item->name.c_str(),
			    item->type, item->flags);
		}

		if (item->flags & CMDQ_WAITING) {
			if (log_enabled())
				log_debug("%s %s: exit (wait)", __func__,
				    cmdq_name(c).c_str());
			return items;
		}

		if (~item->flags & CMDQ_FIRED) {
			item->time = time(nullptr);
			item->number = ++cmdq_next_number;

			cmd_retval retval;
			switch (item->type) {
			case CMDQ_COMMAND:
				retval = cmdq_fire_command(item);
				break;
			case CMDQ_CALLBACK:
				retval = item->cb(item, item->data);
				break;
			default:
				retval = CMD_RETURN_ERROR;
				break;
			}
			item->flags |= CMDQ_FIRED;

			if (retval == CMD_RETURN_WAIT) {
				item->flags |= CMDQ_WAITING;
				if (log_enabled())
					log_debug("%s %s: exit (wait)",
					    __func__, cmdq_name(c).c_str());
				return items;
			}
			items++;
		}
		cmdq_remove(item);
	}

	if (log_enabled())
		log_debug("%s %s: exit (empty)", __func__,
		    cmdq_name(c).c_str());
	return items;
}

void
cmdq_format(cmdq_item *item, const char *key, const char *fmt, ...)
{
	va_list ap;
	va_start(ap, fmt);
	std::string value = xvstrformat(fmt, ap);
	va_end(ap);

	// A callback item has no group to share with: it gets one of its own.
	if (item->shared == nullptr) {
		item->shared = new cmdq_shared;
		item->shared->references = 1;
	}

	// An item not queued yet may head a chain of several groups (a list
	// of several lines): every group of the chain takes the variable.
	for (cmdq_item *i = item; i != nullptr; i = i->next) {
		if (i->shared != nullptr)
			i->shared->formats[key] = value;
	}
}

void
cmdq_guard(cmdq_item *item, const char *guard, int flags)
{
	client *c = item->client;
	if (c == nullptr || (~c->flags & CLIENT_CONTROL))
		return;
	client_file_print(c, "%%%s %ld %u %d\n", guard, (long)item->time,
	    item->number, flags);
}

// Text for a client's own stream: made safe unless its terminal takes UTF-8.
static std::string
cmdq_stream_text(client *c, std::string text)
{
	if (c->flags & CLIENT_UTF8)
		return text;
	return utf8_sanitize(text);
}

// The text of a report, logged under what. What a command prints (buffer
// contents, environment values) is logged only as its length.
static std::string
cmdq_report(const char *what, bool is_error, const char *fmt, va_list ap)
{
	std::string msg = xvstrformat(fmt, ap);
	if (is_error)
		log_debug("%s: %s", what, msg.c_str());
	else
		log_debug("%s: %zu bytes", what, msg.size());
	return msg;
}

void
cmdq_print(cmdq_item *item, const char *fmt, ...)
{
	va_list ap;
	va_start(ap, fmt);
	std::string msg = cmdq_report(__func__, false, fmt, ap);
	va_end(ap);

	client *c = item->client;
	if (c == nullptr)
		return;
	if (c->session == nullptr || (c->flags & CLIENT_CONTROL)) {
		std::string text = cmdq_stream_text(c, std::move(msg));
		client_file_print(c, "%s\n", text.c_str());
	} else {
		window_pane *wp = c->session->curw->window->active;
		window_copy_view(wp);
		window_copy_add(wp, "%s", msg.c_str());
	}
}

void
cmdq_error(cmdq_item *item, const char *fmt, ...)
{
	va_list ap;
	va_start(ap, fmt);
	std::string msg = cmdq_report(__func__, true, fmt, ap);
	va_end(ap);

	// Whoever asked has gone.
	if (item->orphan)
		return;

	client *c = item->client;
	if (c == nullptr) {
		const cmd *cmd = item->cmd;
		std::string cause = cmd != nullptr ?
		    xstrformat("%s:%u: %s", cmd->file.c_str(), cmd->line,
		    msg.c_str()) : msg;
		cfg_add_cause("%s", cause.c_str());
	} else if (c->session == nullptr || (c->flags & CLIENT_CONTROL)) {
		std::string text = cmdq_stream_text(c, std::move(msg));
		if (c->flags & CLIENT_CONTROL)
			client_file_print(c, "%s\n", text.c_str());
		else
			client_file_error(c, "%s\n", text.c_str());
		c->retval = 1;
	} else {
		if (!msg.empty())
			msg[0] = (char)toupper((unsigned char)msg[0]);
		status_message_set(c, "%s", msg.c_str());
	}
}
