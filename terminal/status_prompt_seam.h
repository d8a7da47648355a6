// What the command prompt needs from the status line and the client's
// terminal until those pieces land: each function stands in for one call and
// becomes it (status_push_screen, status_pop_screen, status_message_clear,
// the terminal's TTY_FREEZE and TTY_NOCURSOR flags, and the client's active
// and status screens).
#pragma once

struct client;
struct screen;

void status_prompt_seam_push_screen(client *c);
void status_prompt_seam_pop_screen(client *c);
void status_prompt_seam_message_clear(client *c);
// Freezes the terminal and hides its cursor, or undoes both.
void status_prompt_seam_freeze(client *c, bool freeze);
// The screen drawn in the status area and the status screen; false while
// clients have none.
bool status_prompt_seam_screens(client *c, screen **active, screen **status);
