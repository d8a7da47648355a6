/*
 * Renames windows after what their active pane runs, and derives short names from command lines.
 * check_window_name runs as a chain of early returns: no active pane, option off, pane unchanged,
 * or too soon since the last rename check got through. In the last case it arms a one-shot timer
 * and leaves PANE_CHANGED set, so a later call finds the work still pending. default_window_name
 * takes a separate path, through parse_window_name rather than the format.
 */
#include "server/names.h"

#include "commands/cmd.h"
#include "commands/format.h"
#include "server/log.h"
#include "server/options.h"
#include "server/proc.h"
#include "server/server_fn.h"
#include "server/window.h"
#include "server/window_pane.h"

#include <sys/time.h>

#include <cctype>

static void
name_time_callback(int, short, void *arg)
{
	auto *w = static_cast<window *>(arg);

	// The server loop pass that follows this event checks the name.
	log_debug("@%u name timer expired", w->id);
}

// Microseconds since the window was last renamed.
static bool
name_time_passed(window *w, const timeval *now, long *left)
{
	timeval elapsed;
	timersub(now, &w->name_time, &elapsed);
	// A clock set back gives a negative tv_sec, which also counts as passed; so left is set only
	// on false, between 1 and NAME_INTERVAL.
	if (elapsed.tv_sec != 0 || elapsed.tv_usec >= NAME_INTERVAL)
		return true;
	*left = NAME_INTERVAL - elapsed.tv_usec;
	return false;
}

static std::string
format_window_name(window *w)
{
	format_tree *ft = format_create(nullptr, nullptr,
	    FORMAT_TAG_WINDOW | w->id, 0);
	format_defaults_window(ft, w);
	format_defaults_pane(ft, w->active);
	std::string name = format_expand(ft,
	    options_get_string(w->options, "automatic-rename-format"));
	format_free(ft);
	return name;
}

void
check_window_name(window *w)
{
	if (w->active == nullptr)
		return;
	if (!options_get_number(w->options, "automatic-rename"))
		return;

	if (~w->active->flags & PANE_CHANGED) {
		log_debug("@%u active pane not changed", w->id);
		return;
	}
	log_debug("@%u active pane changed", w->id);

	timeval now;
	gettimeofday(&now, nullptr);
	long left;
	if (!name_time_passed(w, &now, &left)) {
		if (w->name_event == nullptr) {
			w->name_event.reset(evtimer_new(proc_event_base(),
			    name_time_callback, w));
		}
		if (!evtimer_pending(w->name_event.get(), nullptr)) {
			log_debug("@%u name timer queued (%ld left)", w->id,
			    left);
			// left stays below one second, so it fits in tv_usec alone.
			timeval tv = { 0, left };
			evtimer_add(w->name_event.get(), &tv);
		} else {
			log_debug("@%u name timer already queued (%ld left)",
			    w->id, left);
		}
		return;
	}
	w->name_time = now;
	if (w->name_event != nullptr)
		evtimer_del(w->name_event.get());

	// Cleared only once the interval has passed; clearing it before the return above would lose
	// the change.
	w->active->flags &= ~PANE_CHANGED;

	std::string name = format_window_name(w);
	if (name != w->name) {
		log_debug("@%u new name %s (was %s)", w->id, name.c_str(),
		    w->name.c_str());
		window_set_name(w, name.c_str());
		server_redraw_window_borders(w);
		server_status_window(w);
	} else
		log_debug("@%u name not changed (still %s)", w->id,
		    w->name.c_str());
}

std::string
default_window_name(window *w)
{
	// The window must already have an active pane.
	window_pane *wp = w->active;
	std::string cmd = cmd_stringify_argv(wp->argv);
	if (cmd.empty())
		cmd = wp->shell;
	return parse_window_name(cmd);
}

std::string
parse_window_name(std::string_view in)
{
	std::string_view name = in;
	// For example, "exec /usr/bin/vim -R x" loses "exec ", is cut at the blank to "/usr/bin/vim",
	// and ends as "vim"; "-ksh" gives "ksh".
	if (name.substr(0, 5) == "exec ")
		name.remove_prefix(5);

	while (!name.empty() && (name[0] == ' ' || name[0] == '-'))
		name.remove_prefix(1);
	size_t blank = name.find(' ');
	if (blank != name.npos)
		name = name.substr(0, blank);

	// Keep at least the first character.
	while (name.size() > 1) {
		u_char ch = name.back();
		if (isalnum(ch) || ispunct(ch))
			break;
		name.remove_suffix(1);
	}

	// Only a leading slash triggers this, so a relative path keeps its directories.
	if (!name.empty() && name[0] == '/')
		return format_basename(name);
	return std::string(name);
}
