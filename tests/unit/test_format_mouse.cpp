// The mouse variables of a command run by a mouse event: the pane under it,
// where in the pane, and the word and line there; and the client's key
// table variables.
#include "arrange_world.h"

#include "commands/cmd_parse.h"
#include "commands/key_bindings.h"
#include "server/options.h"
#include "server/server_client.h"
#include "terminal/input.h"

#include <string>

namespace {

class FormatMouse : public ArrangeWorld {
protected:
	// Runs "set -gF @m FORMAT" for cl as if the mouse event m had made it
	// run, and returns what @m became.
	std::string
	expand_with_mouse(client *cl, const char *fmt, const mouse_event *m)
	{
		std::string line = std::string("set -gF @m '") + fmt + "'";
		cmd_parse_result pr = cmd_parse_from_string(line.c_str(), nullptr);
		EXPECT_EQ(pr.status, CMD_PARSE_SUCCESS) << pr.error;
		cmdq_append(cl, cmdq_get_command(pr.cmdlist, nullptr, m, 0));
		cmd_list_free(pr.cmdlist);
		while (cmdq_next(cl) + cmdq_next(nullptr) != 0)
			;
		const char *v = options_get_string(global_s_options, "@m");
		return v != nullptr ? v : "";
	}
};

TEST_F(FormatMouse, ThePaneWordAndLineUnderTheMouse)
{
	window *w = laid_window(s, 0, 2, layout_type::LEFTRIGHT);
	window_pane *right = w->panes[1];
	const char text[] = "\r\nleft one  right-two three";
	input_parse_buffer(right->ictx, (const u_char *)text,
	    sizeof text - 1);
	client *here = attached_client("here", "s");

	const char *fmt = "#{mouse_pane}|#{mouse_x},#{mouse_y}|#{mouse_word}|"
	    "#{mouse_line}";
	mouse_event m;
	m.valid = 1;
	m.s = (int)s->id;
	m.w = (int)w->id;
	m.wp = (int)right->id;
	m.statusat = -1;
	m.x = right->xoff + 13;
	m.y = 1;
	std::string want = "%" + std::to_string(right->id) +
	    "|13,1|right-two|left one  right-two three";
	EXPECT_EQ(expand_with_mouse(here, fmt, &m), want);

	// On a blank row there is no word or line; outside the pane, no
	// position either.
	m.y = 5;
	EXPECT_EQ(expand_with_mouse(here, fmt, &m),
	    "%" + std::to_string(right->id) + "|13,5||");

	// No valid event, no mouse variables.
	m.valid = 0;
	EXPECT_EQ(expand_with_mouse(here, fmt, &m), "|,||");
	EXPECT_EQ(expand_with_mouse(here, fmt, nullptr), "|,||");
}

TEST_F(FormatMouse, ThePrefixIsTheCurrentTableNotTheDefault)
{
	laid_window(s, 0, 1, layout_type::LEFTRIGHT);
	client *here = attached_client("here", "s");
	const char *fmt = "#{client_key_table}:#{client_prefix}";
	EXPECT_EQ(expand_with_mouse(here, fmt, nullptr), "root:0");
	server_client_set_key_table(here, "prefix");
	EXPECT_EQ(expand_with_mouse(here, fmt, nullptr), "prefix:1");
	server_client_set_key_table(here, nullptr);
	EXPECT_EQ(expand_with_mouse(here, fmt, nullptr), "root:0");
}

}
