// The piece of select-pane in which the two builds differ.
#pragma once

struct cmdq_item;
struct window_pane;

// Readies wp's window before select-pane makes wp, a pane other than the
// active one, active: true to go on, false once the failure is reported.
bool cmd_select_pane_reveal(cmdq_item *item, window_pane *wp);
