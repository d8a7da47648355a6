// Replays standard input into a headless screen, as if a program had written
// it in a pane, and prints what the screen holds: for checking a stream by
// hand. Usage: screen_dump [-x columns] [-y rows] [-h history] < bytes
#include "tests/support/headless.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

int
main(int argc, char **argv)
{
	u_int sx = 80, sy = 24, hlimit = 2000;
	int opt;

	setlocale(LC_ALL, "");
	while ((opt = getopt(argc, argv, "h:x:y:")) != -1) {
		switch (opt) {
		case 'h':
			hlimit = strtoul(optarg, nullptr, 10);
			break;
		case 'x':
			sx = strtoul(optarg, nullptr, 10);
			break;
		case 'y':
			sy = strtoul(optarg, nullptr, 10);
			break;
		default:
			fprintf(stderr,
			    "usage: screen_dump [-x columns] [-y rows] [-h history]\n");
			return 1;
		}
	}
	if (sx == 0 || sy == 0 || sx > 10000 || sy > 10000) {
		fprintf(stderr, "screen_dump: size must be 1 to 10000\n");
		return 1;
	}

	headless_pane hp(sx, sy, hlimit);
	char buf[65536];
	ssize_t n;
	while ((n = read(STDIN_FILENO, buf, sizeof buf)) > 0)
		hp.feed(std::string_view(buf, n));

	fputs(hp.dump().c_str(), stdout);
	if (!hp.replies.empty()) {
		printf("replies");
		for (unsigned char c : hp.replies) {
			if (c < 0x20 || c >= 0x7f)
				printf(" \\%03o", c);
			else
				printf(" %c", c);
		}
		printf("\n");
	}
	for (const std::string &e : hp.events)
		printf("event %s\n", e.c_str());
	return 0;
}
