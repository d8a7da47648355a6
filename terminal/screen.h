// Screens: a grid plus what a terminal keeps beside its cells.
//
// A screen holds the cursor (cx may equal the width: a wrap is pending
// before the next character), its style and colour, the scroll region, the
// mode bits programs switch, the title and a stack of saved titles, the
// directory path the program reported, tab stops and copy mode's selection.
// Every pane has a base screen; modes, status lines and menus draw into
// screens of their own. Screens are edited only through a write context
// (terminal/screen_write.h); this module sets them up, resizes them (with
// reflow) and answers selection questions.
//
// A screen owns its grid, selection and titles; screen_free releases them
// (the destructor does too if the owner forgot).
#pragma once

#include "terminal/grid.h"

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Mode bits.
constexpr int MODE_CURSOR = 0x1;
constexpr int MODE_INSERT = 0x2;
constexpr int MODE_KEYPAD_CURSOR = 0x4;
constexpr int MODE_KEYPAD = 0x8;
constexpr int MODE_WRAP = 0x10;
constexpr int MODE_MOUSE_STANDARD = 0x20;
constexpr int MODE_MOUSE_BUTTON = 0x40;
constexpr int MODE_CURSOR_BLINKING = 0x80;
constexpr int MODE_MOUSE_UTF8 = 0x100;
constexpr int MODE_MOUSE_SGR = 0x200;
constexpr int MODE_BRACKET_PASTE = 0x400;
constexpr int MODE_FOCUS_EVENTS = 0x800;
constexpr int MODE_MOUSE_ALL = 0x1000;
constexpr int MODE_ORIGIN = 0x2000;
constexpr int MODE_LF_ADDS_CR = 0x4000;

// The three mouse reporting levels.
constexpr int MODE_MOUSE_ANY = MODE_MOUSE_STANDARD | MODE_MOUSE_BUTTON |
    MODE_MOUSE_ALL;

struct screen_selection {
	int hidden = 0;
	int rectangle = 0;
	int modekeys = 0;	// emacs 0, vi 1

	u_int sx = 0;
	u_int sy = 0;
	u_int ex = 0;
	u_int ey = 0;

	grid_cell cell;		// what selected cells are drawn with
};

struct screen_title_entry {
	std::string text;
};

struct screen {
	std::string title;
	std::optional<std::string> path;	// vis-encoded
	std::vector<screen_title_entry> titles;	// saved titles, newest last

	struct grid *grid = nullptr;

	u_int cx = 0;
	u_int cy = 0;

	u_int cstyle = 0;
	std::string ccolour;

	u_int rupper = 0;
	u_int rlower = 0;

	int mode = 0;

	std::vector<bool> tabs;

	std::unique_ptr<screen_selection> sel;

	screen() = default;
	screen(const screen &) = delete;
	screen &operator=(const screen &) = delete;
	~screen();
};

void screen_init(screen *s, u_int sx, u_int sy, u_int hlimit);
void screen_reinit(screen *s);
void screen_free(screen *s);
void screen_reset_tabs(screen *s);
void screen_set_cursor_style(screen *s, u_int style);
void screen_set_cursor_colour(screen *s, std::string_view colour);
bool screen_set_title(screen *s, std::string_view title);
void screen_set_path(screen *s, std::string_view path);
void screen_push_title(screen *s);
void screen_pop_title(screen *s);
void screen_resize(screen *s, u_int sx, u_int sy, bool reflow);
void screen_set_selection(screen *s, u_int sx, u_int sy, u_int ex, u_int ey,
    int rectangle, int modekeys, const grid_cell *gc);
void screen_clear_selection(screen *s);
void screen_hide_selection(screen *s);
bool screen_check_selection(const screen *s, u_int px, u_int py);
void screen_select_cell(const screen *s, grid_cell *dst,
    const grid_cell *src);

inline u_int
screen_size_x(const screen *s)
{
	return s->grid->sx;
}

inline u_int
screen_size_y(const screen *s)
{
	return s->grid->sy;
}

inline u_int
screen_hsize(const screen *s)
{
	return s->grid->hsize;
}

inline u_int
screen_hlimit(const screen *s)
{
	return s->grid->hlimit;
}
