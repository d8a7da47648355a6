#include "server/notify.h"

#include "commands/cmd_find_seam.h"
#include "commands/cmd_queue.h"
#include "server/control_notify_seam.h"
#include "server/log.h"
#include "server/server_client.h"
#include "server/server_seams.h"

#include <cstring>
#include <vector>

// The control-mode notice for each event that has one.
static void
notify_control(const notify_entry *ne)
{
	const std::string &name = ne->name;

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

	cmd_find_state *fs = cmd_find_seam_new();
	if (cmd_find_seam_valid(ne->fs))
		cmd_find_seam_copy(fs, ne->fs);
	else
		cmd_find_seam_from_nothing(fs, 0);

	std::vector<cmd_list *> lists;
	if (cmdq_hook_lists(cmd_find_seam_session(fs), ne->name.c_str(),
	    &lists)) {
		for (cmd_list *list : lists) {
			cmdq_item *chain = cmdq_get_command(list, fs, nullptr,
			    CMDQ_NOHOOKS);
			if (chain == nullptr)
				continue;
			cmdq_format(chain, "hook", "%s", ne->name.c_str());
			if (ne->session != nullptr) {
				session *s = ne->session;
				cmdq_format(chain, "hook_session", "$%u",
				    server_seam_session_id(s));
				cmdq_format(chain, "hook_session_name", "%s",
				    server_seam_session_name(s));
			}
			if (ne->window != nullptr) {
				window *w = ne->window;
				cmdq_format(chain, "hook_window", "@%u",
				    server_seam_window_id(w));
				cmdq_format(chain, "hook_window_name", "%s",
				    server_seam_window_name(w));
			}
			if (ne->pane != -1)
				cmdq_format(chain, "hook_pane", "%%%d", ne->pane);
			item = cmdq_insert_after(item, chain);
		}
	}
	cmd_find_seam_free(fs);
}

static cmd_retval
notify_callback(cmdq_item *item, void *data)
{
	auto *ne = static_cast<notify_entry *>(data);

	log_debug("%s: %s", __func__, ne->name.c_str());
	notify_control(ne);
	notify_insert_hook(item, ne);

	if (ne->client != nullptr)
		server_client_unref(ne->client);
	if (ne->session != nullptr)
		server_seam_session_remove_ref(ne->session, __func__);
	if (ne->window != nullptr)
		server_seam_window_remove_ref(ne->window, __func__);
	session *target = cmd_find_seam_session(ne->fs);
	if (target != nullptr)
		server_seam_session_remove_ref(target, __func__);

	cmd_find_seam_free(ne->fs);
	delete ne;
	return CMD_RETURN_NORMAL;
}

// Takes over fs.
static void
notify_add(const char *name, cmd_find_state *fs, client *c, session *s,
    window *w, window_pane *wp)
{
	auto *ne = new notify_entry;
	ne->name = name;
	ne->client = c;
	ne->session = s;
	ne->window = w;
	ne->pane = wp != nullptr ? server_seam_pane_id(wp) : -1;
	ne->fs = fs;

	if (c != nullptr)
		c->references++;
	if (s != nullptr)
		server_seam_session_add_ref(s, __func__);
	if (w != nullptr)
		server_seam_window_add_ref(w, __func__);
	session *target = cmd_find_seam_session(fs);
	if (target != nullptr)
		server_seam_session_add_ref(target, __func__);

	cmdq_append(nullptr, cmdq_get_callback(notify_callback, ne));
}

void
notify_hook(cmdq_item *item, const char *name)
{
	cmd_find_state *target = cmdq_get_target(item);

	notify_entry ne;
	ne.name = name;
	ne.client = cmdq_get_client(item);
	ne.session = cmd_find_seam_session(target);
	ne.window = cmd_find_seam_window(target);
	window_pane *wp = cmd_find_seam_pane(target);
	ne.pane = wp != nullptr ? server_seam_pane_id(wp) : -1;
	ne.fs = cmd_find_seam_new();
	cmd_find_seam_copy(ne.fs, target);

	notify_insert_hook(item, &ne);
	cmd_find_seam_free(ne.fs);
}

void
notify_client(const char *name, client *c)
{
	cmd_find_state *fs = cmd_find_seam_new();
	cmd_find_seam_from_client(fs, c, 0);
	notify_add(name, fs, c, nullptr, nullptr, nullptr);
}

void
notify_session(const char *name, session *s)
{
	cmd_find_state *fs = cmd_find_seam_new();
	if (server_seam_session_alive(s))
		cmd_find_seam_from_session(fs, s, 0);
	else
		cmd_find_seam_from_nothing(fs, 0);
	notify_add(name, fs, nullptr, s, nullptr, nullptr);
}

void
notify_winlink(const char *name, winlink *wl)
{
	cmd_find_state *fs = cmd_find_seam_new();
	cmd_find_seam_from_winlink(fs, wl, 0);
	notify_add(name, fs, nullptr, server_seam_winlink_session(wl),
	    server_seam_winlink_window(wl), nullptr);
}

void
notify_session_window(const char *name, session *s, window *w)
{
	cmd_find_state *fs = cmd_find_seam_new();
	cmd_find_seam_from_session_window(fs, s, w, 0);
	notify_add(name, fs, nullptr, s, w, nullptr);
}

void
notify_window(const char *name, window *w)
{
	cmd_find_state *fs = cmd_find_seam_new();
	cmd_find_seam_from_window(fs, w, 0);
	notify_add(name, fs, nullptr, nullptr, w, nullptr);
}

void
notify_pane(const char *name, window_pane *wp)
{
	cmd_find_state *fs = cmd_find_seam_new();
	cmd_find_seam_from_pane(fs, wp, 0);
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
