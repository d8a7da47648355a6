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

static void
window_pane_read_callback(bufferevent *, void *data)
{
	auto *wp = static_cast<window_pane *>(data);
	window_pane_read(wp, bufferevent_get_input(wp->event.get()));
}

void
window_pane_read(window_pane *wp, evbuffer *evb)
{
	size_t size = evbuffer_get_length(evb);

	// Each byte goes to the pipe once, even when the parser leaves some
	// in the buffer.
	if (wp->pipe_fd != -1 && size > wp->pipe_offset) {
		const u_char *data = evbuffer_pullup(evb, -1);
		window_pane_pipe_output(wp, data + wp->pipe_offset,
		    size - wp->pipe_offset);
	}

	log_debug("%%%u has %zu bytes", wp->id, size);
	input_parse(wp->ictx, evb);
	wp->pipe_offset = evbuffer_get_length(evb);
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

	wp->event.reset(bufferevent_socket_new(proc_event_base(), wp->fd, 0));
	if (wp->event == nullptr)
		fatalx("out of memory");
	bufferevent_setcb(wp->event.get(), window_pane_read_callback, nullptr,
	    window_pane_error_callback, wp);
	bufferevent_setwatermark(wp->event.get(), EV_READ, 0,
	    WINDOW_PANE_READ_MAX);
	bufferevent_enable(wp->event.get(), EV_READ | EV_WRITE);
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
