/*
 * Turns events into entries that wait on the command queue and are then reported twice, first to
 * control clients and then to the hook of the same name. Most raising functions build a target
 * state and hand it to notify_add, which takes references; notify_callback uses the entry, drops
 * those references and deletes it. notify_hook shares only the hook half and runs at once, and
 * notify_input skips entries and the queue altogether.
 */
#include "server/notify.h"

#include "commands/cmd_queue.h"
#include "commands/control.h"
#include "server/log.h"
#include "server/server_client.h"
#include "server/session.h"
#include "server/window.h"
#include "server/window_pane.h"

#include <cstring>
#include <vector>

// The control-mode notice for each event that has one.
static void
notify_control(const notify_entry *ne)
{
	const std::string &name = ne->name;

	// An event missing from this chain gets no notice but still runs its hook. Each branch relies
	// on the fields its event was raised with: window-linked needs both session and window, so
	// notify_window, which leaves the session null, would not do for it.
	if (name == "pane-mode-changed")
		control_notify_pane_mode_changed(ne->pane);
	else if (name == "window-layout-changed")
		control_notify_window_layout_changed(ne->window);
	else if (name == "window-pane-changed")
		control_notify_window_pane_changed(ne->window);
	else if (name == "window-unlinked")
		control_notify_window_unlinked(ne->session, ne->window);
	else if (name == "window-linked")
		control_notify_window_linked(ne->session, ne->window);
	else if (name == "window-renamed")
		control_notify_window_renamed(ne->window);
	else if (name == "client-session-changed")
		control_notify_client_session_changed(ne->client);
	else if (name == "session-renamed")
		control_notify_session_renamed(ne->session);
	else if (name == "session-created")
		control_notify_session_created(ne->session);
	else if (name == "session-closed")
		control_notify_session_closed(ne->session);
	else if (name == "session-window-changed")
		control_notify_session_window_changed(ne->session);
}

// Queues the hook's command lists right after item, in index order.
static void
notify_insert_hook(cmdq_item *item, const notify_entry *ne)
{
	log_debug("%s: %s", __func__, ne->name.c_str());

	cmd_find_state fs;
	if (cmd_find_valid_state(&ne->fs))
		cmd_find_copy_state(&fs, &ne->fs);
	else
		cmd_find_from_nothing(&fs, 0);

	std::vector<cmd_list *> lists;
	if (cmdq_hook_lists(fs.s, ne->name.c_str(), &lists)) {
		for (cmd_list *list : lists) {
			cmdq_item *chain = cmdq_get_command(list, &fs, nullptr,
			    CMDQ_NOHOOKS);
			if (chain == nullptr)
				continue;
			cmdq_format(chain, "hook", "%s", ne->name.c_str());
			if (ne->session != nullptr) {
				session *s = ne->session;
				cmdq_format(chain, "hook_session", "$%u",
				    s->id);
				cmdq_format(chain, "hook_session_name", "%s",
				    s->name.c_str());
			}
			if (ne->window != nullptr) {
				window *w = ne->window;
				cmdq_format(chain, "hook_window", "@%u",
				    w->id);
				cmdq_format(chain, "hook_window_name", "%s",
				    w->name.c_str());
			}
			// The doubled percent sign prints one, so pane 5 gives %5.
			if (ne->pane != -1)
				cmdq_format(chain, "hook_pane", "%%%d", ne->pane);
			// Moving item on keeps the order: lists A and B end up as item, A, B. Inserting both
			// after the first item would give item, B, A.
			item = cmdq_insert_after(item, chain);
		}
	}
}

static cmd_retval
notify_callback(cmdq_item *item, void *data)
{
	auto *ne = static_cast<notify_entry *>(data);

	log_debug("%s: %s", __func__, ne->name.c_str());
	notify_control(ne);
	notify_insert_hook(item, ne);

	// These mirror notify_add one for one, and come last because both steps above read the entry.
	// The hook step works on its own copy of the state, so ne->fs.s is still the session that was
	// referenced.
	if (ne->client != nullptr)
		server_client_unref(ne->client);
	if (ne->session != nullptr)
		session_remove_ref(ne->session, __func__);
	if (ne->window != nullptr)
		window_remove_ref(ne->window, __func__);
	if (ne->fs.s != nullptr)
		session_remove_ref(ne->fs.s, __func__);

	delete ne;
	return CMD_RETURN_NORMAL;
}

static void
notify_add(const char *name, const cmd_find_state &fs, client *c, session *s,
    window *w, window_pane *wp)
{
	auto *ne = new notify_entry;
	ne->name = name;
	ne->client = c;
	ne->session = s;
	ne->window = w;
	// Only the id is kept, so the pane needs no reference and may be gone when the entry runs.
	ne->pane = wp != nullptr ? (int)wp->id : -1;
	ne->fs = fs;

	if (c != nullptr)
		c->references++;
	if (s != nullptr)
		session_add_ref(s, __func__);
	if (w != nullptr)
		window_add_ref(w, __func__);
	// Counted apart from s, even when both are the same session; notify_callback drops each
	// separately.
	if (fs.s != nullptr)
		session_add_ref(fs.s, __func__);

	cmdq_append(nullptr, cmdq_get_callback(notify_callback, ne));
}

void
notify_hook(cmdq_item *item, const char *name)
{
	cmd_find_state *target = cmdq_get_target(item);

	// The entry lives on the stack and takes no references, since notify_insert_hook has finished
	// with it before this returns.
	notify_entry ne;
	ne.name = name;
	ne.client = cmdq_get_client(item);
	ne.session = target->s;
	ne.window = target->w;
	ne.pane = target->wp != nullptr ? (int)target->wp->id : -1;
	cmd_find_copy_state(&ne.fs, target);

	notify_insert_hook(item, &ne);
}

void
notify_client(const char *name, client *c)
{
	cmd_find_state fs;
	cmd_find_from_client(&fs, c, 0);
	notify_add(name, fs, c, nullptr, nullptr, nullptr);
}

void
notify_session(const char *name, session *s)
{
	cmd_find_state fs;
	// A session that is already closed can still be announced: the target is then made from
	// nothing, while the entry keeps s for the notice and the formats.
	if (session_alive(s))
		cmd_find_from_session(&fs, s, 0);
	else
		cmd_find_from_nothing(&fs, 0);
	notify_add(name, fs, nullptr, s, nullptr, nullptr);
}

void
notify_winlink(const char *name, winlink *wl)
{
	cmd_find_state fs;
	cmd_find_from_winlink(&fs, wl, 0);
	notify_add(name, fs, nullptr, wl->session,
	    wl->window, nullptr);
}

void
notify_session_window(const char *name, session *s, window *w)
{
	cmd_find_state fs;
	cmd_find_from_session_window(&fs, s, w, 0);
	notify_add(name, fs, nullptr, s, w, nullptr);
}

void
notify_window(const char *name, window *w)
{
	cmd_find_state fs;
	cmd_find_from_window(&fs, w, 0);
	notify_add(name, fs, nullptr, nullptr, w, nullptr);
}

void
notify_pane(const char *name, window_pane *wp)
{
	cmd_find_state fs;
	cmd_find_from_pane(&fs, wp, 0);
	notify_add(name, fs, nullptr, nullptr, nullptr, wp);
}

void
notify_input(window_pane *wp, const u_char *buf, size_t len)
{
	for (client *c : clients) {
		if (c->flags & CLIENT_CONTROL)
			control_notify_input(c, wp, buf, len);
	}
}
