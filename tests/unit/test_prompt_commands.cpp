// The prompt and message commands through the command queue:
// command-prompt chains and templates, confirm-before, display-message
// formats, show-messages and refresh-client's control-client arguments.
#include "command_world.h"

#include "commands/key_string.h"
#include "terminal/status_prompt.h"

#include <string>

namespace {

class PromptCommands : public CommandWorld {
protected:
	// Types text at c's prompt and presses Enter, then runs the queues.
	void
	answer(client *c, const char *text)
	{
		for (const char *p = text; *p != '\0'; p++)
			status_prompt_key(c, (key_code)(unsigned char)*p);
		status_prompt_key(c, '\r');
		while (cmdq_next(c) + cmdq_next(nullptr) != 0)
			;
	}

	std::string
	out(client *c)
	{
		read_far(c);
		return std::exchange(streams[c][1], std::string());
	}
};

TEST_F(PromptCommands, CommandPromptFillsEachPlaceholderInTurn)
{
	client *c = attached_client("c", "s");
	run(c, "command-prompt -p 'first,second' -I 'one' "
	    "'rename-session \"%1-%2\"'");
	ASSERT_TRUE(c->prompt_string.has_value());
	EXPECT_EQ(*c->prompt_string, "first ");
	EXPECT_EQ(utf8_tocstr(c->prompt_buffer.data()), "one");

	answer(c, "");
	ASSERT_TRUE(c->prompt_string.has_value());
	EXPECT_EQ(*c->prompt_string, "second ");
	EXPECT_EQ(utf8_tocstr(c->prompt_buffer.data()), "");

	answer(c, "two");
	EXPECT_FALSE(c->prompt_string.has_value());
	EXPECT_NE(session_find("one-two"), nullptr);
}

TEST_F(PromptCommands, EachPromptOfAChainStartsAtTheNewestHistory)
{
	client *c = attached_client("c", "s");
	status_prompt_hlist.clear();
	status_prompt_add_history("older");
	status_prompt_add_history("old");
	run(c, "command-prompt -p 'first,second' 'rename-session \"%1-%2\"'");
	status_prompt_key(c, KEYC_UP);
	answer(c, "");
	status_prompt_key(c, KEYC_UP);
	answer(c, "");
	status_prompt_hlist.clear();
	EXPECT_NE(session_find("old-old"), nullptr);
}

TEST_F(PromptCommands, CommandPromptDefaultsAndFlags)
{
	client *c = attached_client("c", "s");
	run(c, "command-prompt");
	EXPECT_EQ(*c->prompt_string, ":");
	EXPECT_EQ(c->prompt_flags, 0);
	// A second prompt is not opened over the first.
	run(c, "command-prompt -p other");
	EXPECT_EQ(*c->prompt_string, ":");
	answer(c, "rename-session typed");
	EXPECT_NE(session_find("typed"), nullptr);

	run(c, "command-prompt 'new-window -n %%'");
	EXPECT_EQ(*c->prompt_string, "(new-window) ");
	status_prompt_clear(c);

	run(c, "command-prompt -1 -N");
	EXPECT_EQ(c->prompt_flags, PROMPT_SINGLE);
	status_prompt_clear(c);
	run(c, "command-prompt -N -k");
	EXPECT_EQ(c->prompt_flags, PROMPT_NUMERIC);
	status_prompt_clear(c);

	// A template that does not parse reports why.
	run(c, "command-prompt '\"%1'");
	answer(c, "x");
	EXPECT_NE(c->message_log.back().msg.find("yntax error"),
	    std::string::npos);
}

TEST_F(PromptCommands, ConfirmBeforeRunsOnlyOnASingleY)
{
	client *c = attached_client("c", "s");
	struct row {
		const char *answer;
		bool runs;
	} rows[] = { { "y", true }, { "Y", true }, { "n", false },
	    { "yes", false } };
	int n = 0;
	for (const row &r : rows) {
		std::string name = "renamed" + std::to_string(n++);
		std::string line = "confirm-before 'rename-session " + name +
		    "'";
		run(c, line.c_str());
		ASSERT_TRUE(c->prompt_string.has_value());
		EXPECT_EQ(*c->prompt_string, "Confirm 'rename-session'? (y/n) ");
		EXPECT_EQ(c->prompt_inputcb(c, c->prompt_data, r.answer, 1),
		    0);
		status_prompt_clear(c);
		while (cmdq_next(c) != 0)
			;
		EXPECT_EQ(session_find(name.c_str()) != nullptr, r.runs) <<
		    r.answer;
	}
	// Typed: the single key answers at once.
	run(c, "confirm-before -p 'Sure?' 'rename-session typed'");
	EXPECT_EQ(*c->prompt_string, "Sure? ");
	status_prompt_key(c, 'y');
	while (cmdq_next(c) != 0)
		;
	EXPECT_FALSE(c->prompt_string.has_value());
	EXPECT_NE(session_find("typed"), nullptr);

	// Unlike command-prompt, the question replaces a prompt already
	// open, so it is never dropped while reported as done.
	run(c, "command-prompt -p other");
	run(c, "confirm-before 'rename-session over'");
	EXPECT_EQ(*c->prompt_string, "Confirm 'rename-session'? (y/n) ");
	status_prompt_key(c, 'y');
	while (cmdq_next(c) != 0)
		;
	EXPECT_NE(session_find("over"), nullptr);
}

TEST_F(PromptCommands, DisplayMessagePrintsFormats)
{
	client *c = attached_client("c", "work");
	client *plain = make_client("plain", 0);

	run(plain, "display-message -p -t work '#{session_name}:#{window_index}'");
	EXPECT_EQ(out(plain), "work:0\n");
	run(plain, "display -pt work -F '#{client_name}'");
	EXPECT_EQ(out(plain), "c\n");
	EXPECT_EQ(error(plain, "display -p -t work -F x y"),
	    "only one of -F or argument must be given\n");

	// The default format names the session, window and pane.
	run(plain, "display-message -p -t work");
	std::string line = out(plain);
	EXPECT_EQ(line.rfind("[work] 0:", 0), 0u) << line;
	EXPECT_NE(line.find(", current pane 0 - ("), std::string::npos);

	run(plain, "display-message -a -t work");
	std::string all = out(plain);
	EXPECT_NE(all.find("\nsession_name=work\n"), std::string::npos);
	EXPECT_NE(all.find("\nclient_name=c\n"), std::string::npos);

	// Verbose expansion prints its steps before the result.
	run(plain, "display-message -pv -t work '#{session_name}'");
	std::string verbose = out(plain);
	EXPECT_GT(verbose.size(), std::string("work\n").size());
	EXPECT_EQ(verbose.substr(verbose.size() - 5), "work\n");

	// Without -p the message goes to the client's status line.
	run(c, "display-message 'hello #{session_name}'");
	EXPECT_EQ(c->message_log.back().msg, "hello work");

	// A client attached elsewhere: the variables are those of the target
	// session's client, the message goes to the one asked for.
	client *away = attached_client("away", "other");
	run(plain, "display-message -p -c away -t work '#{client_name}'");
	EXPECT_EQ(out(plain), "c\n");
	run(plain, "display-message -c away -t work '#{client_name}'");
	EXPECT_EQ(away->message_log.back().msg, "c");
}

TEST_F(PromptCommands, ShowMessagesListsTheLogOldestFirst)
{
	client *c = attached_client("c", "s");
	server_client_add_message(c, "first");
	server_client_add_message(c, "second");
	client *plain = make_client("plain", 0);
	run(plain, "show-messages -t c");
	std::string text = out(plain);
	size_t first = text.find(" first\n");
	size_t second = text.find(" second\n");
	ASSERT_NE(first, std::string::npos) << text;
	ASSERT_NE(second, std::string::npos) << text;
	EXPECT_LT(first, second);
	// Each line starts with its time as ctime gives it.
	EXPECT_EQ(text.find('\n'), first + 6);
	EXPECT_EQ(first, 24u);

	// The terminal descriptions in use, each capability on a line; with
	// no jobs, no blank line follows.
	run(plain, "show-messages -JT -t c");
	std::string terms = out(plain);
	EXPECT_EQ(terms.rfind("Terminal 0: ", 0), 0u) << terms;
	EXPECT_NE(terms.find(" [references=1, flags=0x"), std::string::npos);
	EXPECT_NE(terms.find("\n   0: acsc: "), std::string::npos);
	EXPECT_EQ(terms.find("\n\n"), std::string::npos);
	run(plain, "show-messages -J -t c");
	EXPECT_EQ(out(plain), "");
	EXPECT_EQ(error(plain, "show-messages -t nobody"),
	    "can't find client: nobody\n");
}

TEST_F(PromptCommands, RefreshClientControlArguments)
{
	client *tty = attached_client("tty", "s");
	client *ctl = make_client("ctl", CLIENT_CONTROL);
	run(ctl, "attach-session -t s");
	client *plain = make_client("plain", 0);

	struct row {
		const char *line;
		const char *error;
	} rows[] = {
		{ "refresh-client -t tty -C 80x24", "not a control client\n" },
		{ "refresh-client -t tty -F no-output",
		    "not a control client\n" },
		{ "refresh-client -t ctl -C 0x24",
		    "size too small or too big\n" },
		{ "refresh-client -t ctl -C 80,10001",
		    "size too small or too big\n" },
		{ "refresh-client -t ctl -C wide", "bad size argument\n" },
		{ "refresh-client -t ctl -C 80 -F no-output",
		    "bad size argument\n" },
		{ "refresh-client -t tty -L 0", "adjustment too small\n" },
		{ "refresh-client -t tty -R x", "adjustment invalid\n" },
		{ "refresh-client -t nobody", "can't find client: nobody\n" },
	};
	for (const row &r : rows)
		EXPECT_EQ(error(plain, r.line), r.error) << r.line;
	// A failing command changed nothing.
	EXPECT_EQ(ctl->flags & (CLIENT_NO_OUTPUT | CLIENT_SIZE_SET), 0u);

	EXPECT_EQ(error(plain, "refresh-client -t ctl -C 100,40 -F x,no-output"),
	    "");
	EXPECT_TRUE(ctl->flags & CLIENT_NO_OUTPUT);
	EXPECT_TRUE(ctl->flags & CLIENT_SIZE_SET);
	EXPECT_EQ(ctl->tty.sx, 100u);
	EXPECT_EQ(ctl->tty.sy, 40u);

	tty->flags &= ~(CLIENT_REDRAW_ALL | CLIENT_STATUS_FORCE);
	run(plain, "refresh-client -S -t tty");
	EXPECT_TRUE(tty->flags & CLIENT_STATUS_FORCE);
	EXPECT_TRUE(tty->flags & CLIENT_REDRAW_STATUS);
	EXPECT_FALSE(tty->flags & CLIENT_REDRAW_WINDOW);
	run(plain, "refresh-client -t tty");
	EXPECT_TRUE(tty->flags & CLIENT_REDRAW_WINDOW);
}

} // namespace

namespace {

TEST_F(PromptCommands, RefreshClientPansAViewOfALargerWindow)
{
	client *c = attached_client("c", "s");
	client *plain = make_client("plain", 0);
	tty_set_size(&c->tty, 20, 10, 0, 0);
	tty_update_client_offset(c);
	ASSERT_TRUE(c->tty.oflag);
	ASSERT_EQ(c->tty.osx, 20u);

	// The farthest the view can go down.
	u_int bottom = c->session->curw->window->sy - c->tty.osy;
	struct row {
		const char *args;
		u_int ox, oy;
	} rows[] = {
		{ "-R 3", 3, 0 }, { "-L 5", 0, 0 }, { "-R", 1, 0 },
		// Stopped at the right edge: one step back moves at once.
		{ "-R 1000", 60, 0 }, { "-L", 59, 0 },
		{ "-D 1000", 59, bottom }, { "-U 2", 59, bottom - 2 },
		{ "-D 1000", 59, bottom }, { "-U", 59, bottom - 1 },
		// Only the first of -L, -R, -U and -D counts.
		{ "-R -L 10", 49, bottom - 1 },
	};
	for (const row &r : rows) {
		std::string line = std::string("refresh-client -t c ") + r.args;
		EXPECT_EQ(error(plain, line.c_str()), "") << r.args;
		EXPECT_EQ(c->pan_window, c->session->curw->window);
		EXPECT_EQ(c->tty.oox, r.ox) << r.args;
		EXPECT_EQ(c->tty.ooy, r.oy) << r.args;
	}
	run(plain, "refresh-client -c -t c");
	EXPECT_EQ(c->pan_window, nullptr);
	EXPECT_EQ(c->tty.oox, 0u);
}

} // namespace
