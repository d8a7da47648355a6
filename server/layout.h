// Layout trees: how a window's panes share its area.
//
// Each window holds a tree of layout cells in `layout_root` (and, while a
// pane is zoomed, the real tree in `saved_layout_root`). The root covers the
// whole window. A container cell divides its area among its children side
// by side (LEFTRIGHT) or stacked (TOPBOTTOM), with one column or row of
// border between neighbours; a leaf (WINDOWPANE) holds exactly one pane and
// the pane points back at it through its `layout_cell`.
//
// A cell owns its children: layout_free_cell frees a whole subtree and
// clears the layout cell of every pane below it. The window owns its trees.
//
// In a well-formed tree the children of a LEFTRIGHT cell all have its
// height and their widths plus one border between each two add up to its
// width (TOPBOTTOM the same with rows), and every pane of the window is in
// exactly one leaf. The operations here keep that, never make a pane
// smaller than one cell, and give up quietly (leaving the tree larger than
// the window) when a tree cannot shrink as far as asked.
//
// With pane border status lines ("top" or "bottom"), the leaves along that
// edge of the window give one row to the line; they need one row more.
//
// Layout strings and the preset layouts are in server/layout_custom.cpp and
// server/layout_set.cpp; fitting windows to their clients is server/resize.h.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

struct window;
struct window_pane;

enum class layout_type : uint32_t {
	LEFTRIGHT = 0,
	TOPBOTTOM = 1,
	WINDOWPANE = 2,
};

// Values of the pane-border-status option.
constexpr int PANE_STATUS_OFF = 0;
constexpr int PANE_STATUS_TOP = 1;
constexpr int PANE_STATUS_BOTTOM = 2;

// The smallest a pane may be in either direction.
constexpr u_int PANE_MINIMUM = 1;

struct layout_cell {
	layout_type type = layout_type::WINDOWPANE;
	layout_cell *parent = nullptr;

	u_int sx = UINT32_MAX;
	u_int sy = UINT32_MAX;
	u_int xoff = UINT32_MAX;
	u_int yoff = UINT32_MAX;

	window_pane *wp = nullptr;
	std::vector<layout_cell *> cells;	// children, owned, in order

	layout_cell() = default;
	layout_cell(const layout_cell &) = delete;
	layout_cell &operator=(const layout_cell &) = delete;
};

// Cells and their links.
layout_cell *layout_create_cell(layout_cell *parent);
void layout_free_cell(layout_cell *lc);
void layout_free(window *w);
void layout_set_size(layout_cell *lc, u_int sx, u_int sy, u_int xoff,
    u_int yoff);
void layout_make_leaf(layout_cell *lc, window_pane *wp);
void layout_make_node(layout_cell *lc, layout_type type);
u_int layout_count_cells(layout_cell *lc);
void layout_print_cell(layout_cell *lc, const char *hdr, u_int n);
// The cell whose right or bottom border is at x,y, or null.
layout_cell *layout_search_by_border(layout_cell *lc, u_int x, u_int y);
// Neighbours in the parent's list, or null.
layout_cell *layout_cell_next(layout_cell *lc);
layout_cell *layout_cell_previous(layout_cell *lc);

// The cell's size along type: its width for LEFTRIGHT, else its height.
inline u_int &
layout_size_along(layout_cell *lc, layout_type type)
{
	return type == layout_type::LEFTRIGHT ? lc->sx : lc->sy;
}

// The window's pane-border-status.
int layout_pane_status(window *w);
// Whether a cell carries the pane border status line for this value of
// pane-border-status (it touches that edge of the window).
bool layout_need_status(window *w, layout_cell *lc, int status);

// Positions and sizes into the panes.
void layout_fix_offsets(window *w);
void layout_fix_panes(window *w);
void layout_init(window *w, window_pane *wp);

// How many cells lc can give up in direction type.
u_int layout_resize_check(window *w, layout_cell *lc, layout_type type);
// Adds change to lc's size in direction type, spread over its children.
void layout_resize_adjust(window *w, layout_cell *lc, layout_type type,
    int change);
// Whether lc's subtree can be laid out in size cells in direction type.
bool layout_set_size_check(window *w, layout_cell *lc, layout_type type,
    int size);
void layout_resize_child_cells(window *w, layout_cell *lc);

// Fits the tree to a new window size as far as it can.
void layout_resize(window *w, u_int sx, u_int sy);
void layout_resize_layout(window *w, layout_cell *lc, layout_type type,
    int change, int opposite);
void layout_resize_pane(window_pane *wp, layout_type type, int change,
    int opposite);
void layout_resize_pane_to(window_pane *wp, layout_type type, u_int new_size);

// Splits wp's cell (the root with SPAWN_FULLSIZE); size -1 is half. Returns
// the new empty cell, which the caller must give a pane at once, or null
// when there is no room.
layout_cell *layout_split_pane(window_pane *wp, layout_type type, int size,
    int flags);
void layout_assign_pane(layout_cell *lc, window_pane *wp);

void layout_destroy_cell(window *w, layout_cell *lc, layout_cell **lcroot);
void layout_close_pane(window_pane *wp);

// Makes lc's children the same size; true when a size changed.
bool layout_spread_cell(window *w, layout_cell *lc);
void layout_spread_out(window_pane *wp);

// Layout strings (server/layout_custom.cpp).
//
// A layout string is a checksum of four hexadecimal digits, a comma and the
// cells: "WxH,X,Y,ID" for a pane, "WxH,X,Y{...}" side by side and
// "WxH,X,Y[...]" stacked. layout_dump gives the empty string when the text
// would be too long. layout_parse applies a string to a window and returns
// 0, or -1 with the window unchanged when the string is not acceptable.
u_short layout_checksum(const char *layout);
std::string layout_dump(layout_cell *root);
int layout_parse(window *w, const char *layout);

// Preset layouts (server/layout_set.cpp), by index: 0 even-horizontal,
// 1 even-vertical, 2 main-horizontal, 3 main-vertical, 4 tiled.
int layout_set_lookup(const char *name);
u_int layout_set_select(window *w, u_int layout);
u_int layout_set_next(window *w);
u_int layout_set_previous(window *w);
