// The command prompt: a one-line editor in a client's status area.
//
// A command opens the prompt with a prompt text, an initial input and a
// callback; while it is open the client's keys come here first
// (status_prompt_key). The line is edited with emacs keys, or vi keys when
// the session's "status-keys" is vi; Tab completes command, option, layout
// and alias names and -t/-s targets. A prompt can also take a single key,
// digits only, the name of the next key, or report every change
// (incremental).
//
// The prompt state lives in the client record (prompt_*); the prompt owns
// its texts and, through the free callback, the callback's data, which it
// releases when it closes. The history of entered lines is one per server,
// at most PROMPT_HISTORY lines, oldest first; it is read from the
// "history-file" after the configuration has loaded and written back, only
// readable by its owner and through a file renamed into place, when the
// server exits.
#pragma once

#include "commands/key_code.h"

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

struct client;
struct screen;

// The input callback gets the text (null when the prompt was cancelled) and
// whether the input is finished; it returns 0 to have the prompt closed.
using prompt_input_cb = int (*)(client *c, void *data, const char *text,
    int done);
using prompt_free_cb = void (*)(void *data);

constexpr int PROMPT_SINGLE = 0x1;
constexpr int PROMPT_NUMERIC = 0x2;
constexpr int PROMPT_INCREMENTAL = 0x4;
constexpr int PROMPT_NOFORMAT = 0x8;
constexpr int PROMPT_KEY = 0x10;

constexpr int PROMPT_ENTRY = 0;
constexpr int PROMPT_COMMAND = 1;

constexpr u_int PROMPT_HISTORY = 100;

void status_prompt_set(client *c, const char *msg, const char *input,
    prompt_input_cb inputcb, prompt_free_cb freecb, void *data, int flags);
void status_prompt_update(client *c, const char *msg, const char *input);
void status_prompt_clear(client *c);
// 0 when the key was used, 1 when the caller should handle it as if no
// prompt were open.
int status_prompt_key(client *c, key_code key);
// Draws prompt and input into the client's active status screen; whether
// anything changed.
bool status_prompt_redraw(client *c);
// The drawing itself: active is re-made at sx by lines (at least 1), its
// lines but the last copied from status, the prompt on the last line.
bool status_prompt_draw(client *c, screen *active, screen *status, u_int sx,
    u_int lines);

// The shared history, oldest first.
extern std::vector<std::string> status_prompt_hlist;
void status_prompt_add_history(const char *line);
// The history file from "history-file"; none when unset or unusable.
std::optional<std::string> status_prompt_history_path();
void status_prompt_load_history();
void status_prompt_save_history();

// What Tab makes of a word (none when nothing completes); c gives the
// session for window targets.
std::optional<std::string> status_prompt_complete(client *c,
    const std::string &word);
