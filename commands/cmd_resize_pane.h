// Resizing panes by dragging a border with the mouse.
//
// resize-pane -M installs cmd_resize_pane_mouse_update as the client
// terminal's drag-update callback; key handling then calls it with each
// step of the drag. It moves the border that was under the mouse's last
// position by as far as the mouse moved since, and stops following the drag
// once the mouse is over no window.
#pragma once

struct client;
struct mouse_event;

void cmd_resize_pane_mouse_update(client *c, mouse_event *m);
