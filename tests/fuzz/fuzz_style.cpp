// Style strings, and through them colour and attribute names: a parse
// either fails and leaves the style alone or succeeds, and what it prints
// parses back to the same style.
#include "terminal/style.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	std::string text((const char *)data, size);
	style sy;
	style_set(&sy, &grid_default_cell);
	if (style_parse(&sy, &grid_default_cell, text) != 0) {
		if (!style_is_default(&sy) || strcmp(style_tostring(&sy),
		    "default") != 0)
			abort();
		return 0;
	}

	std::string printed = style_tostring(&sy);
	style again;
	style_set(&again, &grid_default_cell);
	if (style_parse(&again, &grid_default_cell, printed) != 0)
		abort();
	if (!style_equal(&sy, &again) || sy.gc.attr != again.gc.attr ||
	    sy.list != again.list || sy.range_type != again.range_type ||
	    sy.range_argument != again.range_argument ||
	    sy.default_type != again.default_type)
		abort();
	if (printed != style_tostring(&again))
		abort();
	return 0;
}
