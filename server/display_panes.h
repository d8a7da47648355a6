// The pane numbers over a client's terminal (display-panes): every visible
// pane of the client's current window shows its index, in big digits when
// the pane is large enough and as text otherwise, in "display-panes-colour"
// ("display-panes-active-colour" for the active pane). Pressing a digit runs
// a command template with the chosen pane's id; any other key closes the
// numbers and then acts as usual.
//
// The numbers are a client overlay: they stay until a key, the delay or
// anything else that clears the client's overlay. The overlay owns its
// state; freeing it lets a waiting command queue item continue.
#pragma once

#include <sys/types.h>

#include <string>

struct args;
struct client;
struct cmdq_item;
struct key_event;
struct screen_redraw_ctx;
struct window_pane;

// Puts the numbers over c for delay milliseconds (0: until a key). item,
// when not null, is continued once the numbers go away; template_ has
// "%%" replaced by the chosen pane ("%<id>").
void display_panes_start(client *c, cmdq_item *item, u_int delay,
    const char *template_);

// The overlay's callbacks, for the redraw and the key handling.
void display_panes_draw(client *c, screen_redraw_ctx *ctx);
int display_panes_key(client *c, key_event *event);

// Shared with the older build's identify mode: one pane's number drawn as
// the overlay draws it; the template run for a chosen pane; the delay of
// -d (or "display-panes-time" of c's session): false, with the error
// reported, when -d is not a number of milliseconds.
void display_panes_draw_pane(screen_redraw_ctx *ctx, window_pane *wp);
void display_panes_run(client *c, const std::string &template_,
    window_pane *wp);
bool display_panes_delay(cmdq_item *item, const args *a, client *c,
    u_int *delay);
