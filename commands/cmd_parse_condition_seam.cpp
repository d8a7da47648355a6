/*
 * Tests the unexpanded word literally, so "00" and "#{x}" are both true.
 */
#include "commands/cmd_parse_condition_seam.h"

bool
cmd_parse_condition_seam(const std::string &word, const cmd_parse_input *)
{
	return !word.empty() && word != "0";
}
