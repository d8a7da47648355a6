// Ids of sessions, windows and panes as commands write them: a sign ("$",
// "@" or "%") and the number.
#pragma once

#include <bsd/stdlib.h>
#include <sys/types.h>

#include <climits>

// The number after sign in text; false when text does not start with sign
// or the rest is not a number from 0 to 4294967295.
inline bool
object_id_parse(const char *text, char sign, u_int *id)
{
	const char *errstr;

	if (*text != sign)
		return false;
	long long n = strtonum(text + 1, 0, UINT_MAX, &errstr);
	if (errstr != nullptr)
		return false;
	*id = (u_int)n;
	return true;
}
