// Feeds arbitrary text to the command parser as a configuration file would
// be, prints what it accepted and parses that again; also tries the text
// as a key name and as an argument to escape.
#include "commands/args.h"
#include "commands/cmd.h"
#include "commands/cmd_parse.h"
#include "commands/key_string.h"

#include <clocale>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static bool once = setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
	(void)once;

	std::string text((const char *)data, size);

	cmd_parse_input pi;
	pi.file = "fuzz";
	pi.line = 1;
	pi.flags = CMD_PARSE_NOEXEC;
	cmd_parse_result pr = cmd_parse_from_buffer(text, &pi);
	if (pr.status == CMD_PARSE_SUCCESS) {
		std::string printed = cmd_list_print(pr.cmdlist, false);
		cmd_parse_result again = cmd_parse_from_string(printed.c_str(),
		    &pi);
		if (again.cmdlist != nullptr)
			cmd_list_free(again.cmdlist);
		cmd_list_free(pr.cmdlist);
	}

	(void)key_string_lookup_key(key_string_lookup_string(text.c_str()));
	(void)args_escape(text);
	return 0;
}
