// The older build's own entry records for commands whose template, bounds,
// usage or flags differ from the current ones. Each runs the current
// command's exec: the commands behave the same, they only take fewer flags
// or other targets. older/cmd_table.cpp lists them in place of the current
// records.
#pragma once

#include "commands/cmd.h"

// Runs self through the exec of the current record of the same command.
template <const cmd_entry &current>
cmd_retval
cmd_exec_current(cmd *self, cmdq_item *item)
{
	return current.exec(self, item);
}

// Clients, prompts, keys and configuration.
extern const cmd_entry cmd_attach_session_entry_older;
extern const cmd_entry cmd_bind_key_entry_older;
extern const cmd_entry cmd_command_prompt_entry_older;
extern const cmd_entry cmd_display_message_entry_older;
extern const cmd_entry cmd_list_commands_entry_older;
extern const cmd_entry cmd_list_keys_entry_older;
extern const cmd_entry cmd_refresh_client_entry_older;
extern const cmd_entry cmd_source_file_entry_older;
extern const cmd_entry cmd_switch_client_entry_older;

// Sessions, windows, choosers and options.
extern const cmd_entry cmd_choose_buffer_entry_older;
extern const cmd_entry cmd_choose_client_entry_older;
extern const cmd_entry cmd_choose_tree_entry_older;
extern const cmd_entry cmd_find_window_entry_older;
extern const cmd_entry cmd_new_session_entry_older;
extern const cmd_entry cmd_new_window_entry_older;
extern const cmd_entry cmd_respawn_window_entry_older;
extern const cmd_entry cmd_rotate_window_entry_older;
extern const cmd_entry cmd_select_layout_entry_older;
extern const cmd_entry cmd_set_option_entry_older;
extern const cmd_entry cmd_show_options_entry_older;

// Panes.
extern const cmd_entry cmd_capture_pane_entry_older;
extern const cmd_entry cmd_copy_mode_entry_older;
extern const cmd_entry cmd_join_pane_entry_older;
extern const cmd_entry cmd_kill_pane_entry_older;
extern const cmd_entry cmd_last_pane_entry_older;
extern const cmd_entry cmd_move_pane_entry_older;
extern const cmd_entry cmd_pipe_pane_entry_older;
extern const cmd_entry cmd_respawn_pane_entry_older;
extern const cmd_entry cmd_select_pane_entry_older;
extern const cmd_entry cmd_send_keys_entry_older;
extern const cmd_entry cmd_split_window_entry_older;
extern const cmd_entry cmd_swap_pane_entry_older;
