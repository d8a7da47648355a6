// The command prompt: keys to input, cursor and callbacks in both key modes,
// history, completion, single-key, numeric, key and incremental prompts, and
// drawing.

#include "object_world.h"

#include "commands/key_string.h"
#include "server/paste.h"
#include "terminal/screen.h"
#include "terminal/status_prompt.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <dirent.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// What the two callbacks record. The fixture passes its address as the prompt's data, so it must
// outlive the prompt.
struct prompt_calls {
	std::vector<std::string> calls;	// "text/done", "(null)/done"
	int keep = 0;			// what the callback returns
	bool freed = false;
};

// Writes a null text as "(null)", which keeps a cancelled prompt, "(null)/1", apart from an
// accepted empty one, "/1". Returning 0 lets the prompt close.
int
prompt_test_input(client *, void *data, const char *text, int done)
{
	auto *pc = static_cast<prompt_calls *>(data);
	pc->calls.push_back(std::string(text != nullptr ? text : "(null)") +
	    "/" + std::to_string(done));
	return pc->keep;
}

void
prompt_test_free(void *data)
{
	static_cast<prompt_calls *>(data)->freed = true;
}

// One client on session "main" with a single window. Tests open a prompt with open(), feed it with
// keys(), then look at input(), the client's prompt fields and the calls in pc.
class StatusPrompt : public ObjectWorld {
protected:
	client *c = nullptr;
	session *s = nullptr;
	prompt_calls pc;

	void
	SetUp() override
	{
		ObjectWorld::SetUp();
		// The server runs with a UTF-8 character type.
		ASSERT_NE(setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
		// The history is global and would carry lines over from one test to the next, so it is
		// emptied at both ends.
		status_prompt_hlist.clear();
		s = new_session("main");
		new_window(s, 0, 1);
		c = new client;
		c->session = s;
		add_client(c);
	}

	void
	TearDown() override
	{
		// A prompt that is still open is cleared first, while both the client and pc exist, since
		// closing it runs prompt_test_free() on pc. Paste buffers are shared between tests as well
		// and are freed from the top until none is left.
		status_prompt_clear(c);
		remove_clients();
		delete c;
		while (paste_get_top(nullptr) != nullptr)
			paste_free(paste_get_top(nullptr));
		status_prompt_hlist.clear();
		ObjectWorld::TearDown();
	}

	// Opens a prompt that reports to pc. PROMPT_NOFORMAT is always added; a test that needs other
	// flags alone calls status_prompt_set() itself.
	void
	open(const char *input = "", int flags = 0)
	{
		status_prompt_set(c, "> ", input, prompt_test_input,
		    prompt_test_free, &pc, flags | PROMPT_NOFORMAT);
	}

	void
	vi()
	{
		options_set_number(s->options, "status-keys", 1);
	}

	// Keys by name, separated by spaces; returns the last key's result.
	int
	keys(const std::string &names)
	{
		std::istringstream in(names);
		std::string name;
		int r = 0;
		while (in >> name) {
			// Names such as "C-a" or "BSpace" become key codes here, and "0xe9" gives the
			// character with that code. An unknown name fails the test but the remaining keys are
			// still sent.
			key_code key = key_string_lookup_string(name.c_str());
			EXPECT_NE(key, KEYCODE_UNKNOWN) << name;
			r = status_prompt_key(c, key);
		}
		return r;
	}

	std::string
	input() const
	{
		return utf8_tocstr(c->prompt_buffer.data());
	}
};

} // namespace

// Each row: the initial input, the keys, the input and cursor after them.
struct prompt_edit_case {
	const char *mode;
	const char *initial;
	const char *keys;
	const char *input;
	// Counted in characters, not bytes: after "0xe9 x" the input is three bytes long and the
	// cursor is at 2.
	size_t index;
};

TEST_F(StatusPrompt, KeysEditTheInputInBothModes)
{
	// Some rows traced: C-t at the end of "abc" swaps the last two characters, but at the start it
	// only moves the cursor to 1. "C-w C-a C-y" cuts "two", goes to the front and puts it back
	// there, giving "twoone " with the cursor at 3. In vi mode Escape leaves the cursor where it
	// is: "Escape h i z" goes from 3 to 2, inserts z before c and ends at 3.
	const prompt_edit_case cases[] = {
		{ "emacs", "", "a b c", "abc", 3 },
		{ "emacs", "abc", "Left Left x", "axbc", 2 },
		{ "emacs", "abc", "C-a C-d", "bc", 0 },
		{ "emacs", "abc", "Home Right BSpace", "bc", 0 },
		{ "emacs", "abc", "C-a C-e C-h", "ab", 2 },
		{ "emacs", "abc", "C-a C-f C-k", "a", 1 },
		{ "emacs", "abc", "C-u", "", 0 },
		{ "emacs", "abc", "C-t", "acb", 3 },
		{ "emacs", "abc", "C-a C-t", "abc", 1 },
		{ "emacs", "one two", "C-w", "one ", 4 },
		{ "emacs", "one two", "C-w C-a C-y", "twoone ", 3 },
		{ "emacs", "one two three", "M-b M-b", "one two three", 4 },
		{ "emacs", "one two three", "C-a M-f", "one two three", 3 },
		{ "emacs", "one two", "C-a C-Right", "one two", 3 },
		{ "emacs", "", "C-b Up DC C-x Tab", "", 0 },
		{ "emacs", "", "0xe9 x", "\xc3\xa9x", 2 },
		{ "emacs", "ab", "M-x F1", "ab", 2 },
		{ "vi", "abc", "Escape 0 x", "bc", 0 },
		{ "vi", "abc", "Escape h i z", "abzc", 3 },
		{ "vi", "abc", "Escape 0 A d", "abcd", 4 },
		{ "vi", "abc", "Escape S x", "x", 1 },
		{ "vi", "one two three", "Escape 0 w", "one two three", 2 },
		{ "vi", "one two three", "Escape b", "one two three", 8 },
		{ "vi", "abc", "Escape 0 l D", "a", 1 },
		{ "vi", "abc", "Escape q z", "abc", 3 },
		{ "vi", "abc", "Escape 0 a Z", "aZbc", 2 },
		{ "vi", "abc", "C-a Home C-w", "abc", 0 },
		{ "vi", "one two", "C-w Escape p", "one two", 7 },
	};
	for (const auto &tc : cases) {
		// The comparison gives 1 for vi and 0 for emacs, which are the values of status-keys. It
		// is set before the prompt opens.
		options_set_number(s->options, "status-keys",
		    std::string(tc.mode) == "vi");
		open(tc.initial);
		keys(tc.keys);
		EXPECT_EQ(input(), tc.input) << tc.mode << ": " << tc.keys;
		EXPECT_EQ(c->prompt_index, tc.index) << tc.mode << ": " <<
		    tc.keys;
		status_prompt_clear(c);
	}
}

TEST_F(StatusPrompt, ALetterWithoutACommandModeRowDoesNotRedraw)
{
	vi();
	open("abc");
	keys("Escape");
	// Opening and Escape may have asked for a redraw; with the flag cleared, only q could set it
	// again.
	c->flags &= ~CLIENT_REDRAW_STATUS;
	EXPECT_EQ(keys("q"), 0);
	EXPECT_EQ(c->flags & CLIENT_REDRAW_STATUS, 0u);
	EXPECT_EQ(c->prompt_mode, PROMPT_COMMAND);
}

TEST_F(StatusPrompt, CtrlYWithoutSavedTextPastesUpToAControlByte)
{
	// Nothing was cut with C-w here, so C-y takes the top paste buffer. It stops at the newline,
	// so "rm x" never reaches the input.
	paste_add(nullptr, "ls -l\nrm x");
	open("");
	keys("C-y");
	EXPECT_EQ(input(), "ls -l");
	// The newer buffer is now on top. The two bytes of the accented letter are kept, as only the
	// 0x01 byte counts as a control byte.
	paste_add(nullptr, "caf\xc3\xa9\x01z");
	status_prompt_clear(c);
	open("");
	keys("C-y");
	EXPECT_EQ(input(), "caf\xc3\xa9");
}

TEST_F(StatusPrompt, EnterAndCancelCallBackAndClose)
{
	open("ls");
	// While open, pane output does not draw over the prompt.
	EXPECT_EQ(c->tty.flags & (TTY_FREEZE | TTY_NOCURSOR),
	    TTY_FREEZE | TTY_NOCURSOR);
	keys("Enter");
	EXPECT_EQ(pc.calls, std::vector<std::string>{ "ls/1" });
	EXPECT_FALSE(c->prompt_string.has_value());
	EXPECT_TRUE(pc.freed);
	EXPECT_EQ(c->tty.flags & (TTY_FREEZE | TTY_NOCURSOR), 0);
	EXPECT_EQ(status_prompt_hlist, std::vector<std::string>{ "ls" });

	for (const char *key : { "Escape", "C-c", "C-g" }) {
		// Also resets keep to 0, so the callback lets the prompt close.
		pc = {};
		open("x");
		keys(key);
		EXPECT_EQ(pc.calls, std::vector<std::string>{ "(null)/1" }) <<
		    key;
		EXPECT_FALSE(c->prompt_string.has_value()) << key;
	}

	// A callback that returns 1 keeps the prompt open.
	pc = {};
	pc.keep = 1;
	open("");
	keys("Enter");
	EXPECT_EQ(pc.calls, std::vector<std::string>{ "/1" });
	EXPECT_TRUE(c->prompt_string.has_value());
	// Neither the cancelled "x" nor the empty line was added: "ls" is still the only entry.
	EXPECT_TRUE(status_prompt_hlist.size() == 1);
}

TEST_F(StatusPrompt, HistoryKeepsOneOfARunAndTheNewestHundred)
{
	for (const char *line : { "a", "b", "b", "c" })
		status_prompt_add_history(line);
	EXPECT_EQ(status_prompt_hlist,
	    (std::vector<std::string>{ "a", "b", "c" }));

	open("typed");
	// Up goes from the newest line to the oldest and stays there: c, then b, a and a again. Down
	// goes back through b and c, and one step past the newest gives an empty input, not the
	// "typed" text from before.
	keys("Up");
	EXPECT_EQ(input(), "c");
	keys("Up Up Up");
	EXPECT_EQ(input(), "a");
	keys("Down");
	EXPECT_EQ(input(), "b");
	keys("Down Down");
	EXPECT_EQ(input(), "");
	keys("Down");
	EXPECT_EQ(input(), "");

	status_prompt_hlist.clear();
	// One line more than the limit of 100, so "1" is dropped and "2" becomes the oldest.
	for (int i = 1; i <= 101; i++)
		status_prompt_add_history(std::to_string(i).c_str());
	ASSERT_EQ(status_prompt_hlist.size(), 100u);
	EXPECT_EQ(status_prompt_hlist.front(), "2");
	EXPECT_EQ(status_prompt_hlist.back(), "101");
}

TEST_F(StatusPrompt, UpWithNoHistoryChangesNothing)
{
	open("abc");
	keys("Up");
	EXPECT_EQ(input(), "abc");
}

TEST_F(StatusPrompt, SingleKeyPrompts)
{
	open("", PROMPT_SINGLE);
	// The first character answers the prompt at once, without Enter.
	keys("y");
	EXPECT_EQ(pc.calls, std::vector<std::string>{ "y/1" });
	EXPECT_FALSE(c->prompt_string.has_value());

	// A character of more than one byte is still one answer.
	pc = {};
	open("", PROMPT_SINGLE);
	keys("0xe9");
	EXPECT_EQ(pc.calls, std::vector<std::string>{ "\xc3\xa9/1" });
	EXPECT_FALSE(c->prompt_string.has_value());

	// Control keys are no answer.
	pc = {};
	open("", PROMPT_SINGLE);
	keys("C-x");
	EXPECT_TRUE(pc.calls.empty());
	EXPECT_TRUE(c->prompt_string.has_value());
}

TEST_F(StatusPrompt, NumericPromptsPassOtherKeysOn)
{
	open("", PROMPT_NUMERIC);
	EXPECT_EQ(keys("1 2"), 0);
	EXPECT_EQ(input(), "12");
	// A key that is not a digit ends the prompt: the callback gets "12" as the final answer, and
	// the result 1 tells the caller to handle q itself. Digits return 0 because the prompt used
	// them.
	EXPECT_EQ(keys("q"), 1);
	EXPECT_EQ(pc.calls, std::vector<std::string>{ "12/1" });
	EXPECT_FALSE(c->prompt_string.has_value());
}

TEST_F(StatusPrompt, KeyPromptsAnswerTheKeyName)
{
	open("", PROMPT_KEY);
	// The key is reported by name instead of moving the cursor, and the result 0 says it was used
	// up.
	EXPECT_EQ(keys("C-Left"), 0);
	EXPECT_EQ(pc.calls, std::vector<std::string>{ "C-Left/1" });
	EXPECT_FALSE(c->prompt_string.has_value());
}

TEST_F(StatusPrompt, IncrementalPromptsReportEveryChange)
{
	status_prompt_set(c, "> ", "ab", prompt_test_input, prompt_test_free,
	    &pc, PROMPT_INCREMENTAL);
	keys("c C-r C-s BSpace Left");
	// The first call comes from opening the prompt, before any key. The prefix is "=" for a
	// changed text, "-" for C-r and "+" for C-s. Left changes no text and makes no call, and done
	// stays 0 throughout.
	EXPECT_EQ(pc.calls, (std::vector<std::string>{ "=ab/0", "=abc/0",
	    "-abc/0", "+abc/0", "=ab/0" }));

	// An incremental prompt leaves the terminal as it is.
	EXPECT_EQ(c->tty.flags & (TTY_FREEZE | TTY_NOCURSOR), 0);

	// Without the flag C-r and C-s are ignored.
	status_prompt_clear(c);
	pc = {};
	open("ab");
	keys("C-r C-s");
	EXPECT_TRUE(pc.calls.empty());
	EXPECT_EQ(input(), "ab");
}

TEST_F(StatusPrompt, TabCompletesCommandsOptionsAndTargets)
{
	open("new-w");
	keys("Tab");
	EXPECT_EQ(input(), "new-window ");
	// A single match is written out in full with a space after it, and the cursor goes behind that
	// space: 10 + 1 = 11.
	EXPECT_EQ(c->prompt_index, 11u);

	// A command with options that begin alike: their common prefix.
	status_prompt_clear(c);
	open("main");
	keys("Tab");
	EXPECT_EQ(input(), "main-");

	status_prompt_clear(c);
	open("main-v");
	keys("Tab");
	EXPECT_EQ(input(), "main-vertical ");

	// Only the word under the cursor changes.
	status_prompt_clear(c);
	open("kill-sess x");
	// Three steps left from 11 put the cursor at 8, inside "kill-sess". The completion adds its
	// own space and the one before x stays, hence two spaces.
	keys("Left Left Left Tab");
	EXPECT_EQ(input(), "kill-session  x");

	new_session("other");
	status_prompt_clear(c);
	open("switch-client -to");
	keys("Tab");
	// The target is completed while still joined to its -t flag. Only "other" begins with "o", so
	// the whole name is filled in, with ":" ready for a window.
	EXPECT_EQ(input(), "switch-client -tother:");

	status_prompt_clear(c);
	open("select-window -tmain:");
	keys("Tab");
	EXPECT_EQ(input(), "select-window -tmain:");

	status_prompt_clear(c);
	open("zzz -tnothing");
	keys("Tab");
	EXPECT_EQ(input(), "zzz -tnothing");
}

TEST_F(StatusPrompt, CompletionCandidates)
{
	EXPECT_EQ(status_prompt_complete(c, "list-ses"), "list-sessions ");
	EXPECT_EQ(status_prompt_complete(c, "qqq"), std::nullopt);
	// Aliases by the name before "=".
	EXPECT_EQ(status_prompt_complete(c, "split-p"), "split-pane ");
	// Windows: by name when it begins with the text, else by index.
	s->curw->window->name = "editor";
	// With nothing before the ":", windows of the client's own session are searched.
	EXPECT_EQ(status_prompt_complete(c, "-t:ed"), "-t:editor ");
	EXPECT_EQ(status_prompt_complete(c, "-s:0"), "-s:0 ");
	new_session("mail");
	// "main" and "mail" both match, so only their common start "mai" is filled in, without ":".
	// "mail" matches one session and gets it.
	EXPECT_EQ(status_prompt_complete(c, "-tma"), "-tmai");
	EXPECT_EQ(status_prompt_complete(c, "-tmail"), "-tmail:");
	// Several sessions keep a ":" that was typed.
	EXPECT_EQ(status_prompt_complete(c, "-tma:"), "-tmai:");
	// No session matches: windows of every session.
	EXPECT_EQ(status_prompt_complete(c, "-tmain:ed"), "-tmain:editor ");
}

// The prompt "> " takes 2 of the 10 columns and leaves 8 for the text and the cursor.
TEST_F(StatusPrompt, DrawingScrollsToKeepTheCursorOnTheLastColumn)
{
	screen active, status;
	screen_init(&active, 10, 1, 0);
	screen_init(&status, 10, 1, 0);

	auto line = [&]() {
		std::string out;
		for (u_int x = 0; x < screen_size_x(&active); x++) {
			grid_cell gc;
			grid_get_cell(active.grid, x, 0, &gc);
			out.append((const char *)gc.data.data, gc.data.size);
		}
		return out;
	};
	auto reversed = [&](u_int x) {
		grid_cell gc;
		grid_get_cell(active.grid, x, 0, &gc);
		return (gc.attr & GRID_ATTR_REVERSE) != 0;
	};

	open("abc");
	EXPECT_TRUE(status_prompt_draw(c, &active, &status, 10, 1));
	EXPECT_EQ(line(), "> abc     ");
	// Two columns of prompt and three characters put the cursor, drawn in reverse, at column 5.
	// Drawing again with nothing changed returns false.
	EXPECT_TRUE(reversed(5));
	EXPECT_FALSE(reversed(4));
	EXPECT_FALSE(status_prompt_draw(c, &active, &status, 10, 1));

	keys("d e f g h i");
	EXPECT_TRUE(status_prompt_draw(c, &active, &status, 10, 1));
	// With nine characters the cursor would be at column 11. Dropping the first two, "a" and "b",
	// brings it to column 9, the last one.
	EXPECT_EQ(line(), "> cdefghi ");
	EXPECT_TRUE(reversed(9));

	keys("Home");
	status_prompt_draw(c, &active, &status, 10, 1);
	// With the cursor back at the start the text is drawn from its first character and cut at the
	// right edge instead.
	EXPECT_EQ(line(), "> abcdefgh");
	EXPECT_TRUE(reversed(2));

	screen_free(&active);
	screen_free(&status);
}

TEST_F(StatusPrompt, HistoryFileIsPrivateAndReplacedWhole)
{
	// Must be a writable array, as mkdtemp() replaces the X characters in place.
	char dir[] = "/tmp/ferl-history-XXXXXX";
	ASSERT_NE(mkdtemp(dir), nullptr);
	std::string path = std::string(dir) + "/history";
	{
		FILE *f = fopen(path.c_str(), "w");
		ASSERT_NE(f, nullptr);
		// Covers two cases of loading: a repeated line, which is kept once, and a last line
		// without a newline, which still counts.
		fputs("old\nold\nlast without newline", f);
		fclose(f);
		// Readable by others at first, so the 0600 found after saving must come from the save.
		chmod(path.c_str(), 0644);
	}
	options_set_string(global_options, "history-file", false, "%s",
	    path.c_str());

	status_prompt_load_history();
	EXPECT_EQ(status_prompt_hlist, (std::vector<std::string>{ "old",
	    "last without newline" }));

	// A second name for the old file sees it left as it was: the new
	// one is renamed over the name, never written into the old file.
	std::string link = path + ".link";
	// The "::" is needed because the string named link hides the function.
	ASSERT_EQ(::link(path.c_str(), link.c_str()), 0);

	status_prompt_add_history("secret");
	status_prompt_save_history();
	struct stat sb;
	ASSERT_EQ(stat(path.c_str(), &sb), 0);
	EXPECT_EQ(sb.st_mode & 0777, 0600u);

	{
		std::ifstream f(link);
		std::stringstream old;
		old << f.rdbuf();
		EXPECT_EQ(old.str(), "old\nold\nlast without newline");
	}
	// Removed now so that it does not show up in the directory listing below.
	unlink(link.c_str());

	// Emptied so that the lines checked next can only come from the saved file, oldest first.
	status_prompt_hlist.clear();
	status_prompt_load_history();
	EXPECT_EQ(status_prompt_hlist, (std::vector<std::string>{ "old",
	    "last without newline", "secret" }));

	// Nothing but the file itself is left beside it.
	std::string listing;
	DIR *d = opendir(dir);
	ASSERT_NE(d, nullptr);
	while (dirent *de = readdir(d)) {
		if (de->d_name[0] != '.')
			listing += std::string(de->d_name) + " ";
	}
	closedir(d);
	EXPECT_EQ(listing, "history ");

	// A relative path, or none, is not used.
	options_set_string(global_options, "history-file", false, "relative");
	EXPECT_EQ(status_prompt_history_path(), std::nullopt);
	options_set_string(global_options, "history-file", false, "%s", "");
	EXPECT_EQ(status_prompt_history_path(), std::nullopt);

	// The file goes first, since rmdir() only removes an empty directory.
	unlink(path.c_str());
	rmdir(dir);
}
