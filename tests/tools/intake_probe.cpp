// Times how long a terminal takes to take in dense output (see
// scripts/measure-intake), the same way in a pane and in a bare
// pseudo-terminal:
//   intake_probe generate FILE MIB   writes MIB MiB of dense output with LF
//                                    line ends (the terminal's output
//                                    translation makes them CR LF)
//   intake_probe run FILE RESULT     run inside the terminal: from just
//                                    before cat starts writing FILE until
//                                    a cursor position query sent after it
//                                    is answered; writes the seconds to
//                                    RESULT
//   intake_probe bare FILE           runs "run" in a new bare
//                                    pseudo-terminal, drained by a plain
//                                    reader that answers the query; prints
//                                    the seconds
#include "bench/bench_dense.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

static int
intake_generate(const char *path, long mib)
{
	std::string text;
	bench_dense_gen(18).generate(&text, (size_t)mib * 1024 * 1024, false);
	FILE *f = fopen(path, "w");
	if (f == nullptr || fwrite(text.data(), 1, text.size(), f) !=
	    text.size() || fclose(f) != 0) {
		perror(path);
		return 1;
	}
	return 0;
}

static int
intake_run(const char *path, const char *result)
{
	termios old, tio;
	if (tcgetattr(0, &old) != 0)
		return 1;
	tio = old;
	tio.c_lflag &= ~(ICANON | ECHO);
	tio.c_cc[VMIN] = 1;
	tio.c_cc[VTIME] = 0;
	tcsetattr(0, TCSANOW, &tio);

	auto start = std::chrono::steady_clock::now();
	pid_t pid = fork();
	if (pid == 0) {
		execlp("cat", "cat", path, (char *)nullptr);
		_exit(127);
	}
	int status;
	if (pid == -1 || waitpid(pid, &status, 0) != pid || status != 0)
		return 1;
	if (write(1, "\033[6n", 4) != 4)
		return 1;
	char c;
	while (read(0, &c, 1) == 1 && c != 'R')
		;
	std::chrono::duration<double> took =
	    std::chrono::steady_clock::now() - start;
	tcsetattr(0, TCSANOW, &old);

	std::string tmp = std::string(result) + ".tmp";
	FILE *f = fopen(tmp.c_str(), "w");
	if (f == nullptr)
		return 1;
	fprintf(f, "%.6f\n", took.count());
	if (fclose(f) != 0 || rename(tmp.c_str(), result) != 0)
		return 1;
	return 0;
}

static int
intake_bare(const char *self, const char *path)
{
	char result[] = "/tmp/intake_probe.XXXXXX";
	int rfd = mkstemp(result);
	if (rfd == -1)
		return 1;
	close(rfd);
	unlink(result);

	int master, slave;
	winsize ws = {};
	ws.ws_col = 200;
	ws.ws_row = 50;
	if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0)
		return 1;
	pid_t pid = fork();
	if (pid == 0) {
		close(master);
		setsid();
		ioctl(slave, TIOCSCTTY, 0);
		dup2(slave, 0);
		dup2(slave, 1);
		if (slave > 1)
			close(slave);
		execl(self, "intake_probe", "run", path, result,
		    (char *)nullptr);
		_exit(127);
	}
	close(slave);

	// Drain everything; answer the query that ends the text (which may
	// arrive cut between two reads).
	static char buf[65536];
	const char query[] = "\033[6n";
	size_t seen = 0;	// bytes of the query matched so far
	for (;;) {
		ssize_t n = read(master, buf, sizeof buf);
		if (n == -1 && errno == EINTR)
			continue;
		if (n <= 0)
			break;
		for (ssize_t i = 0; i < n; i++) {
			if (buf[i] == query[seen]) {
				if (++seen == 4) {
					if (write(master, "\033[1;1R", 6) != 6)
						return 1;
					seen = 0;
				}
			} else
				seen = buf[i] == query[0] ? 1 : 0;
		}
	}
	int status;
	waitpid(pid, &status, 0);
	close(master);

	FILE *f = fopen(result, "r");
	double took;
	if (f == nullptr || fscanf(f, "%lf", &took) != 1)
		return 1;
	fclose(f);
	unlink(result);
	printf("%.6f\n", took);
	return 0;
}

int
main(int argc, char **argv)
{
	if (argc == 4 && strcmp(argv[1], "generate") == 0)
		return intake_generate(argv[2], strtol(argv[3], nullptr, 10));
	if (argc == 4 && strcmp(argv[1], "run") == 0)
		return intake_run(argv[2], argv[3]);
	if (argc == 3 && strcmp(argv[1], "bare") == 0) {
		char self[4096];
		ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
		if (n <= 0)
			return 1;
		self[n] = '\0';
		return intake_bare(self, argv[2]);
	}
	fprintf(stderr, "usage: intake_probe generate FILE MIB | "
	    "run FILE RESULT | bare FILE\n");
	return 1;
}
