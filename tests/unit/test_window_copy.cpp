// Copy and view mode on a pane without a program: motions in both key
// modes, extraction of selections, searching with marks, the position
// indicator and view-mode output. Commands are run as send-keys -X would
// run them, through the mode's command operation.
#include "object_world.h"

#include "commands/args.h"
#include "commands/format.h"
#include "modes/window_copy.h"
#include "modes/window_copy_internal.h"
#include "modes/window_mode.h"
#include "server/job.h"
#include "server/paste.h"
#include "server/proc.h"
#include "server/server.h"
#include "terminal/input.h"

#include <sys/wait.h>
#include <unistd.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

class CopyMode : public ObjectWorld {
protected:
	session *s = nullptr;
	winlink *wl = nullptr;
	window_pane *wp = nullptr;

	void
	make(u_int sx, u_int sy, const std::string &text)
	{
		ASSERT_NE(setlocale(LC_ALL, "C.UTF-8"), nullptr);
		s = new_session("s");
		wl = new_window(s, -1, 1, sx, sy);
		wp = wl->window->active;
		input_parse_buffer(wp->ictx, (const u_char *)text.data(),
		    text.size());
	}

	void
	TearDown() override
	{
		while (paste_buffer *pb = paste_walk(nullptr))
			paste_free(pb);
		window_copy_set_clock(nullptr);
		ObjectWorld::TearDown();
	}

	void
	enter(std::vector<std::string> flags = {})
	{
		flags.insert(flags.begin(), "copy-mode");
		auto a = args_parse("eHMt:uq", flags);
		ASSERT_NE(a, nullptr);
		ASSERT_EQ(window_pane_set_mode(wp, &window_copy_mode, nullptr,
		    a.get()), 0);
	}

	window_mode_entry *
	wme()
	{
		return wp->modes.empty() ? nullptr : wp->modes.front().get();
	}

	window_copy_mode_data *
	data()
	{
		return window_copy_data(wme());
	}

	void
	set_keys(const char *keys)
	{
		options_set_number(wl->window->options, "mode-keys",
		    strcmp(keys, "vi") == 0);
		if (wme() != nullptr)
			data()->modekeys = strcmp(keys, "vi") == 0;
	}

	// Runs one mode command with a repeat count; the flags are those of
	// send-keys (F).
	void
	run(std::vector<std::string> argv, u_int count = 1,
	    const char *flags = nullptr)
	{
		args a;
		if (flags != nullptr)
			args_set(&a, (u_char)flags[0], nullptr);
		a.argv = std::move(argv);
		a.argc = (int)a.argv.size();
		wme()->prefix = count;
		window_copy_command(wme(), nullptr, s, wl, &a, nullptr);
	}

	void
	place(u_int cx, u_int cy, u_int oy)
	{
		data()->oy = oy;
		window_copy_update_cursor(wme(), cx, cy);
		window_copy_update_selection(wme(), true, false);
	}

	std::string
	top_buffer()
	{
		const char *name;
		paste_buffer *pb = paste_get_top(&name);
		if (pb == nullptr)
			return "<none>";
		size_t size;
		const char *d = paste_buffer_data(pb, &size);
		return std::string(d, size);
	}

	// Row y of the mode screen as text.
	std::string
	row(u_int y)
	{
		screen *ms = &data()->screen;
		return grid_string_cells(ms->grid, 0, ms->grid->hsize + y,
		    screen_size_x(ms), nullptr, false, false, true);
	}
};

// Lines 0-6 of a 10x4 pane (lines 0-2 in the history): a line wrapped into
// the next, wide characters, a separator inside a word and an empty line.
const char fixture[] =
    "one two\r\n"
    "abcdefghijKLMN\r\n"
    "w \344\270\255\346\226\207 z\r\n"
    "foo-bar\r\n"
    "\r\n"
    "last line";

struct motion_case {
	const char *keys;	// "emacs", "vi" or null for both
	std::vector<std::string> cmd;
	u_int count;
	u_int cx, cy, oy;	// start
	u_int ecx, ecy, eoy;	// expected
	bool left;		// the mode ended
	bool exit_flag = false;	// entered with -e
};

TEST_F(CopyMode, MotionTable)
{
	const std::vector<motion_case> cases = {
		// goto-line past the history scrolls to the top; a word or
		// an empty argument changes nothing.
		{ nullptr, { "goto-line", "5" }, 1, 0, 0, 0, 0, 0, 3, false },
		{ nullptr, { "goto-line", "2" }, 1, 0, 0, 0, 0, 0, 2, false },
		{ nullptr, { "goto-line", "x" }, 1, 0, 0, 1, 0, 0, 1, false },
		{ nullptr, { "goto-line", "" }, 1, 0, 0, 1, 0, 0, 1, false },
		// An extra argument runs nothing.
		{ nullptr, { "cursor-up", "x" }, 1, 3, 2, 0, 3, 2, 0, false },
		{ nullptr, { "goto-line" }, 1, 3, 2, 0, 3, 2, 0, false },
		// Jumps: only to the right / left of the cursor.
		{ nullptr, { "jump-forward", "f" }, 1, 5, 1, 0, 5, 1, 0, false },
		{ nullptr, { "jump-backward", "f" }, 1, 5, 1, 0, 0, 1, 0,
		    false },
		{ nullptr, { "jump-backward", "f" }, 1, 0, 1, 0, 0, 1, 0,
		    false },
		{ nullptr, { "jump-to-forward", "b" }, 1, 0, 1, 0, 3, 1, 0,
		    false },
		{ nullptr, { "jump-to-backward", "o" }, 1, 6, 1, 0, 3, 1, 0,
		    false },
		{ nullptr, { "jump-forward", "" }, 1, 5, 1, 0, 5, 1, 0, false },
		// Scrolling at the bottom: only -and-cancel or -e leaves.
		{ nullptr, { "scroll-down" }, 1, 0, 0, 0, 0, 0, 0, false },
		{ nullptr, { "scroll-down" }, 1, 0, 0, 0, 0, 0, 0, true, true },
		{ nullptr, { "scroll-down" }, 1, 0, 0, 2, 0, 0, 1, false },
		{ nullptr, { "scroll-down-and-cancel" }, 1, 0, 0, 0, 0, 0, 0,
		    true },
		{ nullptr, { "scroll-up" }, 2, 0, 0, 0, 0, 0, 2, false },
		{ nullptr, { "cursor-down-and-cancel" }, 1, 0, 3, 0, 0, 3, 0,
		    true },
		// From an empty line the cursor keeps to the end of lines.
		{ nullptr, { "cursor-down-and-cancel" }, 1, 0, 2, 0, 9, 3, 0,
		    false },
		// Cell motions over wide characters and line ends.
		{ nullptr, { "cursor-left" }, 1, 0, 1, 0, 8, 0, 0, false },
		{ nullptr, { "cursor-right" }, 1, 2, 0, 0, 4, 0, 0, false },
		{ nullptr, { "cursor-left" }, 1, 4, 0, 0, 3, 0, 0, false },
		{ nullptr, { "cursor-right" }, 1, 7, 1, 0, 0, 2, 0, false },
		// The goal column survives an empty line.
		{ nullptr, { "cursor-up" }, 2, 8, 3, 0, 7, 1, 0, false },
		// Lines that wrap.
		{ nullptr, { "start-of-line" }, 1, 0, 0, 1, 0, 0, 2, false },
		{ nullptr, { "end-of-line" }, 1, 10, 0, 2, 4, 1, 2, false },
		{ nullptr, { "end-of-line" }, 1, 0, 1, 0, 7, 1, 0, false },
		// Words: "-" separates.
		{ nullptr, { "next-word" }, 1, 0, 1, 0, 4, 1, 0, false },
		{ "emacs", { "next-word-end" }, 1, 0, 1, 0, 3, 1, 0, false },
		{ "vi", { "next-word-end" }, 1, 0, 1, 0, 2, 1, 0, false },
		{ nullptr, { "previous-word" }, 1, 4, 1, 0, 0, 1, 0, false },
		{ nullptr, { "previous-word" }, 1, 0, 1, 0, 7, 0, 0, false },
		{ nullptr, { "next-space" }, 1, 0, 1, 0, 0, 3, 0, false },
		// Whole screens and the history.
		{ nullptr, { "history-top" }, 1, 5, 3, 0, 0, 0, 3, false },
		{ nullptr, { "history-bottom" }, 1, 0, 0, 3, 9, 3, 0, false },
		{ nullptr, { "page-up" }, 1, 0, 3, 0, 0, 3, 2, false },
		{ nullptr, { "page-up" }, 2, 0, 3, 0, 0, 1, 3, false },
		{ nullptr, { "page-down" }, 1, 0, 0, 3, 0, 0, 1, false },
		{ nullptr, { "page-down" }, 1, 0, 0, 1, 0, 2, 0, false },
		{ nullptr, { "middle-line" }, 1, 5, 3, 0, 0, 1, 0, false },
		{ nullptr, { "bottom-line" }, 1, 5, 0, 0, 0, 3, 0, false },
		{ nullptr, { "next-paragraph" }, 1, 0, 0, 3, 0, 3, 1, false },
		{ nullptr, { "previous-paragraph" }, 1, 0, 3, 0, 0, 2, 0,
		    false },
	};

	make(10, 4, fixture);
	options_set_string(s->options, "word-separators", false, " -");
	for (const char *keys : { "emacs", "vi" }) {
		for (const motion_case &c : cases) {
			if (c.keys != nullptr && strcmp(c.keys, keys) != 0)
				continue;
			std::string what = std::string(keys) + " " + c.cmd[0] +
			    (c.cmd.size() > 1 ? " '" + c.cmd[1] + "'" : "") +
			    " from " + std::to_string(c.cx) + "," +
			    std::to_string(c.cy) + "," + std::to_string(c.oy);
			set_keys(keys);
			enter(c.exit_flag ? std::vector<std::string>{ "-e" } :
			    std::vector<std::string>{});
			set_keys(keys);
			place(c.cx, c.cy, c.oy);
			run(c.cmd, c.count);
			if (c.left) {
				EXPECT_EQ(wme(), nullptr) << what;
				continue;
			}
			ASSERT_NE(wme(), nullptr) << what;
			EXPECT_EQ(data()->cx, c.ecx) << what;
			EXPECT_EQ(data()->cy, c.ecy) << what;
			EXPECT_EQ(data()->oy, c.eoy) << what;
			EXPECT_EQ(wme()->prefix, 1u) << what;
			window_pane_reset_mode_all(wp);
		}
	}
}

TEST_F(CopyMode, OtherEndWithACount)
{
	make(10, 4, fixture);
	enter();
	place(2, 3, 0);
	run({ "begin-selection" });
	place(6, 3, 0);
	data()->selflag = window_copy_unit::word;
	run({ "other-end" }, 2);
	EXPECT_EQ(data()->selflag, window_copy_unit::character);
	EXPECT_EQ(data()->cx, 6u);
	run({ "other-end" }, 3);
	EXPECT_EQ(data()->cx, 2u);
	EXPECT_EQ(data()->cursordrag, window_copy_drag::start);
}

struct extract_case {
	const char *what;
	const char *keys;
	bool rect;
	u_int sx, sy, soy;	// where the selection starts
	u_int ex, ey, eoy;	// where the cursor ends
	const char *expected;
};

TEST_F(CopyMode, ExtractionTable)
{
	const std::vector<extract_case> cases = {
		{ "columns 2-5", "emacs", false, 2, 3, 0, 5, 3, 0, "st " },
		{ "columns 2-5", "vi", false, 2, 3, 0, 5, 3, 0, "st l" },
		{ "wrapped join", "emacs", false, 0, 0, 2, 2, 1, 2,
		    "abcdefghijKL" },
		{ "wrapped join", "vi", false, 0, 0, 2, 2, 1, 2,
		    "abcdefghijKLM" },
		{ "end of a full wrapped line", "emacs", false, 5, 0, 2, 10, 0,
		    2, "fghij" },
		{ "to the line end", "emacs", false, 0, 1, 0, 7, 1, 0,
		    "foo-bar" },
		{ "to the line end", "vi", false, 0, 1, 0, 7, 1, 0,
		    "foo-bar\n" },
		{ "two lines", "emacs", false, 4, 0, 0, 3, 1, 0,
		    "\xe6\x96\x87 z\nfoo" },
		{ "wide characters", "emacs", false, 0, 0, 0, 5, 0, 0,
		    "w \xe4\xb8\xad\xe6\x96\x87" },
		{ "rectangle", "emacs", true, 1, 0, 3, 3, 1, 3, "ne\nbc" },
		{ "rectangle", "vi", true, 1, 0, 3, 3, 1, 3, "ne \nbcd" },
		{ "rectangle leftwards", "emacs", true, 3, 0, 3, 1, 1, 3,
		    "ne \nbcd" },
	};

	make(10, 4, fixture);
	for (const extract_case &c : cases) {
		std::string what = std::string(c.what) + " (" + c.keys + ")";
		set_keys(c.keys);
		enter();
		set_keys(c.keys);
		if (c.rect)
			run({ "rectangle-toggle" });
		place(c.sx, c.sy, c.soy);
		run({ "begin-selection" });
		place(c.ex, c.ey, c.eoy);
		run({ "copy-selection" });
		EXPECT_EQ(top_buffer(), c.expected) << what;
		window_pane_reset_mode_all(wp);
		while (paste_buffer *pb = paste_walk(nullptr))
			paste_free(pb);
	}
}

TEST_F(CopyMode, BracketsAndWords)
{
	make(20, 3, "f(a[b]c) x\r\none two\r\n");
	enter();
	place(1, 0, 0);
	run({ "next-matching-bracket" });
	EXPECT_EQ(data()->cx, 7u);
	run({ "previous-matching-bracket" });
	EXPECT_EQ(data()->cx, 1u);
	place(5, 0, 0);
	run({ "previous-matching-bracket" });
	EXPECT_EQ(data()->cx, 3u);
	// vi keys on a closing bracket go back to the opening one.
	window_pane_reset_mode_all(wp);
	set_keys("vi");
	enter();
	place(7, 0, 0);
	run({ "next-matching-bracket" });
	EXPECT_EQ(data()->cx, 1u);
	set_keys("emacs");

	// select-word on a separator between two words takes the one before.
	place(3, 1, 0);
	run({ "select-word" });
	run({ "copy-selection" });
	EXPECT_EQ(top_buffer(), "one");
	// select-line takes the whole line.
	place(5, 1, 0);
	run({ "select-line" });
	run({ "copy-selection" });
	EXPECT_EQ(top_buffer(), "one two");
}

TEST_F(CopyMode, LineDrawingIsCopiedAsText)
{
	make(10, 3, "\033(0lq\033(Bx");
	enter();
	place(0, 0, 0);
	run({ "begin-selection" });
	place(3, 0, 0);
	run({ "copy-selection" });
	EXPECT_EQ(top_buffer(), "\xe2\x94\x8c\xe2\x94\x80x");
}

TEST_F(CopyMode, CopyingAndAppending)
{
	make(10, 4, fixture);
	enter();

	// Nothing selected copies nothing.
	run({ "copy-selection" });
	EXPECT_EQ(top_buffer(), "<none>");

	// append-selection without a buffer makes one; then it appends.
	place(0, 3, 0);
	run({ "begin-selection" });
	place(4, 3, 0);
	run({ "append-selection" });
	EXPECT_EQ(top_buffer(), "last");
	EXPECT_EQ(data()->screen.sel, nullptr);
	run({ "begin-selection" });
	place(9, 3, 0);
	run({ "append-selection" });
	EXPECT_EQ(top_buffer(), "last line");

	// The prefix is a format.
	place(0, 1, 0);
	run({ "begin-selection" });
	place(3, 1, 0);
	run({ "copy-selection-and-cancel", "#{session_name}x" });
	EXPECT_EQ(wme(), nullptr);
	const char *name;
	paste_get_top(&name);
	EXPECT_EQ(std::string(name).rfind("sx", 0), 0u) << name;
	EXPECT_EQ(top_buffer(), "foo");

	// copy-line copies the cursor's line and leaves.
	enter();
	place(3, 1, 0);
	run({ "copy-line" });
	EXPECT_EQ(wme(), nullptr);
	EXPECT_EQ(top_buffer(), "foo-bar");
}

TEST_F(CopyMode, IndicatorAndEndOfLine)
{
	make(20, 4, "a\r\nb\r\nc\r\nd\r\ne\r\nf");
	enter();
	EXPECT_EQ(row(0), "c" + std::string(14, ' ') + "[0/2]");
	run({ "cursor-up" }, 5);
	EXPECT_EQ(row(0), "a" + std::string(14, ' ') + "[2/2]");

	window_pane_reset_mode_all(wp);
	enter({ "-H" });
	EXPECT_EQ(row(0), "c");

	// The cursor past the end of a line shows "$".
	run({ "rectangle-toggle" });
	run({ "begin-selection" });
	window_copy_update_cursor(wme(), 20, 1);
	EXPECT_EQ(row(1).back(), '$');
}

TEST_F(CopyMode, FormatsAndLeaving)
{
	make(10, 4, fixture);
	enter();
	place(2, 3, 0);
	run({ "begin-selection" });
	place(5, 3, 0);

	format_tree *ft = format_create(nullptr, nullptr, FORMAT_TAG_NONE, 0);
	format_defaults(ft, nullptr, s, wl, wp);
	EXPECT_EQ(format_expand(ft, "#{pane_mode} #{copy_cursor_x},"
	    "#{copy_cursor_y} #{selection_present}#{selection_active} "
	    "#{selection_start_x}-#{selection_end_x} #{copy_cursor_word}|"
	    "#{copy_cursor_line}"),
	    "copy-mode 5,3 11 2-5 line|last line");
	format_free(ft);

	// Copy mode holds the pane's reading back; view mode does not.
	EXPECT_EQ(wp->disabled, 1u);
	window_pane_set_mode(wp, &window_view_mode, nullptr, nullptr);
	window_pane_reset_mode(wp);
	EXPECT_EQ(wp->disabled, 1u);

	run({ "cancel" });
	EXPECT_EQ(wme(), nullptr);
	EXPECT_EQ(wp->screen, &wp->base);
	EXPECT_EQ(wp->disabled, 0u);
}

std::string
read_file(const std::string &path)
{
	std::string out;
	if (FILE *f = fopen(path.c_str(), "r")) {
		char buf[256];
		size_t n;
		while ((n = fread(buf, 1, sizeof buf, f)) > 0)
			out.append(buf, n);
		fclose(f);
	}
	return out;
}

TEST_F(CopyMode, CopyPipeGivesTheCommandTheSelection)
{
	char tmpl[] = "/tmp/ferl-copy-pipe-XXXXXX";
	ASSERT_NE(mkdtemp(tmpl), nullptr);
	std::string dir = tmpl;

	server_proc = proc_start("server");
	make(10, 4, fixture);
	// The title is the pane program's: it reaches the command as text.
	std::string title = "$(touch " + dir + "/ran) x'y";
	screen_set_title(&wp->base, title);
	enter();
	place(0, 1, 0);
	run({ "begin-selection" });
	place(3, 1, 0);
	run({ "copy-pipe-and-cancel", "cat > " + dir + "/out; printf %s "
	    "'#{pane_title}' > " + dir + "/title" });
	EXPECT_EQ(wme(), nullptr);
	EXPECT_EQ(top_buffer(), "foo");

	EXPECT_TRUE(test_loop_until([&] {
		return read_file(dir + "/title") == title &&
		    read_file(dir + "/out") == "foo";
	})) << read_file(dir + "/title");
	EXPECT_NE(access((dir + "/ran").c_str(), F_OK), 0);

	for (job *j : std::vector<job *>(all_jobs.begin(), all_jobs.end())) {
		int status;
		pid_t pid = j->pid;
		if (pid != -1 && waitpid(pid, &status, 0) == pid)
			job_died(pid, status);
	}
	test_loop_until([] { return all_jobs.empty(); });
	while (!all_jobs.empty())
		job_free(all_jobs.front());
	delete server_proc;
	server_proc = nullptr;
	unlink((dir + "/out").c_str());
	unlink((dir + "/title").c_str());
	rmdir(dir.c_str());
}

// A fixture for searching: three "abc" on a 10x5 screen, one in capitals.
const char search_fixture[] =
    "abc one\r\n"
    "two ABC\r\n"
    "x.y xay\r\n"
    "abc\r\n";

TEST_F(CopyMode, SearchCasesAndCounts)
{
	make(30, 5, search_fixture);
	enter();
	ASSERT_EQ(data()->cy, 4u);

	// Lower case ignores case; the bottom match is 1 of 3.
	run({ "search-backward", "abc" });
	EXPECT_EQ(std::make_pair(data()->cx, data()->cy),
	    std::make_pair(0u, 3u));
	EXPECT_EQ(data()->searchcount, 3u);
	EXPECT_EQ(data()->searchthis, 1);
	EXPECT_NE(row(0).find("(1/3 results)"), std::string::npos) << row(0);
	run({ "search-again" }, 2);
	EXPECT_EQ(std::make_pair(data()->cx, data()->cy),
	    std::make_pair(0u, 0u));
	EXPECT_EQ(data()->searchthis, 3);
	EXPECT_EQ(wp->searchstr, "abc");
	// Backwards, a match starting just left of the cursor counts.
	place(5, 1, 0);
	run({ "search-again" });
	EXPECT_EQ(std::make_pair(data()->cx, data()->cy),
	    std::make_pair(4u, 1u));

	// An upper-case letter makes case count.
	run({ "search-forward", "ABC" });
	EXPECT_EQ(std::make_pair(data()->cx, data()->cy),
	    std::make_pair(4u, 1u));
	EXPECT_EQ(data()->searchcount, 1u);

	// "." is any character as an expression, itself as text.
	place(0, 0, 0);
	run({ "search-forward", "x.y" });
	EXPECT_EQ(data()->searchcount, 2u);
	EXPECT_TRUE(wp->searchregex);
	run({ "search-forward-text", "x.y" });
	EXPECT_EQ(data()->searchcount, 1u);
	EXPECT_FALSE(wp->searchregex);

	// A command other than a search drops the marks.
	run({ "cursor-left" });
	EXPECT_FALSE(data()->searchmark.has_value());

	// Wrapping off: the last match stays where it is.
	options_set_number(wl->window->options, "wrap-search", 0);
	place(0, 3, 0);
	run({ "search-forward", "abc" });
	EXPECT_EQ(std::make_pair(data()->cx, data()->cy),
	    std::make_pair(0u, 3u));
	options_set_number(wl->window->options, "wrap-search", 1);
	run({ "search-forward", "abc" });
	EXPECT_EQ(std::make_pair(data()->cx, data()->cy),
	    std::make_pair(0u, 0u));

	// A bad expression finds nothing and marks nothing.
	run({ "search-forward", "a(" });
	EXPECT_EQ(std::make_pair(data()->cx, data()->cy),
	    std::make_pair(0u, 0u));
	ASSERT_TRUE(data()->searchmark.has_value());
	for (bool b : *data()->searchmark)
		ASSERT_FALSE(b);
}

TEST_F(CopyMode, SearchAcrossAWrap)
{
	make(10, 4, "abcdefghijklm\r\nx");
	enter();
	run({ "search-backward", "ijkl" });
	EXPECT_EQ(std::make_pair(data()->cx, data()->cy),
	    std::make_pair(8u, 0u));
	const std::vector<bool> &m = *data()->searchmark;
	u_int base = screen_hsize(data()->backing) * 10;
	EXPECT_TRUE(m[base + 8] && m[base + 9] && m[base + 10] &&
	    m[base + 11]);
	EXPECT_FALSE(m[base + 7] || m[base + 12]);
	EXPECT_EQ(data()->searchcount, 1u);

	// The same as an expression.
	run({ "search-forward", "i.k" });
	EXPECT_EQ(std::make_pair(data()->cx, data()->cy),
	    std::make_pair(8u, 0u));
}

TEST_F(CopyMode, AnchorMatchesOnlyAtTheLineStartInBothDirections)
{
	make(10, 3, "aaa\r\nbaa");
	enter();
	// Backwards each next try starts after column 0 too: "^" is not at a
	// line start there, so the last match of "aaa" is its first cell.
	run({ "search-backward", "^a" });
	EXPECT_EQ(std::make_pair(data()->cx, data()->cy),
	    std::make_pair(0u, 0u));
	EXPECT_EQ(data()->searchcount, 1u);
	// Forwards from column 1 of the same line: only the wrap finds it.
	run({ "search-forward", "^a" });
	EXPECT_EQ(std::make_pair(data()->cx, data()->cy),
	    std::make_pair(0u, 0u));
	EXPECT_EQ(data()->searchcount, 1u);
}

TEST_F(CopyMode, IncrementalSearchStartsFromWhereItBegan)
{
	make(10, 5, search_fixture);
	enter();
	run({ "search-forward-incremental", "=t" });
	EXPECT_EQ(std::make_pair(data()->cx, data()->cy),
	    std::make_pair(0u, 1u));
	// A changed text searches again from where the search began.
	run({ "search-forward-incremental", "=o" });
	EXPECT_EQ(std::make_pair(data()->cx, data()->cy),
	    std::make_pair(4u, 0u));
	// "+" goes on to the next match.
	run({ "search-forward-incremental", "+o" });
	EXPECT_EQ(std::make_pair(data()->cx, data()->cy),
	    std::make_pair(2u, 1u));
	// Nothing found drops the marks.
	run({ "search-forward-incremental", "=qq" });
	EXPECT_FALSE(data()->searchmark.has_value());
	EXPECT_EQ(std::make_pair(data()->cx, data()->cy),
	    std::make_pair(0u, 4u));
}

uint64_t fake_now;
uint64_t
fake_clock()
{
	fake_now += 6000;
	return fake_now;
}

TEST_F(CopyMode, MarkingTimesOut)
{
	make(30, 5, search_fixture);
	enter();
	window_copy_set_clock(fake_clock);
	run({ "search-backward", "abc" });
	EXPECT_TRUE(data()->timeout);
	EXPECT_FALSE(data()->searchmark.has_value());
	EXPECT_NE(row(0).find("(timed out)"), std::string::npos) << row(0);

	// Until a search command clears it, searching does nothing.
	window_copy_set_clock(nullptr);
	place(0, 4, 0);
	run({ "search-again" });
	EXPECT_EQ(std::make_pair(data()->cx, data()->cy),
	    std::make_pair(0u, 4u));
	run({ "search-backward", "abc" });
	EXPECT_FALSE(data()->timeout);
	EXPECT_EQ(data()->searchcount, 3u);
}

TEST_F(CopyMode, ViewModeKeepsTheView)
{
	make(20, 3, "");
	ASSERT_EQ(window_pane_set_mode(wp, &window_view_mode, nullptr,
	    nullptr), 0);
	window_copy_add(wp, "%s", "one");
	window_copy_add(wp, "%s", "two");
	EXPECT_EQ(row(0).substr(0, 3), "one");
	EXPECT_EQ(row(1), "two");
	window_copy_add(wp, "%s", "three");
	window_copy_add(wp, "%s", "four");
	EXPECT_EQ(data()->oy, 1u);
	EXPECT_EQ(row(0), "one" + std::string(12, ' ') + "[1/1]");
	EXPECT_EQ(row(2), "three");

	// The history is bounded like the pane's.
	for (int i = 0; i < 300; i++)
		window_copy_add(wp, "line %d", i);
	EXPECT_LE(screen_hsize(data()->backing), screen_hlimit(&wp->base));
	EXPECT_EQ(wp->screen, &data()->screen);
}

} // namespace
