// What the command prompt needs from the status line until it lands: each
// function stands in for one call and becomes it (status_push_screen,
// status_pop_screen, status_message_clear, and the client's active and status
// screens).
#pragma once

struct client;
struct screen;

void status_prompt_seam_push_screen(client *c);
void status_prompt_seam_pop_screen(client *c);
void status_prompt_seam_message_clear(client *c);
// The screen drawn in the status area and the status screen; false while
// clients have none.
bool status_prompt_seam_screens(client *c, screen **active, screen **status);
