// voska's command line: options, TARGET, then the command and its words.

#include "voska/voska.h"

#include <getopt.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// There is no leading '+', so the GNU getopt_long goes on looking for options after TARGET until
// it meets "--". With "voska /srv ls -h" the -h is voska's own and prints the usage; with "voska
// /srv -- ls -h" it reaches ls.
static const char voska_optstring[] = "hNUu:g:f:n:M:G:p:e:c:";

// Each row returns its short letter, so one switch in voska_parse_args serves both spellings. A
// new option needs a row here, its letter in voska_optstring, a case there and a usage line.
static const struct option voska_long_options[] = {
	{ "help", no_argument, nullptr, 'h' },
	{ "new-network-ns", no_argument, nullptr, 'N' },
	{ "new-user-ns", no_argument, nullptr, 'U' },
	{ "user", required_argument, nullptr, 'u' },
	{ "group", required_argument, nullptr, 'g' },
	{ "fstab", required_argument, nullptr, 'f' },
	{ "hostname", required_argument, nullptr, 'n' },
	{ "uid-map", required_argument, nullptr, 'M' },
	{ "gid-map", required_argument, nullptr, 'G' },
	{ "pidfile", required_argument, nullptr, 'p' },
	{ "env", required_argument, nullptr, 'e' },
	{ "chdir", required_argument, nullptr, 'c' },
	{ nullptr, 0, nullptr, 0 }
};

// The usage lines, in the order they are shown.
struct voska_usage_line {
	const char *short_form;
	const char *long_form;
	const char *description;
};

static const voska_usage_line voska_usage_lines[] = {
	{ "-U", "--new-user-ns", "Use a new user namespace" },
	{ "-N", "--new-network-ns", "Use a new network namespace" },
	{ "-u USER", "--user=USER", "Specify user to use after chroot" },
	{ "-g USER", "--group=USER", "Specify group to use after chroot" },
	{ "-f FSTAB", "--fstab=FSTAB", "Specify a fstab(5) file" },
	{ "-n NAME", "--hostname=NAME", "Specify a hostname" },
	{ "-M MAP", "--uid-map=MAP", "Comma-separated list of UID mappings" },
	{ "-G MAP", "--gid-map=MAP", "Comma-separated list of GID mappings" },
	{ "-p FILE", "--pidfile=FILE", "Write PID of child process to file" },
	{ "-e N=V", "--env=NAME=VALUE", "Set an environment variable" },
	{ "-c DIR", "--chdir=DIR", "Change directory inside the chroot" },
};

void
voska_warn(const char *fmt, ...)
{
	va_list ap;

	va_start(ap, fmt);
	// This comes before any other output call, since "%m" reads errno as the caller left it.
	vfprintf(stderr, fmt, ap);
	va_end(ap);
	fputc('\n', stderr);
}

static void
voska_usage(const char *name)
{
	fprintf(stderr, "Usage: %s [OPTIONS] TARGET [--] COMMAND\n\n", name);
	fprintf(stderr, "Available options:\n");
	for (const auto &line : voska_usage_lines) {
		// A long form of 18 characters or more would run into its description.
		fprintf(stderr, "  %-9s| %-18s%s\n", line.short_form,
		    line.long_form, line.description);
	}
}

// A user or group number: decimal digits only, and not -1, which means
// "keep" to setuid and setgid.
static bool
voska_parse_id(const char *s, unsigned int *id)
{
	// strtoull turns an empty string into 0, which is root's number.
	if (*s == '\0')
		return false;
	// strtoull itself would accept leading blanks and a sign, and would wrap "-5" to a huge value.
	for (const char *p = s; *p != '\0'; p++) {
		if (*p < '0' || *p > '9')
			return false;
	}

	char *end;
	errno = 0;
	unsigned long long value = strtoull(s, &end, 10);
	// The largest number accepted is 4294967294; 4294967295 is (uid_t)-1 and is refused.
	if (errno != 0 || *end != '\0' || value >= 0xffffffffULL)
		return false;
	*id = (unsigned int)value;
	return true;
}

static bool
voska_parse_user(const char *arg, voska_config *cfg)
{
	// The name is tried first, so an account named "1000" wins over the number 1000. The lookup
	// uses the host's accounts, as the child has not changed root yet.
	struct passwd *pw = getpwnam(arg);
	if (pw != nullptr) {
		cfg->uid = pw->pw_uid;
		// The account's own group only fills a gap: a group from -g stays whether it comes before
		// or after -u. A plain number leaves the group untouched.
		if (cfg->gid == (gid_t)-1)
			cfg->gid = pw->pw_gid;
		return true;
	}

	unsigned int id;
	if (!voska_parse_id(arg, &id))
		return false;
	cfg->uid = id;
	return true;
}

static bool
voska_parse_group(const char *arg, voska_config *cfg)
{
	struct group *gr = getgrnam(arg);
	if (gr != nullptr) {
		cfg->gid = gr->gr_gid;
		return true;
	}

	unsigned int id;
	if (!voska_parse_id(arg, &id))
		return false;
	cfg->gid = id;
	return true;
}

bool
voska_parse_args(int argc, char **argv, voska_config *cfg)
{
	const char *name = argv[0] != nullptr ? argv[0] : "voska";
	int c;

	while ((c = getopt_long(argc, argv, voska_optstring,
	    voska_long_options, nullptr)) != -1) {
		switch (c) {
		case 'N':
			cfg->new_network_ns = true;
			break;
		case 'U':
			cfg->new_user_ns = true;
			break;
		case 'u':
			if (!voska_parse_user(optarg, cfg)) {
				voska_warn("'%s' is not a valid user", optarg);
				voska_usage(name);
				return false;
			}
			break;
		case 'g':
			if (!voska_parse_group(optarg, cfg)) {
				voska_warn("'%s' is not a valid group", optarg);
				voska_usage(name);
				return false;
			}
			break;
		case 'f':
			cfg->fstab = optarg;
			break;
		case 'n':
			cfg->hostname = optarg;
			break;
		case 'M':
			cfg->uid_map = optarg;
			break;
		case 'G':
			cfg->gid_map = optarg;
			break;
		case 'p':
			cfg->pid_file = optarg;
			break;
		// The child inherits this environment and execvp hands it to the command; a later -e of
		// the same name replaces the earlier one.
		case 'e':
			// The argument itself becomes part of the environment.
			if (putenv(optarg) != 0) {
				voska_warn("failed to set environment variable: %s",
				    optarg);
				voska_usage(name);
				return false;
			}
			break;
		case 'c':
			cfg->directory = optarg;
			break;
		// Help shares the path of an unknown option, so it also ends with exit status 1.
		case 'h':
		default:
			voska_usage(name);
			return false;
		}
	}

	// Checked after the loop so that -M or -G may precede -U.
	if ((cfg->uid_map != nullptr || cfg->gid_map != nullptr) &&
	    !cfg->new_user_ns) {
		voska_warn("cannot use UID/GID mapping without a user namespace");
		voska_usage(name);
		return false;
	}
	if (argc - optind < 2) {
		voska_usage(name);
		return false;
	}
	cfg->target = argv[optind];
	// The command borrows the tail of argv, whose closing null ends the list for execvp. For
	// "voska -U /srv ls -l" optind is 2, so the target is "/srv" and the command "ls", "-l".
	cfg->command = &argv[optind + 1];

	struct stat sb;
	// stat follows symbolic links, so a link to a directory is accepted.
	if (stat(cfg->target, &sb) != 0 || !S_ISDIR(sb.st_mode)) {
		voska_warn("'%s' is not a directory", cfg->target);
		return false;
	}
	return true;
}
