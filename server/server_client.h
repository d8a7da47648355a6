// The server's record of one connected client process.
//
// A client is created when a connection is accepted (or for the first
// connection of a freshly started server), filled by the identification
// messages, and then carries what the server knows about that client
// process: its terminal, its environment and working directory, its current
// session and key table, its command queue, its file streams and its message
// log. server_client_dispatch handles every message the client sends.
//
// Lifetime: the record lives until its connection is lost
// (server_client_lost, which ends its streams, flushes its queue and takes it
// out of clients) and the last reference is dropped (server_client_unref);
// it is then freed on the next event-loop turn, so a pointer taken during a
// turn stays valid for the rest of it. Command items, notifications and
// streams each hold a reference. The record owns its strings, environment,
// peer, queue and message log, and one reference on its key table; sessions
// are not owned.
//
// The client flags are shared with the client process, which sends its
// start-up flags in MSG_IDENTIFY_FLAGS.
#pragma once

#include "server/event_owner.h"
#include "terminal/status.h"
#include "terminal/status_prompt.h"
#include "terminal/tty.h"
#include "terminal/utf8.h"

#include <sys/time.h>
#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct client;
struct client_file;
struct window_pane;
struct cmdq_list;
struct environment;
struct imsg;
struct key_table;
struct peer;
struct session;
struct window;

constexpr uint32_t CLIENT_TERMINAL = 0x1;
constexpr uint32_t CLIENT_LOGIN = 0x2;
constexpr uint32_t CLIENT_EXIT = 0x4;
constexpr uint32_t CLIENT_REDRAW_WINDOW = 0x8;
constexpr uint32_t CLIENT_REDRAW_STATUS = 0x10;
constexpr uint32_t CLIENT_REPEAT = 0x20;
constexpr uint32_t CLIENT_SUSPENDED = 0x40;
constexpr uint32_t CLIENT_ATTACHED = 0x80;
constexpr uint32_t CLIENT_EXITED = 0x100;
constexpr uint32_t CLIENT_DEAD = 0x200;
constexpr uint32_t CLIENT_REDRAW_BORDERS = 0x400;
constexpr uint32_t CLIENT_READONLY = 0x800;
constexpr uint32_t CLIENT_DETACHING = 0x1000;
constexpr uint32_t CLIENT_CONTROL = 0x2000;
constexpr uint32_t CLIENT_CONTROL_CONTROL = 0x4000;
constexpr uint32_t CLIENT_FOCUSED = 0x8000;
constexpr uint32_t CLIENT_UTF8 = 0x10000;
constexpr uint32_t CLIENT_256COLOURS = 0x20000;
constexpr uint32_t CLIENT_IDENTIFIED = 0x40000;
constexpr uint32_t CLIENT_STATUS_FORCE = 0x80000;
constexpr uint32_t CLIENT_DOUBLE_CLICK = 0x100000;
constexpr uint32_t CLIENT_TRIPLE_CLICK = 0x200000;
constexpr uint32_t CLIENT_SIZE_SET = 0x400000;
constexpr uint32_t CLIENT_STATUS_OFF = 0x800000;
constexpr uint32_t CLIENT_REDRAW_STATUS_ALWAYS = 0x1000000;
constexpr uint32_t CLIENT_REDRAW_OVERLAY = 0x2000000;
constexpr uint32_t CLIENT_NO_OUTPUT = 0x4000000;
constexpr uint32_t CLIENT_IDENTIFY = 0x8000000;	// older build: pane numbers

constexpr uint32_t CLIENT_REDRAW_ALL = CLIENT_REDRAW_WINDOW |
    CLIENT_REDRAW_STATUS | CLIENT_REDRAW_BORDERS |
    CLIENT_REDRAW_STATUS_ALWAYS | CLIENT_REDRAW_OVERLAY;
constexpr uint32_t CLIENT_NOKEYS = CLIENT_DEAD | CLIENT_SUSPENDED |
    CLIENT_DETACHING;
constexpr uint32_t CLIENT_NODRAW = CLIENT_SUSPENDED | CLIENT_CONTROL;
constexpr uint32_t CLIENT_NOSTATUS = CLIENT_STATUS_OFF | CLIENT_CONTROL;

// The flags a client process may set for itself in MSG_IDENTIFY_FLAGS (its
// start-up flags); any other bit it sends is ignored.
constexpr uint32_t CLIENT_IDENTIFY_FLAGS = CLIENT_LOGIN | CLIENT_CONTROL |
    CLIENT_CONTROL_CONTROL | CLIENT_UTF8 | CLIENT_256COLOURS;

// One line of a client's message log.
struct message_entry {
	std::string msg;
	u_int msg_num;
	time_t msg_time;
};

struct key_event;
struct screen_redraw_ctx;

// An overlay over a client's terminal (a menu, the pane numbers): its draw
// callback; its key callback returns 0 when it used the key, 1 when it used
// it and the overlay ends, anything else to end the overlay and hand the
// key on to the bindings; its free callback.
using overlay_draw_cb = void (*)(client *, screen_redraw_ctx *);
using overlay_key_cb = int (*)(client *, key_event *);
using overlay_free_cb = void (*)(client *);

// A consumer of a client's relayed standard input.
using client_stdin_cb = void (*)(client *, int closed, void *);

struct client {
	std::string name;
	struct peer *peer = nullptr;
	cmdq_list *queue = nullptr;

	int pid = 0;
	int fd = -1;		// the terminal, -1 for none
	int retval = 0;		// the exit value sent with MSG_EXIT

	timeval creation_time = {};
	timeval activity_time = {};

	environment *environ = nullptr;

	std::string title;
	std::string cwd;
	std::string term;
	std::string ttyname;
	struct tty tty;

	// Bytes written to the terminal, dropped while its output was
	// blocked, and the size of the last full redraw.
	size_t written = 0;
	size_t discarded = 0;
	size_t redraw = 0;

	// The window the client pans over and its offsets, for a window
	// larger than the terminal.
	struct window *pan_window = nullptr;
	u_int pan_ox = 0;
	u_int pan_oy = 0;

	uint32_t flags = 0;
	key_table *keytable = nullptr;	// one reference held

	// Key repeat after a repeatable binding, and the double and triple
	// click detection.
	unique_event repeat_timer;
	unique_event click_timer;
	u_int click_button = 0;
	// Keys queued behind the client's commands, owned here until their
	// turn comes (a lost client's queue is flushed unrun).
	std::list<std::unique_ptr<key_event>> pending_keys;

	// The status line, the displayed message (none when none is shown)
	// and the log of every message.
	status_line status;
	std::optional<std::string> message_string;
	unique_event message_timer;
	u_int message_next = 0;
	std::list<message_entry> message_log;
	// Where the older build's window list starts: a status column plus
	// this is a column of the list.
	int wlmouse = 0;

	// The command prompt: prompt_string is unset while none is open. The
	// buffer and the saved text end with a character of size 0.
	std::optional<std::string> prompt_string;
	std::vector<utf8_data> prompt_buffer;
	size_t prompt_index = 0;
	prompt_input_cb prompt_inputcb = nullptr;
	prompt_free_cb prompt_freecb = nullptr;
	void *prompt_data = nullptr;
	uint32_t prompt_hindex = 0;
	int prompt_mode = 0;
	std::vector<utf8_data> prompt_saved;
	int prompt_flags = 0;

	// The overlay, present while overlay_draw is set.
	overlay_draw_cb overlay_draw = nullptr;
	overlay_key_cb overlay_key = nullptr;
	overlay_free_cb overlay_free = nullptr;
	void *overlay_data = nullptr;
	unique_event overlay_timer;

	// The older build's identify mode (CLIENT_IDENTIFY): its timer, and
	// what runs when it ends with the pane picked (null for none).
	unique_event identify_timer;
	void (*identify_callback)(client *, window_pane *) = nullptr;
	std::string identify_template;

	struct session *session = nullptr;
	struct session *last_session = nullptr;

	int references = 1;

	// File streams by number; each stream holds a reference on the client.
	std::map<int, client_file *> files;

	// The older build's standard-stream relay (the current build leaves
	// these unset): what waits to go to the client's standard output and
	// error, and what has come from its standard input. stderr_data is
	// stderr_own, or stdout_data itself for a control client. The consumer
	// of standard input is called with closed 1 once it has ended (or the
	// client is lost) and holds a reference on the client while set.
	unique_evbuffer stdin_data;
	unique_evbuffer stdout_data;
	unique_evbuffer stderr_own;
	evbuffer *stderr_data = nullptr;
	client_stdin_cb stdin_callback = nullptr;
	void *stdin_callback_data = nullptr;
	bool stdin_closed = false;

	std::list<client *>::iterator entry;	// in clients, while there

	client() = default;
	~client();
	client(const client &) = delete;
	client &operator=(const client &) = delete;
};

// Every client in creation order; a lost client is no longer here.
extern std::list<client *> clients;

client *server_client_create(int fd);
void server_client_dispatch(imsg *msg, void *arg);
void server_client_lost(client *c);
void server_client_unref(client *c);
// A message that breaks the protocol: the client's connection ends once
// what is queued for it has been written; the server goes on.
void server_client_bad(client *c, const char *text);
// Passes on control clients' waiting output, sends MSG_EXIT to every client
// asked to exit whose streams have drained, then services the clients and windows (redraw, terminal state, focus,
// pane resizes).
void server_client_loop();

// The parts of the loop's pass (server_client_loop.cpp): a client's
// redraw, held back while its terminal has output left, and its
// terminal's cursor and modes; the windows' focus reports, pane size
// changes and names.
void server_client_check_redraw(client *c);
void server_client_reset_state(client *c);
void server_client_check_windows();
void server_client_check_pane_focus(window_pane *wp);

// Pane size changes: sent at once, then settled by a 250 ms timer.
void server_client_start_resize_timer(window_pane *wp);
void server_client_resize_pane(window_pane *wp);
void server_client_resize_event(window_pane *wp);

// Puts an overlay over the client (cleared after delay milliseconds unless
// 0); clearing it calls its free callback and redraws the client.
void server_client_set_overlay(client *c, u_int delay,
    overlay_draw_cb drawcb, overlay_key_cb keycb, overlay_free_cb freecb,
    void *data);
void server_client_clear_overlay(client *c);

// Opens the client's terminal before it is attached: 0, or -1 with *cause.
int server_client_open(client *c, std::string *cause);
void server_client_detach(client *c, uint32_t msgtype);
void server_client_suspend(client *c);
void server_client_exec(client *c, const char *command);
void server_lock_client(client *c);
void server_lock_session(session *s);
void server_lock();
// Clients with a session that are not detaching.
u_int server_client_how_many();
// The working directory for files and processes started for the client.
const char *server_client_get_cwd(client *c, session *s);
// A path made absolute against the client's working directory.
std::string server_client_get_path(client *c, const char *path);
// Whether the client runs inside a pane of this server.
bool server_client_check_nested(client *c);
void server_client_add_message(client *c, const char *fmt, ...)
    __attribute__((format(printf, 2, 3)));
const char *server_client_get_key_table(client *c);
// name null means the client's default table.
void server_client_set_key_table(client *c, const char *name);
void server_client_update_latest(client *c);

// Key and mouse handling (server_client_key.cpp). handle_key takes a key
// read from the client's terminal: 1 when it queued the event (and owns
// it), 0 when it used or refused it (the caller frees it).
struct key_event;
int server_client_handle_key(client *c, key_event *event);
// Whether identify mode took the key (only the older build has the mode;
// server_client_key_current.cpp takes none).
bool server_client_identify_key(client *c, key_event *event);
void server_client_repeat_timer(int fd, short events, void *arg);
void server_client_click_timer(int fd, short events, void *arg);

// What a mouse report is, before where it happened is known.
enum class mouse_type { none, move, down, up, drag, wheel, double_click,
	triple_click };

// The click and drag state a mouse report is classified against; the
// classification updates it.
struct mouse_classify_state {
	uint32_t click_flags = 0;	// CLIENT_DOUBLE_CLICK, CLIENT_TRIPLE_CLICK
	u_int click_button = 0;
	// Keys queued behind the client's commands, owned here until their
	// turn comes (a lost client's queue is flushed unrun).
	std::list<std::unique_ptr<key_event>> pending_keys;
	bool click_timer_start = false;	// set when the click timer restarts
	int drag_flag = 0;
	bool drag_update = false;	// a drag-update callback is installed
	bool drag_end = false;		// set when a running drag ends here
};

// The type of a report, and the position and button it counts at; none
// for a drag step at the same place.
mouse_type server_client_mouse_type(const mouse_event &m,
    mouse_classify_state *st, u_int *x, u_int *y, u_int *b);
// The mouse key for a type at a place (move keys never carry
// modifiers), or KEYC_MOUSE when there is none.
key_code server_client_mouse_key(mouse_type type, key_mouse_place where,
    u_int b, mouse_classify_state *st);
