// The parser's view of a real pane: what a program's escape sequences may
// change outside the pane's screen goes to the pane, its window, options,
// paste buffers and notifications.
#include "server/window_pane.h"

#include "server/alerts.h"
#include "server/log.h"
#include "server/notify.h"
#include "server/options.h"
#include "server/paste.h"
#include "server/proc.h"
#include "server/server_fn.h"
#include "server/window.h"
#include "terminal/input_pane.h"

namespace {

// Holds nothing but a borrowed pane pointer, so the pane must outlive this object. Whatever the
// overrides change lives in the pane, its window, the options or the paste buffers.
class window_pane_input : public input_pane {
public:
	explicit window_pane_input(window_pane *wp) : wp_(wp) {}

	window_pane *pane() override { return wp_; }
	u_int id() override { return wp_->id; }
	screen *base() override { return &wp_->base; }
	bool mode_active() override { return !wp_->modes.empty(); }
	event_base *event_loop() override { return proc_event_base(); }

	void
	output(const u_char *buf, size_t len) override
	{
		window_update_activity(wp_->window);
		wp_->flags |= PANE_CHANGED;
		notify_input(wp_, buf, len);
	}

	void
	reply(const char *buf, size_t len) override
	{
		// Without a buffered event there is nowhere to write, so the reply is dropped.
		if (wp_->event != nullptr)
			bufferevent_write(wp_->event.get(), buf, len);
	}

	void
	size(u_int *sx, u_int *sy) override
	{
		*sx = wp_->sx;
		*sy = wp_->sy;
	}

	void
	bell() override
	{
		alerts_queue(wp_->window, WINDOW_BELL);
	}

	void
	alternate_on(grid_cell *gc, bool cursor) override
	{
		window_pane_alternate_on(wp_, gc, cursor);
	}

	void
	alternate_off(grid_cell *gc, bool cursor) override
	{
		window_pane_alternate_off(wp_, gc, cursor);
	}

	void focus_push() override { wp_->flags |= PANE_FOCUSPUSH; }
	void status_changed() override { server_status_window(wp_->window); }

	void
	palette_set(u_int n, int colour) override
	{
		window_pane_set_palette(wp_, n, colour);
	}

	void
	palette_unset(u_int n) override
	{
		window_pane_unset_palette(wp_, n);
	}

	void palette_reset() override { window_pane_reset_palette(wp_); }

	void
	default_colours(const char *style) override
	{
		// Both options take the same style, so the colours a program asks for do not depend on
		// whether its pane is the active one.
		options_set_style(wp_->options, "window-style", true, style);
		options_set_style(wp_->options, "window-active-style", true,
		    style);
		wp_->flags |= (PANE_REDRAW | PANE_STYLECHANGED);
	}

	bool
	allow_rename() override
	{
		return options_get_number(wp_->options, "allow-rename") != 0;
	}

	void
	rename_window(const char *name) override
	{
		window *w = wp_->window;

		// An empty name undoes an earlier rename: the window's own automatic-rename entry, which a
		// real name sets to 0 below, is removed. The present name is left as it is.
		if (*name == '\0') {
			options_entry *o = options_get_only(w->options,
			    "automatic-rename");
			if (o != nullptr)
				options_remove(o);
			return;
		}
		window_set_name(w, name);
		// Left on, automatic renaming could replace the name the program has just chosen.
		options_set_number(w->options, "automatic-rename", 0);
		server_status_window(w);
	}

	bool
	clipboard_allowed() override
	{
		// Only the value 2 lets a program through; 0 and 1 both refuse.
		return options_get_number(global_options, "set-clipboard") == 2;
	}

	bool
	paste_top(std::string *data) override
	{
		paste_buffer *pb = paste_get_top(nullptr);
		// With no paste buffer, data keeps what it held, so the caller must look at the result
		// first.
		if (pb == nullptr)
			return false;
		size_t size;
		const char *buf = paste_buffer_data(pb, &size);
		data->assign(buf, size);
		return true;
	}

	void
	clipboard_set(const u_char *data, size_t len) override
	{
		notify_pane("pane-set-clipboard", wp_);
		// The text comes with a length and need not end in a NUL, so the string is built from
		// both.
		paste_add(nullptr, std::string((const char *)data, len));
	}

private:
	window_pane *wp_;
};

} // namespace

// The caller owns the result and must stop using it once the pane is gone.
std::unique_ptr<input_pane>
window_pane_make_input(window_pane *wp)
{
	return std::make_unique<window_pane_input>(wp);
}
