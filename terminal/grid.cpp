#include "terminal/grid.h"

#include "server/log.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>

#include <emmintrin.h>

static constexpr grid_cell
grid_make_cell(uint8_t flags)
{
	grid_cell gc{};
	gc.data.data[0] = ' ';
	gc.data.size = 1;
	gc.data.width = 1;
	gc.flags = flags;
	gc.fg = 8;
	gc.bg = 8;
	return gc;
}

const grid_cell grid_default_cell = grid_make_cell(0);
const grid_cell grid_cleared_cell = grid_make_cell(GRID_FLAG_CLEARED);
const grid_cell grid_padding_cell = [] {
	grid_cell gc{};
	gc.flags = GRID_FLAG_PADDING;
	gc.fg = 8;
	gc.bg = 8;
	return gc;
}();
const grid_cell_entry grid_cleared_entry = {
	GRID_FLAG_CLEARED, { .data = { 0, 8, 8, ' ' } }
};
// What grid_set_line_cell makes of grid_padding_cell in an entry that has no
// record.
static constexpr grid_cell_entry grid_padding_entry = {
	GRID_FLAG_PADDING, { .data = { 0, 8, 8, 0 } }
};

// Is the row (and every row up to py + ny - 1) inside the grid?
static bool
grid_check_y(const grid *gd, const char *from, u_int py)
{
	if (py >= gd->hsize + gd->sy) {
		log_debug("%s: y out of range: %u", from, py);
		return false;
	}
	return true;
}

void
grid_lines::grow(size_t want, size_t most)
{
	// Twice the room, or as much as the grid will hold when that is less
	// (a history filled to its limit leaves no slots spare), but never
	// less than wanted.
	size_t n = std::max<size_t>(16, 2 * slots.size());
	if (most > used && n > most)
		n = most;
	n = std::max(n, want);

	std::vector<grid_line> moved(n);
	for (size_t i = 0; i < used; i++)
		moved[i] = std::move((*this)[i]);
	slots.swap(moved);
	first = 0;
}

void
grid_lines::resize(size_t n)
{
	// Geometric growth: a reflow adds its lines one at a time.
	if (n > slots.size())
		grow(n, SIZE_MAX);
	for (size_t i = used; i < n; i++)
		(*this)[i] = grid_line();
	used = n;
}

void
grid_lines::shrink_to_fit()
{
	std::vector<grid_line> kept(used);
	for (size_t i = 0; i < used; i++)
		kept[i] = std::move((*this)[i]);
	slots.swap(kept);
	first = 0;
}

// The most lines the grid holds while it scrolls: a full history and the
// visible lines.
static size_t
grid_most_lines(const grid *gd)
{
	return (size_t)std::max(gd->hlimit, 1U) + gd->sy;
}

grid *
grid_create(u_int sx, u_int sy, u_int hlimit)
{
	grid *gd = new grid;
	gd->sx = sx;
	gd->sy = sy;
	gd->flags = GRID_HISTORY;
	gd->hlimit = hlimit;
	gd->linedata.resize(sy);
	return gd;
}

void
grid_destroy(grid *gd)
{
	delete gd;
}

grid_line *
grid_get_line(grid *gd, u_int line)
{
	return &gd->linedata[line];
}

const grid_line *
grid_peek_line(const grid *gd, u_int py)
{
	if (!grid_check_y(gd, __func__, py))
		return nullptr;
	return &gd->linedata[py];
}

void
grid_resize_lines(grid *gd, u_int n)
{
	gd->linedata.resize(n);
}

bool
grid_cells_equal(const grid_cell *a, const grid_cell *b)
{
	if (a->fg != b->fg || a->bg != b->bg)
		return false;
	if (a->attr != b->attr || a->flags != b->flags)
		return false;
	if (a->data.width != b->data.width || a->data.size != b->data.size)
		return false;
	return memcmp(a->data.data, b->data.data, a->data.size) == 0;
}

// Most emptied arrays of each kind kept spare: lines go into history one at
// a time, so a few cover any mix of lines that use arrays and lines that do
// not.
static constexpr size_t GRID_SPARE_ARRAYS = 64;

// Keeps an emptied array spare, or frees it when there are enough.
template<typename A>
static void
grid_spare_array(std::vector<A> *spare, A *array)
{
	if (spare->size() < GRID_SPARE_ARRAYS)
		spare->push_back(std::move(*array));
	A().swap(*array);
}

// Gives an empty array one kept spare, if there is one.
template<typename A>
static void
grid_take_spare(std::vector<A> *spare, A *array)
{
	if (!spare->empty()) {
		array->swap(spare->back());
		spare->pop_back();
	}
}

// A line with more extended records than this many times its cells has
// mostly dead records (cells overwritten or cleared since) and is compacted
// before it grows again; lines that never scroll into history (the
// alternate screen, a full-screen program's redraws) would otherwise grow
// without bound.
static constexpr u_int GRID_EXTENDED_SLACK = 2;

// Keeps only the extended records that entries still refer to, in column
// order, and renumbers the entries. The array is compacted where it is,
// keeping its room (which a line reusing it will want), so that nothing is
// allocated: the records go out to a block kept for the purpose in one pass
// over the entries, and back in one copy.
static void
grid_compact_line1(grid_line *gl)
{
	static thread_local grid_records kept;
	grid_records &extd = gl->extddata;
	gl->extddead = 0;

	// (No more records are in use than there are entries.)
	if (kept.size() < gl->celldata.size())
		kept.resize(gl->celldata.size());
	grid_cell *out = kept.data();
	size_t used = 0;
	for (grid_cell_entry &gce : gl->celldata) {
		if (~gce.flags & GRID_FLAG_EXTENDED)
			continue;
		const grid_cell *gc = &grid_default_cell;
		if (gce.offset < extd.size())
			gc = &extd[gce.offset];
		memcpy((void *)(out + used), gc, sizeof *gc);
		gce.offset = used++;
	}
	// (More only when entries pointed past the records.)
	if (used > extd.size())
		extd.resize(used);
	if (used != 0)
		memcpy((void *)extd.data(), out, used * sizeof *out);
	extd.resize(used);
}

// An entry stops using its record only where extddead counts it, and no two
// entries share one: with none dead, every record is in use.
static inline void
grid_compact_line(grid_line *gl)
{
	if (gl->extddead != 0)
		grid_compact_line1(gl);
}

// The room for records to give a line that wants want of them and has room
// for cap: twice as much, but in steps of a quarter, a half and the whole
// width while less than the width, as its entries grow, so that an array
// grows a few times at most and one big enough for a full-width line (which
// a line taking the array over keeps) is not outgrown early.
static size_t
grid_extended_capacity(const grid *gd, size_t want, size_t cap)
{
	size_t n = std::max({ want, 2 * cap, (size_t)8 });
	size_t sx = gd->sx;
	if (n < sx)
		n = std::max(n, n <= sx / 4 ? sx / 4 : n <= sx / 2 ? sx / 2 : sx);
	return n;
}

// Makes room for a record to be appended: a line with mostly dead records
// is compacted first, and a line without an array takes a spare one or a
// new one.
static __attribute__((noinline)) void
grid_extended_room(grid *gd, grid_line *gl)
{
	if (gl->extddata.size() >= 16 &&
	    gl->extddata.size() >= GRID_EXTENDED_SLACK * gl->celldata.size())
		grid_compact_line(gl);
	if (gl->extddata.capacity() == 0)
		grid_take_spare(&gd->spare_extd, &gl->extddata);
	if (gl->extddata.capacity() == 0)
		gl->extddata.reserve(grid_extended_capacity(gd, 1, 0));
}

// Makes room for n records to be appended without another allocation.
static inline void
grid_extended_reserve(grid *gd, grid_line *gl, size_t n)
{
	grid_records &extd = gl->extddata;
	if (extd.capacity() == 0 || (extd.size() >= 16 &&
	    extd.size() >= GRID_EXTENDED_SLACK * gl->celldata.size()))
		grid_extended_room(gd, gl);
	if (extd.size() + n > extd.capacity()) {
		extd.reserve(grid_extended_capacity(gd, extd.size() + n,
		    extd.capacity()));
	}
}

// Stores a cell with the given flags in an entry's extended record: its own
// when it has one, else a new one appended to the line. Returns the record.
static inline grid_cell *
grid_extended_cell(grid *gd, grid_line *gl, grid_cell_entry *gce,
    const grid_cell *gc, int flags)
{
	grid_records &extd = gl->extddata;
	grid_cell *gcp;
	if (gce->flags & GRID_FLAG_EXTENDED) {
		if (gce->offset >= extd.size())
			fatalx("offset too big");
		gcp = &extd[gce->offset];
		*gcp = *gc;
	} else {
		grid_extended_reserve(gd, gl, 1);
		gce->offset = extd.size();
		gcp = &extd.emplace_back(*gc);
	}
	gcp->flags = flags;
	gce->flags = flags | GRID_FLAG_EXTENDED;
	gl->flags |= GRID_LINE_EXTENDED;
	return gcp;
}

// Empties a line where it is, for a new line: it keeps its cell and record
// arrays (so scrolling allocates nothing) unless they are bigger than a
// full-width line needs, so that a short line is not given a long line's
// memory. A record array that grew past one record a cell (text over a
// coloured background) is let go: kept, such arrays would pass from line
// to line into the history and hold it at several times the size of its
// records, for about one instruction a byte on the densest output.
static void
grid_reuse_line(const grid *gd, grid_line *gl)
{
	if (gl->celldata.capacity() > gd->sx)
		grid_entries().swap(gl->celldata);
	else
		gl->celldata.clear();
	if (gl->extddata.capacity() > gd->sx)
		grid_records().swap(gl->extddata);
	else
		gl->extddata.clear();
	gl->cellused = 0;
	gl->extddead = 0;
	gl->flags = 0;
}

// A line going into history gives up the arrays it was handed with its slot
// and left empty, so that history holds no more memory than its lines need.
static void
grid_release_unused(grid *gd, grid_line *gl)
{
	if (gl->celldata.empty() && gl->celldata.capacity() != 0)
		grid_spare_array(&gd->spare, &gl->celldata);
	if (gl->extddata.empty() && gl->extddata.capacity() != 0)
		grid_spare_array(&gd->spare_extd, &gl->extddata);
}

// Stores n copies of a record from out on.
static inline void
grid_fill_records(grid_cell *out, const grid_cell &record, size_t n)
{
	// (As five words in registers: copied whole, the record is read
	// again from memory for every store.)
	static_assert(sizeof record == 40);
	uint64_t w0, w1, w2, w3, w4;
	const char *in = (const char *)&record;
	memcpy(&w0, in, 8);
	memcpy(&w1, in + 8, 8);
	memcpy(&w2, in + 16, 8);
	memcpy(&w3, in + 24, 8);
	memcpy(&w4, in + 32, 8);
	for (char *p = (char *)out, *end = p + 40 * n; p != end; p += 40) {
		memcpy(p, &w0, 8);
		memcpy(p + 8, &w1, 8);
		memcpy(p + 16, &w2, 8);
		memcpy(p + 24, &w3, 8);
		memcpy(p + 32, &w4, 8);
	}
}

// Appends n copies of a record (with room for them made): a block of them
// is made once, then appended as often as it takes, a copy of memory (where
// resizing the array writes every new record twice).
static void
grid_append_records(grid_records *extd, const grid_cell &record,
    size_t n)
{
	grid_cell block[32];
	size_t k = std::min(n, std::size(block));
	grid_fill_records(block, record, k);
	for (size_t m; n != 0; n -= m) {
		m = std::min(n, k);
		extd->insert(extd->end(), block, block + m);
	}
}

// What the entries a fill of cleared cells goes over hold: new entries,
// not set yet, that the line grew by; the cleared copies a move of cells
// left; or cells whose records the fill drops.
enum class grid_fill { fresh, cleared, replaced };

// Counts the records of n entries from px on as no longer used.
static void
grid_drop_records(grid_line *gl, u_int px, u_int n)
{
	// Only a line marked extended has entries with records.
	if (~gl->flags & GRID_LINE_EXTENDED)
		return;
	const grid_cell_entry *gce = &gl->celldata[px];
	for (u_int i = 0; i < n; i++) {
		if (gce[i].flags & GRID_FLAG_EXTENDED)
			gl->extddead++;
	}
}

// Fills entries [from, to) of a line as cells cleared with background bg: a
// plain background goes in the entry, an RGB one takes a record for each
// cell. Records are appended a run at a time, with room made where one
// cell at a time would make it (before each record of cells cleared or
// replaced, before the first of a line's new cells), so that the line is
// compacted at the same points.
static __attribute__((noinline)) void
grid_fill_cleared(grid *gd, grid_line *gl, u_int from, u_int to, u_int bg,
    grid_fill what)
{
	grid_cell_entry *gce = &gl->celldata[0];

	if (~bg & COLOUR_FLAG_RGB) {
		if (what == grid_fill::replaced)
			grid_drop_records(gl, from, to - from);
		grid_cell_entry entry = grid_cleared_entry;
		if (bg & COLOUR_FLAG_256)
			entry.flags |= GRID_FLAG_BG256;
		entry.data.bg = bg;
		grid_pack_fill(&gce[from], entry, to - from);
		return;
	}

	grid_records &extd = gl->extddata;
	grid_cell record = grid_cleared_cell;
	record.bg = bg;
	size_t most = std::max<size_t>(16,
	    GRID_EXTENDED_SLACK * gl->celldata.size());
	for (u_int xx = from; xx < to;) {
		size_t n = to - xx;
		if (extd.capacity() == 0 || extd.size() >= most) {
			// Making room may compact the line, which reads every
			// entry: the rest of a fresh run is cleared first, and
			// so is a replaced cell once its record is dropped.
			if (what == grid_fill::fresh)
				grid_pack_cleared(&gce[xx], n);
			else if (what == grid_fill::replaced) {
				grid_drop_records(gl, xx, 1);
				gce[xx] = grid_cleared_entry;
			}
			grid_extended_room(gd, gl);
			if (what != grid_fill::fresh)
				n = 1;
		} else if (what != grid_fill::fresh) {
			n = std::min(n, most - extd.size());
			if (what == grid_fill::replaced)
				grid_drop_records(gl, xx, n);
		}

		size_t first = extd.size();
		if (first + n > extd.capacity())
			extd.reserve(std::max(first + n, 2 * extd.capacity()));
		grid_append_records(&extd, record, n);
		grid_cell_entry *e = &gce[xx];
		for (size_t i = 0; i < n; i++, e++) {
			e->flags = GRID_FLAG_CLEARED | GRID_FLAG_EXTENDED;
			e->offset = first + i;
		}
		xx += n;
	}
	gl->flags |= GRID_LINE_EXTENDED;
}

// Grows a line's entries from old to want, leaving the new ones unset.
static inline void
grid_grow_line(grid *gd, grid_line *gl, u_int want)
{
	// An array that has to be reallocated goes straight to the full width:
	// arrays pass from line to line as lines are reused, so one sized for
	// a short line would otherwise be reallocated at every step of each
	// long line that takes it.
	if (gl->celldata.capacity() == 0)
		grid_take_spare(&gd->spare, &gl->celldata);
	if (want > gl->celldata.capacity() && gl->celldata.capacity() != 0)
		gl->celldata.reserve(std::max(want, gd->sx));
	gl->celldata.resize(want);
}

// How far a line that must hold sx cells grows: in steps of a quarter, a
// half and the whole width so that short lines stay small, but never to
// less than was asked for.
static inline u_int
grid_grow_to(const grid *gd, u_int sx)
{
	if (sx < gd->sx / 4)
		return gd->sx / 4;
	if (sx < gd->sx / 2)
		return gd->sx / 2;
	if (sx < gd->sx)
		return gd->sx;
	return sx;
}

// Grows a line to hold at least sx cells, the new ones cleared (the usual
// growth, of a line written to: kept apart from a coloured background's).
static __attribute__((noinline)) void
grid_expand_line_plain(grid *gd, grid_line *gl, u_int sx)
{
	if (sx <= gl->cellsize())
		return;
	u_int old = gl->cellsize(), want = grid_grow_to(gd, sx);
	grid_grow_line(gd, gl, want);
	grid_pack_cleared(&gl->celldata[old], want - old);
}

// The same with the new cells cleared with background bg.
static __attribute__((noinline)) void
grid_expand_line_bg(grid *gd, grid_line *gl, u_int sx, u_int bg)
{
	if (sx <= gl->cellsize())
		return;
	u_int old = gl->cellsize(), want = grid_grow_to(gd, sx);
	grid_grow_line(gd, gl, want);
	grid_fill_cleared(gd, gl, old, want, bg, grid_fill::fresh);
}

static inline void
grid_expand_line1(grid *gd, grid_line *gl, u_int sx, u_int bg)
{
	if (bg == 8)
		grid_expand_line_plain(gd, gl, sx);
	else
		grid_expand_line_bg(gd, gl, sx, bg);
}

void
grid_expand_line(grid *gd, u_int py, u_int sx, u_int bg)
{
	grid_expand_line1(gd, &gd->linedata[py], sx, bg);
}

void
grid_empty_line(grid *gd, u_int py, u_int bg)
{
	grid_reuse_line(gd, &gd->linedata[py]);
	if (!colour_is_default(bg))
		grid_expand_line(gd, py, gd->sx, bg);
}

void
grid_truncate_line(grid_line *gl, u_int n)
{
	for (u_int xx = n; xx < gl->cellsize(); xx++) {
		if (gl->celldata[xx].flags & GRID_FLAG_EXTENDED)
			gl->extddead++;
	}
	// (Never longer: were it, the new entries would be zero, as they
	// always were.)
	gl->celldata.resize(n, grid_cell_entry{});
}

void
grid_get_cell1(const grid_line *gl, u_int px, grid_cell *gc)
{
	const grid_cell_entry *gce = &gl->celldata[px];

	if (gce->flags & GRID_FLAG_EXTENDED) {
		if (gce->offset >= gl->extddata.size())
			*gc = grid_default_cell;
		else
			*gc = gl->extddata[gce->offset];
		return;
	}

	gc->flags = gce->flags & ~(GRID_FLAG_FG256 | GRID_FLAG_BG256);
	gc->attr = gce->data.attr;
	gc->fg = gce->data.fg;
	if (gce->flags & GRID_FLAG_FG256)
		gc->fg |= COLOUR_FLAG_256;
	gc->bg = gce->data.bg;
	if (gce->flags & GRID_FLAG_BG256)
		gc->bg |= COLOUR_FLAG_256;
	gc->us = 0;
	if (gce->flags & GRID_FLAG_PADDING)
		memset(&gc->data, 0, sizeof gc->data);
	else
		utf8_set(&gc->data, gce->data.data);
}

void
grid_get_cell(const grid *gd, u_int px, u_int py, grid_cell *gc)
{
	if (!grid_check_y(gd, __func__, py) ||
	    px >= gd->linedata[py].cellsize()) {
		*gc = grid_default_cell;
		return;
	}
	grid_get_cell1(&gd->linedata[py], px, gc);
}

// Is this the padding a wide character leaves in the columns it covers: no
// character at all? That packs as an entry with the padding flag (and
// nothing else with that flag packs), so wide characters need a record for
// the character only.
static inline bool
grid_is_bare_padding(const grid_cell *gc)
{
	static const utf8_data none{};
	return (gc->flags & GRID_FLAG_PADDING) &&
	    memcmp(&gc->data, &none, sizeof none) == 0;
}

// Does the cell need a full record rather than a packed entry?
static inline bool
grid_need_extended_cell(const grid_cell_entry *gce, const grid_cell *gc)
{
	if (gce->flags & GRID_FLAG_EXTENDED)
		return true;
	if (gc->attr > 0xff)
		return true;
	if (gc->flags & GRID_FLAG_PADDING) {
		if (!grid_is_bare_padding(gc))
			return true;
	} else if (gc->data.size != 1 || gc->data.width != 1)
		return true;
	if ((gc->fg & COLOUR_FLAG_RGB) || (gc->bg & COLOUR_FLAG_RGB))
		return true;
	if (gc->us != 0)
		return true;
	return false;
}

static void
grid_store_cell(grid_cell_entry *gce, const grid_cell *gc, u_char c)
{
	gce->flags = gc->flags & ~GRID_FLAG_CLEARED;
	gce->data.fg = gc->fg & 0xff;
	if (gc->fg & COLOUR_FLAG_256)
		gce->flags |= GRID_FLAG_FG256;
	gce->data.bg = gc->bg & 0xff;
	if (gc->bg & COLOUR_FLAG_256)
		gce->flags |= GRID_FLAG_BG256;
	gce->data.attr = gc->attr;
	gce->data.data = c;
}

void
grid_set_cell(grid *gd, u_int px, u_int py, const grid_cell *gc)
{
	if (!grid_check_y(gd, __func__, py))
		return;
	grid_set_line_cell(gd, &gd->linedata[py], px, gc);
}

static __attribute__((noinline)) void
grid_set_line_cell_grow(grid *gd, grid_line *gl, u_int px, const grid_cell *gc)
{
	grid_expand_line1(gd, gl, px + 1, 8);
	grid_set_line_cell(gd, gl, px, gc);
}

void
grid_set_line_cell(grid *gd, grid_line *gl, u_int px, const grid_cell *gc)
{
	// (Growing the line is out of the way, so that the usual store needs
	// no registers kept across a call.)
	if (px >= gl->cellsize()) {
		grid_set_line_cell_grow(gd, gl, px, gc);
		return;
	}
	if (px + 1 > gl->cellused)
		gl->cellused = px + 1;

	grid_cell_entry *gce = &gl->celldata[px];
	if (!grid_need_extended_cell(gce, gc)) {
		grid_store_cell(gce, gc, gc->data.data[0]);
		// Padding marks the line as a record would: the write context
		// looks for wide characters only on marked lines.
		if (gc->flags & GRID_FLAG_PADDING)
			gl->flags |= GRID_LINE_EXTENDED;
		return;
	}
	grid_extended_cell(gd, gl, gce, gc, gc->flags & ~GRID_FLAG_CLEARED);
}

static __attribute__((noinline)) void
grid_set_line_padding_grow(grid *gd, grid_line *gl, u_int px)
{
	grid_expand_line1(gd, gl, px + 1, 8);
	grid_set_line_padding(gd, gl, px);
}

void
grid_set_line_padding(grid *gd, grid_line *gl, u_int px)
{
	if (px >= gl->cellsize()) {
		grid_set_line_padding_grow(gd, gl, px);
		return;
	}
	if (px + 1 > gl->cellused)
		gl->cellused = px + 1;

	// What grid_set_line_cell makes of the padding cell, without
	// looking at the cell: a record's entry keeps its record, any other
	// takes the bare padding entry.
	grid_cell_entry *gce = &gl->celldata[px];
	if (gce->flags & GRID_FLAG_EXTENDED) {
		grid_extended_cell(gd, gl, gce, &grid_padding_cell,
		    GRID_FLAG_PADDING);
		return;
	}
	*gce = grid_padding_entry;
	gl->flags |= GRID_LINE_EXTENDED;
}

void
grid_set_line_char(grid *gd, grid_line *gl, u_int px, const grid_cell *gc)
{
	utf8_char uc = utf8_char_of(&gc->data);
	grid_set_line_chars(gd, gl, px, gc, &uc, 1);
}

void
grid_set_line_chars(grid *gd, grid_line *gl, u_int px, const grid_cell *gc,
    const utf8_char *chars, u_int n)
{
	// Each character is stored as grid_set_line_cell would store it alone:
	// the line grows at the same points and an entry with a record keeps
	// it. Room for a record each is made once (which is where a line of
	// mostly dead records is compacted), so that each character only
	// stores: appending never moves the records.
	grid_records &extd = gl->extddata;
	grid_extended_reserve(gd, gl, n);
	grid_cell *records = extd.data();
	uint32_t used = extd.size();
	gl->flags |= GRID_LINE_EXTENDED;

	// The record is the style's cell holding the character.
	grid_cell record = *gc;
	const uint8_t flags = gc->flags & ~GRID_FLAG_CLEARED;
	record.flags = flags;
	u_int size = gl->cellsize();
	for (const utf8_char *uc = chars; uc != chars + n; uc++) {
		u_int width = uc->width;
		// (A plain growth: the records stay where they are.)
		if (px + width > size) {
			grid_expand_line_plain(gd, gl, px + width);
			size = gl->cellsize();
		}
		grid_cell_entry *gce = &gl->celldata[px];
		if (width == 2) {
			if (gce[1].flags & GRID_FLAG_EXTENDED) {
				uint32_t offset = gce[1].offset;
				if (offset >= used)
					fatalx("offset too big");
				records[offset] = grid_padding_cell;
				records[offset].flags = GRID_FLAG_PADDING;
				gce[1].flags = GRID_FLAG_PADDING |
				    GRID_FLAG_EXTENDED;
			} else
				gce[1] = grid_padding_entry;
		}

		grid_cell *gcp;
		if (gce->flags & GRID_FLAG_EXTENDED) {
			if (gce->offset >= used)
				fatalx("offset too big");
			gcp = &records[gce->offset];
			*gcp = record;
		} else {
			gce->offset = used++;
			gcp = &extd.emplace_back(record);
		}
		utf8_char_store(&gcp->data, *uc);
		gce->flags = flags | GRID_FLAG_EXTENDED;
		px += width;
	}
	if (px > gl->cellused)
		gl->cellused = px;
}

void
grid_set_cells(grid *gd, u_int px, u_int py, const grid_cell *gc,
    const char *s, size_t n)
{
	if (!grid_check_y(gd, __func__, py))
		return;
	grid_set_line_cells(gd, &gd->linedata[py], px, gc, s, n);
}

static inline void
grid_pack_cell(grid_cell_entry *gce, uint32_t style, char c)
{
	memcpy(gce, &style, sizeof style);
	gce->data.data = c;
}

// Does any of n entries have a record?
static inline bool
grid_line_run_extended(const grid_cell_entry *gce, size_t n)
{
	if (n >= 16)
		return grid_run_has_extended(gce, n);
	for (size_t i = 0; i < n; i++) {
		if (gce[i].flags & GRID_FLAG_EXTENDED)
			return true;
	}
	return false;
}

// Stores a run that needs records: entries that have one keep it, the
// others take a new one appended in column order (or pack, when the style
// packs). Room for them all is made first, so that each cell only stores.
static void
grid_set_line_records(grid *gd, grid_line *gl, grid_cell_entry *first,
    const grid_text_style *ts, const char *s, size_t n)
{
	grid_records &extd = gl->extddata;
	const uint8_t flags = ts->record.flags | GRID_FLAG_EXTENDED;
	const bool packed = ts->packed;
	const uint32_t style = ts->style;

	// (Room is made even when no record is added: it is where a line of
	// mostly dead records is compacted.)
	grid_extended_reserve(gd, gl, n);
	gl->flags |= GRID_LINE_EXTENDED;

	// The record in registers, its character (the first two bytes; the
	// second is zero) put in as each is stored.
	static_assert(sizeof(grid_cell) == 40 &&
	    offsetof(grid_cell, data) == 0 && UTF8_SIZE >= 2);
	const u_char *from = (const u_char *)&ts->record;
	const __m128i head = _mm_loadu_si128((const __m128i *)from);
	const __m128i middle = _mm_loadu_si128((const __m128i *)(from + 16));
	uint64_t tail;
	memcpy(&tail, from + 32, sizeof tail);

	// (There is room for every record the run appends: they stay put.
	// Each is appended unset, and set below.)
	u_char *records = (u_char *)extd.data();
	uint32_t size = extd.size();
	for (size_t i = 0; i < n; i++) {
		grid_cell_entry *gce = first + i;
		uint32_t offset;
		if (gce->flags & GRID_FLAG_EXTENDED) {
			offset = gce->offset;
			if (offset >= size)
				fatalx("offset too big");
		} else if (packed) {
			grid_pack_cell(gce, style, s[i]);
			continue;
		} else {
			offset = size++;
			gce->offset = offset;
			extd.emplace_back();
		}
		u_char *out = records + (size_t)offset * sizeof(grid_cell);
		_mm_storeu_si128((__m128i *)out,
		    _mm_insert_epi16(head, (u_char)s[i], 0));
		_mm_storeu_si128((__m128i *)(out + 16), middle);
		memcpy(out + 32, &tail, sizeof tail);
		gce->flags = flags;
	}
}

void
grid_set_line_text_slow(grid *gd, grid_line *gl, u_int px,
    const grid_text_style *ts, const char *s, size_t n)
{
	if (n == 0)
		return;
	if (px + n > gl->cellsize())
		grid_expand_line1(gd, gl, px + n, 8);
	if (px + n > gl->cellused)
		gl->cellused = px + n;

	grid_cell_entry *first = &gl->celldata[px];
	// Only a line with extended cells can have entries that keep their
	// records when written over.
	if (ts->packed && ((~gl->flags & GRID_LINE_EXTENDED) ||
	    !grid_line_run_extended(first, n))) {
		if (n >= 16 && grid_pack_run(first, ts->style, s, n))
			return;
		for (size_t i = 0; i < n; i++)
			grid_pack_cell(first + i, ts->style, s[i]);
		return;
	}
	grid_set_line_records(gd, gl, first, ts, s, n);
}

void
grid_set_line_cells(grid *gd, grid_line *gl, u_int px, const grid_cell *gc,
    const char *s, size_t n)
{
	grid_text_style ts;
	grid_text_style_set(&ts, gc);
	// A cell whose own character is not one byte wide one column takes
	// records, whatever the bytes.
	if (gc->data.size != 1 || gc->data.width != 1)
		ts.packed = false;
	grid_set_line_text(gd, gl, px, &ts, s, n);
}

void
grid_clear(grid *gd, u_int px, u_int py, u_int nx, u_int ny, u_int bg)
{
	if (nx == 0 || ny == 0)
		return;
	if (px == 0 && nx == gd->sx) {
		grid_clear_lines(gd, py, ny, bg);
		return;
	}
	if (!grid_check_y(gd, __func__, py) ||
	    !grid_check_y(gd, __func__, py + ny - 1))
		return;

	for (u_int yy = py; yy < py + ny; yy++) {
		grid_line *gl = &gd->linedata[yy];
		u_int ox = nx;
		if (colour_is_default(bg)) {
			// Cells that do not exist already read as cleared.
			u_int sx = std::min(gd->sx, gl->cellsize());
			if (px > sx)
				continue;
			if (px + nx > sx)
				ox = sx - px;
		}
		if (ox == 0)
			continue;
		grid_expand_line1(gd, gl, px + ox, 8);
		if (bg == 8) {
			grid_drop_records(gl, px, ox);
			grid_pack_cleared(&gl->celldata[px], ox);
		} else {
			grid_fill_cleared(gd, gl, px, px + ox, bg,
			    grid_fill::replaced);
		}
	}
}

void
grid_clear_lines(grid *gd, u_int py, u_int ny, u_int bg)
{
	if (ny == 0)
		return;
	if (!grid_check_y(gd, __func__, py) ||
	    !grid_check_y(gd, __func__, py + ny - 1))
		return;
	for (u_int yy = py; yy < py + ny; yy++)
		grid_empty_line(gd, yy, bg);
}

void
grid_move_lines(grid *gd, u_int dy, u_int py, u_int ny, u_int bg)
{
	if (ny == 0 || py == dy)
		return;
	if (!grid_check_y(gd, __func__, py) ||
	    !grid_check_y(gd, __func__, py + ny - 1) ||
	    !grid_check_y(gd, __func__, dy) ||
	    !grid_check_y(gd, __func__, dy + ny - 1))
		return;

	// Lines are swapped into place, in the order that takes each source
	// line before it is written over: the destination lines that are not
	// part of the source end up where the source was, to be emptied for
	// reuse below.
	if (dy < py) {
		for (u_int i = 0; i < ny; i++)
			std::swap(gd->linedata[dy + i], gd->linedata[py + i]);
	} else {
		for (u_int i = ny; i > 0; i--)
			std::swap(gd->linedata[dy + i - 1], gd->linedata[py + i - 1]);
	}

	for (u_int yy = py; yy < py + ny; yy++) {
		if (yy < dy || yy >= dy + ny)
			grid_empty_line(gd, yy, bg);
	}
}

void
grid_move_cells(grid *gd, u_int dx, u_int px, u_int py, u_int nx, u_int bg)
{
	if (nx == 0 || px == dx)
		return;
	if (!grid_check_y(gd, __func__, py))
		return;

	grid_expand_line(gd, py, px + nx, 8);
	grid_expand_line(gd, py, dx + nx, 8);
	grid_line *gl = &gd->linedata[py];

	// The records of entries written over, and not moved themselves, are
	// no longer used.
	for (u_int xx = dx; xx < dx + nx; xx++) {
		if ((xx < px || xx >= px + nx) &&
		    (gl->celldata[xx].flags & GRID_FLAG_EXTENDED))
			gl->extddead++;
	}
	memmove(&gl->celldata[dx], &gl->celldata[px],
	    nx * sizeof(grid_cell_entry));
	if (dx + nx > gl->cellused)
		gl->cellused = dx + nx;

	// What is left where the cells were (one run, on the side the cells
	// moved away from) is copies, whose records went with the move: they
	// are dropped before the run is cleared (a clear can compact the line,
	// which must not take them for entries in use).
	u_int from = dx < px ? std::max(px, dx + nx) : px;
	u_int to = dx < px ? px + nx : std::min(dx, px + nx);
	grid_pack_cleared(&gl->celldata[from], to - from);
	if (bg != 8)
		grid_fill_cleared(gd, gl, from, to, bg, grid_fill::cleared);
}

void
grid_collect_history(grid *gd)
{
	if (gd->hsize == 0 || gd->hsize < gd->hlimit)
		return;

	u_int ny = std::max(gd->hlimit / 10, 1U);
	ny = std::min(ny, gd->hsize);

	// The dropped lines are not touched: new lines take over their slots
	// and arrays.
	gd->linedata.drop_oldest(ny);
	gd->hsize -= ny;
	if (gd->hscrolled > gd->hsize)
		gd->hscrolled = gd->hsize;
}

void
grid_scroll_history(grid *gd, u_int bg)
{
	grid_line *gl = &gd->linedata.add(grid_most_lines(gd));
	grid_reuse_line(gd, gl);
	if (!colour_is_default(bg))
		grid_expand_line_bg(gd, gl, gd->sx, bg);

	gd->hscrolled++;
	grid_line *old = &gd->linedata[gd->hsize];
	grid_compact_line(old);
	if ((old->celldata.empty() && old->celldata.capacity() != 0) ||
	    (old->extddata.empty() && old->extddata.capacity() != 0))
		grid_release_unused(gd, old);
	gd->hsize++;
}

void
grid_scroll_history_region(grid *gd, u_int upper, u_int lower, u_int bg)
{
	// The region's top line goes to the end of the history; the lines above
	// it within the visible area move down one, the rest of the region up
	// one, and the region's bottom line is new.
	grid_lines &lines = gd->linedata;
	lines.add(grid_most_lines(gd));
	for (u_int yy = gd->hsize + gd->sy; yy > lower + 1; yy--)
		std::swap(lines[yy], lines[yy - 1]);
	for (u_int yy = upper; yy > gd->hsize; yy--)
		std::swap(lines[yy], lines[yy - 1]);
	grid_release_unused(gd, &lines[gd->hsize]);
	grid_empty_line(gd, lower + 1, bg);

	gd->hscrolled++;
	gd->hsize++;
}

void
grid_clear_history(grid *gd)
{
	gd->linedata.drop_oldest(gd->hsize);
	gd->hscrolled = 0;
	gd->hsize = 0;
	gd->linedata.shrink_to_fit();
}

void
grid_duplicate_lines(grid *dst, u_int dy, const grid *src, u_int sy,
    u_int ny)
{
	if (dy + ny > dst->hsize + dst->sy)
		ny = dst->hsize + dst->sy - dy;
	if (sy + ny > src->hsize + src->sy)
		ny = src->hsize + src->sy - sy;
	for (u_int i = 0; i < ny; i++)
		dst->linedata[dy + i] = src->linedata[sy + i];
}

int
grid_compare(const grid *ga, const grid *gb)
{
	if (ga->sx != gb->sx || ga->sy != gb->sy)
		return 1;

	for (u_int yy = 0; yy < ga->sy; yy++) {
		const grid_line *gla = &ga->linedata[yy];
		const grid_line *glb = &gb->linedata[yy];
		if (gla->cellsize() != glb->cellsize())
			return 1;
		for (u_int xx = 0; xx < gla->cellsize(); xx++) {
			grid_cell gca, gcb;
			grid_get_cell1(gla, xx, &gca);
			grid_get_cell1(glb, xx, &gcb);
			if (!grid_cells_equal(&gca, &gcb))
				return 1;
		}
	}
	return 0;
}

u_int
grid_line_length(const grid *gd, u_int py)
{
	const grid_line *gl = grid_peek_line(gd, py);
	if (gl == nullptr)
		return 0;

	u_int px = std::min(gl->cellsize(), gd->sx);
	while (px > 0) {
		grid_cell gc;
		grid_get_cell1(gl, px - 1, &gc);
		if (gc.data.size != 1 || gc.data.data[0] != ' ')
			break;
		px--;
	}
	return px;
}
