// The UTF-8 string routines over arbitrary bytes: none may read or write
// out of bounds, and what they agree on must stay consistent.
#include "terminal/utf8.h"

#include <bsd/vis.h>

#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static bool once = setlocale(LC_ALL, "C.UTF-8") != nullptr;
	(void)once;

	std::string_view in((const char *)data, size);
	std::vector<char> buf(4 * size + 1);
	int n = utf8_strvis(buf.data(), in.data(), size,
	    VIS_OCTAL | VIS_CSTYLE | VIS_TAB | VIS_NL);
	if (n < 0 || (size_t)n > 4 * size || !utf8_isvalid({ buf.data(), (size_t)n }))
		abort();

	std::vector<utf8_data> array = utf8_fromcstr(in);
	if (utf8_tocstr(array.data()) != in)
		abort();
	if (utf8_sanitize(in).size() != utf8_cstrwidth(utf8_sanitize(in)))
		abort();
	(void)utf8_strwidth(array.data(), -1);
	(void)utf8_padcstr(in, 40);
	return 0;
}
