/*
 * Prints one line for each paste buffer, expanding the -F format or the default one. It builds its
 * own format tree instead of calling cmd_list_print_line, since the defaults here come from a
 * paste buffer.
 */
#include "commands/cmd.h"
#include "commands/cmd_table.h"
#include "commands/cmd_queue.h"
#include "commands/format.h"
#include "server/paste.h"

static constexpr char list_buffers_template[] =
	"#{buffer_name}: #{buffer_size} bytes: \"#{buffer_sample}\"";

static cmd_retval cmd_list_buffers_exec(cmd *, cmdq_item *);

const cmd_entry cmd_list_buffers_entry = {
	.name = "list-buffers",
	.alias = "lsb",

	.args = { "F:", 0, 0 },
	.usage = "[-F format]",

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_list_buffers_exec,
};

static cmd_retval
cmd_list_buffers_exec(cmd *self, cmdq_item *item)
{
	const char *template_ = args_get(self->args.get(), 'F');
	if (template_ == nullptr)
		template_ = list_buffers_template;

	// paste_walk with null gives the first buffer, then the one after pb; with no buffers nothing
	// is printed.
	for (paste_buffer *pb = paste_walk(nullptr); pb != nullptr;
	    pb = paste_walk(pb)) {
		format_tree *ft = format_create(cmdq_get_client(item), item,
		    FORMAT_TAG_NONE, 0);
		format_defaults_paste_buffer(ft, pb);
		std::string line = format_expand(ft, template_);
		cmdq_print(item, "%s", line.c_str());
		format_free(ft);
	}
	return CMD_RETURN_NORMAL;
}
