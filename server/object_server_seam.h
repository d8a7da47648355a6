// What the object model needs from pieces that land later: mouse drags.
// The function stands in for one call of the later piece and is replaced by
// it; until then it does the least that is right.
#pragma once

struct client;
struct mouse_event;

// The drag-update callback of the client's terminal, run for each step of
// a mouse drag; null to stop following the drag.
using object_seam_drag_cb = void (*)(client *, mouse_event *);
void object_seam_tty_set_drag_update(client *c, object_seam_drag_cb cb);
// The drag-release callback, run when the button goes up.
void object_seam_tty_set_drag_release(client *c, object_seam_drag_cb cb);
