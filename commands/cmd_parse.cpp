// The entry points shared by both builds. Each build defines the parse
// itself (cmd_parse_from_buffer and cmd_parse_from_arguments): the current
// one with the grammar (cmd_parse_current.cpp), the older one with its
// line splitter (older/cmd_string_parse.cpp).
#include "commands/cmd_parse.h"

#include "commands/cmd.h"
#include "commands/cmd_queue.h"

cmd_parse_result
cmd_parse_from_string(const char *s, cmd_parse_input *pi)
{
	return cmd_parse_from_buffer(s, pi);
}

void
cmd_parse_and_append(const char *s, client *c)
{
	cmd_parse_result pr = cmd_parse_from_string(s, nullptr);
	switch (pr.status) {
	case CMD_PARSE_EMPTY:
		break;
	case CMD_PARSE_ERROR:
		cmdq_append(c, cmdq_get_error(pr.error.c_str()));
		break;
	case CMD_PARSE_SUCCESS:
		cmdq_append(c, cmdq_get_command(pr.cmdlist, nullptr, nullptr,
		    0));
		cmd_list_free(pr.cmdlist);
		break;
	}
}

std::string
cmd_parse_read_file(FILE *f)
{
	std::string buf;
	char block[8192];
	size_t n;
	while ((n = fread(block, 1, sizeof block, f)) != 0)
		buf.append(block, n);
	return buf;
}

cmd_parse_result
cmd_parse_from_file(FILE *f, cmd_parse_input *pi)
{
	return cmd_parse_from_buffer(cmd_parse_read_file(f), pi);
}
