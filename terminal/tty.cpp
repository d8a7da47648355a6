// A client's terminal: life, raw mode and the output buffer.
#include "terminal/tty.h"

#include "server/build_texts.h"
#include "server/ferl.h"
#include "server/log.h"
#include "server/options.h"
#include "server/proc.h"
#include "server/server_client.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

int tty_log_fd = -1;

// How long output stays blocked before the rate is checked again.
constexpr long TTY_BLOCK_INTERVAL_USEC = 100000;

// The file is created in the working directory, one for each process ID. If the open fails the
// descriptor stays -1 and tty_add skips the copy.
void
tty_create_log()
{
	char name[64];
	snprintf(name, sizeof name, "ferl-out-%ld.log", (long)getpid());

	// Everything drawn on any terminal goes here: readable by the owner
	// only, and never through a link someone else planted.
	tty_log_fd = open(name, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW |
	    O_CLOEXEC, 0600);
	if (tty_log_fd != -1 && fcntl(tty_log_fd, F_SETFD, FD_CLOEXEC) == -1)
		fatal("fcntl failed");
}

// Fails without touching the tty if fd is not a terminal. Otherwise the whole record is reset,
// which neither closes an old descriptor nor frees an old description, so a tty in use must go
// through tty_close first.
int
tty_init(tty *tty, client *c, int fd, const char *term)
{
	if (!isatty(fd))
		return -1;
	*tty = {};
	tty->fd = fd;
	tty->c = c;
	tty->term_name = (term == nullptr || *term == '\0') ? "unknown" : term;
	tty->cstyle = 0;
	tty->ccolour.clear();
	tty->flags = 0;
	return 0;
}

void
tty_set_size(tty *tty, u_int sx, u_int sy, u_int xpixel, u_int ypixel)
{
	tty->sx = sx;
	tty->sy = sy;
	tty->xpixel = xpixel;
	tty->ypixel = ypixel;
}

// Falls back to 80x24 when the size is unknown or zero, which also keeps the divisions below from
// dividing by zero. The pixel sizes are for one cell: 800 pixels over 80 columns give 10.
void
tty_resize(tty *tty)
{
	u_int sx = 80, sy = 24, xpixel = 0, ypixel = 0;
	winsize ws;

	if (tty->fd != -1 && ioctl(tty->fd, TIOCGWINSZ, &ws) == 0 &&
	    ws.ws_col != 0 && ws.ws_row != 0) {
		sx = ws.ws_col;
		sy = ws.ws_row;
		xpixel = ws.ws_xpixel / sx;
		ypixel = ws.ws_ypixel / sy;
	}
	log_debug("%s: %s now %ux%u (%ux%u)", __func__,
	    tty->c != nullptr ? tty->c->name.c_str() : "", sx, sy, xpixel,
	    ypixel);
	tty_set_size(tty, sx, sy, xpixel, ypixel);
	tty_invalidate(tty);
}

// The terminal went away: the client ends as if it had lost it.
static void
tty_lost(tty *tty)
{
	// The flag test keeps a client already marked dead from being lost a second time.
	client *c = tty->c;
	if (c != nullptr && (~c->flags & CLIENT_DEAD))
		server_client_lost(c);
}

static void
tty_block_maybe_arm(tty *tty)
{
	timeval tv = { 0, TTY_BLOCK_INTERVAL_USEC };
	evtimer_add(tty->timer.get(), &tv);
}

// Runs at the end of each blocked interval. If less than about an eighth of a byte per cell was
// discarded meanwhile (under 241 bytes at 80x24), output resumes; otherwise the count restarts for
// another interval. What was dropped cannot be replayed, so the client is marked for a full redraw
// and the tracked state is invalidated.
static void
tty_timer_callback(int, short, void *arg)
{
	auto *tty = static_cast<struct tty *>(arg);
	client *c = tty->c;

	log_debug("%s: %zu discarded", c->name.c_str(), tty->discarded);
	c->flags |= CLIENT_REDRAW_ALL;
	c->discarded += tty->discarded;

	if (tty->discarded < (size_t)(tty->sx * tty->sy / 8 + 1)) {
		tty->flags &= ~TTY_BLOCK;
		tty_invalidate(tty);
		return;
	}
	tty->discarded = 0;
	tty_block_maybe_arm(tty);
}

// Bytes left after a write from which the terminal cannot keep up.
static size_t
tty_block_size(const tty *tty)
{
	// Eight bytes for each cell plus one: 15361 at 80x24.
	return (uint32_t)(tty->sx * tty->sy * 8 + 1);
}

// A terminal that takes nothing at all (a stalled connection) never gets
// as far as a write to be found behind: output piling up to this many
// times the size above blocks it too, rather than growing without bound.
constexpr size_t TTY_STALLED_FACTOR = 16;

// Drops what is pending and counts output instead of sending it until the
// block timer sees the rate fall.
static void
tty_block(tty *tty, size_t pending)
{
	client *c = tty->c;

	tty->flags |= TTY_BLOCK;
	log_debug("%s: can't keep up, %zu discarded", c->name.c_str(), pending);
	evbuffer_drain(tty->out.get(), pending);
	c->discarded += pending;
	tty->discarded = 0;
	tty_block_maybe_arm(tty);
}

// The write event is not persistent, so it has to be added again after each time it fires while
// bytes remain.
static void
tty_arm_write(tty *tty)
{
	if (tty->event_out != nullptr && (tty->flags & TTY_STARTED))
		event_add(tty->event_out.get(), nullptr);
}

static void
tty_write_callback(int fd, short, void *arg)
{
	auto *tty = static_cast<struct tty *>(arg);
	client *c = tty->c;
	size_t size = evbuffer_get_length(tty->out.get());

	int n = evbuffer_write(tty->out.get(), fd);
	if (n == -1) {
		// A full or interrupted write is tried again; any other error
		// means the terminal is gone.
		if (errno == EAGAIN || errno == EINTR) {
			tty_arm_write(tty);
			return;
		}
		tty_lost(tty);
		return;
	}
	log_debug("%s: wrote %d bytes (of %zu)", c->name.c_str(), n, size);

	// While redraw bytes are still owed, the check for falling behind is skipped, so that a large
	// redraw does not itself cause a block. With 5000 owed, a write of 4096 leaves 904.
	if (c->redraw > 0) {
		c->redraw = (size_t)n >= c->redraw ? 0 : c->redraw - n;
		log_debug("%s: waiting for redraw, %zu bytes left",
		    c->name.c_str(), c->redraw);
	} else {
		size_t pending = evbuffer_get_length(tty->out.get());
		if (pending >= tty_block_size(tty)) {
			if (tty->flags & TTY_BLOCK)
				return;
			tty_block(tty, pending);
			return;
		}
	}
	if (evbuffer_get_length(tty->out.get()) != 0)
		tty_arm_write(tty);
}

// Queues bytes for the write callback, or only counts them while the terminal is blocked.
void
tty_add(tty *tty, const char *buf, size_t len)
{
	if (tty->flags & TTY_BLOCK) {
		tty->discarded += len;
		return;
	}
	evbuffer_add(tty->out.get(), buf, len);
	size_t pending = evbuffer_get_length(tty->out.get());
	if (pending >= TTY_STALLED_FACTOR * tty_block_size(tty) &&
	    (tty->flags & TTY_STARTED)) {
		// The bytes just added are dropped with the rest of the buffer, so they are neither logged
		// nor counted as written.
		tty_block(tty, pending);
		return;
	}
	if (log_enabled())
		log_debug("%s: %.*s", tty->c->name.c_str(), (int)len, buf);
	tty->c->written += len;
	if (tty_log_fd != -1)
		(void)!write(tty_log_fd, buf, len);
	// Armed once: adding it again would cost more than the bytes.
	if ((tty->flags & TTY_STARTED) &&
	    !event_pending(tty->event_out.get(), EV_WRITE, nullptr))
		event_add(tty->event_out.get(), nullptr);
}

// If the terminal type cannot be used, the descriptor is closed too, by tty_close. The buffers
// must exist before tty_start_tty, which queues the first output.
int
tty_open(tty *tty, std::string *cause)
{
	tty->term = tty_term_find(tty->term_name.c_str(), tty->fd, cause);
	if (tty->term == nullptr) {
		tty_close(tty);
		return -1;
	}
	tty->flags &= ~(TTY_NOCURSOR | TTY_FREEZE | TTY_KEYTIMER | TTY_BLOCK);
	tty->flags |= TTY_OPENED;

	event_base *base = proc_event_base();
	tty->in.reset(evbuffer_new());
	tty->out.reset(evbuffer_new());
	if (tty->in == nullptr || tty->out == nullptr)
		fatalx("out of memory");
	tty->event_in.reset(event_new(base, tty->fd, EV_PERSIST | EV_READ,
	    tty_keys_read_callback, tty));
	tty->event_out.reset(event_new(base, tty->fd, EV_WRITE,
	    tty_write_callback, tty));
	tty->timer.reset(evtimer_new(base, tty_timer_callback, tty));

	tty_keys_build(tty);
	tty_start_tty(tty);
	return 0;
}

// Stops waiting for the terminal's replies: both are marked as received, whether or not they came.
static void
tty_start_timer_callback(int, short, void *arg)
{
	auto *tty = static_cast<struct tty *>(arg);
	log_debug("%s: start timer fired", tty->c->name.c_str());
	tty->flags |= (TTY_HAVEDA | TTY_HAVEDSR);
}

// Puts the terminal into raw mode and queues its setup sequences. It also runs on return from a
// suspend, when replies already marked as received are not asked for again.
void
tty_start_tty(tty *tty)
{
	client *c = tty->c;
	termios tio;

	// The settings found here are kept in tty->tio for tty_stop_tty to restore; the changes are
	// made on a copy.
	if (tty->fd != -1 && tcgetattr(tty->fd, &tty->tio) == 0) {
		setblocking(tty->fd, 0);
		if (tty->event_in != nullptr)
			event_add(tty->event_in.get(), nullptr);

		memcpy(&tio, &tty->tio, sizeof tio);
		tio.c_iflag &= ~(IXON | IXOFF | ICRNL | INLCR | IGNCR |
		    IMAXBEL | ISTRIP);
		tio.c_iflag |= IGNBRK;
		tio.c_oflag &= ~(OPOST | ONLCR | OCRNL | ONLRET);
		// With ISIG and ICANON off, keys such as Ctrl-C arrive as plain bytes, without raising
		// signals or waiting for a line end.
		tio.c_lflag &= ~(IEXTEN | ICANON | ECHO | ECHOE | ECHONL |
		    ECHOCTL | ECHOPRT | ECHOKE | ISIG);
		tio.c_cc[VMIN] = 1;
		tio.c_cc[VTIME] = 0;
		if (tcsetattr(tty->fd, TCSANOW, &tio) == 0)
			tcflush(tty->fd, TCIOFLUSH);
	}

	tty_putcode(tty, TTYC_SMCUP);
	tty_putcode(tty, TTYC_SMKX);
	tty_putcode(tty, TTYC_CLEAR);

	if (tty_acs_needed(tty)) {
		log_debug("%s: using capabilities for ACS", c->name.c_str());
		tty_putcode(tty, TTYC_ENACS);
	} else
		log_debug("%s: using UTF-8 for ACS", c->name.c_str());

	tty_putcode(tty, TTYC_CNORM);
	if (tty_term_has(tty->term, TTYC_KMOUS)) {
		tty_puts(tty, build_text.tty_mouse_reset);
	}

	if (tty_term_flag(tty->term, TTYC_XT)) {
		if (options_get_number(global_options, "focus-events")) {
			tty->flags |= TTY_FOCUS;
			tty_puts(tty, "\033[?1004h");
		}
		if (~tty->flags & TTY_HAVEDA)
			tty_puts(tty, "\033[c");
		if (~tty->flags & TTY_HAVEDSR)
			tty_puts(tty, "\033[1337n");
	} else
		tty->flags |= (TTY_HAVEDA | TTY_HAVEDSR);

	tty->start_timer.reset(evtimer_new(proc_event_base(),
	    tty_start_timer_callback, tty));
	timeval tv = { 1, 0 };
	evtimer_add(tty->start_timer.get(), &tv);

	// Until this flag is set, tty_add queues bytes without arming the write event; the next add
	// after it arms the event for all of them.
	tty->flags |= TTY_STARTED;
	tty_invalidate(tty);

	if (!tty->ccolour.empty())
		tty_force_cursor_colour(tty, "");

	tty->mouse_drag_flag = 0;
	tty->mouse_drag_update = nullptr;
	tty->mouse_drag_release = nullptr;
}

// Sends a capability outside the buffer when stopping.
static void
tty_raw_code(tty *tty, const char *s)
{
	if (*s != '\0')
		tty_raw(tty, s);
}

// Undoes tty_start_tty. The events are removed first, so the closing sequences cannot go through
// the buffer and are written directly with tty_raw. A second call returns at once.
void
tty_stop_tty(tty *tty)
{
	winsize ws;

	if (~tty->flags & TTY_STARTED)
		return;
	tty->flags &= ~TTY_STARTED;

	tty->start_timer.reset();
	if (tty->timer != nullptr)
		evtimer_del(tty->timer.get());
	// The block timer was just removed, so nothing else would lift the block.
	tty->flags &= ~TTY_BLOCK;
	if (tty->event_in != nullptr)
		event_del(tty->event_in.get());
	if (tty->event_out != nullptr)
		event_del(tty->event_out.get());

	// Be flexible about the terminal having gone: stop here if so.
	if (ioctl(tty->fd, TIOCGWINSZ, &ws) == -1)
		return;
	if (tcsetattr(tty->fd, TCSANOW, &tty->tio) == -1)
		return;

	const tty_term *term = tty->term;
	// Scrolling covers the full screen again: rows 0 to 23 on a terminal of 24 rows.
	tty_raw_code(tty, tty_term_string2(term, TTYC_CSR, 0, ws.ws_row - 1));
	if (tty_acs_needed(tty))
		tty_raw_code(tty, tty_term_string(term, TTYC_RMACS));
	tty_raw_code(tty, tty_term_string(term, TTYC_SGR0));
	tty_raw_code(tty, tty_term_string(term, TTYC_RMKX));
	tty_raw_code(tty, tty_term_string(term, TTYC_CLEAR));
	// The cursor shape is reset only if it was changed, with the terminal's own reset if it has
	// one, else with style 0.
	if (tty_term_has(term, TTYC_SS) && tty->cstyle != 0) {
		if (tty_term_has(term, TTYC_SE))
			tty_raw_code(tty, tty_term_string(term, TTYC_SE));
		else
			tty_raw_code(tty, tty_term_string1(term, TTYC_SS, 0));
	}
	if (tty->mode & MODE_BRACKET_PASTE)
		tty_raw(tty, "\033[?2004l");
	if (!tty->ccolour.empty())
		tty_raw_code(tty, tty_term_string(term, TTYC_CR));
	tty_raw_code(tty, tty_term_string(term, TTYC_CNORM));
	if (tty_term_has(term, TTYC_KMOUS)) {
		tty_raw(tty, build_text.tty_mouse_reset);
	}
	if (tty_term_flag(term, TTYC_XT) && (tty->flags & TTY_FOCUS)) {
		tty->flags &= ~TTY_FOCUS;
		tty_raw(tty, "\033[?1004l");
	}
	if (tty_term_features(tty) & TERM_DECSLRM)
		tty_raw(tty, "\033[?69l");
	tty_raw_code(tty, tty_term_string(term, TTYC_RMCUP));

	setblocking(tty->fd, 1);
}

// May be called at any stage, even after a failed tty_open, since each part is released only if
// present. Stopping comes before freeing because it still needs the description and the events.
void
tty_close(tty *tty)
{
	tty->key_timer.reset();
	tty->flags &= ~TTY_KEYTIMER;
	tty_stop_tty(tty);

	if (tty->flags & TTY_OPENED) {
		tty->event_in.reset();
		tty->event_out.reset();
		tty->timer.reset();
		tty->start_timer.reset();
		tty->in.reset();
		tty->out.reset();
		tty_keys_free(tty);
		tty_term_free(tty->term);
		tty->term = nullptr;
		tty->flags &= ~TTY_OPENED;
	}
	if (tty->fd != -1) {
		// The descriptor is the client's terminal: it goes too.
		if (tty->c != nullptr && tty->c->fd == tty->fd)
			tty->c->fd = -1;
		// The client's copy of the number is cleared above, so it cannot later refer to an
		// unrelated descriptor that reuses it.
		close(tty->fd);
		tty->fd = -1;
	}
}

void
tty_free(tty *tty)
{
	tty_close(tty);
	tty->term_name.clear();
	tty->ccolour.clear();
}

// Features are added to those already known, not replaced. If left and right margins are among
// them, margin mode is switched on; tty_stop_tty switches it off.
void
tty_set_type(tty *tty, int flags)
{
	tty->term_flags |= flags;
	if (tty->term != nullptr && (tty_term_features(tty) & TERM_DECSLRM))
		tty_puts(tty, "\033[?69h");
}

// Makes at most five writes, pausing 100 microseconds after a partial or refused one, so a stuck
// terminal cannot hold up the server. Whatever is left after that is dropped.
void
tty_raw(tty *tty, const char *s)
{
	size_t left = strlen(s);
	for (int i = 0; i < 5; i++) {
		ssize_t n = write(tty->fd, s, left);
		if (n >= 0) {
			s += n;
			left -= n;
			if (left == 0)
				break;
		} else if (errno != EAGAIN)
			return;
		usleep(100);
	}
}
