// The server's record of one connected client process.
//
// A client is created when a connection is accepted and lives until its
// connection is lost and the last reference to it is dropped
// (server_client_unref); the record is then freed on the next event-loop
// turn, so it stays valid for the rest of the current one. The record owns
// its peer and its file streams; sessions are not owned.
//
// The client flags are shared with the client process, which sends its
// start-up flags in MSG_IDENTIFY_FLAGS.
#pragma once

#include <cstdint>
#include <map>
#include <string>

struct client_file;
struct cmdq_list;
struct peer;
struct session;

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

constexpr uint32_t CLIENT_REDRAW_ALL = CLIENT_REDRAW_WINDOW |
    CLIENT_REDRAW_STATUS | CLIENT_REDRAW_BORDERS |
    CLIENT_REDRAW_STATUS_ALWAYS | CLIENT_REDRAW_OVERLAY;
constexpr uint32_t CLIENT_NOKEYS = CLIENT_DEAD | CLIENT_SUSPENDED |
    CLIENT_DETACHING;
constexpr uint32_t CLIENT_NODRAW = CLIENT_SUSPENDED | CLIENT_CONTROL;
constexpr uint32_t CLIENT_NOSTATUS = CLIENT_STATUS_OFF | CLIENT_CONTROL;

struct client {
	std::string name;
	struct peer *peer = nullptr;
	cmdq_list *queue = nullptr;
	int pid = 0;
	int retval = 0;
	std::string cwd;

	uint32_t flags = 0;
	struct session *session = nullptr;
	int references = 1;

	// File streams by number; each stream holds a reference on the client.
	std::map<int, client_file *> files;
};

void server_client_unref(client *c);
// The working directory for files and processes started for the client.
const char *server_client_get_cwd(client *c, session *s);
// A path made absolute against the client's working directory.
std::string server_client_get_path(client *c, const char *path);
