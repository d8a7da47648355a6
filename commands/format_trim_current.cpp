// The "=N" trim of the current build: style directives in the value are
// kept and take no columns.
#include "commands/format_internal.h"
#include "terminal/format_draw.h"

std::string
format_trim(std::string_view value, long long limit)
{
	if (limit > 0)
		return format_trim_left(value, (u_int)limit);
	return format_trim_right(value, (u_int)-limit);
}
