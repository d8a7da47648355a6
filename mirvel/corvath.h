// The appliance maker's platform interface as mirvel uses it: the one call
// that posts an event to the app-store log, its level and package record
// types, and the program-name pointer the maker's libraries read.
//
// This is our own declaration, written from what mirvel passes and relies
// on; it serves our stand-in libcorvath and, unless the build is pointed at
// the maker's own header, mirvel itself. The caller owns the package record
// and every string; the library keeps nothing after the call returns.

#ifndef MIRVEL_CORVATH_H
#define MIRVEL_CORVATH_H

#include <cstddef>

// Levels are bits: INFO is 1 and each more serious level doubles it.
enum ID_LEVEL_LOG : int {
	CORVATH_LEVEL_INFO = 1,
	CORVATH_LEVEL_WARNING = 2,
	CORVATH_LEVEL_ERROR = 4,
	CORVATH_LEVEL_CRITICAL = 8,
};

// The package record: 432 bytes, zeroed by the caller, who fills only the
// two name pointers. The other bytes belong to the maker.
struct _T_PKG_ {
	unsigned char reserved0[24];
	const char *id;		// the package name
	const char *name;	// the package name again, for display
	unsigned char reserved1[392];
};
static_assert(offsetof(_T_PKG_, id) == 24);
static_assert(offsetof(_T_PKG_, name) == 32);
static_assert(sizeof(_T_PKG_) == 432);

extern "C" {

// Set by the program to its invocation name before anything else runs.
extern char *g_pszProgramName;

// Posts one event: format and the arguments after it make the message.
// Returns 0 once the event is in the log, else an errno value.
int mirvel_Event(ID_LEVEL_LOG level, const char *tag, _T_PKG_ *pkg,
    const char *format, ...) __attribute__((format(printf, 4, 5)));
}

#endif
