/*
 * Stores, appends to, renames or deletes paste buffers. Both commands run one exec function, which
 * first looks up the buffer named by -b and then branches to delete, rename or store. A null
 * buffer pointer means either that no name was given or that none matched, so each branch settles
 * for itself what to do about it.
 */
#include "commands/cmd.h"
#include "commands/cmd_table.h"

#include "commands/cmd_queue.h"
#include "server/paste.h"

#include <string>

static cmd_retval cmd_set_buffer_exec(cmd *, cmdq_item *);

const cmd_entry cmd_delete_buffer_entry = {
	.name = "delete-buffer",
	.alias = "deleteb",

	.args = { "b:", 0, 0 },
	.usage = "[-b buffer-name]",

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_set_buffer_exec,
};

const cmd_entry cmd_set_buffer_entry = {
	.name = "set-buffer",
	.alias = "setb",

	.args = { "ab:n:", 0, 1 },
	.usage = "[-a] [-b buffer-name] [-n new-buffer-name] data",

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_set_buffer_exec,
};

// delete-buffer: the named buffer, or the newest.
static cmd_retval
cmd_set_buffer_delete(cmdq_item *item, const char *bufname, paste_buffer *pb)
{
	// bufname is tested as well as pb to tell an unknown name from no name: a mistyped -b must not
	// delete the newest buffer.
	if (bufname != nullptr && pb == nullptr) {
		cmdq_error(item, "no buffer %s", bufname);
		return CMD_RETURN_ERROR;
	}
	if (pb == nullptr && (pb = paste_get_top(nullptr)) == nullptr) {
		cmdq_error(item, "no buffer");
		return CMD_RETURN_ERROR;
	}
	paste_free(pb);
	return CMD_RETURN_NORMAL;
}

// set-buffer -n: the named buffer, or the newest when there is no such.
static cmd_retval
cmd_set_buffer_rename(cmdq_item *item, paste_buffer *pb, const char *newname)
{
	if (pb == nullptr && (pb = paste_get_top(nullptr)) == nullptr) {
		cmdq_error(item, "no buffer");
		return CMD_RETURN_ERROR;
	}
	// The old name is copied so that the argument to paste_rename does not point into the buffer
	// being renamed.
	std::string oldname = pb->name;
	std::string cause;
	if (paste_rename(oldname.c_str(), newname, &cause) != 0) {
		cmdq_error(item, "%s", cause.c_str());
		return CMD_RETURN_ERROR;
	}
	return CMD_RETURN_NORMAL;
}

static cmd_retval
cmd_set_buffer_exec(cmd *self, cmdq_item *item)
{
	const args *a = self->args.get();
	const char *bufname = args_get(a, 'b');
	paste_buffer *pb = bufname != nullptr ? paste_get_name(bufname) :
	    nullptr;

	if (self->entry == &cmd_delete_buffer_entry)
		return cmd_set_buffer_delete(item, bufname, pb);
	if (args_has(a, 'n'))
		return cmd_set_buffer_rename(item, pb, args_get(a, 'n'));

	if (a->argc != 1) {
		cmdq_error(item, "no data specified");
		return CMD_RETURN_ERROR;
	}
	const std::string &newdata = a->argv[0];
	// Empty data is a success that leaves the buffers alone, even with -b.
	if (newdata.empty())
		return CMD_RETURN_NORMAL;

	// -a appends to the named buffer only; without -b it makes a new one.
	std::string data;
	// paste_set takes the whole text, not the addition: if buffer x holds foo, set-buffer -a -b x
	// bar passes foobar.
	if (args_has(a, 'a') && pb != nullptr)
		data = pb->data;
	data += newdata;

	std::string cause;
	if (paste_set(std::move(data), bufname, &cause) != 0) {
		cmdq_error(item, "%s", cause.c_str());
		return CMD_RETURN_ERROR;
	}
	return CMD_RETURN_NORMAL;
}
