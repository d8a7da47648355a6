/*
 * Asks a client for one or more answers and runs a command template with them filled in. The exec
 * function builds the state on the heap, shows the first prompt and returns at once; the callback
 * then receives the answers. Each finished answer fills one placeholder, after which the callback
 * either shows the next prompt with the same state or runs the completed template. The state goes
 * to the prompt along with the function that frees it.
 */
#include "commands/cmd.h"
#include "commands/cmd_table.h"

#include "commands/args.h"
#include "commands/cmd_parse.h"
#include "commands/cmd_queue.h"
#include "server/server_client.h"
#include "terminal/status_prompt.h"

#include <string>
#include <string_view>

static cmd_retval cmd_command_prompt_exec(cmd *, cmdq_item *);

const cmd_entry cmd_command_prompt_entry = {
	.name = "command-prompt",
	.alias = nullptr,

	.args = { "1kiI:Np:t:", 0, 1 },
	.usage = "[-1kiN] [-I inputs] [-p prompts] [-t target-client] [template]",

	.flags = 0,
	.exec = cmd_command_prompt_exec,
};

// A chain of prompts: each answer fills its placeholder of the template,
// and the last one runs it.
struct cmd_command_prompt_cdata {
	int flags = 0;

	std::string inputs;
	size_t next_input = 0;	// npos when none is left

	std::string prompts;
	size_t next_prompt = 0;

	std::string template_;
	// Number of the placeholder the next answer fills: the first answer replaces %1, the second
	// %2.
	int idx = 1;
};

// The next comma-separated field of text from *pos; none when *pos is npos.
static std::optional<std::string>
cmd_command_prompt_field(const std::string &text, size_t *pos)
{
	// Fields of "a,b": "a" leaves *pos at 2, "b" leaves it at npos, and the next call gives none.
	// An empty text still gives one empty field.
	if (*pos == std::string::npos)
		return std::nullopt;
	size_t comma = text.find(',', *pos);
	std::string field = text.substr(*pos, comma == std::string::npos ?
	    std::string::npos : comma - *pos);
	*pos = comma == std::string::npos ? std::string::npos : comma + 1;
	return field;
}

// Returns 0 to let the prompt close and 1 to keep the one now on the client, be it the next of the
// chain or one opened by the template.
static int
cmd_command_prompt_callback(client *c, void *data, const char *s, int done)
{
	auto *cdata = static_cast<cmd_command_prompt_cdata *>(data);

	if (s == nullptr)
		return 0;
	// An incremental prompt has already run the template while the text was being typed, so
	// finishing it runs nothing more.
	if (done && (cdata->flags & PROMPT_INCREMENTAL))
		return 0;

	// The result is stored only for a finished answer. Unfinished calls leave the stored template
	// alone, so each starts again with its placeholder still in place.
	std::string new_template = cmd_template_replace(
	    cdata->template_.c_str(), s, cdata->idx);
	if (done)
		cdata->template_ = new_template;

	if (done) {
		std::optional<std::string> prompt = cmd_command_prompt_field(
		    cdata->prompts, &cdata->next_prompt);
		if (prompt.has_value()) {
			std::optional<std::string> input =
			    cmd_command_prompt_field(cdata->inputs,
			    &cdata->next_input);
			std::string text = *prompt + " ";
			status_prompt_update(c, text.c_str(),
			    input.has_value() ? input->c_str() : "");
			cdata->idx++;
			return 1;
		}
	}

	cmd_parse_and_append(new_template.c_str(), c);

	// A command of the template may have opened a new prompt.
	if (c->prompt_inputcb != cmd_command_prompt_callback)
		return 1;
	return 0;
}

static void
cmd_command_prompt_free(void *data)
{
	delete static_cast<cmd_command_prompt_cdata *>(data);
}

static cmd_retval
cmd_command_prompt_exec(cmd *self, cmdq_item *item)
{
	const args *a = self->args.get();

	client *tc = cmd_find_client(item, args_get(a, 't'), false);
	if (tc == nullptr)
		return CMD_RETURN_ERROR;
	// A prompt already on the client stays, and the new one is dropped without an error. The test
	// comes before the allocation, so there is nothing to free.
	if (tc->prompt_string.has_value())
		return CMD_RETURN_NORMAL;

	auto *cdata = new cmd_command_prompt_cdata;
	cdata->template_ = a->argv.empty() ? "%1" : a->argv[0];

	const char *prompts = args_get(a, 'p');
	std::optional<std::string> prompt;
	if (prompts != nullptr) {
		cdata->prompts = prompts;
		// next_prompt starts at 0, so a first field exists even for an empty -p, and prompt can be
		// dereferenced unchecked.
		prompt = cmd_command_prompt_field(cdata->prompts,
		    &cdata->next_prompt);
		*prompt += " ";
	} else {
		if (!a->argv.empty()) {
			// The template "split-window -h" gives the prompt "(split-window) ". The cut at a
			// space or comma also keeps commas out, so the field call below returns the text
			// whole.
			std::string_view t = a->argv[0];
			cdata->prompts = "(" +
			    std::string(t.substr(0, t.find_first_of(" ,"))) +
			    ") ";
		} else
			cdata->prompts = ":";
		prompt = cmd_command_prompt_field(cdata->prompts,
		    &cdata->next_prompt);
	}

	std::optional<std::string> input;
	const char *inputs = args_get(a, 'I');
	if (inputs != nullptr) {
		cdata->inputs = inputs;
		input = cmd_command_prompt_field(cdata->inputs,
		    &cdata->next_input);
	} else
		cdata->next_input = std::string::npos;

	// One flag at most takes effect, in this order: -1 together with -i gives a single-key prompt.
	if (args_has(a, '1'))
		cdata->flags |= PROMPT_SINGLE;
	else if (args_has(a, 'N'))
		cdata->flags |= PROMPT_NUMERIC;
	else if (args_has(a, 'i'))
		cdata->flags |= PROMPT_INCREMENTAL;
	else if (args_has(a, 'k'))
		cdata->flags |= PROMPT_KEY;

	status_prompt_set(tc, prompt->c_str(),
	    input.has_value() ? input->c_str() : nullptr,
	    cmd_command_prompt_callback, cmd_command_prompt_free, cdata,
	    cdata->flags);
	return CMD_RETURN_NORMAL;
}
