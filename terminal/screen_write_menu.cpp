#include "terminal/screen_write_menu.h"

#include "modes/menu.h"
#include "terminal/style.h"
#include "terminal/utf8.h"

#include <vector>

namespace {

struct drawn_char {
	grid_cell gc;
};

// The characters of a text in display order, split by alignment.
struct drawn_text {
	std::vector<drawn_char> part[3];	// left, centre, right
	u_int width[3] = { 0, 0, 0 };
};

void
add_run(drawn_text &out, int part, const grid_cell &gc, std::string_view run)
{
	if (run.empty())
		return;
	for (const utf8_data &ud : utf8_fromcstr(run)) {
		if (ud.size == 0)
			break;
		drawn_char dc{ gc };
		utf8_copy(&dc.gc.data, &ud);
		out.part[part].push_back(dc);
		out.width[part] += ud.width;
	}
}

drawn_text
parse_text(const grid_cell *base, std::string_view text)
{
	drawn_text out;
	style sy;
	style_set(&sy, base);
	int part = 0;
	std::string run;

	size_t i = 0;
	while (i < text.size()) {
		if (text[i] == '#' && i + 1 < text.size() && text[i + 1] == '#') {
			run += '#';
			i += 2;
			continue;
		}
		if (text[i] != '#' || i + 1 >= text.size() ||
		    text[i + 1] != '[') {
			run += text[i++];
			continue;
		}
		size_t end = text.find(']', i + 2);
		if (end == std::string_view::npos)
			break;
		add_run(out, part, sy.gc, run);
		run.clear();
		style_parse(&sy, base, text.substr(i + 2, end - i - 2));
		switch (sy.align) {
		case STYLE_ALIGN_CENTRE:
			part = 1;
			break;
		case STYLE_ALIGN_RIGHT:
			part = 2;
			break;
		default:
			part = 0;
			break;
		}
		i = end + 1;
	}
	add_run(out, part, sy.gc, run);
	return out;
}

// Writes chars from column x while they fit before limit.
void
put_part(screen_write_ctx *ctx, u_int cx, u_int cy, u_int x, u_int limit,
    const std::vector<drawn_char> &chars)
{
	screen_write_cursormove(ctx, (int)(cx + x), (int)cy, false);
	for (const drawn_char &dc : chars) {
		if (x + dc.gc.data.width > limit)
			break;
		screen_write_cell(ctx, &dc.gc);
		x += dc.gc.data.width;
	}
}

}

u_int
screen_write_format_width(std::string_view text)
{
	drawn_text dt = parse_text(&grid_default_cell, text);
	return dt.width[0] + dt.width[1] + dt.width[2];
}

void
screen_write_format_draw(screen_write_ctx *ctx, const grid_cell *base,
    u_int limit, std::string_view text)
{
	screen *s = ctx->s;
	u_int cx = s->cx, cy = s->cy;
	drawn_text dt = parse_text(base, text);

	put_part(ctx, cx, cy, 0, limit, dt.part[0]);
	u_int used = dt.width[0] < limit ? dt.width[0] : limit;
	if (dt.width[1] != 0 && dt.width[1] <= limit) {
		u_int x = (limit - dt.width[1]) / 2;
		if (x >= used)
			put_part(ctx, cx, cy, x, limit, dt.part[1]);
	}
	if (dt.width[2] != 0 && dt.width[2] <= limit - used)
		put_part(ctx, cx, cy, limit - dt.width[2], limit, dt.part[2]);

	screen_write_cursormove(ctx, (int)cx, (int)cy, false);
}

void
screen_write_menu(screen_write_ctx *ctx, menu *m, int choice)
{
	screen *s = ctx->s;
	u_int cx = s->cx, cy = s->cy;
	grid_cell gc = grid_default_cell;

	screen_write_box(ctx, m->width + 4, m->count + 2);
	screen_write_cursormove(ctx, (int)cx + 2, (int)cy, false);
	screen_write_format_draw(ctx, &grid_default_cell, m->width, m->title);

	for (u_int i = 0; i < m->count; i++) {
		const menu_line &line = m->items[i];
		if (!line.name.has_value()) {
			screen_write_cursormove(ctx, (int)cx, (int)(cy + 1 + i),
			    false);
			screen_write_hline(ctx, m->width + 4, true, true);
			continue;
		}
		std::string_view name = *line.name;
		gc = grid_default_cell;
		if (!name.empty() && name[0] == '-') {
			name.remove_prefix(1);
			gc.attr |= GRID_ATTR_DIM;
		} else if (choice >= 0 && (u_int)choice == i)
			gc.attr |= GRID_ATTR_REVERSE;

		screen_write_cursormove(ctx, (int)cx + 2, (int)(cy + 1 + i),
		    false);
		for (u_int j = 0; j < m->width; j++)
			screen_write_putc(ctx, &gc, ' ');
		screen_write_cursormove(ctx, (int)cx + 2, (int)(cy + 1 + i),
		    false);
		screen_write_format_draw(ctx, &gc, m->width, name);
	}

	screen_write_cursormove(ctx, (int)cx, (int)cy, false);
}
