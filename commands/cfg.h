// Configuration files: command scripts read when the server gets its first
// client, and by source-file.
//
// The first identified client starts the loading (start_cfg): the -f file,
// or each default file that exists, is parsed and its commands queued on the
// global queue, while a waiting item holds the first client's own queue;
// "cfg_done", queued behind them all, marks the end and releases the client.
// Errors met on the way (files that cannot be read or parsed, commands that
// fail with no client) are collected as causes and shown afterwards. The
// module owns the causes and the -f path; the items it queues belong to
// their queues.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct client;
struct cmdq_item;
struct session;

extern int cfg_finished;
extern int cfg_started;	// the initial loading has begun (it begins once)
extern std::vector<std::string> cfg_causes;
extern client *cfg_client;

void set_cfg_file(const char *path);
void start_cfg(client *c);

// Loads one file and queues its commands after item (on the global queue
// when item is null); new_item, when not null, receives the last item
// queued. Returns 0, or -1 when the file could not be read or parsed (a
// cause has been added).
int load_cfg(const char *path, client *c, cmdq_item *item, int flags,
    cmdq_item **new_item);
// The same for contents already read; path is for messages only.
int load_cfg_from_buffer(std::string_view buf, const char *path, client *c,
    cmdq_item *item, int flags, cmdq_item **new_item);

// Each build defines these two: loading the files at start-up (path is the
// -f file, or empty for the defaults; home may be null), and parsing one
// file's text and queueing its commands as load_cfg says.
void start_cfg_files(const std::string &path, const char *home, client *c);
int cfg_load_text(std::string_view buf, const char *path, client *c,
    cmdq_item *item, int flags, cmdq_item **new_item);

void cfg_add_cause(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
// Prints every cause to the item and forgets them.
void cfg_print_causes(cmdq_item *item);
// Shows every cause in the active pane of the session's current window and
// forgets them.
void cfg_show_causes(session *s);
