// Logging and the two fatal paths.
//
// Logging is off unless -v was given; each process then appends to
// "ferl-<name>-<pid>.log" in its working directory, one line per message:
// seconds.microseconds, a space, and the text with every unprintable
// character escaped. The fatal paths write their text to the log (never to
// standard error) and end the process with status 1.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

void log_add_level();
int log_get_level();
void log_open(const char *name);
void log_toggle(const char *name);
void log_close();

// Text as the log writes it: every byte but printable ASCII escaped.
std::string log_escape(std::string_view text);

void log_debug(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void log_vwrite(const char *fmt, va_list ap) __attribute__((format(printf, 1, 0)));

// Cheap test for callers that would build an expensive message (inline:
// the pane-output path asks on every line).
extern bool log_is_open;
inline bool
log_enabled()
{
	return log_is_open;
}

[[noreturn]] void fatal(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void fatalx(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
