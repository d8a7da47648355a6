// The older build's "=N" trim: by display width alone, style markup being
// plain text to it.
#include "commands/format_internal.h"
#include "older/status.h"

std::string
format_trim(std::string_view value, long long limit)
{
	if (limit > 0)
		return utf8_trimcstr(value, (u_int)limit);
	return utf8_rtrimcstr(value, (u_int)-limit);
}
