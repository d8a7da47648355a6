/*
 * Runs the line editor behind the prompt: opening fills the prompt fields of the client, keys
 * change the buffer and the cursor, and closing resets the fields and releases the callback data.
 * A key may first be translated from vi to emacs, then runs as an editing key, and is tried as a
 * typed character if no editing key matches. The buffer of an open prompt ends in a character of
 * size 0, and the cursor index runs from 0 to the length without it. A set prompt_string is what
 * marks the prompt as open.
 */
#include "terminal/status_prompt.h"

#include "commands/format.h"
#include "commands/key_string.h"
#include "server/options.h"
#include "server/paste.h"
#include "server/server_client.h"
#include "server/session.h"
#include "terminal/status.h"
#include "terminal/utf8.h"

#include <cstring>

using prompt_line = std::vector<utf8_data>;

// A line ended by a character of size 0.
static prompt_line
status_prompt_line(std::string_view s)
{
	return utf8_fromcstr(s);
}

static size_t
status_prompt_length(const client *c)
{
	// A closed prompt has no ending character to take off, and 0 minus 1 would wrap. For "abc" the
	// vector holds 4 entries and the length is 3.
	return c->prompt_buffer.empty() ? 0 : c->prompt_buffer.size() - 1;
}

static options *
status_prompt_options(client *c)
{
	return c->session != nullptr ? c->session->options : global_s_options;
}

static std::string
status_prompt_expand(client *c, const char *text)
{
	format_tree *ft = format_create(c, nullptr, FORMAT_TAG_NONE, 0);
	format_defaults(ft, c, nullptr, nullptr, nullptr);
	std::string out = format_expand_time(ft, text);
	format_free(ft);
	return out;
}

void
status_prompt_set(client *c, const char *msg, const char *input,
    prompt_input_cb inputcb, prompt_free_cb freecb, void *data, int flags)
{
	if (input == nullptr)
		input = "";
	// PROMPT_NOFORMAT keeps only the input literal; the prompt text is expanded either way.
	std::string tmp = (flags & PROMPT_NOFORMAT) ? std::string(input) :
	    status_prompt_expand(c, input);

	// Both are closed before the push, so that pushes and pops stay paired. The old prompt's free
	// callback also runs here, before the fields below take the new data.
	status_message_clear(c);
	status_prompt_clear(c);
	status_push_screen(c);

	c->prompt_string = status_prompt_expand(c, msg);
	c->prompt_buffer = status_prompt_line(tmp);
	c->prompt_index = status_prompt_length(c);

	c->prompt_inputcb = inputcb;
	c->prompt_freecb = freecb;
	c->prompt_data = data;
	c->prompt_hindex = 0;
	c->prompt_flags = flags;
	c->prompt_mode = PROMPT_ENTRY;

	// An incremental prompt does not freeze the terminal itself, so panes can go on drawing while
	// the user types.
	if (~flags & PROMPT_INCREMENTAL)
		status_freeze(c, true);
	c->flags |= CLIENT_REDRAW_STATUS;

	// The initial input is reported at once as if it had been typed: "foo" arrives as "=foo" with
	// done 0.
	if ((flags & PROMPT_INCREMENTAL) && !tmp.empty()) {
		std::string text = "=" + tmp;
		inputcb(c, data, text.c_str(), 0);
	}
}

// Swaps the text and input of a prompt while keeping its callbacks, data, flags and pushed screen.
// The cursor goes to the end of the new input and history browsing starts again from the newest
// line.
void
status_prompt_update(client *c, const char *msg, const char *input)
{
	c->prompt_string = status_prompt_expand(c, msg);
	c->prompt_buffer = status_prompt_line(status_prompt_expand(c, input));
	c->prompt_index = status_prompt_length(c);
	c->prompt_hindex = 0;
	c->flags |= CLIENT_REDRAW_STATUS;
}

void
status_prompt_clear(client *c)
{
	if (!c->prompt_string.has_value())
		return;

	// The callbacks are taken off first: a free callback that opens
	// another prompt finds none open.
	prompt_free_cb freecb = c->prompt_freecb;
	void *data = c->prompt_data;
	c->prompt_freecb = nullptr;
	c->prompt_inputcb = nullptr;
	c->prompt_data = nullptr;

	// Text cut with C-w goes too, so it cannot be pasted into a later prompt.
	c->prompt_string.reset();
	c->prompt_buffer.clear();
	c->prompt_saved.clear();
	c->prompt_index = 0;
	c->prompt_flags = 0;
	c->prompt_mode = PROMPT_ENTRY;

	status_freeze(c, false);
	c->flags |= CLIENT_REDRAW_ALL;
	status_pop_screen(c);

	if (freecb != nullptr && data != nullptr)
		freecb(data);
}

// ---- Words ----

static bool
status_prompt_in_list(const char *ws, const utf8_data *ud)
{
	// Only one-byte characters are looked up; a multibyte character therefore counts as part of a
	// word.
	if (ud->size != 1 || ud->width != 1)
		return false;
	return strchr(ws, ud->data[0]) != nullptr;
}

static bool
status_prompt_space(const utf8_data *ud)
{
	return ud->size == 1 && ud->width == 1 && ud->data[0] == ' ';
}

// Where the word before idx starts, as word-back finds it.
static size_t
status_prompt_word_back(const utf8_data *buf, size_t idx, const char *ws)
{
	// The first loop steps left over separators onto the last character of a word, the second to
	// the separator before that word and back one. With a space as separator, "foo bar " from 8
	// gives 4; with no separator further left the result is 0.
	while (idx != 0) {
		idx--;
		if (!status_prompt_in_list(ws, &buf[idx]))
			break;
	}
	while (idx != 0) {
		idx--;
		if (status_prompt_in_list(ws, &buf[idx])) {
			idx++;
			break;
		}
	}
	return idx;
}

static size_t
status_prompt_word_forward(const utf8_data *buf, size_t idx, size_t size,
    const char *ws)
{
	// Stepping before looking means a cursor on the last character of a word moves on to the end
	// of the next one. In "foo bar" 0 gives 3, and both 2 and 3 give 7. The result is the index
	// just past the word.
	while (idx != size) {
		idx++;
		if (idx == size || !status_prompt_in_list(ws, &buf[idx]))
			break;
	}
	while (idx != size) {
		idx++;
		if (idx == size || status_prompt_in_list(ws, &buf[idx]))
			break;
	}
	return idx;
}

// Inserts n characters at the cursor and moves past them.
static void
status_prompt_insert(client *c, const utf8_data *ud, size_t n)
{
	// ud must not point into prompt_buffer, as the insertion may move the characters it reads. The
	// index is at most the length, so the ending character stays last.
	c->prompt_buffer.insert(c->prompt_buffer.begin() +
	    (ptrdiff_t)c->prompt_index, ud, ud + n);
	c->prompt_index += n;
}

// C-y: the text C-w cut, else the newest paste buffer up to its first byte
// that is not printable ASCII or part of a good character.
static bool
status_prompt_paste(client *c)
{
	if (!c->prompt_saved.empty()) {
		// The saved text has its own ending character, which is not pasted. When the last C-w cut
		// nothing only that is left, and C-y does nothing rather than turn to the paste buffer.
		size_t n = c->prompt_saved.size() - 1;
		if (n == 0)
			return false;
		prompt_line saved = c->prompt_saved;
		status_prompt_insert(c, saved.data(), n);
		return true;
	}

	paste_buffer *pb = paste_get_top(nullptr);
	if (pb == nullptr)
		return false;
	size_t size;
	const unsigned char *data =
	    (const unsigned char *)paste_buffer_data(pb, &size);

	prompt_line ins;
	utf8_data ud;
	for (size_t i = 0; i < size; /* nothing */) {
		if (data[i] >= 0x20 && data[i] < 0x7f) {
			utf8_set(&ud, data[i]);
			i++;
		} else {
			size_t used;
			if (!utf8_take(&ud, data + i, size - i, &used))
				break;
			i += used;
		}
		ins.push_back(ud);
	}
	if (ins.empty())
		return false;
	status_prompt_insert(c, ins.data(), ins.size());
	return true;
}

// prompt_hindex counts back from the newest line: 0 is the empty line, 1 the newest entry and
// hsize the oldest. With three entries, 1 reads hlist[2] and 3 reads hlist[0]. Moving replaces the
// input, and text typed before it is not kept.
static bool
status_prompt_history_move(client *c, bool up)
{
	size_t hsize = status_prompt_hlist.size();
	if (up) {
		if (hsize == 0 || c->prompt_hindex == hsize)
			return false;
		c->prompt_hindex++;
	} else {
		// Already below the newest entry, so down just empties the input.
		if (hsize == 0 || c->prompt_hindex == 0) {
			c->prompt_buffer = status_prompt_line("");
			c->prompt_index = 0;
			return true;
		}
		c->prompt_hindex--;
	}
	const char *line = c->prompt_hindex == 0 ? "" :
	    status_prompt_hlist[hsize - c->prompt_hindex].c_str();
	c->prompt_buffer = status_prompt_line(line);
	c->prompt_index = status_prompt_length(c);
	return true;
}

// Tab: replaces the word around the cursor by what it completes to.
static bool
status_prompt_replace_complete(client *c)
{
	size_t size = status_prompt_length(c);
	if (size == 0)
		return false;
	const utf8_data *buf = c->prompt_buffer.data();

	// One step left, so that a cursor right after a word still belongs to it.
	size_t idx = c->prompt_index;
	if (idx != 0)
		idx--;

	// Finds the word as the range from first up to, not including, last. In "new foo" with the
	// cursor at 7, idx is 6; first runs back to the space at 3 and then on to 4, while last runs
	// to 7.
	size_t first = idx;
	while (first > 0 && !status_prompt_space(&buf[first]))
		first--;
	while (first < size && status_prompt_space(&buf[first]))
		first++;
	size_t last = idx;
	while (last < size && !status_prompt_space(&buf[last]))
		last++;
	// Goes back from the end or a space onto the last character of the word; the increment below
	// then makes last exclusive again.
	while (last > 0 && (last == size || status_prompt_space(&buf[last])))
		last--;
	if (last < size)
		last++;
	// Input of spaces alone ends up here, as no word was found.
	if (last <= first)
		return false;

	std::string word;
	for (size_t i = first; i < last; i++)
		word.append((const char *)buf[i].data, buf[i].size);
	// The limit is in bytes, so words of 64 bytes or more are left as they are.
	if (word.empty() || word.size() >= 64)
		return false;

	std::optional<std::string> s = status_prompt_complete(c, word);
	if (!s.has_value())
		return false;

	prompt_line ins = status_prompt_line(*s);
	c->prompt_buffer.erase(c->prompt_buffer.begin() + (ptrdiff_t)first,
	    c->prompt_buffer.begin() + (ptrdiff_t)last);
	// Insertion works at the cursor, so it is first put where the old word began; it ends up
	// behind the completion, whose ending character is left out.
	c->prompt_index = first;
	status_prompt_insert(c, ins.data(), ins.size() - 1);
	return true;
}

// ---- Keys ----

// What a vi key becomes: dropped, processed as an emacs key, or appended.
enum class prompt_vi { drop, process, append };

// Entry mode passes on a few editing keys and appends the rest. Command mode uses two switches:
// the first changes the mode, the second picks the emacs key that does the work. key is a copy, so
// the caller may let out point at its own key variable.
static prompt_vi
status_prompt_translate_key(client *c, key_code key, key_code *out)
{
	if (c->prompt_mode == PROMPT_ENTRY) {
		switch (key) {
		case '\003':	// C-c
		case '\010':	// C-h
		case '\011':	// Tab
		case '\012':	// LF
		case '\015':	// CR
		case '\025':	// C-u
		case '\027':	// C-w
		case KEYC_BSPACE:
		case KEYC_DC:
		case KEYC_HOME:
		case KEYC_END:
		case KEYC_UP:
		case KEYC_DOWN:
		case KEYC_LEFT:
		case KEYC_RIGHT:
			*out = key;
			return prompt_vi::process;
		case '\033':	// Escape
			c->prompt_mode = PROMPT_COMMAND;
			c->flags |= CLIENT_REDRAW_STATUS;
			return prompt_vi::drop;
		}
		*out = key;
		return prompt_vi::append;
	}

	// A break here goes on to the second switch: 'A' returns to entry mode and then becomes
	// KEYC_END.
	switch (key) {
	case 'A':
	case 'I':
	case 'C':
	case 's':
	case 'a':
		c->prompt_mode = PROMPT_ENTRY;
		c->flags |= CLIENT_REDRAW_STATUS;
		break;
	case 'S':
		c->prompt_mode = PROMPT_ENTRY;
		c->flags |= CLIENT_REDRAW_STATUS;
		*out = '\025';	// C-u
		return prompt_vi::process;
	case 'i':
	case '\033':	// Escape
		c->prompt_mode = PROMPT_ENTRY;
		c->flags |= CLIENT_REDRAW_STATUS;
		return prompt_vi::drop;
	}

	switch (key) {
	case 'A':
	case '$':
		*out = KEYC_END;
		return prompt_vi::process;
	case 'I':
	case '0':
	case '^':
		*out = KEYC_HOME;
		return prompt_vi::process;
	// Both delete to the end of the line, but only 'C' has switched to entry mode above.
	case 'C':
	case 'D':
		*out = '\013';	// C-k
		return prompt_vi::process;
	case KEYC_BSPACE:
	case 'X':
	case '\010':	// C-h
		*out = KEYC_BSPACE;
		return prompt_vi::process;
	case 'b':
	case 'B':
		*out = 'b' | KEYCODE_META;
		return prompt_vi::process;
	case 'd':
		*out = '\025';	// C-u
		return prompt_vi::process;
	// All four go to the end of a word; the emacs step then moves back one, onto its last
	// character.
	case 'e':
	case 'E':
	case 'w':
	case 'W':
		*out = 'f' | KEYCODE_META;
		return prompt_vi::process;
	case 'p':
		*out = '\031';	// C-y
		return prompt_vi::process;
	case 's':
	case KEYC_DC:
	case 'x':
		*out = KEYC_DC;
		return prompt_vi::process;
	case KEYC_DOWN:
	case 'j':
		*out = KEYC_DOWN;
		return prompt_vi::process;
	case KEYC_LEFT:
	case 'h':
		*out = KEYC_LEFT;
		return prompt_vi::process;
	case 'a':
	case KEYC_RIGHT:
	case 'l':
		*out = KEYC_RIGHT;
		return prompt_vi::process;
	case KEYC_UP:
	case 'k':
		*out = KEYC_UP;
		return prompt_vi::process;
	case '\003':	// C-c
	case '\012':	// LF
	case '\015':	// CR
		*out = key;
		return prompt_vi::process;
	}
	return prompt_vi::drop;
}

// Calls back with the input (or none) and done; closes the prompt when the
// callback says so.
static void
status_prompt_finish(client *c, const char *text)
{
	// The callback must return non-zero if it opened another prompt, since the clear would close
	// whichever prompt is open by then.
	if (c->prompt_inputcb(c, c->prompt_data, text, 1) == 0)
		status_prompt_clear(c);
}

// The emacs keys. Returns whether the input changed (the caller then reports
// it), or sets *done when the key needs nothing more.
enum class prompt_step { changed, redraw, done, append };

// A changed result leads to a redraw and, in an incremental prompt, a report; redraw leads to the
// redraw alone, and append lets the caller try the key as a character. prefix is written only for
// C-r and C-s in an incremental prompt.
static prompt_step
status_prompt_emacs_key(client *c, key_code key, char *prefix)
{
	options *oo = status_prompt_options(c);
	size_t size = status_prompt_length(c);
	const char *ws = options_get_string(oo, "word-separators");

	switch (key) {
	case KEYC_LEFT:
	case '\002':	// C-b
		if (c->prompt_index > 0)
			c->prompt_index--;
		return prompt_step::redraw;
	case KEYC_RIGHT:
	case '\006':	// C-f
		if (c->prompt_index < size)
			c->prompt_index++;
		return prompt_step::redraw;
	case KEYC_HOME:
	case '\001':	// C-a
		c->prompt_index = 0;
		return prompt_step::redraw;
	case KEYC_END:
	case '\005':	// C-e
		c->prompt_index = size;
		return prompt_step::redraw;
	case '\011':	// Tab
		if (status_prompt_replace_complete(c))
			return prompt_step::changed;
		return prompt_step::redraw;
	case KEYC_BSPACE:
	case '\010':	// C-h
		if (c->prompt_index != 0) {
			c->prompt_buffer.erase(c->prompt_buffer.begin() +
			    (ptrdiff_t)c->prompt_index - 1);
			c->prompt_index--;
		}
		return prompt_step::changed;
	case KEYC_DC:
	case '\004':	// C-d
		if (c->prompt_index != size) {
			c->prompt_buffer.erase(c->prompt_buffer.begin() +
			    (ptrdiff_t)c->prompt_index);
		}
		return prompt_step::changed;
	case '\025':	// C-u
		// An empty line rather than an empty vector, so that the ending character is still there.
		c->prompt_buffer = status_prompt_line("");
		c->prompt_index = 0;
		return prompt_step::changed;
	case '\013':	// C-k
		// Erasing stops at size, which spares the ending character.
		if (c->prompt_index < size) {
			c->prompt_buffer.erase(c->prompt_buffer.begin() +
			    (ptrdiff_t)c->prompt_index,
			    c->prompt_buffer.begin() + (ptrdiff_t)size);
		}
		return prompt_step::changed;
	case '\027': {	// C-w
		// In "foo bar" with the cursor at 7, start is 4: "bar" is saved and "foo " stays, with the
		// cursor at 4. The saved copy gets an ending character of its own, which C-y counts on.
		size_t idx = c->prompt_index;
		size_t start = status_prompt_word_back(c->prompt_buffer.data(),
		    idx, ws);
		auto from = c->prompt_buffer.begin() + (ptrdiff_t)start;
		auto to = c->prompt_buffer.begin() + (ptrdiff_t)idx;
		c->prompt_saved.assign(from, to);
		c->prompt_saved.push_back(utf8_data{});
		c->prompt_buffer.erase(from, to);
		c->prompt_index = start;
		return prompt_step::changed;
	}
	case 'f' | KEYCODE_META:
	case KEYC_RIGHT | KEYCODE_CTRL:
		c->prompt_index = status_prompt_word_forward(
		    c->prompt_buffer.data(), c->prompt_index, size, ws);
		// vi rests on the last character of a word instead of behind it: in "foo bar" 0 becomes 3
		// and then 2.
		if (options_get_number(oo, "status-keys") == 1 &&
		    c->prompt_index != 0)
			c->prompt_index--;
		return prompt_step::changed;
	case 'b' | KEYCODE_META:
	case KEYC_LEFT | KEYCODE_CTRL:
		c->prompt_index = status_prompt_word_back(
		    c->prompt_buffer.data(), c->prompt_index, ws);
		return prompt_step::changed;
	case KEYC_UP:
	case '\020':	// C-p
		status_prompt_history_move(c, true);
		return prompt_step::changed;
	case KEYC_DOWN:
	case '\016':	// C-n
		status_prompt_history_move(c, false);
		return prompt_step::changed;
	case '\031':	// C-y
		if (status_prompt_paste(c))
			return prompt_step::changed;
		return prompt_step::redraw;
	case '\024':	// C-t
		// Moves right first and then swaps the two characters before the cursor. "abc" with the
		// cursor at 1 becomes "bac" with it at 2; at the end, "abc" becomes "acb".
		if (c->prompt_index < size)
			c->prompt_index++;
		if (c->prompt_index >= 2) {
			std::swap(c->prompt_buffer[c->prompt_index - 2],
			    c->prompt_buffer[c->prompt_index - 1]);
			return prompt_step::changed;
		}
		return prompt_step::redraw;
	case '\015':	// CR
	case '\012': {	// LF
		// The text is copied out because the callback may close the prompt and empty the buffer.
		// An empty line reaches the callback but not the history.
		std::string s = utf8_tocstr(c->prompt_buffer.data());
		if (!s.empty())
			status_prompt_add_history(s.c_str());
		status_prompt_finish(c, s.c_str());
		return prompt_step::done;
	}
	case '\033':	// Escape
	case '\003':	// C-c
	case '\007':	// C-g
		status_prompt_finish(c, nullptr);
		return prompt_step::done;
	case '\022':	// C-r
		// Outside an incremental prompt the key goes on to status_prompt_append, which refuses
		// control characters, so nothing happens.
		if (~c->prompt_flags & PROMPT_INCREMENTAL)
			return prompt_step::append;
		*prefix = '-';
		return prompt_step::changed;
	case '\023':	// C-s
		if (~c->prompt_flags & PROMPT_INCREMENTAL)
			return prompt_step::append;
		*prefix = '+';
		return prompt_step::changed;
	}
	return prompt_step::append;
}

// Inserts a typed character; false when the key is not one.
static bool
status_prompt_append(client *c, key_code key)
{
	utf8_data ud;
	// Control characters and codes from KEYCODE_BASE up are not text.
	if (key <= 0x1f || key >= KEYCODE_BASE)
		return false;
	if (utf8_split((wchar_t)key, &ud) != UTF8_DONE)
		return false;
	status_prompt_insert(c, &ud, 1);
	return true;
}

int
status_prompt_key(client *c, key_code key)
{
	if (!c->prompt_string.has_value())
		return 1;

	// The first key of any kind is the answer, so this comes before all editing, and the prompt
	// closes whatever the callback returns.
	if (c->prompt_flags & PROMPT_KEY) {
		std::string name = key_string_lookup_key(key);
		c->prompt_inputcb(c, c->prompt_data, name.c_str(), 1);
		status_prompt_clear(c);
		return 0;
	}

	char prefix = '=';
	bool process = true;
	if (c->prompt_flags & PROMPT_NUMERIC) {
		// The first key that is not a digit ends the input and is handed back to the caller: after
		// 1, 2 and x the callback gets "12", and the result 1 lets x act as usual.
		if (key < '0' || key > '9') {
			std::string s = utf8_tocstr(c->prompt_buffer.data());
			c->prompt_inputcb(c, c->prompt_data, s.c_str(), 1);
			status_prompt_clear(c);
			return 1;
		}
		process = false;
	}

	key &= ~KEYCODE_XTERM;
	if (process && options_get_number(status_prompt_options(c),
	    "status-keys") == 1) {
		switch (status_prompt_translate_key(c, key, &key)) {
		case prompt_vi::drop:
			return 0;
		case prompt_vi::append:
			process = false;
			break;
		case prompt_vi::process:
			break;
		}
	}

	if (process) {
		switch (status_prompt_emacs_key(c, key, &prefix)) {
		case prompt_step::done:
			return 0;
		case prompt_step::redraw:
			c->flags |= CLIENT_REDRAW_STATUS;
			return 0;
		case prompt_step::changed:
			goto changed;
		case prompt_step::append:
			break;
		}
	}

	if (!status_prompt_append(c, key))
		return 0;
	if (c->prompt_flags & PROMPT_SINGLE) {
		// The answer is the one character typed, whatever its length
		// in bytes; with an initial input there is no single answer.
		if (status_prompt_length(c) != 1)
			status_prompt_clear(c);
		else {
			std::string s = utf8_tocstr(c->prompt_buffer.data());
			status_prompt_finish(c, s.c_str());
		}
		// A callback that returned non-zero can leave a prompt open, which then still needs its
		// redraw.
		if (!c->prompt_string.has_value())
			return 0;
	}

changed:
	c->flags |= CLIENT_REDRAW_STATUS;
	if (c->prompt_flags & PROMPT_INCREMENTAL) {
		// The first character tells the callback what happened: '=' for an edit, '-' for C-r, '+'
		// for C-s. C-r on "foo" sends "-foo".
		std::string s = prefix + utf8_tocstr(c->prompt_buffer.data());
		c->prompt_inputcb(c, c->prompt_data, s.c_str(), 0);
	}
	return 0;
}
