/*
 * Takes the process from its command line to the running client. ferl_main sets the locale,
 * collects client flags, builds the global environment and options, settles the socket path and
 * exits with client_main's result. The order matters: the program name is stored early because
 * usage, -V and the shell checks read it, and the globals must exist before the client runs. The
 * helpers work out defaults from environment variables, some with the password database or a fixed
 * value behind them.
 */
#include "server/ferl.h"

#include "server/client.h"
#include "server/log.h"
#include "server/proc.h"
#include "server/server_client.h"
#include "commands/cfg.h"
#include "server/environ.h"
#include "server/options.h"
#include "server/options_table.h"
#include "server/xmalloc.h"

#include <bsd/string.h>
#include <bsd/unistd.h>
#include <err.h>
#include <fcntl.h>
#include <langinfo.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>

std::string socket_path;
const char *shell_command;
int ptm_fd = -1;

static std::string ferl_short_name = "ferl";

const char *
ferl_progname()
{
	return ferl_short_name.c_str();
}

void
usage()
{
	fprintf(stderr,
	    "usage: %s [-2CluvV] [-c shell-command] [-f file] [-L socket-name]\n"
	    "            [-S socket-path] [command [flags]]\n",
	    ferl_progname());
	exit(1);
}

const char *
getversion()
{
	return "3.1c";
}

static std::string_view
last_component(std::string_view path)
{
	size_t slash = path.rfind('/');
	return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The dash that starts a login shell's name is dropped, so "-ferl" still matches
// "/usr/local/bin/ferl".
bool
areshell(const char *shell)
{
	std::string_view name = ferl_progname();
	if (!name.empty() && name[0] == '-')
		name.remove_prefix(1);
	return last_component(shell) == name;
}

// Null, relative paths, ferl itself and files the user cannot execute are refused; null must be
// caught first, since areshell builds a string_view from the pointer.
bool
checkshell(const char *shell)
{
	if (shell == nullptr || *shell != '/')
		return false;
	if (areshell(shell))
		return false;
	return access(shell, X_OK) == 0;
}

// State 0 makes the descriptor non-blocking, any other value blocking; the other status flags are
// kept.
void
setblocking(int fd, int state)
{
	int mode = fcntl(fd, F_GETFL);
	if (mode == -1)
		return;
	if (state == 0)
		mode |= O_NONBLOCK;
	else
		mode &= ~O_NONBLOCK;
	fcntl(fd, F_SETFL, mode);
}

const char *
find_cwd()
{
	static char cwd[PATH_MAX];
	if (getcwd(cwd, sizeof cwd) == nullptr)
		return nullptr;

	// A directory reached through a symbolic link keeps the name the user
	// gave it, as long as PWD really is where we are.
	const char *pwd = getenv("PWD");
	if (pwd == nullptr || *pwd == '\0')
		return cwd;
	// Both names are resolved before comparing: with PWD=/home/u/link leading to /data/x, getcwd
	// gives /data/x, both resolve to that and the link's name is returned.
	char resolved1[PATH_MAX], resolved2[PATH_MAX];
	if (realpath(pwd, resolved1) == nullptr)
		return cwd;
	if (realpath(cwd, resolved2) == nullptr)
		return cwd;
	if (strcmp(resolved1, resolved2) != 0)
		return cwd;
	return pwd;
}

// The first answer found is kept, so later changes to HOME have no effect; a failure is not kept,
// and the next call tries again.
const char *
find_home()
{
	static std::string home;
	static bool found;

	if (found)
		return home.c_str();
	const char *env = getenv("HOME");
	if (env == nullptr || *env == '\0') {
		passwd *pw = getpwuid(getuid());
		if (pw == nullptr)
			return nullptr;
		env = pw->pw_dir;
	}
	home = env;
	found = true;
	return home.c_str();
}

std::string
socket_dir_name()
{
	const char *base = getenv("FERL_TMPDIR");
	if (base == nullptr || *base == '\0')
		base = "/tmp/";
	// User id 1000 with no FERL_TMPDIR gives "/tmp//ferl-1000"; the doubled slash does not change
	// which directory is meant.
	return xstrformat("%s/ferl-%ld", base, (long)getuid());
}

int
socket_dir_check(const char *dir)
{
	if (mkdir(dir, S_IRWXU) != 0 && errno != EEXIST)
		return errno;
	struct stat sb;
	// lstat does not follow a symbolic link, so a link as the last component fails with ENOTDIR;
	// make_socket_path resolves the name beforehand.
	if (lstat(dir, &sb) != 0)
		return errno;
	if (!S_ISDIR(sb.st_mode))
		return ENOTDIR;
	if (sb.st_uid != getuid() || (sb.st_mode & S_IRWXO) != 0)
		return EACCES;
	return 0;
}

// Any of "UTF-8" or "UTF8" in the text, ignoring case.
static bool
has_utf8(const char *s)
{
	return strcasestr(s, "UTF-8") != nullptr ||
	    strcasestr(s, "UTF8") != nullptr;
}

static void
ferl_set_locale()
{
	// The user's own locale is tried only when neither fixed one can be set, and it must then use
	// UTF-8 or start-up ends here.
	if (setlocale(LC_CTYPE, "en_US.UTF-8") == nullptr &&
	    setlocale(LC_CTYPE, "C.UTF-8") == nullptr) {
		if (setlocale(LC_CTYPE, "") == nullptr)
			errx(1, "invalid LC_ALL, LC_CTYPE or LANG");
		const char *s = nl_langinfo(CODESET);
		if (strcasecmp(s, "UTF-8") != 0 && strcasecmp(s, "UTF8") != 0)
			errx(1, "need UTF-8 locale (LC_CTYPE) but have %s", s);
	}
	setlocale(LC_TIME, "");
	tzset();
}

int
ferl_editor_keys()
{
	// An empty VISUAL still counts as set and gives 0 without asking EDITOR; "/usr/bin/nvim" gives
	// 1.
	const char *s = getenv("VISUAL");
	if (s == nullptr)
		s = getenv("EDITOR");
	if (s == nullptr)
		return -1;
	return last_component(s).find("vi") != std::string_view::npos;
}

const char *
ferl_default_shell()
{
	const char *shell = getenv("SHELL");
	if (checkshell(shell))
		return shell;
	passwd *pw = getpwuid(getuid());
	if (pw != nullptr && checkshell(pw->pw_shell))
		return pw->pw_shell;
	return "/bin/sh";
}

void
ferl_build_globals(const char *cwd, const char *shell, int keys)
{
	global_environ = environ_create();
	for (char **var = environ; *var != nullptr; var++)
		environ_put(global_environ, *var);
	if (cwd != nullptr)
		environ_set(global_environ, "PWD", "%s", cwd);

	options_table_create_globals();
	// Needs the option sets made just above; "%s" keeps a percent sign in the path from being read
	// as a format.
	options_set_string(global_s_options, "default-shell", false, "%s",
	    shell);
	if (keys != -1) {
		options_set_number(global_s_options, "status-keys", keys);
		options_set_number(global_w_options, "mode-keys", keys);
	}
}

// The pointers are nulled as well, so environ_for_child, which reads both global sets, cannot be
// used after this.
void
ferl_free_globals()
{
	options_free(global_options);
	options_free(global_s_options);
	options_free(global_w_options);
	global_options = global_s_options = global_w_options = nullptr;
	environ_free(global_environ);
	global_environ = nullptr;
}

int
ferl_main(int argc, char **argv)
{
	xmalloc_install_new_handler();

	const char *invoked = argc > 0 && argv[0] != nullptr ? argv[0] : "ferl";
	ferl_short_name = std::string(last_component(invoked));
	if (ferl_short_name.empty())
		ferl_short_name = "ferl";
	setproctitle_init(argc, argv, environ);

	ferl_set_locale();

	uint32_t flags = 0;
	if (*invoked == '-')
		flags = CLIENT_LOGIN;

	const char *label = nullptr, *path = nullptr;
	int opt;
	opterr = 0;
	// "+": options end at the command, whose own flags are not ours.
	while ((opt = bsd_getopt(argc, argv, "+2c:Cdf:lL:qS:uUvV")) != -1) {
		switch (opt) {
		case '2':
			flags |= CLIENT_256COLOURS;
			break;
		case 'c':
			shell_command = optarg;
			break;
		case 'C':
			if (flags & CLIENT_CONTROL)
				flags |= CLIENT_CONTROL_CONTROL;
			else
				flags |= CLIENT_CONTROL;
			break;
		case 'f':
			set_cfg_file(optarg);
			break;
		case 'V':
			printf("%s %s\n", ferl_progname(), getversion());
			exit(0);
		case 'l':
			flags |= CLIENT_LOGIN;
			break;
		case 'L':
			label = optarg;
			break;
		case 'q':
			break;
		case 'S':
			path = optarg;
			break;
		case 'u':
			flags |= CLIENT_UTF8;
			break;
		case 'v':
			log_add_level();
			break;
		default:
			usage();
		}
	}
	argc -= optind;
	argv += optind;

	if (shell_command != nullptr && argc != 0)
		usage();

	if ((ptm_fd = getptmfd()) == -1)
		err(1, "getptmfd");

	if (getenv("FERL") != nullptr)
		flags |= CLIENT_UTF8;
	else {
		// The first of LC_ALL, LC_CTYPE and LANG that is not empty decides, so LC_ALL=C hides a
		// UTF-8 LANG.
		const char *s = getenv("LC_ALL");
		if (s == nullptr || *s == '\0')
			s = getenv("LC_CTYPE");
		if (s == nullptr || *s == '\0')
			s = getenv("LANG");
		if (s == nullptr)
			s = "";
		if (has_utf8(s))
			flags |= CLIENT_UTF8;
	}

	ferl_build_globals(find_cwd(), ferl_default_shell(), ferl_editor_keys());

	// -S wins, then -L, then the path inside FERL: "/tmp/ferl-1000/default,4321,0" gives
	// "/tmp/ferl-1000/default". A FERL that is empty or starts with a comma holds no path, so the
	// default label is used.
	const char *ferl_env = getenv("FERL");
	if (path != nullptr)
		socket_path = path;
	else if (label != nullptr || ferl_env == nullptr ||
	    *ferl_env == '\0' || *ferl_env == ',') {
		std::string cause;
		socket_path = make_socket_path(label, &cause);
		if (socket_path.empty()) {
			fprintf(stderr, "%s\n", cause.c_str());
			exit(1);
		}
	} else
		socket_path = std::string(ferl_env, strcspn(ferl_env, ","));

	exit(client_main(osdep_event_init(), argc, argv, flags));
}
