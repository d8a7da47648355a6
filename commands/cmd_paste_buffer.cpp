#include "commands/cmd.h"
#include "commands/cmd_table.h"

#include "commands/cmd_buffer.h"
#include "commands/cmd_queue.h"
#include "server/paste.h"
#include "server/window_pane.h"
#include "terminal/screen.h"

#include <string>
#include <string_view>

static cmd_retval cmd_paste_buffer_exec(cmd *, cmdq_item *);

const cmd_entry cmd_paste_buffer_entry = {
	.name = "paste-buffer",
	.alias = "pasteb",

	.args = { "db:prs:t:", 0, 0 },
	.usage = "[-dpr] [-s separator] [-b buffer-name] [-t target-pane]",

	.target = { 't', CMD_FIND_PANE, 0 },

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_paste_buffer_exec,
};

#define PASTE_START "\033[200~"
#define PASTE_END "\033[201~"

// The data without any end-of-paste marker, so that what a pane's program
// put into a buffer cannot end the bracket early. Removing one marker can
// join the bytes around it into another, so the search steps back.
static std::string
cmd_paste_buffer_unbracket(std::string_view data)
{
	std::string out(data);
	const std::string_view end = PASTE_END;
	size_t at = 0;
	while ((at = out.find(end, at)) != std::string::npos) {
		out.erase(at, end.size());
		at = at >= end.size() ? at - end.size() : 0;
	}
	return out;
}

// Writes the data to the pane, each line feed replaced by the separator.
static void
cmd_paste_buffer_write(window_pane *wp, std::string_view data,
    std::string_view sep, bool bracket)
{
	bufferevent *event = wp->event.get();
	if (bracket)
		bufferevent_write(event, PASTE_START, sizeof PASTE_START - 1);
	size_t start = 0, lf;
	while ((lf = data.find('\n', start)) != std::string_view::npos) {
		bufferevent_write(event, data.data() + start, lf - start);
		bufferevent_write(event, sep.data(), sep.size());
		start = lf + 1;
	}
	if (start < data.size())
		bufferevent_write(event, data.data() + start, data.size() - start);
	if (bracket)
		bufferevent_write(event, PASTE_END, sizeof PASTE_END - 1);
}

static cmd_retval
cmd_paste_buffer_exec(cmd *self, cmdq_item *item)
{
	const args *a = self->args.get();
	window_pane *wp = cmdq_get_target(item)->wp;

	paste_buffer *pb;
	if (!cmd_buffer_find(item, args_get(a, 'b'), &pb))
		return CMD_RETURN_ERROR;
	if (pb == nullptr)
		return CMD_RETURN_NORMAL;

	// A pane whose program has gone takes nothing; -d then keeps the
	// buffer, since nothing was pasted.
	if ((wp->flags & PANE_INPUTOFF) || wp->fd == -1 || wp->event == nullptr)
		return CMD_RETURN_NORMAL;

	const char *sep = args_get(a, 's');
	if (sep == nullptr)
		sep = args_has(a, 'r') ? "\n" : "\r";
	if (args_has(a, 'p') && (wp->screen->mode & MODE_BRACKET_PASTE)) {
		cmd_paste_buffer_write(wp, cmd_paste_buffer_unbracket(pb->data),
		    sep, true);
	} else
		cmd_paste_buffer_write(wp, pb->data, sep, false);

	if (args_has(a, 'd'))
		paste_free(pb);
	return CMD_RETURN_NORMAL;
}
