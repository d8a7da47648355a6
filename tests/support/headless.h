// A headless pane for tests: a screen of a given size with its own parser,
// standing in for a real pane. Bytes fed to it are parsed as a program's
// output; it records what the parser asked of the pane (replies, bell,
// palette, names, clipboard...) and, through the write context's observer,
// every terminal command, replaying them into a toy terminal.
//
// dump() describes the screen: size, cursor, region, modes, title, each
// row's text and the style of every cell that is not plain.
#pragma once

#include "terminal/input.h"
#include "terminal/input_pane.h"
#include "terminal/screen_write.h"
#include "tests/support/toy_terminal.h"

#include <climits>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// Feeds bytes to a parser whose pane is this object, so that requests the parser makes come back
// through the input_pane overrides and land in replies, events, bells or paste_buffers. Screen
// writes reach observe() through the write context's observer, which logs each command and applies
// it to toy, so that terminal_differs() can compare two independent results. Switching to or from
// the alternate screen changes the grid with no commands; the redraw flag then holds toy back
// until feed() copies the whole screen into it. The observer is handed a pointer to the object, so
// the object must stay where it was built.
class headless_pane : public input_pane {
public:
	screen s;
	input_ctx *ictx = nullptr;

	// What the parser did outside the screen, one line per request.
	std::string replies;
	std::vector<std::string> events;
	int bells = 0;

	// The pane's settings, as the tests want them.
	bool rename_allowed = true;
	bool clipboard_on = true;
	std::vector<std::string> paste_buffers;	// newest last
	event_base *loop = nullptr;	// for the string timer

	// Every terminal command, and a terminal that applies them.
	std::vector<std::string> commands;
	toy_terminal toy;
	// Set by alternate_on() and alternate_off(), cleared by feed() once its whole buffer is
	// parsed.
	bool redraw = false;	// the pane will be redrawn whole

	headless_pane(u_int sx, u_int sy, u_int hlimit = 2000)
	    : toy(sx, sy)
	{
		screen_init(&s, sx, sy, hlimit);
		ictx = input_init(this);
		// Keeps the watch that was there before, for the destructor to put back. Panes whose
		// lifetimes overlap must therefore be destroyed newest first, or a restored watch would
		// point at a pane that is gone.
		old_watch = screen_write_set_observer({ observe, this });
	}

	~headless_pane() override
	{
		screen_write_set_observer(old_watch);
		input_free(ictx);
		grid_destroy(saved_grid);
		screen_free(&s);
	}

	// A copy would share ictx and saved_grid and free them twice, and the observer would still
	// point at the first object.
	headless_pane(const headless_pane &) = delete;
	headless_pane &operator=(const headless_pane &) = delete;

	void
	feed(std::string_view bytes)
	{
		input_parse_buffer(ictx, (const u_char *)bytes.data(),
		    bytes.size());
		// Checked only after the whole buffer is parsed, so toy takes the screen as it stands at
		// the end, including what the skipped commands did.
		if (redraw) {
			toy.redraw(&s);
			redraw = false;
		}
	}

	// Where the terminal differs from the screen; empty when it does not.
	std::string
	terminal_differs()
	{
		return toy.compare(&s);
	}

	grid_cell
	cell(u_int x, u_int y) const
	{
		grid_cell gc;
		grid_view_get_cell(s.grid, x, y, &gc);
		return gc;
	}

	std::string
	row(u_int y) const
	{
		std::string text = grid_view_string_cells(s.grid, 0, y,
		    screen_size_x(&s));
		// Trailing spaces are cut, so written spaces and untouched cells look alike here; styles()
		// still shows any that carry a style.
		while (!text.empty() && text.back() == ' ')
			text.pop_back();
		return text;
	}

	std::string
	dump() const
	{
		std::string out = "screen " + size(screen_size_x(&s),
		    screen_size_y(&s)) + " cursor " + size(s.cx, s.cy, ',') +
		    " region " + std::to_string(s.rupper) + "-" +
		    std::to_string(s.rlower) + " history " +
		    std::to_string(s.grid->hsize) + "\n";
		out += "modes " + modes(s.mode) + "\n";
		out += "title \"" + s.title + "\"\n";
		for (u_int y = 0; y < screen_size_y(&s); y++) {
			const grid_line *gl = &s.grid->linedata[s.grid->hsize + y];
			out += std::to_string(y) + " \"" + row(y) + "\"";
			if (gl->flags & GRID_LINE_WRAPPED)
				out += " wrapped";
			out += "\n";
		}
		for (u_int y = 0; y < screen_size_y(&s); y++)
			out += styles(y);
		return out;
	}

	// The input_pane interface.
	window_pane *pane() override { return nullptr; }
	u_int id() override { return 0; }
	screen *base() override { return &s; }
	bool mode_active() override { return false; }
	event_base *event_loop() override { return loop; }
	void output(const u_char *, size_t) override {}

	void
	reply(const char *buf, size_t len) override
	{
		// Replies are joined with nothing between them, so a test sees one run of bytes in the
		// order they were sent.
		replies.append(buf, len);
	}

	void
	size(u_int *sx, u_int *sy) override
	{
		*sx = screen_size_x(&s);
		*sy = screen_size_y(&s);
	}

	void bell() override { bells++; }

	void
	alternate_on(grid_cell *gc, bool cursor) override
	{
		events.push_back(cursor ? "alternate on cursor" : "alternate on");
		// A second switch on is logged but saves nothing, so the first saved screen, cursor and
		// cell survive.
		if (saved_grid != nullptr)
			return;
		u_int sx = screen_size_x(&s), sy = screen_size_y(&s);
		saved_grid = grid_create(sx, sy, 0);
		// Only the visible rows are saved, from line hsize on, and they become rows 0 to sy - 1 of
		// a grid without history.
		grid_duplicate_lines(saved_grid, 0, s.grid, s.grid->hsize, sy);
		if (cursor) {
			saved_cx = s.cx;
			saved_cy = s.cy;
		}
		saved_cell = *gc;
		grid_view_clear(s.grid, 0, 0, sx, sy, 8);
		// With the flag off, lines that scroll away on the alternate screen stay out of the
		// history; alternate_off() sets it again.
		s.grid->flags &= ~GRID_HISTORY;
		redraw = true;
	}

	void
	alternate_off(grid_cell *gc, bool cursor) override
	{
		events.push_back(cursor ? "alternate off cursor" :
		    "alternate off");
		u_int sx = screen_size_x(&s), sy = screen_size_y(&s);
		// Done before the saved_grid check, so the cursor comes back even when no alternate screen
		// is up, provided one was saved before; UINT_MAX means none was. The position is held
		// inside the screen: a saved column of 80 on 80 columns becomes 79.
		if (cursor && saved_cx != UINT_MAX && saved_cy != UINT_MAX) {
			s.cx = saved_cx < sx - 1 ? saved_cx : sx - 1;
			s.cy = saved_cy < sy - 1 ? saved_cy : sy - 1;
			*gc = saved_cell;
		}
		if (saved_grid == nullptr)
			return;
		// Puts the rows back below whatever history there is, leaving the history alone. It copies
		// sy rows, so the height must be what it was in alternate_on().
		grid_duplicate_lines(s.grid, s.grid->hsize, saved_grid, 0, sy);
		s.grid->flags |= GRID_HISTORY;
		grid_destroy(saved_grid);
		saved_grid = nullptr;
		redraw = true;
	}

	void focus_push() override { events.push_back("focus"); }
	void status_changed() override { events.push_back("status"); }

	void
	palette_set(u_int n, int colour) override
	{
		events.push_back("palette " + std::to_string(n) + " " +
		    colour_tostring(colour));
	}

	void
	palette_unset(u_int n) override
	{
		events.push_back("palette unset " + std::to_string(n));
	}

	void palette_reset() override { events.push_back("palette reset"); }

	void
	default_colours(const char *style) override
	{
		events.push_back(std::string("style ") + style);
	}

	bool allow_rename() override { return rename_allowed; }

	void
	rename_window(const char *name) override
	{
		events.push_back(std::string("rename \"") + name + "\"");
	}

	bool clipboard_allowed() override { return clipboard_on; }

	bool
	paste_top(std::string *data) override
	{
		if (paste_buffers.empty())
			return false;
		*data = paste_buffers.back();
		return true;
	}

	void
	clipboard_set(const u_char *data, size_t len) override
	{
		paste_buffers.emplace_back((const char *)data, len);
		events.push_back("clipboard \"" + paste_buffers.back() + "\"");
	}

private:
	screen_write_watch old_watch{};
	grid *saved_grid = nullptr;
	u_int saved_cx = UINT_MAX;
	u_int saved_cy = UINT_MAX;
	grid_cell saved_cell = grid_default_cell;

	static void
	observe(tty_cmd cmd, const tty_ctx *ctx, void *arg)
	{
		headless_pane *hp = (headless_pane *)arg;
		std::string line = tty_cmd_name(cmd);
		line += " " + size(ctx->ocx, ctx->ocy, ',');
		// For these commands num is the length in bytes of the text at ptr, so the text is logged
		// in its place.
		if (cmd == tty_cmd::cells || cmd == tty_cmd::rawstring ||
		    cmd == tty_cmd::setselection) {
			line += " \"" + std::string((const char *)ctx->ptr,
			    ctx->num) + "\"";
		} else if (ctx->num != 0)
			line += " " + std::to_string(ctx->num);
		if (ctx->bg != 0 && ctx->bg != 8)
			line += " bg " + std::to_string(ctx->bg);
		hp->commands.push_back(line);
		// While a redraw is due, toy still holds the old screen, so the command is logged but not
		// applied.
		if (!hp->redraw)
			hp->toy.apply(cmd, ctx);
	}

	static std::string
	size(u_int x, u_int y, char sep = 'x')
	{
		return std::to_string(x) + sep + std::to_string(y);
	}

	// Names come out in table order, joined by commas. A bit that is not in the table is left out,
	// so "none" means no listed bit is set.
	static std::string
	modes(int mode)
	{
		static const struct {
			int bit;
			const char *name;
		} names[] = {
			{ MODE_CURSOR, "cursor" },
			{ MODE_INSERT, "insert" },
			{ MODE_KEYPAD_CURSOR, "keypad-cursor" },
			{ MODE_KEYPAD, "keypad" },
			{ MODE_WRAP, "wrap" },
			{ MODE_MOUSE_STANDARD, "mouse-standard" },
			{ MODE_MOUSE_BUTTON, "mouse-button" },
			{ MODE_CURSOR_BLINKING, "cursor-blinking" },
			{ MODE_MOUSE_UTF8, "mouse-utf8" },
			{ MODE_MOUSE_SGR, "mouse-sgr" },
			{ MODE_BRACKET_PASTE, "bracket-paste" },
			{ MODE_FOCUS_EVENTS, "focus-events" },
			{ MODE_MOUSE_ALL, "mouse-all" },
			{ MODE_ORIGIN, "origin" },
			{ MODE_LF_ADDS_CR, "lf-adds-cr" },
		};
		std::string out;
		for (const auto &n : names) {
			if (mode & n.bit)
				out += std::string(out.empty() ? "" : ",") + n.name;
		}
		return out.empty() ? "none" : out;
	}

	// Each part starts with a space so that styles() can append the result straight after the
	// column range. An empty string means a plain cell: default colours, no attributes, width 1.
	static std::string
	style(const grid_cell &gc)
	{
		std::string out;
		if (gc.fg != 8)
			out += std::string(" fg=") + colour_tostring(gc.fg);
		if (gc.bg != 8)
			out += std::string(" bg=") + colour_tostring(gc.bg);
		if (gc.us != 0)
			out += std::string(" us=") + colour_tostring(gc.us);
		if (gc.attr & GRID_ATTR_CHARSET)
			out += " acs";
		if (gc.attr & ~GRID_ATTR_CHARSET) {
			out += std::string(" ") +
			    attributes_tostring(gc.attr & ~GRID_ATTR_CHARSET);
		}
		if (gc.data.width != 1)
			out += " width=" + std::to_string(gc.data.width);
		return out;
	}

	// Runs of cells on a row that share a style other than the default.
	std::string
	styles(u_int y) const
	{
		std::string out, last;
		u_int start = 0;
		// Reads last and start as they are when called, so it must run before they are changed for
		// the next run. The x passed is the column after the run.
		auto end_run = [&](u_int x) {
			if (!last.empty()) {
				out += "style " + std::to_string(y) + ":" +
				    std::to_string(start) + "-" +
				    std::to_string(x - 1) + last + "\n";
			}
		};
		u_int sx = screen_size_x(&s);
		for (u_int x = 0; x < sx; x++) {
			grid_cell gc = cell(x, y);
			// Padding belongs to the wide character before it and must not end its run: a
			// plain-coloured wide character at column 4 of row 0, with a plain cell at 6, gives
			// "style 0:4-5 width=2".
			if (gc.flags & GRID_FLAG_PADDING)
				continue;
			std::string now = style(gc);
			if (now != last) {
				end_run(x);
				last = now;
				start = x;
			}
		}
		// Closes a run that reaches the right edge, which no change of style has ended.
		end_run(sx);
		return out;
	}
};
