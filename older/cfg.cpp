// The older build's configuration loader: "/etc/ferl.conf", then the -f
// file or ~/.ferl.conf, each read a line at a time. A line ending in a
// backslash goes on on the next one; "%if " and "%endif" lines make the
// only condition there is (no %else, no nesting); every other line is
// split and queued on its own.
#include "commands/cfg.h"

#include "commands/cmd.h"
#include "commands/cmd_parse.h"
#include "commands/cmd_queue.h"
#include "commands/format.h"
#include "older/cmd_string.h"

#include <cctype>

void
start_cfg_files(const std::string &path, const char *home, client *c)
{
	load_cfg("/etc/ferl.conf", c, nullptr, CMD_PARSE_QUIET, nullptr);
	if (!path.empty())
		load_cfg(path.c_str(), c, nullptr, 0, nullptr);
	else if (home != nullptr) {
		std::string file = std::string(home) + "/.ferl.conf";
		load_cfg(file.c_str(), c, nullptr, CMD_PARSE_QUIET, nullptr);
	}
}

// The next logical line into *out: lines ending in an odd number of
// backslashes are joined with the next, without that last backslash.
// *lineno counts the physical lines read.
static bool
cfg_next_line(std::string_view *buf, std::string *out, size_t *lineno)
{
	if (buf->empty())
		return false;
	out->clear();
	for (;;) {
		size_t newline = buf->find('\n');
		std::string_view piece = buf->substr(0, newline);
		*buf = newline == buf->npos ? "" : buf->substr(newline + 1);
		(*lineno)++;

		size_t backslashes = 0;
		while (backslashes < piece.size() &&
		    piece[piece.size() - 1 - backslashes] == '\\')
			backslashes++;
		if (backslashes % 2 == 0 || buf->empty()) {
			out->append(piece);
			return true;
		}
		out->append(piece.substr(0, piece.size() - 1));
	}
}

static std::string_view
cfg_trim(std::string_view s)
{
	while (!s.empty() && isspace((unsigned char)s.front()))
		s.remove_prefix(1);
	while (!s.empty() && isspace((unsigned char)s.back()))
		s.remove_suffix(1);
	return s;
}

// A %if condition: the text expanded with no client and no jobs.
static bool
cfg_condition(std::string_view text)
{
	format_tree *ft = format_create(nullptr, nullptr, FORMAT_TAG_NONE,
	    FORMAT_NOJOBS);
	std::string value = format_expand(ft, text);
	format_free(ft);
	return format_true(value);
}

int
cfg_load_text(std::string_view buf, const char *path, client *,
    cmdq_item *item, int flags, cmdq_item **new_item)
{
	std::string text;
	size_t lineno = 0;
	bool in_if = false, condition = true;
	int retval = 0;

	while (cfg_next_line(&buf, &text, &lineno)) {
		std::string line(cfg_trim(text));
		if (line.empty())
			continue;

		if (line.compare(0, 4, "%if ") == 0) {
			if (in_if) {
				cfg_add_cause("%s:%zu: nested %%if", path,
				    lineno);
				retval = -1;
				continue;
			}
			in_if = true;
			condition = cfg_condition(std::string_view(line).substr(4));
			continue;
		}
		if (line == "%endif") {
			in_if = false;
			condition = true;
			continue;
		}
		if (!condition)
			continue;

		std::string cause;
		cmd_list *list = cmd_string_parse1(line.c_str(), path,
		    (uint32_t)lineno, (~flags & CMD_PARSE_NOEXEC) != 0, &cause);
		if (list == nullptr) {
			if (!cause.empty()) {
				cfg_add_cause("%s:%zu: %s", path, lineno,
				    cause.c_str());
				retval = -1;
			}
			continue;
		}
		if (flags & CMD_PARSE_NOEXEC) {
			cmd_list_free(list);
			continue;
		}

		// Each line's commands go after the previous line's.
		cmdq_item *first = cmdq_get_command(list, nullptr, nullptr, 0);
		cmd_list_free(list);
		if (first == nullptr)
			continue;
		if (item != nullptr)
			item = cmdq_insert_after(item, first);
		else
			item = cmdq_append(nullptr, first);
		if (new_item != nullptr)
			*new_item = item;
	}
	return retval;
}
