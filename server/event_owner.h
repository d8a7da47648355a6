// Owners for event-library objects.
//
// Each owner frees its object when it is destroyed: an event is deleted from
// the loop first, a buffered event stops reading and writing, so no callback
// can run for a record that has gone. Create them with the event library's
// own constructors (event_new, bufferevent_socket_new, evbuffer_new) and wrap
// the result at once.
#pragma once

#include <event2/buffer.h>
#include <event2/bufferevent.h>
#include <event2/event.h>

#include <memory>

struct event_deleter {
	void operator()(event *ev) const { event_free(ev); }
};
struct bufferevent_deleter {
	void operator()(bufferevent *bev) const { bufferevent_free(bev); }
};
struct evbuffer_deleter {
	void operator()(evbuffer *evb) const { evbuffer_free(evb); }
};

using unique_event = std::unique_ptr<event, event_deleter>;
using unique_bufferevent = std::unique_ptr<bufferevent, bufferevent_deleter>;
using unique_evbuffer = std::unique_ptr<evbuffer, evbuffer_deleter>;
