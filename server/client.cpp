/*
 * Runs one client from its connection to its exit status. client_main connects or starts a server,
 * checks its owner, sends the identity and then the command, and enters the event loop. From there
 * client_dispatch and client_signal do the work through shared globals: they record an exit type,
 * reason and value, and end the loop with proc_exit. MSG_READY moves later messages from the
 * waiting handler to the attached one. After the loop the recorded state becomes a printed line, a
 * restored terminal or an exec.
 */
#include "server/client.h"

#include "commands/cmd.h"
#include "commands/cmd_parse.h"
#include "server/build_texts.h"
#include "server/ferl.h"
#include "server/file.h"
#include "server/log.h"
#include "server/msg.h"
#include "server/proc.h"
#include "server/server.h"
#include "server/server_client.h"
#include "server/unique_fd.h"
#include "server/xmalloc.h"

#include <bsd/unistd.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

proc *client_proc;
peer *client_peer;
uint32_t client_flags;
int client_attached;
int client_exitflag;
client_exit_reason client_exitreason = CLIENT_EXIT_NONE;
int client_exitval;

// The message type that decides what follows the loop: MSG_EXEC, MSG_DETACH or MSG_DETACH_SIGHUP,
// and zero for other endings.
static uint32_t client_exittype;
static bool client_has_exitsession;
static std::string client_exitsession;
static std::string client_execshell;
static std::string client_execcmd;
// Filled by client_control_raw alone, so it may be restored only when CLIENT_CONTROL_CONTROL is
// set.
static termios client_saved_tio;

// CLIENT_EXIT_NONE ends at the unknown text, so client_main asks for a message only once a reason
// is set.
std::string
client_exit_message()
{
	switch (client_exitreason) {
	case CLIENT_EXIT_NONE:
		break;
	case CLIENT_EXIT_DETACHED:
		if (client_has_exitsession)
			return "detached (from session " + client_exitsession +
			    ")";
		return "detached";
	case CLIENT_EXIT_DETACHED_HUP:
		if (client_has_exitsession)
			return "detached and SIGHUP (from session " +
			    client_exitsession + ")";
		return "detached and SIGHUP";
	case CLIENT_EXIT_LOST_TTY:
		return "lost tty";
	case CLIENT_EXIT_TERMINATED:
		return "terminated";
	case CLIENT_EXIT_LOST_SERVER:
		return build_text.exit_lost_server;
	case CLIENT_EXIT_EXITED:
		return "exited";
	case CLIENT_EXIT_SERVER_EXITED:
		return "server exited";
	}
	return "unknown reason";
}

// Only a server of this user (or root) is obeyed: it can make the client run
// commands and open files.
static bool
client_check_peer(int fd, std::string *cause)
{
	ucred cred;
	// The kernel supplies these credentials, so the peer cannot state a uid of its own choosing.
	socklen_t len = sizeof cred;
	if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) {
		*cause = strerror(errno);
		return false;
	}
	if (cred.uid != getuid() && cred.uid != 0) {
		*cause = xstrformat("server is owned by uid %ld",
		    (long)cred.uid);
		return false;
	}
	return true;
}

// Opens the lock file beside the socket. Only a private regular file of our
// own serves: the server removes it once started, and a link or a file that
// someone else planted (the socket may be in a directory others can write
// to) must be neither followed, locked nor removed. Anything else counts as
// no lock file at all.
static int
client_open_lock(const std::string &lockfile)
{
	// O_NONBLOCK keeps the open from hanging on a FIFO of that name; without a reader it fails at
	// once.
	int fd = open(lockfile.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW |
	    O_NONBLOCK | O_CLOEXEC, 0600);
	if (fd == -1)
		return -1;
	// Examines the opened descriptor rather than the path, so the answers hold for the very file
	// that will be locked even if the name is replaced. The link count turns away a hard link to
	// some other file.
	struct stat sb;
	if (fstat(fd, &sb) != 0 || !S_ISREG(sb.st_mode) ||
	    sb.st_uid != getuid() || sb.st_nlink != 1) {
		log_debug("lock file %s refused", lockfile.c_str());
		close(fd);
		return -1;
	}
	return fd;
}

// Connects to the server, starting one under the lock file when nothing
// listens and that is allowed. Prints why and returns -1 on failure.
static int
client_connect(event_base *base, const std::string &path, bool start_server)
{
	sockaddr_un sa;
	memset(&sa, 0, sizeof sa);
	sa.sun_family = AF_UNIX;
	// The path needs room for its terminating null, hence >=: where sun_path has 108 bytes, 107
	// characters still fit and 108 do not.
	if (path.size() >= sizeof sa.sun_path) {
		fprintf(stderr, "error connecting to %s (%s)\n", path.c_str(),
		    strerror(ENAMETOOLONG));
		return -1;
	}
	memcpy(sa.sun_path, path.c_str(), path.size() + 1);

	unique_fd lockfd;
	std::string lockfile;
	bool locked = false;
	int error;

	// Each pass tries to connect first. After the first failure the lock is taken and the connect
	// repeated, because another client may have started a server in between; only a failure after
	// that goes on to server_start.
	for (;;) {
		unique_fd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
		if (!fd.valid()) {
			error = errno;
			break;
		}
		log_debug("trying connect");
		if (connect(fd.get(), (sockaddr *)&sa, sizeof sa) == 0) {
			log_debug("connect succeeded");
			return fd.release();
		}
		error = errno;
		log_debug("connect failed: %s", strerror(error));
		// Refused means a socket with no listener and ENOENT means no socket at all. Other errors
		// do not show that the server is absent, so they never start one.
		if ((error != ECONNREFUSED && error != ENOENT) || !start_server)
			break;
		fd.reset();

		if (!locked) {
			lockfile = path + ".lock";
			lockfd.reset(client_open_lock(lockfile));
			log_debug("lock file is %s", lockfile.c_str());

			// No lock file at all (a read-only directory, say):
			// go on without one.
			if (!lockfd.valid() ||
			    flock(lockfd.get(), LOCK_EX | LOCK_NB) == 0 ||
			    errno != EWOULDBLOCK) {
				// Records that the lock step is settled, not that a lock is held; lockfd.valid()
				// tells whether there is a lock file.
				locked = true;
				continue;
			}

			// Another client is starting the server: wait for it,
			// then connect to what it started.
			log_debug("flock failed: %s", strerror(errno));
			while (flock(lockfd.get(), LOCK_EX) == -1 &&
			    errno == EINTR)
				;
			// Gives the lock back and leaves locked false, so if the other client's server did not
			// come up, this client competes for the lock again.
			lockfd.reset();
			continue;
		}

		// The old socket is removed only with a lock file in hand. Otherwise two clients starting
		// together could each remove the socket the other's server had just made.
		if (lockfd.valid()) {
			// Only a socket is stale: a file someone named with -S
			// is not ours to remove.
			struct stat sb;
			if (lstat(path.c_str(), &sb) == 0 &&
			    !S_ISSOCK(sb.st_mode)) {
				error = ENOTSOCK;
				break;
			}
			if (unlink(path.c_str()) != 0 && errno != ENOENT) {
				error = errno;
				break;
			}
		}

		return server_start(client_proc, base, lockfd.get(),
		    lockfd.valid() ? lockfile.c_str() : nullptr);
	}

	if (error == ECONNREFUSED)
		fprintf(stderr, "no server running on %s\n", path.c_str());
	else
		fprintf(stderr, "error connecting to %s (%s)\n", path.c_str(),
		    strerror(error));
	return -1;
}

// Sends the identity as a series of messages closed by MSG_IDENTIFY_DONE, which has to stay last.
// Strings go with their terminating null, so an unset TERM is sent as one null byte.
static void
client_send_identify(const char *ttynam, const char *cwd)
{
	int32_t flags = (int32_t)client_flags;
	proc_send(client_peer, MSG_IDENTIFY_FLAGS, -1, &flags, sizeof flags);

	const char *term = getenv("TERM");
	if (term == nullptr)
		term = "";
	proc_send(client_peer, MSG_IDENTIFY_TERM, -1, term, strlen(term) + 1);
	proc_send(client_peer, MSG_IDENTIFY_TTYNAME, -1, ttynam,
	    strlen(ttynam) + 1);
	proc_send(client_peer, MSG_IDENTIFY_CWD, -1, cwd, strlen(cwd) + 1);

	// A duplicate is handed over, so the client's own standard input stays open whatever happens
	// to the descriptor that was sent.
	int fd = dup(STDIN_FILENO);
	if (fd == -1)
		fatal("dup failed");
	proc_send(client_peer, MSG_IDENTIFY_STDIN, fd, nullptr, 0);

	int32_t pid = (int32_t)getpid();
	proc_send(client_peer, MSG_IDENTIFY_CLIENTPID, -1, &pid, sizeof pid);

	for (char **ss = environ; *ss != nullptr; ss++) {
		size_t sslen = strlen(*ss) + 1;
		// A variable too long for one message is left out without an error, and the rest of the
		// environment still goes.
		if (sslen >= MSG_MAX_BODY)
			continue;
		proc_send(client_peer, MSG_IDENTIFY_ENVIRON, -1, *ss, sslen);
	}
	proc_send(client_peer, MSG_IDENTIFY_DONE, -1, nullptr, 0);
}

static int
client_send_command(int argc, char **argv)
{
	// Each argument counts with its terminating null: ls and -a need 3 + 3 = 6 bytes. No arguments
	// give size 0, and the message then carries just the count.
	size_t size = 0;
	for (int i = 0; i < argc; i++)
		size += strlen(argv[i]) + 1;

	std::string packed(size, '\0');
	if (size > MSG_COMMAND_ARGS_MAX ||
	    cmd_pack_argv(argc, argv, packed.data(), size) != 0) {
		fprintf(stderr, "command too long\n");
		return -1;
	}

	std::string body(sizeof(msg_command), '\0');
	msg_command data = {argc};
	memcpy(body.data(), &data, sizeof data);
	body += packed;
	if (proc_send(client_peer, MSG_COMMAND, -1, body.data(),
	    body.size()) != 0) {
		fprintf(stderr, "failed to send command\n");
		return -1;
	}
	return 0;
}

// Control mode without echo: the terminal is the protocol's, raw but for
// line endings.
static int
client_control_raw()
{
	if (tcgetattr(STDIN_FILENO, &client_saved_tio) != 0) {
		fprintf(stderr, "tcgetattr failed: %s\n", strerror(errno));
		return -1;
	}
	termios tio = client_saved_tio;
	cfmakeraw(&tio);
	// ICRNL turns a typed carriage return into a newline, and ONLCR sends a newline as carriage
	// return and newline.
	tio.c_iflag = ICRNL | IXANY;
	tio.c_oflag = OPOST | ONLCR;
	tio.c_cflag = CREAD | CS8 | HUPCL;
	// A read returns as soon as one byte is there, with no timer.
	tio.c_cc[VMIN] = 1;
	tio.c_cc[VTIME] = 0;
	// On Linux the speed bits live in c_cflag, which was just overwritten, so the saved speeds are
	// put back.
	cfsetispeed(&tio, cfgetispeed(&client_saved_tio));
	cfsetospeed(&tio, cfgetospeed(&client_saved_tio));
	tcsetattr(STDIN_FILENO, TCSANOW, &tio);
	return 0;
}

// Whether the command line names a command that may start the server. A
// command line that does not parse starts nothing (the server will report
// the error).
static bool
client_command_may_start_server(int argc, char **argv)
{
	std::vector<std::string> args(argv, argv + argc);
	cmd_parse_result pr = cmd_parse_from_arguments(args, nullptr);
	if (pr.status != CMD_PARSE_SUCCESS)
		return false;
	bool start = cmd_list_any_have(pr.cmdlist, CMD_START_SERVER);
	// The list belongs to this function once parsing succeeds and is freed after the flag is read;
	// the command is sent from argv, not from it.
	cmd_list_free(pr.cmdlist);
	return start;
}

int
client_main(event_base *base, int argc, char **argv, uint32_t flags)
{
	signal(SIGCHLD, SIG_IGN);
	client_flags = flags;

	uint32_t msgtype;
	bool start_server;
	// A shell command or an empty command line may start a server without further question;
	// otherwise the named commands decide.
	if (shell_command != nullptr) {
		msgtype = MSG_SHELL;
		start_server = true;
	} else if (argc == 0) {
		msgtype = MSG_COMMAND;
		start_server = true;
	} else {
		msgtype = MSG_COMMAND;
		start_server = client_command_may_start_server(argc, argv);
	}

	client_proc = proc_start("client");
	proc_set_signals(client_proc, client_signal);

	int fd = client_connect(base, socket_path, start_server);
	if (fd == -1)
		return 1;
	std::string cause;
	// Checked before the peer is added, so nothing is sent to a server of another user and none of
	// its messages are acted on.
	if (!client_check_peer(fd, &cause)) {
		fprintf(stderr, "error connecting to %s (%s)\n",
		    socket_path.c_str(), cause.c_str());
		close(fd);
		return 1;
	}
	setblocking(fd, 0);
	client_peer = proc_add_peer(client_proc, fd, client_dispatch, nullptr);

	const char *cwd = find_cwd();
	if (cwd == nullptr && (cwd = find_home()) == nullptr)
		cwd = "/";
	// ttyname returns a static buffer and ferl_free_globals runs before the identity is sent, so
	// both strings are copied here.
	std::string cwd_copy = cwd;
	const char *ttynam = ttyname(STDIN_FILENO);
	std::string tty_copy = ttynam != nullptr ? ttynam : "";

	if (ptm_fd != -1)
		close(ptm_fd);
	ferl_free_globals();

	if ((client_flags & CLIENT_CONTROL_CONTROL) && client_control_raw() != 0)
		return 1;

	client_send_identify(tty_copy.c_str(), cwd_copy.c_str());

	if (msgtype == MSG_COMMAND) {
		if (client_send_command(argc, argv) != 0)
			return 1;
	} else
		proc_send(client_peer, MSG_SHELL, -1, nullptr, 0);

	proc_loop(client_proc, nullptr);

	// client_exec does not return, so the terminal has to be restored before it, and nothing below
	// runs for this ending.
	if (client_exittype == MSG_EXEC) {
		if (client_flags & CLIENT_CONTROL_CONTROL)
			tcsetattr(STDOUT_FILENO, TCSADRAIN, &client_saved_tio);
		client_exec(client_execshell.c_str(), client_execcmd.c_str());
	}

	if (client_attached) {
		if (client_exitreason != CLIENT_EXIT_NONE)
			printf("[%s]\n", client_exit_message().c_str());
		// A parent id of 1 means the client was orphaned and now belongs to init, which must not
		// get the hangup.
		pid_t ppid = getppid();
		if (client_exittype == MSG_DETACH_SIGHUP && ppid > 1)
			kill(ppid, SIGHUP);
	} else if (client_flags & CLIENT_CONTROL_CONTROL) {
		if (client_exitreason != CLIENT_EXIT_NONE)
			printf("%%exit %s\n", client_exit_message().c_str());
		else
			printf("%%exit\n");
		// Ends the control stream with the string terminator, ESC and a backslash. The flush must
		// come before tcsetattr, as TCSADRAIN waits for what reached the terminal, not for what
		// stdio still buffers.
		printf("\033\\");
		fflush(stdout);
		tcsetattr(STDOUT_FILENO, TCSADRAIN, &client_saved_tio);
	} else if (client_exitreason != CLIENT_EXIT_NONE)
		fprintf(stderr, "%s\n", client_exit_message().c_str());
	fflush(stdout);

	// Non-blocking mode belongs to the open file description, which the calling shell may share,
	// so it is undone before leaving.
	setblocking(STDIN_FILENO, 1);
	// A failed file write turns success into 1, while a non-zero value stays as it was.
	if (client_exitval == 0 && client_files_write_failed)
		return 1;
	return client_exitval;
}

void
client_exec(const char *shell, const char *command)
{
	log_debug("shell %s, command %s", shell, command);

	// Takes the last path component, so /bin/sh gives sh, and -sh for a login shell by the usual
	// convention. A path ending in a slash is used whole.
	const char *name = strrchr(shell, '/');
	if (name != nullptr && name[1] != '\0')
		name++;
	else
		name = shell;
	std::string argv0 = name;
	if (client_flags & CLIENT_LOGIN)
		argv0 = "-" + argv0;
	setenv("SHELL", shell, 1);

	// Ignored signals stay ignored across exec, so the dispositions are reset before the shell
	// takes over.
	proc_clear_signals(client_proc, 1);

	setblocking(STDIN_FILENO, 1);
	setblocking(STDOUT_FILENO, 1);
	setblocking(STDERR_FILENO, 1);
	// Keeps the server socket and other descriptors from leaking into the shell; only the three
	// standard streams, blocking again, are passed on.
	closefrom(STDERR_FILENO + 1);

	execl(shell, argv0.c_str(), "-c", command, (char *)nullptr);
	fatal("execl failed");
}

void
client_signal(int signo)
{
	if (signo == SIGCHLD) {
		int status;
		waitpid(-1, &status, WNOHANG);
		return;
	}
	// Before attach only SIGTERM has an effect: it leaves at once, with no reason recorded and the
	// exit value untouched.
	if (!client_attached) {
		if (signo == SIGTERM)
			proc_exit(client_proc);
		return;
	}
	// Once attached, a hangup or termination does not leave the loop here. The reason is recorded,
	// the server is told, and the loop ends on MSG_EXITED or when the connection goes.
	switch (signo) {
	case SIGHUP:
		client_exitreason = CLIENT_EXIT_LOST_TTY;
		client_exitval = 1;
		proc_send(client_peer, MSG_EXITING, -1, nullptr, 0);
		break;
	case SIGTERM:
		client_exitreason = CLIENT_EXIT_TERMINATED;
		client_exitval = 1;
		proc_send(client_peer, MSG_EXITING, -1, nullptr, 0);
		break;
	case SIGWINCH:
		proc_send(client_peer, MSG_RESIZE, -1, nullptr, 0);
		break;
	case SIGCONT:
		// Puts back the ignoring of SIGTSTP that MSG_SUSPEND lifted to stop the process.
		proc_set_disposition(SIGTSTP, SIG_IGN);
		proc_send(client_peer, MSG_WAKEUP, -1, nullptr, 0);
		break;
	}
}

// Leaves only when no open file has buffered output, so output is not cut short. While bytes
// remain it does nothing, and it has to be called again after they drain.
void
client_try_exit()
{
	bool waiting = false;
	for (auto &[stream, cf] : client_files) {
		if (cf->event == nullptr)
			continue;
		size_t left = evbuffer_get_length(
		    bufferevent_get_output(cf->event.get()));
		if (left != 0) {
			log_debug("file %u %zu bytes left", (unsigned)stream,
			    left);
			waiting = true;
		}
	}
	if (!waiting)
		proc_exit(client_proc);
}

static void
client_dispatch_exit_value(imsg *msg)
{
	if (msg_size(msg) != 0 && msg_size(msg) != sizeof(int32_t))
		fatalx("bad MSG_EXIT size");
	// An empty message is valid and keeps the exit value already set.
	if (msg_size(msg) == sizeof(int32_t))
		client_exitval = msg_int(msg);
}

static void
client_dispatch_wait(imsg *msg)
{
	if (client_dispatch_stream(msg))
		return;

	switch (msg->hdr.type) {
	case MSG_EXIT:
	case MSG_SHUTDOWN:
		client_dispatch_exit_value(msg);
		client_exitflag = 1;
		client_try_exit();
		break;
	case MSG_READY:
		if (msg_size(msg) != 0)
			fatalx("bad MSG_READY size");
		// From the next message on, client_dispatch uses the attached handler, and signals other
		// than SIGTERM begin to count.
		client_attached = 1;
		proc_send(client_peer, MSG_RESIZE, -1, nullptr, 0);
		break;
	case MSG_VERSION:
		if (msg_size(msg) != 0)
			fatalx("bad MSG_VERSION size");
		fprintf(stderr, "protocol version mismatch "
		    "(client %d, server %u)\n", PROTOCOL_VERSION,
		    msg->hdr.peerid & 0xff);
		client_exitval = 1;
		proc_exit(client_proc);
		break;
	case MSG_SHELL:
		if (!msg_is_string(msg))
			fatalx("bad MSG_SHELL string");
		if (shell_command == nullptr)
			break; // not asked for
		// Does not return, so control cannot run on into the detach case.
		client_exec(msg_string(msg), shell_command);
	case MSG_DETACH:
	case MSG_DETACH_SIGHUP:
		proc_send(client_peer, MSG_EXITING, -1, nullptr, 0);
		break;
	case MSG_EXITED:
		proc_exit(client_proc);
		break;
	}
}

static void
client_dispatch_attached(imsg *msg)
{
	// The endings here record their outcome and answer MSG_EXITING, but the loop goes on until the
	// server confirms with MSG_EXITED.
	switch (msg->hdr.type) {
	case MSG_DETACH:
	case MSG_DETACH_SIGHUP:
		if (!msg_is_string(msg))
			fatalx("bad MSG_DETACH string");
		client_exitsession = msg_string(msg);
		client_has_exitsession = true;
		client_exittype = msg->hdr.type;
		client_exitreason = msg->hdr.type == MSG_DETACH
		    ? CLIENT_EXIT_DETACHED : CLIENT_EXIT_DETACHED_HUP;
		proc_send(client_peer, MSG_EXITING, -1, nullptr, 0);
		break;
	case MSG_EXEC: {
		if (!msg_is_string(msg))
			fatalx("bad MSG_EXEC string");
		const char *data = msg_string(msg);
		// The body holds the command and then the shell, each with its null. For ls and /bin/sh
		// that is 3 + 8 = 11 bytes, cmdlen is 2 and the shell starts at offset 3. A body with the
		// command alone has size 3 and is refused, since 3 >= 3.
		size_t cmdlen = strlen(data);
		if (cmdlen + 1 >= msg_size(msg))
			fatalx("bad MSG_EXEC string");
		client_execcmd = data;
		client_execshell = data + cmdlen + 1;
		client_exittype = MSG_EXEC;
		proc_send(client_peer, MSG_EXITING, -1, nullptr, 0);
		break;
	}
	case MSG_EXIT:
		// The value is the server's; once attached it is not used.
		if (msg_size(msg) != 0 && msg_size(msg) != sizeof(int32_t))
			fatalx("bad MSG_EXIT size");
		proc_send(client_peer, MSG_EXITING, -1, nullptr, 0);
		client_exitreason = CLIENT_EXIT_EXITED;
		break;
	case MSG_EXITED:
		if (msg_size(msg) != 0)
			fatalx("bad MSG_EXITED size");
		proc_exit(client_proc);
		break;
	case MSG_SHUTDOWN:
		if (msg_size(msg) != 0)
			fatalx("bad MSG_SHUTDOWN size");
		proc_send(client_peer, MSG_EXITING, -1, nullptr, 0);
		client_exitreason = CLIENT_EXIT_SERVER_EXITED;
		client_exitval = 1;
		break;
	case MSG_SUSPEND:
		if (msg_size(msg) != 0)
			fatalx("bad MSG_SUSPEND size");
		// The default action must be in place first, as an ignored SIGTSTP would not stop the
		// process.
		proc_set_disposition(SIGTSTP, SIG_DFL);
		kill(getpid(), SIGTSTP);
		break;
	case MSG_LOCK:
		if (!msg_is_string(msg))
			fatalx("bad MSG_LOCK string");
		// Blocks the whole client until the lock command ends. MSG_UNLOCK follows even if the
		// command could not be run.
		if (system(msg_string(msg)) == -1)
			log_debug("lock command failed: %s", strerror(errno));
		proc_send(client_peer, MSG_UNLOCK, -1, nullptr, 0);
		break;
	}
}

void
client_dispatch(imsg *msg, void *)
{
	// A null message stands for a lost connection; there is no server left to answer, so the loop
	// is ended directly.
	if (msg == nullptr) {
		client_exitreason = CLIENT_EXIT_LOST_SERVER;
		client_exitval = 1;
		proc_exit(client_proc);
		return;
	}
	// Once the client has decided to stop, the rest of what arrived with
	// that message changes nothing (an exit value after the refusal of an
	// older server would report success).
	if (client_proc->exit)
		return;
	if (client_attached)
		client_dispatch_attached(msg);
	else
		client_dispatch_wait(msg);
}
