/*
 * Searches panes by content, window name or title by opening the window tree with a filter built
 * from the match string. The flags pick a format template, the escaped string replaces each %s in
 * it, and the result goes to the tree mode as its -f argument. The mode opens in the target pane.
 */
#include "commands/cmd.h"
#include "commands/args.h"
#include "commands/cmd_find.h"
#include "commands/cmd_queue.h"
#include "commands/cmd_table.h"
#include "modes/window_tree.h"
#include "server/window_pane.h"

#include <string_view>

static cmd_retval cmd_find_window_exec(cmd *, cmdq_item *);

const cmd_entry cmd_find_window_entry = {
	.name = "find-window",
	.alias = "findw",

	.args = { "CNrt:TZ", 1, 1 },
	.usage = "[-CNrTZ] [-t target-pane] match-string",

	.target = { 't', CMD_FIND_PANE, 0 },

	.flags = 0,
	.exec = cmd_find_window_exec,
};

// The match string as literal text inside a format: "#", "," and "}" are
// escaped with "#", so the string can neither run a command nor end the
// modifier it sits in.
std::string
cmd_find_window_escape(std::string_view s)
{
	std::string out;
	for (char ch : s) {
		// "a,b}" becomes "a#,b#}". Wildcards such as "*" are left as they are and keep their
		// meaning in the match.
		if (ch == '#' || ch == ',' || ch == '}')
			out += '#';
		out += ch;
	}
	return out;
}

// The filter format for the fields searched, with %s for the match string.
static const char *
cmd_find_window_template(bool c, bool n, bool t, bool r)
{
	// The widest case comes first, since the pair tests below would also accept it and drop a
	// field. Without r, names and titles get "*" on both sides so that any part of them can match.
	if (c && n && t)
		return r ? "#{||:#{C/r:%s},#{||:#{m/r:%s,#{window_name}},"
		    "#{m/r:%s,#{pane_title}}}}" :
		    "#{||:#{C:%s},#{||:#{m:*%s*,#{window_name}},"
		    "#{m:*%s*,#{pane_title}}}}";
	if (c && n)
		return r ? "#{||:#{C/r:%s},#{m/r:%s,#{window_name}}}" :
		    "#{||:#{C:%s},#{m:*%s*,#{window_name}}}";
	if (c && t)
		return r ? "#{||:#{C/r:%s},#{m/r:%s,#{pane_title}}}" :
		    "#{||:#{C:%s},#{m:*%s*,#{pane_title}}}";
	if (n && t)
		return r ? "#{||:#{m/r:%s,#{window_name}},"
		    "#{m/r:%s,#{pane_title}}}" :
		    "#{||:#{m:*%s*,#{window_name}},#{m:*%s*,#{pane_title}}}";
	if (c)
		return r ? "#{C/r:%s}" : "#{C:%s}";
	if (n)
		return r ? "#{m/r:%s,#{window_name}}" :
		    "#{m:*%s*,#{window_name}}";
	// Only t is left here: the caller sets at least one of the three.
	return r ? "#{m/r:%s,#{pane_title}}" : "#{m:*%s*,#{pane_title}}";
}

std::string
cmd_find_window_filter(const args *a, std::string_view match)
{
	bool c = args_has(a, 'C'), n = args_has(a, 'N'), t = args_has(a, 'T');
	// No field chosen means all three are searched.
	if (!c && !n && !t)
		c = n = t = true;
	std::string_view tmpl = cmd_find_window_template(c, n, t,
	    args_has(a, 'r'));
	std::string escaped = cmd_find_window_escape(match);

	std::string filter;
	for (size_t i = 0; i < tmpl.size(); i++) {
		// Only the template is scanned, so a "%s" inside the match string stays literal. With -N
		// and "vim" the result is "#{m:*vim*,#{window_name}}".
		if (tmpl[i] == '%' && i + 1 < tmpl.size() && tmpl[i + 1] == 's') {
			filter += escaped;
			i++;
		} else
			filter += tmpl[i];
	}
	return filter;
}

static cmd_retval
cmd_find_window_exec(cmd *self, cmdq_item *item)
{
	args *a = self->args.get();
	cmd_find_state *target = cmdq_get_target(item);
	// The entry takes exactly one argument, so argv[0] is there.
	std::string filter = cmd_find_window_filter(a, a->argv[0]);

	args new_args;
	if (args_has(a, 'Z'))
		args_set(&new_args, 'Z', nullptr);
	args_set(&new_args, 'f', filter.c_str());

	window_pane_set_mode(target->wp, &window_tree_mode, target, &new_args);
	return CMD_RETURN_NORMAL;
}
