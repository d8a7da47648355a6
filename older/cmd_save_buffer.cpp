/*
 * Sends the contents of one paste buffer to a file, to the client's standard output, or to view
 * mode. Both commands share one exec function, which tells them apart by the address of the entry.
 * A path other than "-" is opened in the server; otherwise client_file_can_print decides between
 * raw bytes and printed lines. The data is passed along as a view into the paste buffer, so the
 * buffer must stay unchanged until exec returns.
 */
#include "older/cmd_buffer.h"

#include "commands/cmd.h"
#include "commands/cmd_buffer.h"
#include "commands/cmd_queue.h"
#include "commands/format.h"
#include "older/relay.h"
#include "server/file.h"
#include "server/paste.h"
#include "server/server_client.h"

#include <bsd/vis.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

static cmd_retval cmd_save_buffer_exec(cmd *, cmdq_item *);

const cmd_entry cmd_save_buffer_entry_older = {
	.name = "save-buffer",
	.alias = "saveb",

	.args = { "ab:", 1, 1 },
	.usage = "[-a] [-b buffer-name] path",

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_save_buffer_exec,
};

// No words are allowed, so argv is empty and exec must not read argv[0] for this entry.
const cmd_entry cmd_show_buffer_entry_older = {
	.name = "show-buffer",
	.alias = "showb",

	.args = { "b:", 0, 0 },
	.usage = "[-b buffer-name]",

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_save_buffer_exec,
};

// The largest buffer shown line by line: each byte may take four.
static constexpr size_t CMD_SAVE_BUFFER_PRINT_MAX = INT_MAX / 4 - 1;

// An attached client sees the buffer in view mode, one line at a time,
// made visible.
static cmd_retval
cmd_save_buffer_print(cmdq_item *item, std::string_view data)
{
	// With a 32-bit int the limit is 536870910 bytes, so even a single line of that size needs
	// 2147483641 bytes below, still under INT_MAX.
	if (data.size() > CMD_SAVE_BUFFER_PRINT_MAX) {
		cmdq_error(item, "buffer too big");
		return CMD_RETURN_ERROR;
	}
	std::string msg;
	while (!data.empty()) {
		size_t end = data.find('\n');
		std::string_view line = data.substr(0, end);
		// Four output bytes for each input byte plus the terminating NUL: a line of 2 bytes gets
		// 9. The string is often longer than the text, so it is printed through c_str(), which
		// stops at the NUL.
		msg.resize(line.size() * 4 + 1);
		strvisx(msg.data(), line.data(), line.size(), VIS_OCTAL | VIS_TAB);
		cmdq_print(item, "%s", msg.c_str());
		// Steps over the newline as well. "a\n\nb" prints "a", an empty line and "b", while "a\n"
		// prints just "a".
		data.remove_prefix(end == std::string_view::npos ? data.size() :
		    end + 1);
	}
	return CMD_RETURN_NORMAL;
}

static cmd_retval
cmd_save_buffer_file(cmdq_item *item, client *c, const std::string &path,
    bool append, std::string_view data)
{
	std::string file = server_client_get_path(c, path.c_str());
	FILE *f = fopen(file.c_str(), append ? "ab" : "wb");
	if (f == nullptr) {
		cmdq_error(item, "%s: %s", file.c_str(), strerror(errno));
		return CMD_RETURN_ERROR;
	}
	// With an item size of 1, fwrite returns the bytes accepted, so a short write shows up; an
	// empty buffer gives 0 == 0 and succeeds.
	bool written = fwrite(data.data(), 1, data.size(), f) == data.size();
	// What is still buffered may fail too.
	if (fclose(f) != 0)
		written = false;
	if (!written) {
		cmdq_error(item, "%s: write error", file.c_str());
		return CMD_RETURN_ERROR;
	}
	return CMD_RETURN_NORMAL;
}

static cmd_retval
cmd_save_buffer_exec(cmd *self, cmdq_item *item)
{
	const args *a = self->args.get();
	client *c = cmdq_get_client(item);

	paste_buffer *pb;
	// A false return ends the command without a message from here; true with a null pb means there
	// is no buffer to use.
	if (!cmd_buffer_find(item, args_get(a, 'b'), &pb))
		return CMD_RETURN_ERROR;
	if (pb == nullptr) {
		cmdq_error(item, "no buffers");
		return CMD_RETURN_ERROR;
	}
	std::string_view data = pb->data;

	std::string path = "-";
	if (self->entry != &cmd_show_buffer_entry_older) {
		path = format_single_from_state(item, a->argv[0], c,
		    cmdq_get_target(item));
	}
	if (path != "-")
		return cmd_save_buffer_file(item, c, path, args_has(a, 'a'), data);

	if (c == nullptr) {
		cmdq_error(item, "can't write to stdout");
		return CMD_RETURN_ERROR;
	}
	if (!client_file_can_print(c))
		return cmd_save_buffer_print(item, data);
	// evbuffer_add copies the bytes, so the paste buffer may change once this returns.
	evbuffer_add(server_client_stdout(c), data.data(), data.size());
	server_client_push_stdout(c);
	return CMD_RETURN_NORMAL;
}
