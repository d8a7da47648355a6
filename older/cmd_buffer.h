// The older build's entries of the buffer commands that read or write a
// client's standard streams: load-buffer takes standard input through the
// relay's consumer; save-buffer and show-buffer write "-" to the relay, or
// show it in view mode for an attached client. Files are opened by the
// server itself.
#pragma once

struct cmd_entry;

extern const cmd_entry cmd_load_buffer_entry_older;
extern const cmd_entry cmd_save_buffer_entry_older;
extern const cmd_entry cmd_show_buffer_entry_older;
