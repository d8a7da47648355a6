// How the command language reports to the item it runs for, until the
// command queue (commands/cmd_queue.h) lands: these two functions stand in
// for cmdq_error and cmdq_print and are replaced by calls to them.
#pragma once

struct cmdq_item;

// Reports an error for the item (a status-line message, the client's
// standard error or a configuration cause, by where the item runs).
void cmd_queue_seam_error(cmdq_item *item, const char *text);
// Prints one line of output for the item.
void cmd_queue_seam_print(cmdq_item *item, const char *text);
