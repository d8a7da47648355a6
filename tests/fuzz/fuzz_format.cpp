// Format expansion of any text, with and without strftime, against a tree
// with a few variables and options (jobs off, so nothing is run); and
// regsub with a pattern, replacement and text split from the input. Neither
// may crash, and an expansion always returns to depth 0.
#include "commands/format.h"
#include "commands/regsub.h"
#include "server/environ.h"
#include "server/options.h"
#include "server/options_table.h"

#include <regex.h>

#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

static void
fuzz_format_init()
{
	setlocale(LC_CTYPE, "C.UTF-8");
	global_environ = environ_create();
	environ_set(global_environ, "HOME", "%s", "/home/fuzz");
	options_table_create_globals();
	options_set_string(global_s_options, "@self", false, "%s",
	    "x#{E:@self}");
	options_set_string(global_s_options, "@cond", false, "%s",
	    "#{?#{E:@cond},a,b}");
}

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static bool ready = (fuzz_format_init(), true);
	(void)ready;

	std::string text((const char *)data, size);

	format_tree *ft = format_create(nullptr, nullptr, FORMAT_TAG_NONE,
	    FORMAT_NOJOBS);
	format_add(ft, "text", "%s", "a b,c}#{d");
	format_add(ft, "number", "%d", 42);
	format_add(ft, "pane_title", "%s", "#{E:@self}");
	timeval tv = { 86400, 0 };
	format_add_tv(ft, "time", &tv);

	std::string out = format_expand(ft, text);
	if (ft->loop != 0)
		abort();
	format_expand(ft, out);
	format_expand_time(ft, text);
	if (ft->loop != 0)
		abort();
	format_free(ft);

	// pattern NUL replacement NUL text
	size_t a = text.find('\0');
	size_t b = a == std::string::npos ? a : text.find('\0', a + 1);
	if (b != std::string::npos) {
		std::string pattern = text.substr(0, a);
		std::string with = text.substr(a + 1, b - a - 1);
		std::string subject = text.substr(b + 1);
		regsub(pattern.c_str(), with.c_str(), subject.c_str(),
		    REG_EXTENDED);
		regsub(pattern.c_str(), with.c_str(), subject.c_str(),
		    REG_EXTENDED | REG_ICASE);
	}
	return 0;
}
