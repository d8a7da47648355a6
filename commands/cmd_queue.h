// The command queue: every command runs from here.
//
// There is one global queue, for work that belongs to no client
// (configuration files, notifications, hooks), and one per client. An item
// is either one command of a command list or a callback with its data. The
// server loop runs every queue with cmdq_next after each event-loop turn;
// items run in order until the queue is empty or an item waits. A command
// that finishes later returns CMD_RETURN_WAIT and whoever completes it calls
// cmdq_continue; the next run then removes it without running it again.
//
// Ownership: an item belongs to its queue once appended or inserted, and is
// freed by the run that finds it done (or unfired, when an earlier command
// of its group fails, or when its queue is flushed; a waiting item of a
// flushed queue is freed once continued). It holds one reference
// on its cmdq_shared, its command list and, once queued for one, its client;
// removing the item drops all three. Items made but never queued are the
// caller's to queue.
//
// Commands report only through cmdq_print and cmdq_error, which send the
// text where the item's client can see it: its standard streams when it is
// not attached (or is a control client), the attached session's current
// pane or status line when it is, the configuration's causes when there is
// no client.
#pragma once

#include "commands/cmd.h"
#include "commands/cmd_find.h"
#include "terminal/mouse_event.h"

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <list>
#include <map>
#include <string>
#include <vector>

struct client;
struct cmd_find_state;
struct cmdq_item;
struct session;

enum cmdq_type {
	CMDQ_COMMAND = 0,
	CMDQ_CALLBACK = 1,
};

// Item flags.
constexpr int CMDQ_FIRED = 0x1;		// has run
constexpr int CMDQ_WAITING = 0x2;	// waits, and blocks its queue
constexpr int CMDQ_NOHOOKS = 0x4;	// runs no hooks

// Shared flags.
constexpr int CMDQ_SHARED_REPEAT = 0x1;		// from a repeatable key binding
constexpr int CMDQ_SHARED_CONTROL = 0x2;	// sent by a control client

using cmdq_cb = cmd_retval (*)(cmdq_item *item, void *data);

// What the items of one group of consecutive commands share.
struct cmdq_shared {
	int references = 0;
	int flags = 0;

	// Variables added with cmdq_format; every format tree made for an
	// item of the group takes them.
	std::map<std::string, std::string> formats;

	// The target state the group starts from.
	cmd_find_state current;

	// The mouse event that made the commands run; not valid when none did.
	mouse_event mouse;

	cmdq_shared() = default;
	cmdq_shared(const cmdq_shared &) = delete;
	cmdq_shared &operator=(const cmdq_shared &) = delete;
};

struct cmdq_list {
	std::list<cmdq_item *> items;
};

struct cmdq_item {
	std::string name;	// "[command/address]", for the log
	cmdq_list *queue = nullptr;
	cmdq_item *next = nullptr;	// the chain while being queued

	struct client *client = nullptr;

	cmdq_type type = CMDQ_COMMAND;
	uint32_t group = 0;

	uint32_t number = 0;	// set when it fires
	time_t time = 0;

	int flags = 0;

	cmdq_shared *shared = nullptr;
	// Resolved before the command runs.
	cmd_find_state source;
	cmd_find_state target;

	cmd_list *cmdlist = nullptr;
	struct cmd *cmd = nullptr;

	cmdq_cb cb = nullptr;
	void *data = nullptr;
	std::string error;	// for an item made by cmdq_get_error

	// Waiting when its client was lost: in no queue, with no client, and
	// freed once continued.
	bool orphan = false;

	std::list<cmdq_item *>::iterator entry;	// in queue->items

	cmdq_item() = default;
	cmdq_item(const cmdq_item &) = delete;
	cmdq_item &operator=(const cmdq_item &) = delete;
};

cmdq_list *cmdq_new();
// The queue must be empty (a client's queue is flushed when it is lost).
void cmdq_free(cmdq_list *queue);
// Removes every item of a queue unfired (for a lost client). A waiting item
// leaves the queue and its client but stays for whoever will continue it;
// it is freed once continued.
void cmdq_flush(cmdq_list *queue);
bool cmdq_empty(const cmdq_list *queue);

// The items for a command list: the first of a chain, one item per command,
// or null for an empty list. mouse is the event that triggered them, or null.
cmdq_item *cmdq_get_command(cmd_list *cmdlist, cmd_find_state *current,
    const mouse_event *mouse, int flags);
cmdq_item *cmdq_get_callback1(const char *name, cmdq_cb cb, void *data);
#define cmdq_get_callback(cb, data) cmdq_get_callback1(#cb, cb, data)
// A callback item that reports error with cmdq_error when it runs.
cmdq_item *cmdq_get_error(const char *error);

// Queues a chain at the end of the client's queue (the global queue for no
// client); returns its last item. A null chain queues nothing.
cmdq_item *cmdq_append(client *c, cmdq_item *item);
// Queues a chain right after an item, in its queue and for its client.
cmdq_item *cmdq_insert_after(cmdq_item *after, cmdq_item *item);
// Runs the hook named by fmt for s (the global session options when null)
// right after item, or on the global queue when item is null.
void cmdq_insert_hook(session *s, cmdq_item *item, cmd_find_state *current,
    const char *fmt, ...) __attribute__((format(printf, 4, 5)));

// The command lists of the hook name for s (the global ones for null), in
// the order they run; false when there is no such hook. Each build keeps
// hooks its own way and defines this: the current one as options of the
// session option sets, the older one in hook sets (older/hooks.cpp).
bool cmdq_hook_lists(session *s, const char *name,
    std::vector<cmd_list *> *lists);

void cmdq_continue(cmdq_item *item);
void cmdq_remove(cmdq_item *item);
// Runs the client's queue (the global one for null); returns how many items
// ran.
u_int cmdq_next(client *c);

// Adds a variable to the formats of the item's group, and of every group
// of the chain it heads when it is not queued yet.
void cmdq_format(cmdq_item *item, const char *key, const char *fmt, ...)
    __attribute__((format(printf, 3, 4)));
void cmdq_guard(cmdq_item *item, const char *guard, int flags);
void cmdq_print(cmdq_item *item, const char *fmt, ...)
    __attribute__((format(printf, 2, 3)));
void cmdq_error(cmdq_item *item, const char *fmt, ...)
    __attribute__((format(printf, 2, 3)));

// Accessors for the command code.
client *cmdq_get_client(cmdq_item *item);
cmd_find_state *cmdq_get_source(cmdq_item *item);
cmd_find_state *cmdq_get_target(cmdq_item *item);
cmd_find_state *cmdq_get_current(cmdq_item *item);
// The mouse event of the item's group (its valid flag is clear when no
// mouse event ran the commands).
mouse_event *cmdq_get_mouse(cmdq_item *item);
int cmdq_get_flags(cmdq_item *item);
cmdq_shared *cmdq_get_shared(cmdq_item *item);
