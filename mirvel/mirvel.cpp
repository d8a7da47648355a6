// mirvel: posts one event (a level, a package name and a message) to the
// appliance's app-store log through the maker's libcorvath, for package
// scripts. It checks its command line, makes the one library call and turns
// the library's result into its exit status; any command-line error prints
// the usage and exits 22.

#ifdef MIRVEL_MAKER_HEADER
extern "C" {
#include MIRVEL_MAKER_HEADER
}
#else
#include "mirvel/corvath.h"
#endif

#include <getopt.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Read by the maker's libraries; set before anything else runs.
extern "C" {
char *g_pszProgramName;
}

static constexpr int mirvel_usage_status = 22;

// The package record as the library expects it: this many bytes, all zero
// but for the package name at each of the two name offsets.
static constexpr size_t mirvel_pkg_size = 432;
static constexpr size_t mirvel_pkg_id_offset = 24;
static constexpr size_t mirvel_pkg_name_offset = 32;

[[noreturn]] static void
mirvel_usage()
{
	printf("%s. Ver. %s\n", "mirvel", "0.1.0");
	printf("Copyright (C) the ferl authors. All rights reserved.\n");
	printf("Usage: %s options\n", g_pszProgramName);
	printf("%s\n",
	    "  -h --help            Display this usage information.\n"
	    "  -q --quiet           Be quiet.\n"
	    "  -l --level <type>    Type of level (0: INFO, 1: WARNING, "
	    "2: ERROR, 3: CRITICAL)\n"
	    "  -p --package <name>  Package name\n"
	    "  -e --event <msg>     Event message");
	printf("\nExample:\n");
	printf("  %s --level 0 --package \"%s\" --event \"Can't download the "
	    "file\"\n", g_pszProgramName, "com.example.downloader");
	exit(mirvel_usage_status);
}

// The level word: strtol's reading in base 10 (no digits reads as 0),
// accepted only from 0 to 3. Returns -1 when refused.
static int
mirvel_parse_level(const char *text)
{
	long value = strtol(text, nullptr, 10);
	if (value < 0 || value > 3)
		return -1;
	return static_cast<int>(value);
}

// The operating system keeps only the low eight bits of an exit status, so
// a failure such as 256 must not turn into 0.
static int
mirvel_exit_status(int result)
{
	if (result != 0 && (result & 0xff) == 0)
		return 1;
	return result;
}

int
main(int argc, char **argv)
{
	static char fallback_name[] = "mirvel";
	g_pszProgramName = argc > 0 ? argv[0] : fallback_name;

	static const struct option longopts[] = {
		{ "help", no_argument, nullptr, 'h' },
		{ "quiet", no_argument, nullptr, 'q' },
		{ "level", required_argument, nullptr, 'l' },
		{ "package", required_argument, nullptr, 'p' },
		{ "event", required_argument, nullptr, 'e' },
		{ nullptr, 0, nullptr, 0 },
	};

	if (argc < 2)
		mirvel_usage();

	int level = -1;
	const char *package = nullptr;
	const char *event = nullptr;
	bool quiet = false;
	int opt;
	while ((opt = getopt_long(argc, argv, "hql:p:e:", longopts,
	    nullptr)) != -1) {
		switch (opt) {
		case 'l':
			level = mirvel_parse_level(optarg);
			if (level == -1)
				mirvel_usage();
			break;
		case 'p':
			package = optarg;
			break;
		case 'e':
			event = optarg;
			break;
		case 'q':
			quiet = true;
			break;
		default:
			mirvel_usage();
		}
	}
	// A stray word is most likely the rest of an unquoted message: refuse
	// it rather than post half the event.
	if (optind != argc)
		mirvel_usage();
	if (package == nullptr || level == -1 || event == nullptr)
		mirvel_usage();

	alignas(8) unsigned char pkg[mirvel_pkg_size] = {};
	memcpy(pkg + mirvel_pkg_id_offset, &package, sizeof package);
	memcpy(pkg + mirvel_pkg_name_offset, &package, sizeof package);

	int result = mirvel_Event(static_cast<ID_LEVEL_LOG>(1 << level),
	    nullptr, reinterpret_cast<_T_PKG_ *>(pkg), "%s", event);
	if (result != 0 && !quiet)
		printf("Send corvath log error! (%d)\n", result);
	return mirvel_exit_status(result);
}
