// Dense output (bench/bench_dense.h) through the whole read path of a pane:
// a child process writes it into a pseudo-terminal and asks for the cursor
// position after it; the pane, in the server's event loop, reads it with
// its read callback, parses it into its screen (50000 lines of history)
// and replies. Run once to warm up (history filled, pools grown), then
// once more in pane_intake_measure, the only function callgrind is told to
// count (scripts/count-instructions pane); the child is another program
// and is not counted. With "watched", a terminal watches the pane.
// Usage: pane_intake [columns rows [watched]]
#include "bench/bench_input.h"
#include "server/environ.h"
#include "server/options.h"
#include "server/options_table.h"
#include "server/proc.h"
#include "server/window.h"
#include "server/window_pane.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// The child: the text to standard output, then a cursor position query,
// then wait for the answer.
static int
pane_intake_write(const char *path)
{
	int fd = open(path, O_RDONLY);
	if (fd == -1)
		return 1;
	char buf[65536];
	ssize_t n;
	while ((n = read(fd, buf, sizeof buf)) > 0) {
		for (ssize_t off = 0; off < n;) {
			ssize_t w = write(1, buf + off, n - off);
			if (w <= 0)
				return 1;
			off += w;
		}
	}
	close(fd);
	if (write(1, "\033[6n", 4) != 4)
		return 1;
	char c;
	while (read(0, &c, 1) == 1 && c != 'R')
		;
	return 0;
}

static void
pane_intake_done(int, short, void *arg)
{
	*static_cast<bool *>(arg) = true;
}

// One run: the child writes everything; returns when it has its answer
// (it closes the pipe by exiting).
static void
pane_intake_run(const char *self, const char *path, int slave)
{
	int done_pipe[2];
	if (pipe(done_pipe) != 0)
		exit(1);
	pid_t pid = fork();
	if (pid == 0) {
		dup2(slave, 0);
		dup2(slave, 1);
		close(done_pipe[0]);
		execl(self, "pane_intake", "--write", path, (char *)nullptr);
		_exit(1);
	}
	close(done_pipe[1]);

	bool done = false;
	event *ev = event_new(proc_event_base(), done_pipe[0], EV_READ,
	    pane_intake_done, &done);
	event_add(ev, nullptr);
	while (!done)
		event_base_loop(proc_event_base(), EVLOOP_ONCE);
	event_free(ev);
	close(done_pipe[0]);
	waitpid(pid, nullptr, 0);
}

// Not inlined, so that callgrind can count exactly this.
__attribute__((noinline)) void
pane_intake_measure(const char *self, const char *path, int slave)
{
	pane_intake_run(self, path, slave);
}

int
main(int argc, char **argv)
{
	if (argc == 3 && strcmp(argv[1], "--write") == 0)
		return pane_intake_write(argv[2]);

	u_int sx = argc > 2 ? strtoul(argv[1], nullptr, 10) : 200;
	u_int sy = argc > 2 ? strtoul(argv[2], nullptr, 10) : 50;
	if (sx == 0 || sy == 0 || sx > 10000 || sy > 10000) {
		fprintf(stderr, "usage: pane_intake [columns rows [watched]]\n");
		return 1;
	}
	setlocale(LC_ALL, "C.UTF-8");
	if (argc > 3 && strcmp(argv[3], "watched") == 0)
		screen_write_set_observer({ bench_input_watch, nullptr });

	char path[] = "/tmp/pane_intake.XXXXXX";
	int fd = mkstemp(path);
	const std::string &text = bench_dense();
	if (fd == -1 || write(fd, text.data(), text.size()) !=
	    (ssize_t)text.size()) {
		perror("pane_intake");
		return 1;
	}
	close(fd);

	osdep_event_init();
	global_environ = environ_create();
	options_table_create_globals();
	window *w = window_create(sx, sy, 0, 0);
	window_pane *wp = window_add_pane(w, nullptr, 50000, 0);
	window_add_ref(w, "pane_intake");

	// The writer's side passes bytes as they are: the text has its CR LF.
	int master, slave;
	if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
		perror("openpty");
		return 1;
	}
	termios tio;
	tcgetattr(slave, &tio);
	cfmakeraw(&tio);
	tcsetattr(slave, TCSANOW, &tio);
	wp->fd = master;
	window_pane_set_event(wp);

	char self[4096];
	ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
	if (n <= 0)
		return 1;
	self[n] = '\0';

	pane_intake_run(self, path, slave);
	auto start = std::chrono::steady_clock::now();
	pane_intake_measure(self, path, slave);
	std::chrono::duration<double> took =
	    std::chrono::steady_clock::now() - start;
	unlink(path);

	printf("%zu bytes in %.3f s (%.1f MB/s)\n", text.size(), took.count(),
	    text.size() / took.count() / 1e6);
	return 0;
}
