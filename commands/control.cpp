// Control mode: reading a control client's commands and writing its lines.
#include "commands/control.h"

#include "commands/cmd.h"
#include "commands/cmd_parse.h"
#include "commands/cmd_queue.h"
#include "server/file.h"
#include "server/log.h"
#include "server/proc.h"
#include "server/server_client.h"
#include "server/xmalloc.h"

#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

// A parse error, or a refused line, between guard lines as if a command had
// failed; the text is the item's.
static cmd_retval
control_error(cmdq_item *item, void *)
{
	client *c = cmdq_get_client(item);

	cmdq_guard(item, "begin", 1);
	control_write(c, "%s", item->error.c_str());
	cmdq_guard(item, "error", 1);
	return CMD_RETURN_NORMAL;
}

static void
control_append_error(client *c, std::string text)
{
	cmdq_item *item = cmdq_get_callback(control_error, nullptr);
	item->error = std::move(text);
	cmdq_append(c, item);
}

// One line from the program: its commands go on the client's queue.
static void
control_line(client *c, const char *line)
{
	cmd_parse_result pr = cmd_parse_from_string(line, nullptr);
	switch (pr.status) {
	case CMD_PARSE_EMPTY:
		break;
	case CMD_PARSE_ERROR:
		control_append_error(c, "parse error: " + pr.error);
		break;
	case CMD_PARSE_SUCCESS:
		// A read-only client may send only what it could run from a
		// key binding.
		if ((c->flags & CLIENT_READONLY) &&
		    !cmd_list_all_have(pr.cmdlist, CMD_READ_ONLY_OK)) {
			control_append_error(c, "client is read-only");
			cmd_list_free(pr.cmdlist);
			break;
		}
		cmdq_item *chain = cmdq_get_command(pr.cmdlist, nullptr,
		    nullptr, 0);
		for (cmdq_item *item = chain; item != nullptr;
		    item = item->next)
			cmdq_get_shared(item)->flags |= CMDQ_SHARED_CONTROL;
		cmdq_append(c, chain);
		cmd_list_free(pr.cmdlist);
		break;
	}
}

static void
control_callback(client *c, const char *, int error, int closed,
    evbuffer *buffer, void *)
{
	// A lost client's stream completes too; there is no one to run for.
	if (c->flags & CLIENT_DEAD)
		return;

	for (;;) {
		// After an empty line nothing more is read.
		if (c->flags & CLIENT_EXIT) {
			evbuffer_drain(buffer, evbuffer_get_length(buffer));
			break;
		}
		size_t len;
		char *line = evbuffer_readln(buffer, &len, EVBUFFER_EOL_LF);
		if (line == nullptr)
			break;
		// A program on a terminal, or on another system, may end its
		// lines with CR LF.
		if (len != 0 && line[len - 1] == '\r')
			line[--len] = '\0';
		// A line may be send-keys with what the user typed: only its
		// size goes to the log, as for every other command.
		log_debug("%s: line (%zu bytes)", __func__, len);
		if (*line == '\0')
			c->flags |= CLIENT_EXIT;
		else
			control_line(c, line);
		free(line);
	}
	if (closed || error != 0)
		c->flags |= CLIENT_EXIT;
}

void
control_start(client *c)
{
	// Tells the terminal of a -CC client that the protocol starts.
	if (c->flags & CLIENT_CONTROL_CONTROL)
		client_file_print(c, "\033P1000p");
	client_file_read(c, "-", control_callback, nullptr);
}

void
control_write(client *c, const char *fmt, ...)
{
	va_list ap;
	va_start(ap, fmt);
	std::string line = xvstrformat(fmt, ap);
	va_end(ap);
	line += '\n';
	client_file_print_buffer(c, line.data(), line.size());
}

// The program has stopped reading: what it has not been sent is dropped,
// and its last line says why. The client exits once the line has gone.
void
control_discard(client *c, evbuffer *evb)
{
	log_debug("%s: %s too far behind (%zu bytes)", __func__,
	    c->name.c_str(), evbuffer_get_length(evb));

	// The start of the first line may have gone already: its end stays.
	evbuffer_ptr eol = evbuffer_search(evb, "\n", 1, nullptr);
	size_t keep = eol.pos == -1 ? 0 : (size_t)eol.pos + 1;
	unique_evbuffer line(evbuffer_new());
	if (line == nullptr)
		fatalx("out of memory");
	evbuffer_remove_buffer(evb, line.get(), keep);
	evbuffer_drain(evb, evbuffer_get_length(evb));
	evbuffer_add_buffer(evb, line.get());
	static constexpr char last[] = "%exit too far behind\n";
	evbuffer_add(evb, last, sizeof last - 1);
	c->flags |= CLIENT_EXIT;
	c->retval = 1;
}
