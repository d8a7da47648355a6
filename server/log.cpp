#include "server/log.h"

#include <event2/event.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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
	// this name, never block on a planted pipe, and write only to a
	// private regular file of our own. In a directory others can write
	// to, a file someone else left here is refused rather than appended
	// to.
	int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW |
	    O_NONBLOCK | O_CLOEXEC, 0600);
	if (fd == -1)
		return;
	struct stat sb;
	if (fstat(fd, &sb) != 0 || !S_ISREG(sb.st_mode) ||
	    sb.st_uid != getuid() || sb.st_nlink != 1 ||
	    fchmod(fd, 0600) != 0 ||
	    fcntl(fd, F_SETFL, O_APPEND) != 0) {
		close(fd);
		return;
	}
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

// Every byte but printable ASCII is escaped, whatever the locale makes of
// it: the usual control characters as a backslash and a letter, the others
// (bytes of UTF-8 characters too) as a backslash and three octal digits, and
// a backslash as two. What a pane or a client sent can then never put
// terminal controls, or text that a viewer would show reordered, into the
// log.
std::string
log_escape(std::string_view text)
{
	std::string out;
	out.reserve(text.size());
	for (unsigned char ch : text) {
		const char *letter = nullptr;
		switch (ch) {
		case '\\': letter = "\\\\"; break;
		case '\n': letter = "\\n"; break;
		case '\r': letter = "\\r"; break;
		case '\b': letter = "\\b"; break;
		case '\a': letter = "\\a"; break;
		case '\v': letter = "\\v"; break;
		case '\t': letter = "\\t"; break;
		case '\f': letter = "\\f"; break;
		}
		if (letter != nullptr)
			out += letter;
		else if (ch >= 0x20 && ch < 0x7f)
			out += (char)ch;
		else {
			char oct[5];
			snprintf(oct, sizeof oct, "\\%03o", ch);
			out += oct;
		}
	}
	return out;
}

void
log_vwrite(const char *fmt, va_list ap)
{
	if (log_file == nullptr)
		return;

	char *msg;
	if (vasprintf(&msg, fmt, ap) == -1)
		exit(1);
	std::string out = log_escape(msg);
	free(msg);

	struct timeval tv;
	gettimeofday(&tv, nullptr);
	int written = fprintf(log_file, "%lld.%06d %s\n", (long long)tv.tv_sec,
	    (int)tv.tv_usec, out.c_str());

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
