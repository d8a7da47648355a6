// Our stand-in for the maker's libcorvath: each event becomes one line of a
// plain log file, so that mirvel can be built and tried away from the
// appliance. The line holds the time, the level name, the program name, the
// package name and the message, separated by tabs; control bytes and
// backslashes in the texts are escaped so that one event is always one line.
// CORVATH_LOG names the file; it is created when missing and only appended
// to. CORVATH_FAIL, when set to a number, makes every post write nothing
// and fail with that result (EIO for 0 or no number), so that a caller's
// failure paths can be tried.

#include "mirvel/corvath.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>

static constexpr const char *corvath_default_log = "/var/log/corvath.log";

static const char *
corvath_level_name(int level)
{
	switch (level) {
	case CORVATH_LEVEL_INFO:
		return "INFO";
	case CORVATH_LEVEL_WARNING:
		return "WARNING";
	case CORVATH_LEVEL_ERROR:
		return "ERROR";
	case CORVATH_LEVEL_CRITICAL:
		return "CRITICAL";
	}
	return nullptr;
}

// Appends text to line with tabs, newlines and other control bytes escaped.
static void
corvath_append_escaped(std::string &line, std::string_view text)
{
	static constexpr char hex[] = "0123456789abcdef";

	for (unsigned char ch : text) {
		switch (ch) {
		case '\\':
			line += "\\\\";
			break;
		case '\t':
			line += "\\t";
			break;
		case '\n':
			line += "\\n";
			break;
		case '\r':
			line += "\\r";
			break;
		default:
			if (ch < 0x20 || ch == 0x7f) {
				line += "\\x";
				line += hex[ch >> 4];
				line += hex[ch & 0xf];
			} else
				line += static_cast<char>(ch);
		}
	}
}

static bool
corvath_format(std::string &out, const char *format, va_list ap)
{
	va_list aq;
	va_copy(aq, ap);
	int n = vsnprintf(nullptr, 0, format, aq);
	va_end(aq);
	if (n < 0)
		return false;
	out.resize(static_cast<size_t>(n) + 1);
	vsnprintf(out.data(), out.size(), format, ap);
	out.resize(static_cast<size_t>(n));
	return true;
}

// Writes the whole line in one append so that concurrent posts never
// interleave inside a line. Returns 0 or an errno value.
static int
corvath_write(const std::string &line)
{
	const char *path = getenv("CORVATH_LOG");
	if (path == nullptr || *path == '\0')
		path = corvath_default_log;

	int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW |
	    O_CLOEXEC, 0640);
	if (fd == -1)
		return errno;

	int error = 0;
	size_t done = 0;
	while (done < line.size()) {
		ssize_t n = write(fd, line.data() + done, line.size() - done);
		if (n == -1) {
			if (errno == EINTR)
				continue;
			error = errno;
			break;
		}
		done += static_cast<size_t>(n);
	}
	if (close(fd) == -1 && error == 0)
		error = errno;
	return error;
}

int
mirvel_Event(ID_LEVEL_LOG level, const char *, _T_PKG_ *pkg,
    const char *format, ...)
{
	const char *fail = getenv("CORVATH_FAIL");
	if (fail != nullptr && *fail != '\0') {
		int result = atoi(fail);
		return result != 0 ? result : EIO;
	}

	const char *level_name = corvath_level_name(level);
	if (level_name == nullptr || pkg == nullptr || pkg->id == nullptr ||
	    format == nullptr)
		return EINVAL;

	std::string message;
	va_list ap;
	va_start(ap, format);
	bool ok = corvath_format(message, format, ap);
	va_end(ap);
	if (!ok)
		return EINVAL;

	char stamp[32];
	time_t now = time(nullptr);
	struct tm tm;
	gmtime_r(&now, &tm);
	strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &tm);

	std::string line = stamp;
	line += '\t';
	line += level_name;
	line += '\t';
	corvath_append_escaped(line, g_pszProgramName != nullptr ?
	    g_pszProgramName : "-");
	line += '\t';
	corvath_append_escaped(line, pkg->id);
	line += '\t';
	corvath_append_escaped(line, message);
	line += '\n';
	return corvath_write(line);
}
