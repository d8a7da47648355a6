// The grid: the cell store behind every screen.
//
// A grid is an array of lines, the oldest history lines first and the visible
// lines after them: visible row y is line hsize + y. A cell that is one byte
// of width 1 with 8-bit attributes, no RGB colour and no underline colour
// packs into a five-byte entry, and so does the padding a wide character
// leaves in the columns it covers (an entry with the padding flag is always
// that padding); any other cell keeps a full grid_cell in the line's
// extended array and its entry holds the index. History is kept up to
// hlimit lines and trimmed a tenth of the limit at a time.
//
// The grid owns its lines and each line owns its two arrays; moving a line
// moves its record. Rows are absolute (0 is the oldest history line) except
// in the grid_view_* operations, which count from the first visible line and
// are what the write context uses. A row out of range is logged and ignored,
// never fatal. Nothing on the per-cell paths allocates except to grow a line.
#pragma once

#include "terminal/colour.h"
#include "terminal/utf8.h"

#include <sys/types.h>

#include <climits>
#include <cstring>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Grid flags.
constexpr int GRID_HISTORY = 0x1;

// Cell flags (FG256, BG256 and EXTENDED only ever appear in entries).
constexpr int GRID_FLAG_FG256 = 0x1;
constexpr int GRID_FLAG_BG256 = 0x2;
constexpr int GRID_FLAG_PADDING = 0x4;
constexpr int GRID_FLAG_EXTENDED = 0x8;
constexpr int GRID_FLAG_SELECTED = 0x10;
constexpr int GRID_FLAG_NOPALETTE = 0x20;
constexpr int GRID_FLAG_CLEARED = 0x40;

// Line flags.
constexpr int GRID_LINE_WRAPPED = 0x1;
constexpr int GRID_LINE_EXTENDED = 0x2;	// has records or padding
constexpr int GRID_LINE_DEAD = 0x4;

// One full cell. us is the underline colour, 0 for none.
struct grid_cell {
	utf8_data data;
	uint16_t attr;
	uint8_t flags;
	int fg;
	int bg;
	int us;
};

// The packed form of a cell in a line.
struct __attribute__((packed)) grid_cell_entry {
	uint8_t flags;
	union {
		uint32_t offset;	// index into extddata when extended
		struct __attribute__((packed)) {
			uint8_t attr;
			uint8_t fg;
			uint8_t bg;
			uint8_t data;
		} data;
	};
};
static_assert(sizeof(grid_cell_entry) == 5);

// Hands out arrays whose new elements are left as they are, not zeroed:
// a line's entries are filled as cleared cells the moment they are added
// (grid_expand_line), and zeroing them first would double the work.
template<typename T>
struct grid_unzeroed_allocator : std::allocator<T> {
	template<typename U>
	struct rebind {
		using other = grid_unzeroed_allocator<U>;
	};

	grid_unzeroed_allocator() = default;
	template<typename U>
	grid_unzeroed_allocator(const grid_unzeroed_allocator<U> &)
	{
	}

	template<typename U>
	void
	construct(U *p)
	{
		::new ((void *)p) U;
	}
	template<typename U, typename... Args>
	void
	construct(U *p, Args &&...args)
	{
		::new ((void *)p) U(std::forward<Args>(args)...);
	}
};
using grid_entries =
    std::vector<grid_cell_entry, grid_unzeroed_allocator<grid_cell_entry>>;
// A line's records are as well: a record appended to be written at once is
// not cleared first.
using grid_records =
    std::vector<grid_cell, grid_unzeroed_allocator<grid_cell>>;

struct grid_line {
	grid_entries celldata;			// cellsize entries
	grid_records extddata;			// extdsize records
	u_int cellused = 0;			// one past the highest column written
	// Records no entry refers to any more (their entries were cleared,
	// overwritten by a move or cut off): counted as it happens, so that a
	// line with none is known tidy without looking at its cells.
	u_int extddead = 0;
	int flags = 0;

	u_int
	cellsize() const
	{
		return celldata.size();
	}
	u_int
	extdsize() const
	{
		return extddata.size();
	}
};

// A grid's lines, oldest first, in a ring of slots: adding a line at the end
// and dropping the oldest lines move no other line, so scrolling into a full
// history costs what scrolling into an empty one does. A dropped line stays
// in its slot, arrays and all, until a line added later takes the slot and
// reuses them. Lines move (and pointers to them go stale) only when lines are
// added or removed.
class grid_lines {
public:
	size_t
	size() const
	{
		return used;
	}
	grid_line &
	operator[](size_t i)
	{
		return slots[slot(i)];
	}
	const grid_line &
	operator[](size_t i) const
	{
		return slots[slot(i)];
	}

	// A line added at the end, left as it was when its slot was last
	// dropped: the caller empties it, keeping what arrays it likes. Room
	// doubles as needed, but to no more than most (the lines the grid
	// holds at most) while that is enough.
	grid_line &
	add(size_t most)
	{
		if (used == slots.size())
			grow(used + 1, most);
		return slots[slot(used++)];
	}
	// Drops the n oldest lines (n no more than there are).
	void
	drop_oldest(size_t n)
	{
		first = slot(n);
		used -= n;
	}
	// Lines added are empty, lines removed come off the end.
	void resize(size_t n);
	// Frees dropped lines and spare slots.
	void shrink_to_fit();

private:
	size_t
	slot(size_t i) const
	{
		size_t s = first + i;
		return s < slots.size() ? s : s - slots.size();
	}
	void grow(size_t want, size_t most);

	std::vector<grid_line> slots;
	size_t first = 0;	// slot of line 0
	size_t used = 0;
};

struct grid {
	int flags = 0;
	u_int sx = 0;
	u_int sy = 0;
	u_int hscrolled = 0;	// history lines scrolled off (not pushed by a clear)
	u_int hsize = 0;
	u_int hlimit = 0;
	grid_lines linedata;	// hsize + sy lines

	// Emptied arrays that lines going into history were handed with
	// their slots and did not use, kept (a few) for lines that need them.
	std::vector<grid_entries> spare;
	std::vector<grid_records> spare_extd;
};

extern const grid_cell grid_default_cell;
extern const grid_cell grid_cleared_cell;
extern const grid_cell grid_padding_cell;	// the columns a wide character covers
extern const grid_cell_entry grid_cleared_entry;

// The default and the terminal's own colour both mean "no colour here".
constexpr bool
colour_is_default(int c)
{
	return c == 8 || c == 9;
}

grid *grid_create(u_int sx, u_int sy, u_int hlimit);
void grid_destroy(grid *gd);

grid_line *grid_get_line(grid *gd, u_int line);
const grid_line *grid_peek_line(const grid *gd, u_int py);
void grid_resize_lines(grid *gd, u_int n);

void grid_get_cell(const grid *gd, u_int px, u_int py, grid_cell *gc);
void grid_set_cell(grid *gd, u_int px, u_int py, const grid_cell *gc);
void grid_set_cells(grid *gd, u_int px, u_int py, const grid_cell *gc,
    const char *s, size_t n);

void grid_clear(grid *gd, u_int px, u_int py, u_int nx, u_int ny, u_int bg);
void grid_clear_lines(grid *gd, u_int py, u_int ny, u_int bg);
void grid_move_lines(grid *gd, u_int dy, u_int py, u_int ny, u_int bg);
void grid_move_cells(grid *gd, u_int dx, u_int px, u_int py, u_int nx,
    u_int bg);

void grid_collect_history(grid *gd);
void grid_scroll_history(grid *gd, u_int bg);
void grid_scroll_history_region(grid *gd, u_int upper, u_int lower, u_int bg);
void grid_clear_history(grid *gd);

void grid_duplicate_lines(grid *dst, u_int dy, const grid *src, u_int sy,
    u_int ny);
int grid_compare(const grid *ga, const grid *gb);
bool grid_cells_equal(const grid_cell *a, const grid_cell *b);
u_int grid_line_length(const grid *gd, u_int py);

// Text of nx cells from px on row py. With codes, escape sequences turn
// *lastgc's look into each cell's (*lastgc is then updated; a null *lastgc
// starts from the default cell). escape_c0 writes ESC as the four characters
// "\033" and doubles backslashes; trim drops trailing spaces.
std::string grid_string_cells(const grid *gd, u_int px, u_int py, u_int nx,
    grid_cell **lastgc, bool with_codes, bool escape_c0, bool trim);

// Rewraps the lines to width sx (the grid's sx is already sx); each build
// has its own (terminal/grid_reflow_current.cpp, older/grid_reflow.cpp).
void grid_reflow(grid *gd, u_int sx);
void grid_wrap_position(const grid *gd, u_int px, u_int py, u_int *wx,
    u_int *wy);
void grid_unwrap_position(const grid *gd, u_int *px, u_int *py, u_int wx,
    u_int wy);

// Shared by the grid's own files: line growth, a fresh line, and reading a
// cell of a line that need not be in a grid.
void grid_get_cell1(const grid_line *gl, u_int px, grid_cell *gc);
void grid_expand_line(grid *gd, u_int py, u_int sx, u_int bg);
void grid_empty_line(grid *gd, u_int py, u_int bg);
// Cuts a line's entries down to n, counting the records of those cut off as
// no longer used.
void grid_truncate_line(grid_line *gl, u_int n);
// Stores n packed cells from gce on, each the four bytes of style (flags,
// attr, fg, bg, as in an entry) and a byte of s, sixteen at a time: false
// (nothing stored) for fewer than sixteen or a processor that cannot. And
// whether any of n entries (sixteen or more) has a record.
bool grid_pack_run(grid_cell_entry *gce, uint32_t style, const char *s,
    size_t n);
bool grid_run_has_extended(const grid_cell_entry *gce, size_t n);
// Stores n cleared cells from gce on; n copies of an entry.
void grid_pack_cleared(grid_cell_entry *gce, size_t n);
void grid_pack_fill(grid_cell_entry *gce, const grid_cell_entry &entry,
    size_t n);

// View operations: rows counted from the first visible line.
void grid_view_get_cell(const grid *gd, u_int px, u_int py, grid_cell *gc);
void grid_view_set_cell(grid *gd, u_int px, u_int py, const grid_cell *gc);
void grid_view_set_cells(grid *gd, u_int px, u_int py, const grid_cell *gc,
    const char *s, size_t n);
void grid_view_clear(grid *gd, u_int px, u_int py, u_int nx, u_int ny,
    u_int bg);
void grid_view_clear_history(grid *gd, u_int bg);
void grid_view_scroll_region_up(grid *gd, u_int rupper, u_int rlower,
    u_int bg);
void grid_view_scroll_region_down(grid *gd, u_int rupper, u_int rlower,
    u_int bg);
void grid_view_insert_lines(grid *gd, u_int py, u_int ny, u_int bg);
void grid_view_insert_lines_region(grid *gd, u_int rlower, u_int py,
    u_int ny, u_int bg);
void grid_view_delete_lines(grid *gd, u_int py, u_int ny, u_int bg);
void grid_view_delete_lines_region(grid *gd, u_int rlower, u_int py,
    u_int ny, u_int bg);
void grid_view_insert_cells(grid *gd, u_int px, u_int py, u_int nx, u_int bg);
void grid_view_delete_cells(grid *gd, u_int px, u_int py, u_int nx, u_int bg);
std::string grid_view_string_cells(const grid *gd, u_int px, u_int py,
    u_int nx);

// Cheap looks at one visible cell without reading it whole: is it padding,
// and how many columns does it take.
bool grid_view_is_padding(const grid *gd, u_int px, u_int py);
u_int grid_view_width(const grid *gd, u_int px, u_int py);

// The same looks and setting a cell, for a caller that has looked up visible
// row py's line once (grid_view_line; the line stays put until lines are
// added or removed) and works along it: a cell past the end of the line
// reads as the default cell.
inline grid_line *
grid_view_line(grid *gd, u_int py)
{
	return &gd->linedata[gd->hsize + py];
}
void grid_set_line_cell(grid *gd, grid_line *gl, u_int px,
    const grid_cell *gc);
void grid_set_line_cells(grid *gd, grid_line *gl, u_int px,
    const grid_cell *gc, const char *s, size_t n);
// The look of a run of one-byte text in one style, worked out once for all
// the runs in that style: the first four bytes of each cell's packed entry
// (flags, attr, fg, bg) when the cells pack, else the record each cell takes
// (with ' ' for its character).
struct grid_text_style {
	uint32_t style = 0;
	bool packed = false;
	uint8_t flags = 0;	// the style's flags as given (the record's lack
				// the cleared flag)
	grid_cell record{};
};
// Works out the look of text in gc's style (gc's own character is not
// looked at: each byte of the text is a character one column wide).
// (Inline: text whose style changes every few characters works it out for
// each run.)
inline void
grid_text_style_set(grid_text_style *ts, const grid_cell *gc)
{
	// The record each cell takes: the cell with the byte as its
	// character, as utf8_set makes it.
	grid_cell *record = &ts->record;
	*record = *gc;
	utf8_set(&record->data, ' ');
	uint32_t flags = gc->flags & ~GRID_FLAG_CLEARED;
	record->flags = flags;
	ts->flags = gc->flags;

	// The first four bytes of each cell's packed entry (flags, attr, fg
	// and bg, as grid_store_cell makes them), unless the cells need
	// records. The characters are the bytes, so padding, which packs only
	// without a character, takes records.
	int fg = gc->fg, bg = gc->bg;
	static_assert(COLOUR_FLAG_256 >> 24 == GRID_FLAG_FG256 &&
	    COLOUR_FLAG_256 >> 23 == GRID_FLAG_BG256);
	ts->packed = gc->attr <= 0xff && (~flags & GRID_FLAG_PADDING) &&
	    gc->us == 0 && (~(fg | bg) & COLOUR_FLAG_RGB);
	flags |= ((uint32_t)fg >> 24 & GRID_FLAG_FG256) |
	    ((uint32_t)bg >> 23 & GRID_FLAG_BG256);
	ts->style = flags | (uint32_t)gc->attr << 8 |
	    (uint32_t)(fg & 0xff) << 16 | (uint32_t)(bg & 0xff) << 24;
}

// The same as grid_set_line_cells with a style grid_text_style_set made.
// A short run of packed cells within the line's entries and over no records
// is stored here; the rest out of line.
void grid_set_line_text_slow(grid *gd, grid_line *gl, u_int px,
    const grid_text_style *ts, const char *s, size_t n);
inline void
grid_set_line_text(grid *gd, grid_line *gl, u_int px,
    const grid_text_style *ts, const char *s, size_t n)
{
	if (!ts->packed || n - 1 >= 15 || px + n > gl->celldata.size()) {
		grid_set_line_text_slow(gd, gl, px, ts, s, n);
		return;
	}
	grid_cell_entry *gce = &gl->celldata[px];
	// Only a line with records or padding can have entries that keep
	// their records when written over.
	if (gl->flags & GRID_LINE_EXTENDED) {
		uint8_t flags = 0;
		for (size_t i = 0; i < n; i++)
			flags |= gce[i].flags;
		if (flags & GRID_FLAG_EXTENDED) {
			grid_set_line_text_slow(gd, gl, px, ts, s, n);
			return;
		}
	}
	if (px + n > gl->cellused)
		gl->cellused = px + n;
	for (size_t i = 0; i < n; i++) {
		memcpy(&gce[i], &ts->style, sizeof ts->style);
		gce[i].data.data = s[i];
	}
}
// The same as grid_set_line_cell for a character of more than one byte
// (of up to four, followed by zeros) that takes one or two columns
// (gc->data.width), with the padding after a wide one as
// grid_set_line_padding stores it, quicker.
void grid_set_line_char(grid *gd, grid_line *gl, u_int px,
    const grid_cell *gc);
// The same for each of n characters, one after another from px on in gc's
// style (gc's own character aside).
void grid_set_line_chars(grid *gd, grid_line *gl, u_int px,
    const grid_cell *gc, const utf8_char *chars, u_int n);
// The same as grid_set_line_cell with grid_padding_cell, quicker.
void grid_set_line_padding(grid *gd, grid_line *gl, u_int px);

// The record of an extended entry, or null for a packed one (or a record
// that is missing).
inline const grid_cell *
grid_line_record(const grid_line *gl, const grid_cell_entry *gce)
{
	if ((gce->flags & GRID_FLAG_EXTENDED) && gce->offset < gl->extdsize())
		return &gl->extddata[gce->offset];
	return nullptr;
}

inline bool
grid_line_is_padding(const grid_line *gl, u_int px)
{
	if (px >= gl->cellsize())
		return false;
	const grid_cell_entry *gce = &gl->celldata[px];
	if (~gce->flags & GRID_FLAG_EXTENDED)
		return gce->flags & GRID_FLAG_PADDING;
	const grid_cell *gc = grid_line_record(gl, gce);
	return gc != nullptr && (gc->flags & GRID_FLAG_PADDING);
}

inline u_int
grid_line_width(const grid_line *gl, u_int px)
{
	if (px >= gl->cellsize())
		return 1;
	const grid_cell_entry *gce = &gl->celldata[px];
	if (~gce->flags & GRID_FLAG_EXTENDED)
		return (gce->flags & GRID_FLAG_PADDING) ? 0 : 1;
	const grid_cell *gc = grid_line_record(gl, gce);
	return gc != nullptr ? gc->data.width : 1;
}
