// Notifications: named events about clients, sessions, windows and panes.
//
// The code that makes something happen raises a notification; it is not
// handled on the spot but queued as a callback item on the global command
// queue, so it runs after the current command and in order with other
// queued work. When it runs it tells control-mode clients and runs the hook
// of the same name (the command lists of that option), right after the
// notification, with formats describing the event (hook, hook_session,
// hook_session_name, hook_window, hook_window_name, hook_pane).
//
// While queued, an entry holds references on its client, session and window
// and on its target's session, so that none is freed before it runs; the
// target state itself is checked again then, and a state made from nothing
// stands in when it is no longer valid.
#pragma once

#include "commands/cmd_find.h"

#include <sys/types.h>

#include <cstddef>
#include <string>

struct client;
struct cmdq_item;
struct session;
struct window;
struct window_pane;
struct winlink;

struct notify_entry {
	std::string name;

	struct client *client = nullptr;
	struct session *session = nullptr;
	struct window *window = nullptr;
	int pane = -1;

	cmd_find_state fs;
};

void notify_client(const char *name, client *c);
void notify_session(const char *name, session *s);
void notify_winlink(const char *name, winlink *wl);
void notify_session_window(const char *name, session *s, window *w);
void notify_window(const char *name, window *w);
void notify_pane(const char *name, window_pane *wp);
// Runs the hook name now, right after item, for item's target.
void notify_hook(cmdq_item *item, const char *name);
// Pane output, for every control client.
void notify_input(window_pane *wp, const u_char *buf, size_t len);
