/*
 * Matches the changed option's name against a fixed list and repairs the state that depends on it.
 * The names do not overlap, so at most one branch runs per call. The saved status, size and redraw
 * steps at the end run for any name, matched or not. Several branches walk the global windows,
 * clients or panes, so their effect reaches beyond the set passed in.
 */
#include "server/options_changes.h"

#include "server/alerts.h"
#include "server/layout.h"
#include "server/options.h"
#include "server/resize.h"
#include "server/server_client.h"
#include "server/server_fn.h"
#include "server/session.h"
#include "server/window.h"
#include "server/window_pane.h"
#include "terminal/tty_keys.h"

#include <cstring>

// status-style takes its colours from status-fg and status-bg.
static void
options_push_status_colours(options *oo)
{
	options_entry *o = options_get_only(oo, "status-style");
	// A set without its own status-style starts from the parent's, so everything but the two
	// colours is kept. The global sets have no parent, but their default fill has already given
	// the session one this entry.
	if (o == nullptr) {
		o = options_set_style(oo, "status-style", false, "default");
		style_copy(&o->value.style,
		    options_get_style(oo->parent, "status-style"));
	}
	o->value.style.gc.fg = (int)options_get_number(oo, "status-fg");
	o->value.style.gc.bg = (int)options_get_number(oo, "status-bg");
}

void
options_push_changes(options *oo, const char *name)
{
	if (strcmp(name, "automatic-rename") == 0) {
		for (const auto &[id, w] : windows) {
			// A window can have no active pane, and only windows with the option on are marked.
			if (w->active != nullptr &&
			    options_get_number(w->options, "automatic-rename"))
				w->active->flags |= PANE_CHANGED;
		}
	}
	if (strcmp(name, "key-table") == 0) {
		for (client *c : clients)
			server_client_set_key_table(c, nullptr);
	}
	if (strcmp(name, "user-keys") == 0) {
		for (client *c : clients) {
			if (c->flags & CLIENT_TERMINAL)
				tty_keys_build(&c->tty);
		}
	}
	if (strcmp(name, "status-fg") == 0 || strcmp(name, "status-bg") == 0)
		options_push_status_colours(oo);
	if (strcmp(name, "status-style") == 0) {
		const style *sy = options_get_style(oo, "status-style");
		options_set_number(oo, "status-fg", sy->gc.fg);
		options_set_number(oo, "status-bg", sy->gc.bg);
	}
	if (strcmp(name, "status") == 0 ||
	    strcmp(name, "status-interval") == 0) {
		status_timer_start_all();
	}
	if (strcmp(name, "monitor-silence") == 0)
		alerts_reset_all();
	if (strcmp(name, "window-style") == 0 ||
	    strcmp(name, "window-active-style") == 0) {
		// Panes are only flagged here, whichever set the style changed in.
		for (const auto &[id, wp] : all_window_panes)
			wp->flags |= PANE_STYLECHANGED;
	}
	if (strcmp(name, "pane-border-status") == 0) {
		for (const auto &[id, w] : windows)
			layout_fix_panes(w);
	}

	for (const auto &[sname, s] : sessions)
		status_update_saved(s);
	// Sizes are settled before the redraw, so that clients are drawn at the new sizes.
	recalculate_sizes();
	for (client *c : clients) {
		if (c->session != nullptr)
			server_redraw_client(c);
	}
}
