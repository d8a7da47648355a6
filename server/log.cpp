#include "server/log.h"

#include <bsd/vis.h>
#include <event2/event.h>
#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static FILE *log_file;
static int log_level;
bool log_is_open;

static void
log_event_cb(int, const char *msg)
{
	log_debug("%s", msg);
}

void
log_add_level()
{
	log_level++;
}

int
log_get_level()
{
	return log_level;
}

void
log_open(const char *name)
{
	if (log_level == 0)
		return;
	log_close();

	char path[256];
	snprintf(path, sizeof path, "ferl-%s-%ld.log", name, (long)getpid());

	// The log may hold screen contents: never follow a link planted at
	// this name, and keep the file private.
	int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW |
	    O_CLOEXEC, 0600);
	if (fd == -1)
		return;
	log_file = fdopen(fd, "a");
	if (log_file == nullptr) {
		close(fd);
		return;
	}
	setvbuf(log_file, nullptr, _IOLBF, 0);
	log_is_open = true;
	event_set_log_callback(log_event_cb);
}

void
log_toggle(const char *name)
{
	if (log_level > 0) {
		log_debug("log closed");
		log_level = 0;
		log_close();
	} else {
		log_level = 1;
		log_open(name);
		log_debug("log opened");
	}
}

void
log_close()
{
	if (log_file != nullptr)
		fclose(log_file);
	log_file = nullptr;
	log_is_open = false;
	event_set_log_callback(nullptr);
}

void
log_vwrite(const char *fmt, va_list ap)
{
	if (log_file == nullptr)
		return;

	char *msg, *out;
	if (vasprintf(&msg, fmt, ap) == -1)
		exit(1);
	if (stravis(&out, msg, VIS_OCTAL | VIS_CSTYLE | VIS_TAB | VIS_NL) == -1)
		exit(1);
	free(msg);

	struct timeval tv;
	gettimeofday(&tv, nullptr);
	int written = fprintf(log_file, "%lld.%06d %s\n", (long long)tv.tv_sec,
	    (int)tv.tv_usec, out);
	free(out);

	// A log that cannot be written (a full disk, say) is given up; it must
	// never take the process, and with it every session, down.
	if (written < 0 || fflush(log_file) != 0)
		log_close();
}

void
log_debug(const char *fmt, ...)
{
	if (log_file == nullptr)
		return;
	va_list ap;
	va_start(ap, fmt);
	log_vwrite(fmt, ap);
	va_end(ap);
}

[[noreturn]] static void
fatal_common(const char *fmt, va_list ap, const char *error)
{
	if (log_file != nullptr) {
		char *full;
		int n = error != nullptr
		    ? asprintf(&full, "fatal: %s: %s", fmt, error)
		    : asprintf(&full, "fatal: %s", fmt);
		if (n == -1)
			exit(1);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
		log_vwrite(full, ap);
#pragma GCC diagnostic pop
		free(full);
	}
	exit(1);
}

void
fatal(const char *fmt, ...)
{
	const char *error = strerror(errno);
	va_list ap;
	va_start(ap, fmt);
	fatal_common(fmt, ap, error);
}

void
fatalx(const char *fmt, ...)
{
	va_list ap;
	va_start(ap, fmt);
	fatal_common(fmt, ap, nullptr);
}
