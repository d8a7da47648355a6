// The parser's states and its ESC and CSI tables. Data only: the handlers
// are in the input_*.cpp files by family.
#include "terminal/input.h"

#include "server/log.h"

#include <cstring>

// The tables below point at states that are defined after them, and those states point back at the
// tables, so the states are declared first. The extern also settles linkage: a const object at
// namespace scope would otherwise be private to this file.
extern const input_state input_state_esc_enter;
extern const input_state input_state_esc_intermediate;
extern const input_state input_state_csi_enter;
extern const input_state input_state_csi_parameter;
extern const input_state input_state_csi_intermediate;
extern const input_state input_state_csi_ignore;
extern const input_state input_state_dcs_enter;
extern const input_state input_state_dcs_parameter;
extern const input_state input_state_dcs_intermediate;
extern const input_state input_state_dcs_handler;
extern const input_state input_state_dcs_escape;
extern const input_state input_state_dcs_ignore;
extern const input_state input_state_osc_string;
extern const input_state input_state_apc_string;
extern const input_state input_state_rename_string;
extern const input_state input_state_consume_st;

// The rows every state but dcs_handler and dcs_escape begins with.
#define INPUT_STATE_ANYWHERE						\
	{ 0x18, 0x18, input_c0_dispatch, &input_state_ground },		\
	{ 0x1a, 0x1a, input_c0_dispatch, &input_state_ground },		\
	{ 0x1b, 0x1b, nullptr, &input_state_esc_enter }

// The scan in input_byte_table_fill stops at a first of -1, so each table must end with this row
// or the scan runs off the array.
#define INPUT_END { -1, -1, nullptr, nullptr }

// C0 controls other than CAN, SUB and ESC, with a handler (or none).
#define INPUT_C0(handler)						\
	{ 0x00, 0x17, handler, nullptr },				\
	{ 0x19, 0x19, handler, nullptr },				\
	{ 0x1c, 0x1f, handler, nullptr }

// Stays in ground for all but ESC: no other row names a different state. Like the other tables, it
// has to give each of the 256 byte values a row, even if the row does nothing, because a gap is
// fatal at start-up.
static const input_transition input_state_ground_table[] = {
	INPUT_STATE_ANYWHERE,
	INPUT_C0(input_c0_dispatch),
	{ 0x20, 0x7e, input_print, nullptr },
	{ 0x7f, 0x7f, nullptr, nullptr },
	{ 0x80, 0xff, input_top_bit_set, nullptr },
	INPUT_END
};

// The byte after ESC either completes a short sequence or picks the state for a longer one: [ for
// CSI, P for DCS, ] for OSC, _ for APC, k for a rename, X and ^ for strings that are thrown away.
// Backslash is dispatched like an ordinary escape because most string states already leave on the
// ESC of their terminator: in ESC ] text ESC backslash, the second ESC leads from osc_string to
// here.
static const input_transition input_state_esc_enter_table[] = {
	INPUT_STATE_ANYWHERE,
	INPUT_C0(input_c0_dispatch),
	{ 0x20, 0x2f, input_intermediate, &input_state_esc_intermediate },
	{ 0x30, 0x4f, input_esc_dispatch, &input_state_ground },
	{ 0x50, 0x50, nullptr, &input_state_dcs_enter },
	{ 0x51, 0x57, input_esc_dispatch, &input_state_ground },
	{ 0x58, 0x58, nullptr, &input_state_consume_st },
	{ 0x59, 0x59, input_esc_dispatch, &input_state_ground },
	{ 0x5a, 0x5a, input_esc_dispatch, &input_state_ground },
	{ 0x5b, 0x5b, nullptr, &input_state_csi_enter },
	{ 0x5c, 0x5c, input_esc_dispatch, &input_state_ground },
	{ 0x5d, 0x5d, nullptr, &input_state_osc_string },
	{ 0x5e, 0x5e, nullptr, &input_state_consume_st },
	{ 0x5f, 0x5f, nullptr, &input_state_apc_string },
	{ 0x60, 0x6a, input_esc_dispatch, &input_state_ground },
	{ 0x6b, 0x6b, nullptr, &input_state_rename_string },
	{ 0x6c, 0x7e, input_esc_dispatch, &input_state_ground },
	{ 0x7f, 0xff, nullptr, nullptr },
	INPUT_END
};

// Reached once an intermediate has been seen. In ESC ( 0 the parenthesis (0x28) leads here and the
// 0 (0x30) is dispatched, to be looked up as '0' with "(". Bytes such as [ or P that open a longer
// sequence straight after ESC are plain final characters here.
static const input_transition input_state_esc_intermediate_table[] = {
	INPUT_STATE_ANYWHERE,
	INPUT_C0(input_c0_dispatch),
	{ 0x20, 0x2f, input_intermediate, nullptr },
	{ 0x30, 0x7e, input_esc_dispatch, &input_state_ground },
	{ 0x7f, 0xff, nullptr, nullptr },
	INPUT_END
};

// The markers < = > ? (0x3c to 0x3f) are taken only as the first byte after the bracket, and they
// go in with the intermediates. That is why ESC [ ? 2 5 h is looked up as 'h' with "?" and not as
// plain 'h'.
static const input_transition input_state_csi_enter_table[] = {
	INPUT_STATE_ANYWHERE,
	INPUT_C0(input_c0_dispatch),
	{ 0x20, 0x2f, input_intermediate, &input_state_csi_intermediate },
	{ 0x30, 0x3b, input_parameter, &input_state_csi_parameter },
	{ 0x3c, 0x3f, input_intermediate, &input_state_csi_parameter },
	{ 0x40, 0x7e, input_csi_dispatch, &input_state_ground },
	{ 0x7f, 0xff, nullptr, nullptr },
	INPUT_END
};

// A marker that comes after a parameter makes the sequence malformed, so the rest of it goes to
// csi_ignore. The colon (0x3a) is accepted as parameter text here, while the DCS states refuse it.
static const input_transition input_state_csi_parameter_table[] = {
	INPUT_STATE_ANYWHERE,
	INPUT_C0(input_c0_dispatch),
	{ 0x20, 0x2f, input_intermediate, &input_state_csi_intermediate },
	{ 0x30, 0x3b, input_parameter, nullptr },
	{ 0x3c, 0x3f, nullptr, &input_state_csi_ignore },
	{ 0x40, 0x7e, input_csi_dispatch, &input_state_ground },
	{ 0x7f, 0xff, nullptr, nullptr },
	INPUT_END
};

// Parameters may not follow an intermediate. ESC [ 2 space q passes through csi_parameter at the
// 2, comes here at the space and is dispatched at the q; another digit after the space would lead
// to csi_ignore.
static const input_transition input_state_csi_intermediate_table[] = {
	INPUT_STATE_ANYWHERE,
	INPUT_C0(input_c0_dispatch),
	{ 0x20, 0x2f, input_intermediate, nullptr },
	{ 0x30, 0x3f, nullptr, &input_state_csi_ignore },
	{ 0x40, 0x7e, input_csi_dispatch, &input_state_ground },
	{ 0x7f, 0xff, nullptr, nullptr },
	INPUT_END
};

// Swallows a malformed sequence up to and including its final byte, which returns to ground
// without a handler. Going back to ground at the bad byte instead would print the tail of the
// sequence as text. Control characters inside it still take effect.
static const input_transition input_state_csi_ignore_table[] = {
	INPUT_STATE_ANYWHERE,
	INPUT_C0(input_c0_dispatch),
	{ 0x20, 0x3f, nullptr, nullptr },
	{ 0x40, 0x7e, nullptr, &input_state_ground },
	{ 0x7f, 0xff, nullptr, nullptr },
	INPUT_END
};

// The byte that ends the header (0x40 to 0x7e) goes to input_input and not to a dispatch: it
// becomes the first byte of the data, and the whole string is dispatched only at ESC backslash,
// from dcs_escape. Unlike in a CSI sequence, most control characters in the header are dropped.
static const input_transition input_state_dcs_enter_table[] = {
	INPUT_STATE_ANYWHERE,
	INPUT_C0(nullptr),
	{ 0x20, 0x2f, input_intermediate, &input_state_dcs_intermediate },
	{ 0x30, 0x39, input_parameter, &input_state_dcs_parameter },
	{ 0x3a, 0x3a, nullptr, &input_state_dcs_ignore },
	{ 0x3b, 0x3b, input_parameter, &input_state_dcs_parameter },
	{ 0x3c, 0x3f, input_intermediate, &input_state_dcs_parameter },
	{ 0x40, 0x7e, input_input, &input_state_dcs_handler },
	{ 0x7f, 0xff, nullptr, nullptr },
	INPUT_END
};

// Takes the same bytes as dcs_enter, except that the markers 0x3c to 0x3f are now too late and
// abandon the string.
static const input_transition input_state_dcs_parameter_table[] = {
	INPUT_STATE_ANYWHERE,
	INPUT_C0(nullptr),
	{ 0x20, 0x2f, input_intermediate, &input_state_dcs_intermediate },
	{ 0x30, 0x39, input_parameter, nullptr },
	{ 0x3a, 0x3a, nullptr, &input_state_dcs_ignore },
	{ 0x3b, 0x3b, input_parameter, nullptr },
	{ 0x3c, 0x3f, nullptr, &input_state_dcs_ignore },
	{ 0x40, 0x7e, input_input, &input_state_dcs_handler },
	{ 0x7f, 0xff, nullptr, nullptr },
	INPUT_END
};

// As in csi_intermediate, a parameter byte after an intermediate is an error, but here the whole
// string that follows has to be skipped, not just the header.
static const input_transition input_state_dcs_intermediate_table[] = {
	INPUT_STATE_ANYWHERE,
	INPUT_C0(nullptr),
	{ 0x20, 0x2f, input_intermediate, nullptr },
	{ 0x30, 0x3f, nullptr, &input_state_dcs_ignore },
	{ 0x40, 0x7e, input_input, &input_state_dcs_handler },
	{ 0x7f, 0xff, nullptr, nullptr },
	INPUT_END
};

// CAN (0x18) and SUB (0x1a) are ordinary data here, so they cannot cut a string short as they do
// in the other string states. Without the common rows, these three ranges must cover all 256 bytes
// by themselves.
static const input_transition input_state_dcs_handler_table[] = {
	// No rows in common: only ESC backslash ends the string.
	{ 0x00, 0x1a, input_input, nullptr },
	{ 0x1b, 0x1b, nullptr, &input_state_dcs_escape },
	{ 0x1c, 0xff, input_input, nullptr },
	INPUT_END
};

// A second ESC falls in the first row, so it is kept as data and the state goes back to
// dcs_handler: ESC ESC in the string yields one ESC. A backslash after such a pair is therefore
// data too and does not end the string.
static const input_transition input_state_dcs_escape_table[] = {
	// ESC and any byte but backslash: the byte is kept, the ESC is not.
	{ 0x00, 0x5b, input_input, &input_state_dcs_handler },
	{ 0x5c, 0x5c, input_dcs_dispatch, &input_state_ground },
	{ 0x5d, 0xff, input_input, &input_state_dcs_handler },
	INPUT_END
};

// Only the common rows lead out. The ESC of the terminator moves to esc_enter, where the backslash
// is dispatched as a plain escape.
static const input_transition input_state_dcs_ignore_table[] = {
	INPUT_STATE_ANYWHERE,
	INPUT_C0(nullptr),
	{ 0x20, 0xff, nullptr, nullptr },
	INPUT_END
};

// The control ranges are written out in place of INPUT_C0 because BEL (0x07) also ends this
// string. The first matching row wins, so an INPUT_C0 placed ahead of the BEL row would swallow
// it.
static const input_transition input_state_osc_string_table[] = {
	INPUT_STATE_ANYWHERE,
	{ 0x00, 0x06, nullptr, nullptr },
	{ 0x07, 0x07, input_end_bel, &input_state_ground },
	{ 0x08, 0x17, nullptr, nullptr },
	{ 0x19, 0x19, nullptr, nullptr },
	{ 0x1c, 0x1f, nullptr, nullptr },
	{ 0x20, 0xff, input_input, nullptr },
	INPUT_END
};

// Shared by apc_string and rename_string, which differ only in their entry and exit handlers. BEL
// does not end these strings; it is dropped with the other control characters.
static const input_transition input_state_string_table[] = {
	INPUT_STATE_ANYWHERE,
	INPUT_C0(nullptr),
	{ 0x20, 0xff, input_input, nullptr },
	INPUT_END
};

// Moves between states just as the shared string table does, but passes no byte to input_input, so
// the text is lost.
static const input_transition input_state_consume_st_table[] = {
	INPUT_STATE_ANYWHERE,
	INPUT_C0(nullptr),
	{ 0x20, 0xff, nullptr, nullptr },
	INPUT_END
};

// The number at the end of each state is its position in input_states and its row in input_tables.
// It must change along with the array.
const input_state input_state_ground = {
	"ground", input_ground, nullptr, input_state_ground_table, 0
};
const input_state input_state_esc_enter = {
	"esc_enter", input_clear, nullptr, input_state_esc_enter_table, 1
};
// No entry handler, unlike esc_enter: the state is entered in the middle of a sequence, and the
// intermediate that led here is still needed at the final byte.
const input_state input_state_esc_intermediate = {
	"esc_intermediate", nullptr, nullptr,
	input_state_esc_intermediate_table, 2
};
const input_state input_state_csi_enter = {
	"csi_enter", input_clear, nullptr, input_state_csi_enter_table, 3
};
const input_state input_state_csi_parameter = {
	"csi_parameter", nullptr, nullptr, input_state_csi_parameter_table, 4
};
const input_state input_state_csi_intermediate = {
	"csi_intermediate", nullptr, nullptr,
	input_state_csi_intermediate_table, 5
};
const input_state input_state_csi_ignore = {
	"csi_ignore", nullptr, nullptr, input_state_csi_ignore_table, 6
};
const input_state input_state_dcs_enter = {
	"dcs_enter", input_enter_dcs, nullptr, input_state_dcs_enter_table, 7
};
const input_state input_state_dcs_parameter = {
	"dcs_parameter", nullptr, nullptr, input_state_dcs_parameter_table, 8
};
const input_state input_state_dcs_intermediate = {
	"dcs_intermediate", nullptr, nullptr,
	input_state_dcs_intermediate_table, 9
};
const input_state input_state_dcs_handler = {
	"dcs_handler", nullptr, nullptr, input_state_dcs_handler_table, 10
};
const input_state input_state_dcs_escape = {
	"dcs_escape", nullptr, nullptr, input_state_dcs_escape_table, 11
};
const input_state input_state_dcs_ignore = {
	"dcs_ignore", nullptr, nullptr, input_state_dcs_ignore_table, 12
};
const input_state input_state_osc_string = {
	"osc_string", input_enter_osc, input_exit_osc,
	input_state_osc_string_table, 13
};
const input_state input_state_apc_string = {
	"apc_string", input_enter_apc, input_exit_apc,
	input_state_string_table, 14
};
const input_state input_state_rename_string = {
	"rename_string", input_enter_rename, input_exit_rename,
	input_state_string_table, 15
};
// Enters through the same handler as rename_string but has no exit handler, so nothing is done
// with the string when it ends.
const input_state input_state_consume_st = {
	"consume_st", input_enter_rename, nullptr,
	input_state_consume_st_table, 16
};

// The order must follow the index in each state; input_byte_tables stops the program if the two
// disagree.
static const input_state *const input_states[] = {
	&input_state_ground, &input_state_esc_enter,
	&input_state_esc_intermediate, &input_state_csi_enter,
	&input_state_csi_parameter, &input_state_csi_intermediate,
	&input_state_csi_ignore, &input_state_dcs_enter,
	&input_state_dcs_parameter, &input_state_dcs_intermediate,
	&input_state_dcs_handler, &input_state_dcs_escape,
	&input_state_dcs_ignore, &input_state_osc_string,
	&input_state_apc_string, &input_state_rename_string,
	&input_state_consume_st,
};
constexpr size_t input_state_count =
    sizeof input_states / sizeof input_states[0];
// Keeps the count in step with INPUT_COMMON_STATES. The build's own states are numbered on from
// this count, so a common state added here shifts their indexes too.
static_assert(input_state_count == INPUT_COMMON_STATES);

using input_byte_table = const input_transition *[256];

// The row of a state that takes each byte (the first that holds it).
static void
input_byte_table_fill(const input_state *state, input_byte_table &table)
{
	// The counter is an int because a u_char would wrap from 255 to 0 and the loop would never
	// end.
	for (int ch = 0; ch < 256; ch++) {
		const input_transition *itr = state->transitions;
		while (itr->first != -1 && (ch < itr->first || ch > itr->last))
			itr++;
		// Finding a gap here, before any input is parsed, is what lets input_transition_find
		// return a row without checking it.
		if (itr->first == -1)
			fatalx("no transition from state");
		table[ch] = itr;
	}
}

// For each state, common ones first and then the build's own, its row for
// each byte. Built once at start-up, and kept for the process.
static const input_byte_table *
input_byte_tables()
{
	size_t count = input_state_count;
	// The build's list ends with a null pointer. When it holds nothing else, the count stays at
	// the 17 common states.
	while (input_build_states[count - input_state_count] != nullptr)
		count++;

	// One row pointer per byte and state: 17 states take 17 * 256 = 4352 pointers.
	input_byte_table *tables = new input_byte_table[count];
	for (size_t i = 0; i < count; i++) {
		const input_state *state = i < input_state_count ?
		    input_states[i] : input_build_states[i - input_state_count];
		// The lookup trusts state->index, so a wrong number would silently use another state's
		// rows, or read past the array.
		if (state->index != i)
			fatalx("input state %s out of place", state->name);
		input_byte_table_fill(state, tables[i]);
	}
	return tables;
}

// Filled during static initialisation, before main, so the parser must not run from another file's
// static initialisers. The build's list is read at this point and has to be a constant
// initialiser, as its order against this one would otherwise be undefined.
static const input_byte_table *input_tables = input_byte_tables();

const input_transition *
input_transition_find(const input_state *state, u_char ch)
{
	// Two array steps per input byte and no scan. The u_char keeps the second subscript within 0
	// to 255, and the row is never null.
	return input_tables[state->index][ch];
}

// Both tables are searched with a binary search, so they must stay in byte
// order of final character, then intermediates.
const input_table_entry input_esc_table[] = {
	{ '0', "(", INPUT_ESC_SCSG0_ON },
	{ '0', ")", INPUT_ESC_SCSG1_ON },
	{ '7', "", INPUT_ESC_DECSC },
	{ '8', "", INPUT_ESC_DECRC },
	{ '8', "#", INPUT_ESC_DECALN },
	{ '=', "", INPUT_ESC_DECKPAM },
	{ '>', "", INPUT_ESC_DECKPNM },
	{ 'B', "(", INPUT_ESC_SCSG0_OFF },
	{ 'B', ")", INPUT_ESC_SCSG1_OFF },
	{ 'D', "", INPUT_ESC_IND },
	{ 'E', "", INPUT_ESC_NEL },
	{ 'H', "", INPUT_ESC_HTS },
	{ 'M', "", INPUT_ESC_RI },
	{ '\\', "", INPUT_ESC_ST },
	{ 'c', "", INPUT_ESC_RIS },
};
const size_t input_esc_table_size =
    sizeof input_esc_table / sizeof input_esc_table[0];

// Two final characters can share one command, as 'G' and '`' do. Where entries share a character,
// the one without intermediates comes first, since an empty string sorts before any other: 'h' ""
// and then 'h' "?".
const input_table_entry input_csi_table[] = {
	{ '@', "", INPUT_CSI_ICH },
	{ 'A', "", INPUT_CSI_CUU },
	{ 'B', "", INPUT_CSI_CUD },
	{ 'C', "", INPUT_CSI_CUF },
	{ 'D', "", INPUT_CSI_CUB },
	{ 'E', "", INPUT_CSI_CNL },
	{ 'F', "", INPUT_CSI_CPL },
	{ 'G', "", INPUT_CSI_HPA },
	{ 'H', "", INPUT_CSI_CUP },
	{ 'J', "", INPUT_CSI_ED },
	{ 'K', "", INPUT_CSI_EL },
	{ 'L', "", INPUT_CSI_IL },
	{ 'M', "", INPUT_CSI_DL },
	{ 'P', "", INPUT_CSI_DCH },
	{ 'S', "", INPUT_CSI_SU },
	{ 'T', "", INPUT_CSI_SD },
	{ 'X', "", INPUT_CSI_ECH },
	{ 'Z', "", INPUT_CSI_CBT },
	{ '`', "", INPUT_CSI_HPA },
	{ 'b', "", INPUT_CSI_REP },
	{ 'c', "", INPUT_CSI_DA },
	{ 'c', ">", INPUT_CSI_DA_TWO },
	{ 'd', "", INPUT_CSI_VPA },
	{ 'f', "", INPUT_CSI_CUP },
	{ 'g', "", INPUT_CSI_TBC },
	{ 'h', "", INPUT_CSI_SM },
	{ 'h', "?", INPUT_CSI_SM_PRIVATE },
	{ 'l', "", INPUT_CSI_RM },
	{ 'l', "?", INPUT_CSI_RM_PRIVATE },
	{ 'm', "", INPUT_CSI_SGR },
	{ 'n', "", INPUT_CSI_DSR },
	{ 'q', " ", INPUT_CSI_DECSCUSR },
	{ 'r', "", INPUT_CSI_DECSTBM },
	{ 's', "", INPUT_CSI_SCP },
	{ 't', "", INPUT_CSI_WINOPS },
	{ 'u', "", INPUT_CSI_RCP },
};
const size_t input_csi_table_size =
    sizeof input_csi_table / sizeof input_csi_table[0];

// The entries without intermediates, by final character.
struct input_table_entry_index {
	// Characters with no plain entry stay null, which input_table_find returns as its answer for
	// an unknown sequence.
	const input_table_entry *plain[128] = {};

	// Stores pointers into the table and copies nothing, so the table must outlive the index.
	input_table_entry_index(const input_table_entry *table, size_t size)
	{
		for (size_t i = 0; i < size; i++) {
			if (*table[i].interm == '\0' && table[i].ch < 128)
				plain[table[i].ch] = &table[i];
		}
	}
};

// Orders an entry against a final character and intermediates: by the
// character, then byte by byte (unsigned, as strcmp does).
static int
input_table_compare(int ch, const char *interm, const input_table_entry &entry)
{
	if (ch != entry.ch)
		return ch - entry.ch;
	// With equal characters the strings decide: "?" against "" is positive, so the search moves on
	// to the later entry.
	return strcmp(interm, entry.interm);
}

const input_table_entry *
input_table_find(const input_ctx *ictx, const input_table_entry *table,
    size_t size)
{
	const char *interm = (const char *)ictx->interm_buf;
	int ch = ictx->ch;

	// The common case, a sequence without intermediates: straight to the
	// entry through an index by final character.
	static const input_table_entry_index esc_index(input_esc_table,
	    input_esc_table_size);
	static const input_table_entry_index csi_index(input_csi_table,
	    input_csi_table_size);
	const input_table_entry_index *index = nullptr;
	// The index is chosen by the table's address. A table other than these two still works,
	// through the binary search alone.
	if (table == input_esc_table)
		index = &esc_index;
	else if (table == input_csi_table)
		index = &csi_index;
	// The range test guards the subscript. A null from the index is final: without intermediates,
	// the search could find nothing more.
	if (index != nullptr && *interm == '\0' && ch >= 0 && ch < 128)
		return index->plain[ch];

	// Otherwise a binary search: the final character decides most steps,
	// and the intermediates are compared only among entries that share it.
	const input_table_entry *first = table, *last = table + size;
	// The candidates are first up to, but not including, last. Looking for 'h' with "?" among the
	// 36 CSI entries tries positions 18 ('`'), 27 ('l'), 23 ('f'), 25 ('h' with "") and then 26,
	// the match.
	while (first < last) {
		const input_table_entry *mid = first + (last - first) / 2;
		int cmp = ch != mid->ch ? ch - mid->ch :
		    input_table_compare(ch, interm, *mid);
		if (cmp == 0)
			return mid;
		if (cmp < 0)
			last = mid;
		else
			first = mid + 1;
	}
	return nullptr;
}
