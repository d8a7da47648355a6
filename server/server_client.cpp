/*
 * Takes a client connection from its acceptance to the release of its record. The create call
 * registers the dispatch function as the peer's callback; identify messages then fill the record,
 * MSG_IDENTIFY_DONE turns them into a name and a terminal, and commands go onto the client's own
 * queue. Leaving is asked for by setting CLIENT_EXIT, which the loop pass turns into MSG_EXIT once
 * buffered output has gone. A null message means the connection is lost: the record is taken apart
 * there, and dropping the last reference defers its deletion. The rest picks working directories,
 * key tables and terminal states from the client's session, with fallbacks when it has none.
 */
#include "server/server_client.h"

#include "commands/cfg.h"
#include "commands/cmd_parse.h"
#include "commands/cmd_queue.h"
#include "commands/control.h"
#include "commands/format.h"
#include "commands/key_bindings.h"
#include "server/environ.h"
#include "server/ferl.h"
#include "server/file.h"
#include "server/log.h"
#include "server/msg.h"
#include "server/notify.h"
#include "server/options.h"
#include "server/proc.h"
#include "server/resize.h"
#include "server/server.h"
#include "server/server_fn.h"
#include "server/session.h"
#include "server/window.h"
#include "server/window_pane.h"
#include "server/xmalloc.h"
#include "terminal/status_prompt.h"

#include <unistd.h>

#include <cstdarg>
#include <cstring>
#include <vector>

std::list<client *> clients;

client::~client()
{
	// A prompt still open (the client was never lost) frees its data.
	if (prompt_freecb != nullptr && prompt_data != nullptr)
		prompt_freecb(prompt_data);
	// Already null after server_client_lost, which frees it; this covers a record deleted without
	// having been lost.
	if (environ != nullptr)
		environ_free(environ);
	if (queue != nullptr)
		cmdq_free(queue);
}

client *
server_client_create(int fd)
{
	// The server serves its clients from one event loop, so a read or write that blocked on one of
	// them would stall the others.
	setblocking(fd, 0);

	auto *c = new client;
	c->peer = proc_add_peer(server_proc, fd, server_client_dispatch, c);
	c->queue = cmdq_new();
	if (gettimeofday(&c->creation_time, nullptr) != 0)
		fatal("gettimeofday failed");
	c->activity_time = c->creation_time;
	c->environ = environ_create();

	status_init(c);
	c->flags |= CLIENT_FOCUSED;
	c->keytable = key_bindings_get_table("root", true);
	// Key tables are shared and counted; server_client_lost gives this reference back.
	c->keytable->references++;

	// Keeping the iterator lets server_client_lost erase the record without a search; it stays
	// valid while other clients come and go.
	c->entry = clients.insert(clients.end(), c);
	log_debug("new client %p", c);
	return c;
}

static void
server_client_free(evutil_socket_t, short, void *arg)
{
	auto *c = static_cast<client *>(arg);

	log_debug("free client %p (%d references)", c, c->references);
	// Something may have taken a reference between the deferral and this turn. The record then
	// stays, and the unref that next reaches zero defers another free.
	if (c->references != 0)
		return;
	// Queued items hold references on the client, so items left at a count of zero mean that the
	// counting has gone wrong.
	if (c->queue != nullptr && !cmdq_empty(c->queue))
		fatalx("queue not empty");
	delete c;
}

void
server_client_unref(client *c)
{
	log_debug("unref client %p (%d references)", c, c->references);

	// Freed on the next loop turn, so the record stays valid for the
	// rest of this one.
	if (--c->references == 0)
		proc_defer(server_client_free, c);
}

void
server_client_lost(client *c)
{
	// Set before any callback below can run, so that dispatch ignores whatever still arrives for
	// this record.
	c->flags |= CLIENT_DEAD;

	// The overlay's free callback is given the client, so it runs while the terminal and the rest
	// of the record are still whole.
	server_client_clear_overlay(c);
	status_prompt_clear(c);
	status_message_clear(c);

	// Every stream still open ends with EINTR; its completion runs on a
	// later turn and releases whatever waits on it. A stream that had
	// already completed keeps its own result.
	for (auto &[stream, cf] : c->files) {
		if (cf->done)
			continue;
		cf->error = EINTR;
		client_file_fire_done(cf);
	}
	// So does a consumer of the relayed standard input.
	if (c->stdin_callback != nullptr)
		c->stdin_callback(c, 1, c->stdin_callback_data);

	clients.erase(c->entry);
	log_debug("lost client %p", c);

	// The flag marks a successful tty_init, so tty_free is not called on a terminal that was never
	// set up.
	if (c->flags & CLIENT_TERMINAL)
		tty_free(&c->tty);
	if (c->fd != -1) {
		close(c->fd);
		c->fd = -1;
	}
	c->term.clear();
	c->ttyname.clear();
	c->title.clear();
	c->cwd.clear();
	status_free(c);

	key_bindings_unref_table(c->keytable);
	c->keytable = nullptr;
	c->repeat_timer.reset();
	c->click_timer.reset();

	c->message_timer.reset();
	c->message_log.clear();

	format_lost_client(c);
	environ_free(c->environ);
	// Null keeps the destructor from freeing the environment a second time.
	c->environ = nullptr;

	proc_remove_peer(c->peer);
	c->peer = nullptr;

	// Nothing will run this queue again: what it holds goes now, so that
	// the items' references let the record be freed.
	cmdq_flush(c->queue);

	// Drops the reference the record was created with; items, notifications or streams that still
	// hold theirs keep it allocated.
	server_client_unref(c);

	// Descriptors were just closed, so accepting can go back to the read event if it was waiting
	// on its timer for want of them.
	server_add_accept(0);
	recalculate_sizes();
	server_check_unattached();
	server_update_socket();
}

// A message that breaks the protocol ends this client's connection (once
// what is queued for it has been written), never the server.
void
server_client_bad(client *c, const char *text)
{
	// The record is left intact here; it is taken apart when dispatch receives the null message.
	log_debug("client %p: %s", c, text);
	proc_kill_peer(c->peer);
}

// The check helpers return false after condemning the connection, so a caller has nothing to do
// but return.
static bool
server_client_check_empty(client *c, const imsg *msg, const char *text)
{
	if (msg_size(msg) == 0)
		return true;
	server_client_bad(c, text);
	return false;
}

static bool
server_client_check_string(client *c, const imsg *msg, const char *text)
{
	if (msg_is_string(msg))
		return true;
	server_client_bad(c, text);
	return false;
}

static bool
server_client_check_int(client *c, const imsg *msg, const char *text)
{
	// The size must match exactly, so that a following msg_int reads a whole integer and no stray
	// bytes are accepted.
	if (msg_size(msg) == sizeof(int32_t))
		return true;
	server_client_bad(c, text);
	return false;
}

// Identification is complete: the client gets its name and terminal, and
// the first lone client starts the configuration loading.
static void
server_client_identify_done(client *c)
{
	// From here on a further identify message is refused, and server_client_check_exit may send
	// MSG_EXIT.
	c->flags |= CLIENT_IDENTIFIED;

	// A client without a terminal name is named by its process: pid 4321 gives "client-4321".
	if (!c->ttyname.empty())
		c->name = c->ttyname;
	else
		c->name = xstrformat("client-%ld", (long)c->pid);
	log_debug("client %p name is %s", c, c->name.c_str());

	// A control client talks through messages and not a terminal, so the descriptor it passed is
	// closed before control mode starts.
	if (c->flags & CLIENT_CONTROL) {
		if (c->fd != -1) {
			close(c->fd);
			c->fd = -1;
		}
		control_start(c);
	} else if (c->fd != -1) {
		// On failure CLIENT_TERMINAL stays clear, so the client remains connected but
		// server_client_open later answers "not a terminal".
		if (tty_init(&c->tty, c, c->fd, c->term.c_str()) != 0) {
			close(c->fd);
			c->fd = -1;
		} else {
			if (c->flags & CLIENT_UTF8)
				c->tty.flags |= TTY_UTF8;
			if (c->flags & CLIENT_256COLOURS)
				c->tty.term_flags |= TERM_256COLOURS;
			tty_resize(&c->tty);
			c->flags |= CLIENT_TERMINAL;
		}
	}

	// The first client to identify starts the loading, even when another
	// connection came in before it had finished identifying: waiting for
	// a moment with one client only would never load the configuration.
	if (!cfg_started && !cfg_finished && (~c->flags & CLIENT_EXIT))
		start_cfg(c);

	// One fewer connection waits to identify: accepting may go on.
	server_add_accept(0);
}

static void
server_client_dispatch_identify(client *c, imsg *msg)
{
	if (c->flags & CLIENT_IDENTIFIED) {
		server_client_bad(c, "out-of-order identify message");
		return;
	}

	const char *data = msg_string(msg);
	switch (msg->hdr.type) {
	case MSG_IDENTIFY_FLAGS: {
		if (!server_client_check_int(c, msg,
		    "bad MSG_IDENTIFY_FLAGS size"))
			return;
		auto flags = (uint32_t)msg_int(msg);
		log_debug("client %p IDENTIFY_FLAGS %#x", c, flags);
		// The mask keeps a client from setting server-side state. Its value is 0x36002, so 0x10006
		// becomes 0x10002: UTF-8 and login are kept, the exit bit is dropped. Repeated messages
		// add bits and clear none.
		c->flags |= flags & CLIENT_IDENTIFY_FLAGS;
		break;
	}
	case MSG_IDENTIFY_TERM:
		if (!server_client_check_string(c, msg,
		    "bad MSG_IDENTIFY_TERM string"))
			return;
		c->term = data;
		log_debug("client %p IDENTIFY_TERM %s", c, data);
		break;
	case MSG_IDENTIFY_TTYNAME:
		if (!server_client_check_string(c, msg,
		    "bad MSG_IDENTIFY_TTYNAME string"))
			return;
		c->ttyname = data;
		log_debug("client %p IDENTIFY_TTYNAME %s", c, data);
		break;
	case MSG_IDENTIFY_CWD: {
		if (!server_client_check_string(c, msg,
		    "bad MSG_IDENTIFY_CWD string"))
			return;
		const char *home;
		// The test is made by the server process, since it is the server that will use the
		// directory; one it cannot enter is replaced by the home directory, then by the root.
		if (access(data, X_OK) == 0)
			c->cwd = data;
		else if ((home = find_home()) != nullptr)
			c->cwd = home;
		else
			c->cwd = "/";
		log_debug("client %p IDENTIFY_CWD %s", c, data);
		break;
	}
	case MSG_IDENTIFY_STDIN:
		if (!server_client_check_empty(c, msg,
		    "bad MSG_IDENTIFY_STDIN size"))
			return;
		// A repeated message replaces the descriptor, and the earlier one would leak if it were
		// not closed.
		if (c->fd != -1)
			close(c->fd);
		// Ownership moves from the message to the record; otherwise the descriptor would be closed
		// along with the message.
		c->fd = msg->fd.release();
		log_debug("client %p IDENTIFY_STDIN %d", c, c->fd);
		break;
	case MSG_IDENTIFY_ENVIRON: {
		if (!server_client_check_string(c, msg,
		    "bad MSG_IDENTIFY_ENVIRON string"))
			return;
		// Values can be secrets: the log has the name only.
		const char *eq = strchr(data, '=');
		// For "HOME=/root" the precision is 4, which prints "HOME". Text without an equals sign is
		// logged whole but not stored.
		log_debug("client %p IDENTIFY_ENVIRON %.*s", c,
		    (int)(eq != nullptr ? eq - data : strlen(data)), data);
		if (eq != nullptr)
			environ_put(c->environ, data);
		break;
	}
	case MSG_IDENTIFY_CLIENTPID:
		if (!server_client_check_int(c, msg,
		    "bad MSG_IDENTIFY_CLIENTPID size"))
			return;
		c->pid = msg_int(msg);
		log_debug("client %p IDENTIFY_CLIENTPID %ld", c, (long)c->pid);
		break;
	case MSG_IDENTIFY_DONE:
		server_client_identify_done(c);
		break;
	}
}

// Queued right behind a client's command, so it runs after it: a command that attached the client
// keeps it connected, any other lets it exit.
static cmd_retval
server_client_command_done(cmdq_item *item, void *)
{
	client *c = cmdq_get_client(item);
	if (~c->flags & CLIENT_ATTACHED)
		c->flags |= CLIENT_EXIT;
	return CMD_RETURN_NORMAL;
}

static void
server_client_dispatch_command(client *c, imsg *msg)
{
	// The fixed part must be complete before argc is read from it, and the strings behind it must
	// end in a null byte so that unpacking cannot run past the body.
	if (msg_size(msg) < sizeof(msg_command)) {
		server_client_bad(c, "bad MSG_COMMAND size");
		return;
	}
	if (msg_size(msg) > sizeof(msg_command) && msg->data.back() != '\0') {
		server_client_bad(c, "bad MSG_COMMAND string");
		return;
	}
	if (c->flags & CLIENT_EXIT)
		return;

	int argc = msg_fixed<msg_command>(msg).argc;
	std::vector<std::string> argv;
	std::string cause;
	// A client started with no arguments gets a new session.
	if (argc == 0)
		argv.push_back("new-session");
	else {
		std::vector<char> buf(msg->data.begin() + sizeof(msg_command),
		    msg->data.end());
		// A negative count is refused before unpacking; both failures are reported with the same
		// cause.
		if (argc < 0 || cmd_unpack_argv(buf.data(), buf.size(), argc,
		    &argv) != 0)
			cause = "command too long";
	}

	if (cause.empty()) {
		cmd_parse_result pr = cmd_parse_from_arguments(argv, nullptr);
		switch (pr.status) {
		case CMD_PARSE_EMPTY:
			cause = "empty command";
			break;
		case CMD_PARSE_ERROR:
			cause = pr.error;
			break;
		case CMD_PARSE_SUCCESS:
			// The order matters: the callback tests whether the client is attached, which is
			// settled when the command before it has run.
			cmdq_append(c, cmdq_get_command(pr.cmdlist, nullptr,
			    nullptr, 0));
			cmdq_append(c, cmdq_get_callback(
			    server_client_command_done, nullptr));
			cmd_list_free(pr.cmdlist);
			return;
		}
	}
	// The error is queued before the exit is requested. Queues run ahead of the loop's exit check,
	// so the client hears the cause before MSG_EXIT.
	cmdq_append(c, cmdq_get_error(cause.c_str()));
	c->flags |= CLIENT_EXIT;
}

static void
server_client_dispatch_shell(client *c)
{
	const char *shell = options_get_string(global_s_options,
	    "default-shell");
	// An empty option, or a shell for which areshell returns true, is replaced by the standard
	// one.
	if (*shell == '\0' || areshell(shell))
		shell = "/bin/sh";
	proc_send(c->peer, MSG_SHELL, -1, shell, strlen(shell) + 1);

	// The connection ends once the answer has been written.
	proc_kill_peer(c->peer);
}

static void
server_client_dispatch_wakeup(client *c)
{
	// Suspending and locking set the same flag, which is why MSG_WAKEUP and MSG_UNLOCK both end
	// here. Without the flag there is nothing to resume.
	if (~c->flags & CLIENT_SUSPENDED)
		return;
	c->flags &= ~CLIENT_SUSPENDED;
	if (c->fd == -1)
		return;

	if (gettimeofday(&c->activity_time, nullptr) != 0)
		fatal("gettimeofday failed");
	tty_start_tty(&c->tty);
	// Other programs may have written to the terminal meanwhile, so nothing on it can be assumed
	// to be still there.
	c->flags |= CLIENT_REDRAW_ALL;
	recalculate_sizes();
	if (c->session != nullptr)
		session_update_activity(c->session,
		    &c->activity_time);
}

void
server_client_dispatch(imsg *msg, void *arg)
{
	auto *c = static_cast<client *>(arg);

	if (c->flags & CLIENT_DEAD)
		return;
	// The peer layer reports a closed connection by a null message.
	if (msg == nullptr) {
		server_client_lost(c);
		return;
	}
	// After a bad message (or the answer to MSG_SHELL) nothing more is
	// read; the connection ends once its output is written.
	if (c->peer->flags & PEER_BAD)
		return;

	switch (msg->hdr.type) {
	case MSG_IDENTIFY_FLAGS:
	case MSG_IDENTIFY_TERM:
	case MSG_IDENTIFY_TTYNAME:
	case MSG_IDENTIFY_CWD:
	case MSG_IDENTIFY_STDIN:
	case MSG_IDENTIFY_ENVIRON:
	case MSG_IDENTIFY_CLIENTPID:
	case MSG_IDENTIFY_DONE:
		server_client_dispatch_identify(c, msg);
		break;
	case MSG_COMMAND:
		server_client_dispatch_command(c, msg);
		break;
	case MSG_EXITING:
		if (!server_client_check_empty(c, msg, "bad MSG_EXITING size"))
			break;
		// Without a session the loop stops drawing this client, and the terminal is closed before
		// the client is told that it may finish.
		c->session = nullptr;
		tty_close(&c->tty);
		proc_send(c->peer, MSG_EXITED, -1, nullptr, 0);
		break;
	case MSG_RESIZE:
		if (!server_client_check_empty(c, msg, "bad MSG_RESIZE size"))
			break;
		if (c->flags & CLIENT_CONTROL)
			break;
		// This may already recalculate sizes, but with the old terminal size; the call after
		// tty_resize does so with the new one.
		server_client_update_latest(c);
		server_client_clear_overlay(c);
		tty_resize(&c->tty);
		recalculate_sizes();
		c->flags |= CLIENT_REDRAW_ALL;
		if (c->session != nullptr)
			notify_client("client-resized", c);
		break;
	case MSG_SHELL:
		if (!server_client_check_empty(c, msg, "bad MSG_SHELL size"))
			break;
		server_client_dispatch_shell(c);
		break;
	case MSG_WAKEUP:
	case MSG_UNLOCK:
		if (!server_client_check_empty(c, msg, "bad MSG_WAKEUP size"))
			break;
		server_client_dispatch_wakeup(c);
		break;
	default:
		// Any type not listed above is left to the stream code to accept or refuse.
		server_client_dispatch_stream(c, msg);
		break;
	}
}

// A client asked to exit is sent MSG_EXIT once its streams have drained.
// One not identified yet waits: its queue, which may hold what it must be
// told first (why the server cannot serve it), runs only once it is.
static void
server_client_check_exit(client *c)
{
	// CLIENT_EXITED makes this a single send, although the check runs on every pass.
	if (!(c->flags & CLIENT_EXIT) || (c->flags & CLIENT_EXITED))
		return;
	if (~c->flags & CLIENT_IDENTIFIED)
		return;
	// One stream with bytes left is enough to wait; the next pass looks again.
	for (auto &[stream, cf] : c->files) {
		if (evbuffer_get_length(cf->buffer.get()) != 0)
			return;
	}
	// Either buffer may be unset. For a control client both can be the same buffer, and testing it
	// twice does no harm.
	for (evbuffer *evb : {c->stdout_data.get(), c->stderr_data}) {
		if (evb != nullptr && evbuffer_get_length(evb) != 0)
			return;
	}

	if (c->flags & CLIENT_ATTACHED)
		notify_client("client-detached", c);
	// Copied to a fixed-width integer, so the body is four bytes whatever the size of int.
	int32_t retval = c->retval;
	proc_send(c->peer, MSG_EXIT, -1, &retval, sizeof retval);
	c->flags |= CLIENT_EXITED;
}

void
server_client_loop()
{
	for (client *c : clients) {
		// Control output is passed on before the exit check, so that the check sees it as still to
		// be drained.
		if (c->flags & CLIENT_CONTROL)
			control_flush(c);
		server_client_check_exit(c);
		if (c->session == nullptr)
			continue;
		server_client_check_redraw(c);
		server_client_reset_state(c);
	}
	server_client_check_windows();
}

int
server_client_open(client *c, std::string *cause)
{
	if (c->flags & CLIENT_CONTROL)
		return 0;
	// That name means the controlling terminal of whichever process opens it, so in the server it
	// would not lead to the client's terminal.
	if (c->ttyname == "/dev/tty") {
		*cause = "can't use /dev/tty";
		return -1;
	}
	if (~c->flags & CLIENT_TERMINAL) {
		*cause = "not a terminal";
		return -1;
	}
	return tty_open(&c->tty, cause);
}

void
server_client_detach(client *c, uint32_t msgtype)
{
	if (c->session == nullptr || (c->flags & CLIENT_DETACHING))
		return;
	// Stops a second detach from notifying and sending again. The session pointer stays set, which
	// is why server_client_how_many tests this flag too.
	c->flags |= CLIENT_DETACHING;
	notify_client("client-detached", c);

	const char *name = c->session->name.c_str();
	proc_send(c->peer, msgtype, -1, name, strlen(name) + 1);
}

void
server_client_suspend(client *c)
{
	if (c->session == nullptr || (c->flags & CLIENT_DETACHING))
		return;
	// The terminal is handed back before the client is told to stop; server_client_dispatch_wakeup
	// takes it up again.
	tty_stop_tty(&c->tty);
	c->flags |= CLIENT_SUSPENDED;
	proc_send(c->peer, MSG_SUSPEND, -1, nullptr, 0);
}

// The options a client's commands see: its session's, else the global ones.
static options *
server_client_session_options(client *c)
{
	if (c->session == nullptr)
		return global_s_options;
	return c->session->options;
}

void
server_client_exec(client *c, const char *command)
{
	if (*command == '\0')
		return;
	const char *shell = options_get_string(server_client_session_options(c),
	    "default-shell");

	// Two null-terminated strings in one body, command first: "top" with "/bin/sh" takes 4 + 8 =
	// 12 bytes.
	std::string body = command;
	body.push_back('\0');
	body += shell;
	body.push_back('\0');
	proc_send(c->peer, MSG_EXEC, -1, body.data(), body.size());
}

void
server_lock_client(client *c)
{
	if (c->flags & (CLIENT_CONTROL | CLIENT_SUSPENDED))
		return;
	if (c->session == nullptr)
		return;

	const char *cmd = options_get_string(server_client_session_options(c),
	    "lock-command");
	// Checked before the terminal is touched: a command that is empty or too long for one message
	// would otherwise leave the client suspended with nothing to unlock it.
	if (*cmd == '\0' || strlen(cmd) + 1 > MSG_MAX_BODY)
		return;

	tty_stop_tty(&c->tty);
	// Switches to the alternate screen, then clears it and the scrollback, so that the session's
	// contents cannot be read while locked.
	if (c->tty.term != nullptr) {
		tty_raw(&c->tty, tty_term_string(c->tty.term, TTYC_SMCUP));
		tty_raw(&c->tty, tty_term_string(c->tty.term, TTYC_CLEAR));
		tty_raw(&c->tty, tty_term_string(c->tty.term, TTYC_E3));
	}
	c->flags |= CLIENT_SUSPENDED;
	proc_send(c->peer, MSG_LOCK, -1, cmd, strlen(cmd) + 1);
}

void
server_lock_session(session *s)
{
	for (client *c : clients) {
		if (c->session == s)
			server_lock_client(c);
	}
}

void
server_lock()
{
	for (client *c : clients) {
		if (c->session != nullptr)
			server_lock_client(c);
	}
}

u_int
server_client_how_many()
{
	u_int n = 0;
	for (client *c : clients) {
		if (c->session != nullptr && (~c->flags & CLIENT_DETACHING))
			n++;
	}
	return n;
}

static const char *
server_client_home_cwd()
{
	const char *home = find_home();
	return home != nullptr ? home : "/";
}

static const char *
server_client_session_cwd(session *s)
{
	if (s == nullptr)
		return nullptr;
	return s->cwd.empty() ? nullptr : s->cwd.c_str();
}

const char *
server_client_get_cwd(client *c, session *s)
{
	// While the configuration loads, everything starts where the client
	// that loads it is.
	if (!cfg_finished && cfg_client != nullptr)
		return cfg_client->cwd.c_str();

	const char *cwd;
	// An attached client prefers the given session's directory, then its own session's, then home.
	// An unattached one prefers the directory it was started in, then the given session's. The
	// returned pointer belongs to the client, the session or the home lookup, so a caller that
	// keeps it must copy it.
	if (c != nullptr && c->session != nullptr) {
		if ((cwd = server_client_session_cwd(s)) != nullptr)
			return cwd;
		if ((cwd = server_client_session_cwd(c->session)) != nullptr)
			return cwd;
		return server_client_home_cwd();
	}
	if (c != nullptr && !c->cwd.empty())
		return c->cwd.c_str();
	if ((cwd = server_client_session_cwd(s)) != nullptr)
		return cwd;
	return server_client_home_cwd();
}

std::string
server_client_get_path(client *c, const char *path)
{
	// Absolute paths pass unchanged; "logs/a.txt" with a directory of "/home/u" becomes
	// "/home/u/logs/a.txt".
	if (*path == '/')
		return path;
	return xstrformat("%s/%s", server_client_get_cwd(c, nullptr), path);
}

bool
server_client_check_nested(client *c)
{
	// The variable alone proves little, since it is inherited by programs running on other
	// terminals; the terminal must also belong to a pane.
	environ_entry *envent = environ_find(c->environ, "FERL");
	if (envent == nullptr || !envent->value || envent->value->empty())
		return false;
	for (const auto &[id, wp] : all_window_panes) {
		// A pane without a descriptor is skipped, as the system may have given its old terminal
		// name to something else.
		if (wp->fd != -1 && c->ttyname == wp->tty)
			return true;
	}
	return false;
}

void
server_client_add_message(client *c, const char *fmt, ...)
{
	va_list ap;
	va_start(ap, fmt);
	std::string msg = xvstrformat(fmt, ap);
	va_end(ap);
	log_debug("message %s (client %p)", msg.c_str(), c);

	c->message_log.push_back({ msg, c->message_next++, time(nullptr) });

	auto limit = (u_int)options_get_number(global_options,
	    "message-limit");
	// Trims from the oldest. With a limit of 3 and message 10 just added, message_next is 11:
	// number 7 goes (7 + 3 < 11), 8 stays, leaving three. A limit of 0 empties the log.
	while (!c->message_log.empty() &&
	    c->message_log.front().msg_num + limit < c->message_next)
		c->message_log.pop_front();
}

const char *
server_client_get_key_table(client *c)
{
	if (c->session == nullptr)
		return "root";
	const char *name = options_get_string(c->session->options,
	    "key-table");
	return *name != '\0' ? name : "root";
}

void
server_client_set_key_table(client *c, const char *name)
{
	if (name == nullptr)
		name = server_client_get_key_table(c);
	// The record's single reference moves from the old table to the new one.
	key_bindings_unref_table(c->keytable);
	c->keytable = key_bindings_get_table(name, true);
	c->keytable->references++;
}

void
server_client_update_latest(client *c)
{
	if (c->session == nullptr || c->session->curw == nullptr)
		return;
	window *w = c->session->curw->window;
	if (w->latest == c)
		return;
	// Recorded whatever the window-size option says, so the value is already right if the option
	// is later changed to follow the latest client.
	w->latest = c;
	if (options_get_number(w->options, "window-size") == WINDOW_SIZE_LATEST)
		recalculate_sizes();
}
