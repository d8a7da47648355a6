#include "commands/cmd.h"
#include "commands/cmd_table.h"

#include "commands/cfg.h"
#include "commands/cmd_parse.h"
#include "commands/cmd_queue.h"
#include "server/file.h"
#include "server/server_client.h"

#include <glob.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

static cmd_retval cmd_source_file_exec(cmd *, cmdq_item *);

const cmd_entry cmd_source_file_entry = {
	.name = "source-file",
	.alias = "source",

	.args = { "nqv", 1, -1 },
	.usage = "[-nqv] path ...",

	.flags = 0,
	.exec = cmd_source_file_exec,
};

// The files of one source-file, read one after the other through the
// client. Each file's commands go after the previous file's.
struct cmd_source_file_data {
	cmdq_item *item = nullptr;
	int flags = 0;			// parse flags

	cmdq_item *after = nullptr;	// where the next file's commands go
	cmd_retval retval = CMD_RETURN_NORMAL;

	std::vector<std::string> files;
	size_t current = 0;
};

static cmd_retval
cmd_source_file_complete_cb(cmdq_item *item, void *)
{
	cfg_print_causes(item);
	return CMD_RETURN_NORMAL;
}

static void
cmd_source_file_complete(client *c, cmd_source_file_data *cdata)
{
	// While the configuration loads its loader reports the causes; a
	// client that lost its queue meanwhile is told nothing.
	if (cfg_finished && !cdata->item->orphan) {
		if (cdata->retval == CMD_RETURN_ERROR && c != nullptr &&
		    c->session == nullptr)
			c->retval = 1;
		cmdq_insert_after(cdata->after, cmdq_get_callback(
		    cmd_source_file_complete_cb, nullptr));
	}
	delete cdata;
}

static void cmd_source_file_done(client *, const char *, int, int,
    evbuffer *, void *);

static void
cmd_source_file_read_next(client *c, cmd_source_file_data *cdata)
{
	const std::string &path = cdata->files[cdata->current++];
	client_file_read(c, path.c_str(), cmd_source_file_done, cdata);
}

static void
cmd_source_file_done(client *c, const char *path, int error, int closed,
    evbuffer *buffer, void *data)
{
	auto *cdata = static_cast<cmd_source_file_data *>(data);
	cmdq_item *item = cdata->item;

	if (!closed)
		return;

	// When the client has gone its queue went with it: nothing more is
	// read or queued.
	if (item->orphan) {
		cmdq_continue(item);
		delete cdata;
		return;
	}

	size_t size = evbuffer_get_length(buffer);
	if (error != 0)
		cmdq_error(item, "%s: %s", path, strerror(error));
	else if (size != 0) {
		std::string_view text((const char *)evbuffer_pullup(buffer, -1),
		    size);
		cmdq_item *last = nullptr;
		if (load_cfg_from_buffer(text, path, c, cdata->after,
		    cdata->flags, &last) != 0)
			cdata->retval = CMD_RETURN_ERROR;
		else if (last != nullptr)
			cdata->after = last;
	}

	if (cdata->current < cdata->files.size())
		cmd_source_file_read_next(c, cdata);
	else {
		cmd_source_file_complete(c, cdata);
		cmdq_continue(item);
	}
}

// A directory as the start of a glob pattern: its characters that glob
// would take as pattern characters stand for themselves.
static std::string
cmd_source_file_quote(const char *dir)
{
	std::string out;
	for (const char *p = dir; *p != '\0'; p++) {
		if (strchr("\\*?[", *p) != nullptr)
			out += '\\';
		out += *p;
	}
	return out;
}

// Adds the files a pattern names; false when it is an error.
static bool
cmd_source_file_add(cmdq_item *item, cmd_source_file_data *cdata,
    const std::string &cwd, const std::string &arg)
{
	if (arg == "-") {
		cdata->files.push_back(arg);
		return true;
	}

	std::string pattern = arg[0] == '/' ? arg : cwd + "/" + arg;
	glob_t g;
	int result = glob(pattern.c_str(), 0, nullptr, &g);
	if (result != 0) {
		if (result == GLOB_NOMATCH && (cdata->flags & CMD_PARSE_QUIET))
			return true;
		int error = result == GLOB_NOMATCH ? ENOENT :
		    result == GLOB_NOSPACE ? ENOMEM : EINVAL;
		cmdq_error(item, "%s: %s", arg.c_str(), strerror(error));
		return false;
	}
	for (size_t i = 0; i < g.gl_pathc; i++)
		cdata->files.emplace_back(g.gl_pathv[i]);
	globfree(&g);
	return true;
}

static cmd_retval
cmd_source_file_exec(cmd *self, cmdq_item *item)
{
	const args *a = self->args.get();
	client *c = cmdq_get_client(item);

	auto *cdata = new cmd_source_file_data;
	cdata->item = item;
	cdata->after = item;
	if (args_has(a, 'q'))
		cdata->flags |= CMD_PARSE_QUIET;
	if (args_has(a, 'n'))
		cdata->flags |= CMD_PARSE_NOEXEC;
	if (args_has(a, 'v'))
		cdata->flags |= CMD_PARSE_VERBOSE;

	std::string cwd = cmd_source_file_quote(server_client_get_cwd(c,
	    nullptr));
	for (const std::string &arg : a->argv) {
		if (!cmd_source_file_add(item, cdata, cwd, arg))
			cdata->retval = CMD_RETURN_ERROR;
	}

	if (cdata->files.empty()) {
		cmd_retval retval = cdata->retval;
		cmd_source_file_complete(c, cdata);
		return retval;
	}
	cmd_source_file_read_next(c, cdata);
	return CMD_RETURN_WAIT;
}
