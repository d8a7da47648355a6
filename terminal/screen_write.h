// The write context: every change to a screen goes through one.
//
// A context applies each change to the screen's grid at once (the grid is
// always current) and describes it as a terminal command, a tty_ctx handed
// to tty_write, which replays it on every client showing the pane (nothing
// is shown when the context has no pane). Printable text goes straight into
// the grid; the context only notes which columns of each row it changed.
// When the changes are flushed, each changed stretch of a row goes out as
// cells commands of up to 255 bytes in one style, read back from the grid:
// a run's bytes are UTF-8 characters, each taking the next cell (a wide one
// the next two, the second as padding), never a combining character: a
// cell holding one goes as a cell command of its own. Line feeds at the
// bottom of the scroll region are counted and sent as one scroll-up for
// each background they brought in (none for those that later ones push out
// of the region whole); the changed rows move with the scroll, and a row
// scrolled off is forgotten.
// Changes and scrolls are flushed before any command whose effect depends
// on them. A context lives for one burst of changes (one parse of pane
// output, one redraw) and is stopped before returning to the event loop.
//
// Text that scrolls away before the flush costs no more than storing it, so
// a flood of output draws only what is left on the screen at the end.
//
// The screen and pane belong to the caller. The
// drawing routines built on these operations (text, boxes, copies,
// previews) are declared here too and live in screen_draw.cpp.
#pragma once

#include "terminal/screen.h"

#include <cstdarg>
#include <cstdint>
#include <vector>

struct window_pane;

// The terminal commands a write context produces.
enum class tty_cmd : uint8_t {
	alignmenttest,
	cell,
	cells,
	clearcharacter,
	clearendofline,
	clearendofscreen,
	clearline,
	clearscreen,
	clearstartofline,
	clearstartofscreen,
	deletecharacter,
	deleteline,
	insertcharacter,
	insertline,
	rawstring,
	reverseindex,
	scrolldown,
	scrollup,
	setselection,
};
const char *tty_cmd_name(tty_cmd cmd);

// One terminal command. The write context fills everything up to bg;
// tty_write fills the view fields per client.
struct tty_ctx {
	window_pane *wp;

	const grid_cell *cell;
	int wrapped;

	u_int num;
	const void *ptr;

	u_int ocx;
	u_int ocy;

	u_int orupper;
	u_int orlower;

	u_int xoff;
	u_int yoff;

	u_int bg;

	int bigger;
	u_int ox;
	u_int oy;
	u_int sx;
	u_int sy;
};

// Runs one command on every client that shows ctx->wp (terminal output).
// The write context calls it only for a pane some client shows
// (window_pane_shown).
void tty_write(tty_cmd cmd, tty_ctx *ctx);

// An observer of every command a write context sends, whether or not it
// has a pane; tests use it as a recording terminal. Returns the old one.
using screen_write_observer = void (*)(tty_cmd, const tty_ctx *, void *);
struct screen_write_watch {
	screen_write_observer fn;
	void *arg;
};
screen_write_watch screen_write_set_observer(screen_write_watch watch);

// The columns [lo, hi) of a row changed since the last flush (none when
// lo >= hi).
struct screen_write_span {
	u_int lo;
	u_int hi;
};

struct screen_write_ctx {
	window_pane *wp = nullptr;
	screen *s = nullptr;

	// Whether anybody sees the commands: an observer is set, or some
	// client shows the pane (decided when the context starts). When
	// nobody does, the context only edits the screen: no changed columns
	// are noted and no command goes to terminal output.
	bool watched = false;

	// The changed columns of each visible row. The rows are a ring
	// starting at rows_base, so that scrolling the whole screen moves no
	// row.
	std::vector<screen_write_span> rows;
	u_int rows_base = 0;
	bool changed = false;	// some row has a span

	// Lines the region scrolled up since the last flush, bringing in
	// background bg; and before them, runs of scrolls that brought in
	// other backgrounds, oldest first. Those that later scrolls push out
	// of the region whole are dropped: the terminal ends with the same
	// screen with them or without.
	u_int scrolled = 0;
	u_int bg = 8;
	// (Held from held_first on: trimming moves that rather than them.
	// They are at most one a row, the room the context keeps.)
	struct held_scroll {
		u_int lines;
		u_int bg;
	};
	std::vector<held_scroll> held;
	u_int held_first = 0;

	// The pane has been told the cursor moved during this burst: telling
	// it again before the event loop runs changes nothing.
	bool cursor_noted = false;

	u_int cells = 0;
	u_int items = 0;	// commands the flushes sent
	u_int written = 0;	// bytes and cells they sent
	u_int skipped = 0;	// cells not sent: as asked already, or dropped

	// How text in the style last written goes into the grid, kept until
	// the style changes.
	bool text_keyed = false;
	grid_text_style text_style;
};

void screen_write_start(screen_write_ctx *ctx, window_pane *wp, screen *s);
void screen_write_stop(screen_write_ctx *ctx);
void screen_write_reset(screen_write_ctx *ctx);

void screen_write_cell(screen_write_ctx *ctx, const grid_cell *gc);
void screen_write_collect_add(screen_write_ctx *ctx, const grid_cell *gc);
void screen_write_collect_text(screen_write_ctx *ctx, const grid_cell *gc,
    const u_char *text, size_t len);
// Writes one character the parser assembled (more than one byte, one code
// point) as text, or as a cell when it cannot go as text (a combining or
// too wide character, insert mode, a selection).
void screen_write_collect_utf8(screen_write_ctx *ctx, const grid_cell *gc);
// Writes the whole characters of more than one byte that start text (len
// bytes) in gc's style, as screen_write_collect_utf8 would one at a time,
// up to the first that must go another way (combining, too wide, a bad or
// cut short sequence, or any other byte). Returns the bytes taken. Each
// character is decoded into gc's data, which is left holding the last one
// taken, or the one that stopped the stretch (to be taken again).
size_t screen_write_collect_utf8_text(screen_write_ctx *ctx, grid_cell *gc,
    const u_char *text, size_t len);
void screen_write_collect_flush(screen_write_ctx *ctx, bool scroll_only);
// Are there scrolls not yet sent?
inline bool
screen_write_scroll_pending(const screen_write_ctx *ctx)
{
	return ctx->scrolled != 0 || !ctx->held.empty();
}
// The region is about to scroll with background bg.
void screen_write_scroll_bg(screen_write_ctx *ctx, u_int bg);
// Forgets the scrolls not yet sent: what comes next covers them.
void screen_write_scroll_drop(screen_write_ctx *ctx);

void screen_write_set_cursor(screen_write_ctx *ctx, int cx, int cy);
void screen_write_mode_set(screen_write_ctx *ctx, int mode);
void screen_write_mode_clear(screen_write_ctx *ctx, int mode);
void screen_write_cursorup(screen_write_ctx *ctx, u_int ny);
void screen_write_cursordown(screen_write_ctx *ctx, u_int ny);
void screen_write_cursorright(screen_write_ctx *ctx, u_int nx);
void screen_write_cursorleft(screen_write_ctx *ctx, u_int nx);
void screen_write_backspace(screen_write_ctx *ctx);
void screen_write_carriagereturn(screen_write_ctx *ctx);
void screen_write_cursormove(screen_write_ctx *ctx, int px, int py,
    bool origin);
void screen_write_scrollregion(screen_write_ctx *ctx, u_int rupper,
    u_int rlower);
void screen_write_alignmenttest(screen_write_ctx *ctx);
void screen_write_insertcharacter(screen_write_ctx *ctx, u_int nx, u_int bg);
void screen_write_deletecharacter(screen_write_ctx *ctx, u_int nx, u_int bg);
void screen_write_clearcharacter(screen_write_ctx *ctx, u_int nx, u_int bg);
void screen_write_insertline(screen_write_ctx *ctx, u_int ny, u_int bg);
void screen_write_deleteline(screen_write_ctx *ctx, u_int ny, u_int bg);
void screen_write_clearline(screen_write_ctx *ctx, u_int bg);
void screen_write_clearendofline(screen_write_ctx *ctx, u_int bg);
void screen_write_clearstartofline(screen_write_ctx *ctx, u_int bg);
void screen_write_reverseindex(screen_write_ctx *ctx, u_int bg);
void screen_write_linefeed(screen_write_ctx *ctx, bool wrapped, u_int bg);
void screen_write_scrollup(screen_write_ctx *ctx, u_int lines, u_int bg);
void screen_write_scrolldown(screen_write_ctx *ctx, u_int lines, u_int bg);
void screen_write_clearendofscreen(screen_write_ctx *ctx, u_int bg);
void screen_write_clearstartofscreen(screen_write_ctx *ctx, u_int bg);
void screen_write_clearscreen(screen_write_ctx *ctx, u_int bg);
void screen_write_clearhistory(screen_write_ctx *ctx);
void screen_write_setselection(screen_write_ctx *ctx, const u_char *text,
    u_int len);
void screen_write_rawstring(screen_write_ctx *ctx, const u_char *text,
    u_int len);

// Shared by the write context's own files.
void screen_write_initctx(screen_write_ctx *ctx, tty_ctx *ttyctx);
void screen_write_send(tty_cmd cmd, tty_ctx *ttyctx);
void screen_write_collect_clear(screen_write_ctx *ctx, u_int y, u_int n);
void screen_write_collect_scroll(screen_write_ctx *ctx);
void screen_write_split_wide(screen *s, u_int px);

// Drawing routines (screen_draw.cpp). All draw from the cursor.
size_t screen_write_strlen(const char *fmt, ...)
    __attribute__((format(printf, 1, 2)));
void screen_write_putc(screen_write_ctx *ctx, const grid_cell *gcp, u_char ch);
void screen_write_puts(screen_write_ctx *ctx, const grid_cell *gcp,
    const char *fmt, ...) __attribute__((format(printf, 3, 4)));
void screen_write_nputs(screen_write_ctx *ctx, ssize_t maxlen,
    const grid_cell *gcp, const char *fmt, ...)
    __attribute__((format(printf, 4, 5)));
void screen_write_vnputs(screen_write_ctx *ctx, ssize_t maxlen,
    const grid_cell *gcp, const char *fmt, va_list ap)
    __attribute__((format(printf, 4, 0)));
void screen_write_hline(screen_write_ctx *ctx, u_int nx, bool left,
    bool right);
void screen_write_vline(screen_write_ctx *ctx, u_int ny, bool top,
    bool bottom);
void screen_write_box(screen_write_ctx *ctx, u_int nx, u_int ny);
void screen_write_copy(screen_write_ctx *ctx, screen *src, u_int px, u_int py,
    u_int nx, u_int ny, const std::vector<bool> *mark,
    const grid_cell *mgc);
void screen_write_fast_copy(screen_write_ctx *ctx, screen *src, u_int px,
    u_int py, u_int nx, u_int ny);
void screen_write_preview(screen_write_ctx *ctx, screen *src, u_int nx,
    u_int ny);
