/*
 * Creates a session with its first window and, unless detached, attaches the client to it;
 * has-session shares the exec function and returns at once. Names, group and sizes are checked
 * first, then the terminal is opened, and only then are options, environment and session made. The
 * window is spawned before the session joins a group and is announced. Attaching, printing for -P
 * and the hook come last, when the session is complete.
 */
#include "commands/cmd.h"
#include "commands/cmd_table.h"

#include "commands/cfg.h"
#include "commands/cmd_attach.h"
#include "commands/cmd_queue.h"
#include "commands/format.h"
#include "server/environ.h"
#include "server/msg.h"
#include "server/notify.h"
#include "server/options.h"
#include "server/proc.h"
#include "server/resize.h"
#include "server/server.h"
#include "server/server_client.h"
#include "server/session.h"
#include "server/spawn.h"
#include "server/window.h"
#include "server/xmalloc.h"

#include <termios.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

static cmd_retval cmd_new_session_exec(cmd *, cmdq_item *);

// Without CMD_FIND_CANFAIL, unlike new-session, a target that can't be found is a failure, and
// that is the answer this command gives.
const cmd_entry cmd_has_session_entry = {
	.name = "has-session",
	.alias = "has",

	.args = { "t:", 0, 0 },
	.usage = "[-t target-session]",

	.target = { 't', CMD_FIND_SESSION, 0 },

	.flags = 0,
	.exec = cmd_new_session_exec,
};

// CMD_FIND_CANFAIL lets -t name something that is no session, which is then taken as a group name.
// The flags have no CMD_AFTER_HOOK, as the exec function inserts its hook itself.
const cmd_entry cmd_new_session_entry = {
	.name = "new-session",
	.alias = "new",

	.args = { "Ac:dDEF:n:Ps:t:x:Xy:", 0, -1 },
	.usage = "[-AdDEPX] [-c start-directory] [-F format] [-n window-name] [-s session-name] [-t target-session] [-x width] [-y height] [command]",

	.target = { 't', CMD_FIND_SESSION, CMD_FIND_CANFAIL },

	.flags = CMD_START_SERVER,
	.exec = cmd_new_session_exec,
};

#define NEW_SESSION_TEMPLATE "#{session_name}:"

// A -x or -y value: "-" for the client's own (fallback without a client),
// else 1 to 65535. False with the error reported.
static bool
cmd_new_session_size(cmdq_item *item, const args *a, unsigned char flag,
    u_int own, u_int *out)
{
	const char *value = args_get(a, flag);
	// Without the flag *out is untouched, so the caller's default stands.
	if (value == nullptr)
		return true;
	if (strcmp(value, "-") == 0) {
		*out = own;
		return true;
	}
	std::string cause;
	*out = (u_int)args_strtonum(a, flag, 1, USHRT_MAX, &cause);
	if (!cause.empty()) {
		cmdq_error(item, "%s %s", flag == 'x' ? "width" : "height",
		    cause.c_str());
		return false;
	}
	return true;
}

// The group the new session joins, as -t names it: the target session's
// group (or one to be made for it), or a group of that name.
struct new_session_group {
	const char *text = nullptr;	// -t, null for no group
	session *with = nullptr;	// the target session, if one resolved
	session_group *sg = nullptr;	// an existing group to join
	std::string prefix;
};

static bool
cmd_new_session_find_group(cmdq_item *item, const char *text,
    new_session_group *g)
{
	g->text = text;
	if (text == nullptr)
		return true;
	g->with = cmdq_get_target(item)->s;
	// A target that is a session wins over a group of the same name. If it has no group yet, its
	// own name becomes the prefix and later the group's name.
	if (g->with != nullptr) {
		g->sg = session_group_contains(g->with);
		g->prefix = g->sg != nullptr ? g->sg->name : g->with->name;
		return true;
	}
	if (!session_check_name(text)) {
		cmdq_error(item, "bad group name: %s", text);
		return false;
	}
	// May be null, which means the group is still to be made when joining.
	g->sg = session_group_find(text);
	g->prefix = text;
	return true;
}

static void
cmd_new_session_join_group(new_session_group *g, session *s)
{
	session_group *sg = g->sg;
	// For -t work, where work is a session without a group, this makes the group "work" and adds
	// that session before the new one, so both are members when the windows are synchronized.
	if (sg == nullptr) {
		if (g->with != nullptr) {
			sg = session_group_new(g->with->name);
			session_group_add(sg, g->with);
		} else
			sg = session_group_new(g->text);
	}
	session_group_add(sg, s);
	session_group_synchronize_to(s);
	// The check matters because begin() of an empty container must not be dereferenced.
	if (!s->windows.empty())
		session_select(s, s->windows.begin()->first);
}

static cmd_retval
cmd_new_session_exec(cmd *self, cmdq_item *item)
{
	const args *a = self->args.get();
	client *c = cmdq_get_client(item);

	if (self->entry == &cmd_has_session_entry) {
		// The queue has resolved -t already, which is all it asks.
		return CMD_RETURN_NORMAL;
	}

	if (args_has(a, 't') && (a->argc != 0 || args_has(a, 'n'))) {
		cmdq_error(item, "command or window name given with target");
		return CMD_RETURN_ERROR;
	}

	std::string name;
	const char *newname = args_get(a, 's');
	if (newname != nullptr) {
		name = format_single(item, newname, c, nullptr, nullptr,
		    nullptr);
		if (!session_check_name(name)) {
			cmdq_error(item, "bad session name: %s", name.c_str());
			return CMD_RETURN_ERROR;
		}
	}

	if (args_has(a, 'A')) {
		// With -s that name alone is looked for; otherwise the target session is used. If there is
		// none, -A has no effect and a session is created.
		session *as = newname != nullptr ?
		    session_find(name) : cmdq_get_target(item)->s;
		if (as != nullptr) {
			// By id: a name could also read as another target.
			std::string id = xstrformat("$%u", as->id);
			return cmd_attach_session(item, id.c_str(),
			    args_has(a, 'D'), args_has(a, 'X'), false,
			    nullptr, args_has(a, 'E'));
		}
	}
	// With -A an existing name has already been attached to above, so this catches the plain case.
	if (newname != nullptr && session_find(name) != nullptr) {
		cmdq_error(item, "duplicate session: %s", name.c_str());
		return CMD_RETURN_ERROR;
	}

	new_session_group group;
	if (!cmd_new_session_find_group(item, args_get(a, 't'), &group))
		return CMD_RETURN_ERROR;

	// No client implies detached, so the code under !detached can use c without a null check.
	bool detached = args_has(a, 'd') || c == nullptr;
	bool already_attached = c != nullptr && c->session != nullptr;
	bool is_control = c != nullptr && (c->flags & CLIENT_CONTROL);

	std::string cwd;
	if (args_has(a, 'c'))
		cwd = format_single(item, args_get(a, 'c'), c, nullptr,
		    nullptr, nullptr);
	else
		cwd = server_client_get_cwd(c, nullptr);

	// Sizes are checked before the terminal is opened, so that a bad one
	// leaves the client as it was.
	u_int own_sx = 80, own_sy = 24;
	// These are also what "-" means for -x and -y; without a client it means 80 and 24.
	if (c != nullptr) {
		own_sx = c->tty.sx;
		own_sy = c->tty.sy;
	}
	u_int dsx = 80, dsy = 24;
	if (!cmd_new_session_size(item, a, 'x', own_sx, &dsx) ||
	    !cmd_new_session_size(item, a, 'y', own_sy, &dsy))
		return CMD_RETURN_ERROR;

	// A client that will be attached needs its terminal: the session
	// keeps its settings for the panes it starts.
	termios tio;
	// Stays null for a detached session, a client that is already attached or one without a
	// descriptor; session_create then gets no terminal settings.
	termios *tiop = nullptr;
	if (!detached && !already_attached && c->fd != -1) {
		if (server_client_check_nested(c)) {
			cmdq_error(item, "sessions should be nested with care, "
			    "unset $FERL to force");
			return CMD_RETURN_ERROR;
		}
		// The settings are read before server_client_open, so they are the ones the terminal had
		// until then.
		if (tcgetattr(c->fd, &tio) != 0) {
			cmdq_error(item, "tcgetattr failed: %s",
			    strerror(errno));
			return CMD_RETURN_ERROR;
		}
		tiop = &tio;
	}
	if (!detached && !already_attached) {
		std::string cause;
		if (server_client_open(c, &cause) != 0) {
			cmdq_error(item, "open terminal failed: %s",
			    cause.c_str());
			return CMD_RETURN_ERROR;
		}
	}

	u_int sx, sy;
	// An attaching terminal gives the size itself, less one row when the status line is on: 80x24
	// becomes 80x23. -x and -y count here only for detached or control clients.
	if (!detached && !is_control) {
		sx = own_sx;
		sy = own_sy;
		if (sy > 0 && options_get_number(global_s_options, "status"))
			sy--;
	} else {
		const char *size = options_get_string(global_s_options,
		    "default-size");
		// Both numbers must parse, or the whole value is replaced by 80x24.
		if (sscanf(size, "%ux%u", &sx, &sy) != 2) {
			sx = 80;
			sy = 24;
		}
		if (args_has(a, 'x'))
			sx = dsx;
		if (args_has(a, 'y'))
			sy = dsy;
	}
	// A client can report a size of 0; neither side may stay below 1.
	if (sx == 0)
		sx = 1;
	if (sy == 0)
		sy = 1;

	options *oo = options_create(global_s_options);
	// The session gets its own default-size even if one flag is missing, the other side coming
	// from the size above: -d -x 100 with a global 80x24 stores 100x24.
	if (args_has(a, 'x') || args_has(a, 'y')) {
		if (!args_has(a, 'x'))
			dsx = sx;
		if (!args_has(a, 'y'))
			dsy = sy;
		options_set_string(oo, "default-size", false, "%ux%u", dsx,
		    dsy);
	}

	environment *env = environ_create();
	// -E leaves the new environment empty here instead of taking variables from the client.
	if (c != nullptr && !args_has(a, 'E'))
		environ_update(global_s_options, c->environ, env);

	session *s = session_create(group.prefix.empty() ? nullptr :
	    group.prefix.c_str(), newname != nullptr ? name.c_str() : nullptr,
	    cwd.c_str(), env, oo, tiop);

	spawn_context sc;
	sc.item = item;
	sc.s = s;
	sc.tc = c;
	sc.name = args_get(a, 'n');
	sc.argv = a->argv;
	sc.idx = -1;
	sc.cwd = args_get(a, 'c');
	sc.flags = 0;
	std::string cause;
	// The session already exists at this point, so a failed spawn has to destroy it or it would be
	// left without a window.
	if (spawn_window(&sc, &cause) == nullptr) {
		session_destroy(s, 0, __func__);
		cmdq_error(item, "create window failed: %s", cause.c_str());
		return CMD_RETURN_ERROR;
	}

	if (group.text != nullptr)
		cmd_new_session_join_group(&group, s);
	// Sent after the group join, so whoever is notified finds the session already in its group.
	notify_session("session-created", s);

	if (!detached) {
		// A newly attaching client is told it is ready, unless it is a control client. One that
		// already had a session just switches, and the old session is remembered as its last.
		if (!already_attached) {
			if (!is_control)
				proc_send(c->peer, MSG_READY, -1, nullptr, 0);
		} else if (c->session != nullptr)
			c->last_session = c->session;
		c->session = s;
		cmd_attach_show_session(c, s, cmd_attach_repeating(item));
	}

	recalculate_sizes();
	server_update_socket();
	if (cfg_finished)
		cfg_show_causes(s);

	// The session's current window is read here, after a group join may have selected another one.
	if (args_has(a, 'P')) {
		const char *tmpl = args_get(a, 'F');
		if (tmpl == nullptr)
			tmpl = NEW_SESSION_TEMPLATE;
		std::string cp = format_single(item, tmpl, c, s, s->curw,
		    nullptr);
		cmdq_print(item, "%s", cp.c_str());
	}

	if (!detached) {
		c->flags |= CLIENT_ATTACHED;
		// The item's current state is moved to the new session, so that it no longer points at
		// whatever was current before.
		cmd_find_state *current = cmdq_get_current(item);
		if (current != nullptr)
			cmd_find_from_session(current, s, 0);
	}

	// The hook gets a state of its own built from the new session, since a detached run leaves the
	// item's current state alone.
	cmd_find_state fs;
	cmd_find_from_session(&fs, s, 0);
	cmdq_insert_hook(s, item, &fs, "after-new-session");
	return CMD_RETURN_NORMAL;
}
