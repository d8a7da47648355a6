// The pane's pseudo-terminal: reading the program's output into the
// parser (and the pipe), noticing its end, and feeding a client's standard
// input into a pane that has no program.
#include "commands/cmd_queue.h"
#include "server/window_pane.h"

#include "server/ferl.h"
#include "server/file.h"
#include "server/log.h"
#include "server/proc.h"
#include "server/server_client.h"
#include "server/server_fn.h"
#include "server/window_pane_pipe.h"
#include "terminal/input.h"

#include <sys/ioctl.h>

#include <cerrno>
#include <unistd.h>

// Each byte goes to the pipe once, even when the parser leaves some in the
// buffer: the pipe offset counts the bytes of the buffer it has had.
void
window_pane_read(window_pane *wp)
{
	window_pane_event &ev = wp->event;

	if (wp->pipe_fd != -1 && ev.len > wp->pipe_offset) {
		window_pane_pipe_output(wp, ev.buf.get() + wp->pipe_offset,
		    ev.len - wp->pipe_offset);
	}

	log_debug("%%%u has %zu bytes", wp->id, ev.len);
	input_parse_buffer(wp->ictx, ev.buf.get(), ev.len);
	ev.len = 0;	// the parser takes everything
	wp->pipe_offset = ev.len;
}

// Reads once into what is left of the buffer, at most WINDOW_PANE_READ_MAX
// bytes, without parsing. Returns the bytes read, 0 at the end of the
// program's output (or an error), -1 when nothing is there now.
static ssize_t
window_pane_read_once(window_pane *wp)
{
	window_pane_event &ev = wp->event;
	size_t space = WINDOW_PANE_READ_MAX * WINDOW_PANE_READS - ev.len;
	if (space > WINDOW_PANE_READ_MAX)
		space = WINDOW_PANE_READ_MAX;
	ssize_t n = read(wp->fd, ev.buf.get() + ev.len, space);
	if (n == -1 && (errno == EAGAIN || errno == EINTR))
		return -1;
	if (n <= 0)
		return 0;
	ev.len += (size_t)n;
	return n;
}

// The pseudo-terminal is readable: take what is there, a few reads at most,
// and parse it in one go, so that the terminals showing the pane are drawn
// once for all of it (lines that scroll away in between are never sent). A
// short read is no sign that nothing more is there: the pseudo-terminal
// hands over its output in pieces, so the reads go on until one finds
// nothing.
static void
window_pane_read_callback(int, short, void *data)
{
	auto *wp = static_cast<window_pane *>(data);

	for (int i = 0; i < WINDOW_PANE_READS; i++) {
		ssize_t n = window_pane_read_once(wp);
		if (n == 0) {
			// The end: stop reading, as the buffered event did.
			if (wp->event.len != 0)
				window_pane_read(wp);
			event_del(wp->event.in.get());
			window_pane_exited(wp);
			return;
		}
		if (n == -1)
			break;
	}
	if (wp->event.len != 0)
		window_pane_read(wp);
}

void
window_pane_read_disable(window_pane *wp)
{
	if (wp->event.in != nullptr)
		event_del(wp->event.in.get());
}

void
window_pane_read_enable(window_pane *wp)
{
	if (wp->event.in != nullptr)
		event_add(wp->event.in.get(), nullptr);
}

void
window_pane_drain(window_pane *wp)
{
	if (wp->event.buf == nullptr)
		return;
	for (;;) {
		ssize_t n = window_pane_read_once(wp);
		if (wp->event.len == WINDOW_PANE_READ_MAX * WINDOW_PANE_READS ||
		    (n <= 0 && wp->event.len != 0))
			window_pane_read(wp);
		if (n <= 0)
			break;
	}
}

static void
window_pane_error_callback(bufferevent *, short, void *data)
{
	auto *wp = static_cast<window_pane *>(data);
	window_pane_exited(wp);
}

void
window_pane_exited(window_pane *wp)
{
	log_debug("%%%u error", wp->id);
	wp->flags |= PANE_EXITED;

	if (window_pane_destroy_ready(wp))
		server_destroy_pane(wp, 1);
}

bool
window_pane_destroy_ready(window_pane *wp)
{
	if (wp->pipe_fd != -1) {
		evbuffer *out = bufferevent_get_output(wp->pipe_event.get());
		if (evbuffer_get_length(out) != 0)
			return false;
		int n;
		if (ioctl(wp->fd, FIONREAD, &n) != -1 && n > 0)
			return false;
	}
	return (wp->flags & PANE_EXITED) != 0;
}

void
window_pane_set_event(window_pane *wp)
{
	if (wp->fd != -1)
		setblocking(wp->fd, 0);

	window_pane_event &ev = wp->event;
	ev.reset();
	ev.out.reset(bufferevent_socket_new(proc_event_base(), wp->fd, 0));
	if (ev.out == nullptr)
		fatalx("out of memory");
	bufferevent_setcb(ev.out.get(), nullptr, nullptr,
	    window_pane_error_callback, wp);
	bufferevent_enable(ev.out.get(), EV_WRITE);

	ev.in.reset(event_new(proc_event_base(), wp->fd, EV_READ | EV_PERSIST,
	    window_pane_read_callback, wp));
	if (ev.in == nullptr)
		fatalx("out of memory");
	event_add(ev.in.get(), nullptr);
	if (ev.buf == nullptr)
		ev.buf.reset(new u_char[WINDOW_PANE_READ_MAX * WINDOW_PANE_READS]);
}

// One client's standard input on its way into an empty pane. The pane is
// looked up by id each time: it may be gone.
struct window_pane_input_data {
	cmdq_item *item;	// null once released
	u_int wp;
};

static void
window_pane_input_callback(client *c, const char *, int error, int closed,
    evbuffer *buffer, void *data)
{
	auto *cdata = static_cast<window_pane_input_data *>(data);
	window_pane *wp = window_pane_find_by_id(cdata->wp);
	size_t len = evbuffer_get_length(buffer);

	// The waiting item and the client reference are released once: when
	// the pane goes the stream may still deliver data and will still
	// complete, and only its completion frees the record.
	if (cdata->item != nullptr && (wp == nullptr || closed || error != 0 ||
	    (c->flags & CLIENT_DEAD))) {
		if (wp == nullptr)
			c->flags |= CLIENT_EXIT;
		cmdq_continue(cdata->item);
		cdata->item = nullptr;
		server_client_unref(c);
	}
	if (cdata->item == nullptr) {
		evbuffer_drain(buffer, len);
		if (closed)
			delete cdata;
		return;
	}

	input_parse_buffer(wp->ictx, evbuffer_pullup(buffer, -1), len);
	evbuffer_drain(buffer, len);
}

int
window_pane_start_input(window_pane *wp, cmdq_item *item,
    std::string *cause)
{
	if (!(wp->flags & PANE_EMPTY)) {
		*cause = "pane is not empty";
		return -1;
	}
	client *c = cmdq_get_client(item);
	if (c == nullptr) {
		*cause = "no client";
		return -1;
	}

	auto *cdata = new window_pane_input_data{item, wp->id};
	c->references++;
	client_file_read(c, "-", window_pane_input_callback, cdata);
	return 0;
}
