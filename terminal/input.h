// The escape-sequence parser: turns the bytes a pane's program writes into
// changes of the pane's screen.
//
// The parser is a table-driven state machine in the manner of the DEC VT500
// parser: 17 states, each a list of byte ranges naming a handler to run and
// a state to move to (terminal/input_tables.cpp). Handlers are grouped by
// family (printing and C0 controls, ESC, CSI, SGR, strings) and work on the
// screen only through a write context opened for each buffer parsed; what
// they need from the pane goes through the owner's input_pane.
//
// The owner creates the parser with input_init and frees it with
// input_free; the parser never outlives it. Plain text costs one range
// check per byte on its way to the write context's runs.
#pragma once

#include "terminal/grid.h"
#include "terminal/screen_write.h"

#include <sys/types.h>

#include <memory>
#include <string>

struct event;
struct input_ctx;
struct input_pane;

constexpr int INPUT_DISCARD = 0x1;

// Longest string (OSC, APC, DCS, name) kept, and the bound on since_ground.
constexpr size_t INPUT_BUF_START = 32;
constexpr size_t INPUT_BUF_LIMIT = 1048576;

enum input_end_type {
	INPUT_END_ST,
	INPUT_END_BEL
};

// The drawing state: the cell and the character sets. set is the set in
// use (0: G0, 1: G1); g0set and g1set are 1 for the line-drawing set.
struct input_cell {
	grid_cell cell;
	int set;
	int g0set;
	int g1set;
};

enum input_param_type {
	INPUT_MISSING,
	INPUT_NUMBER,
	INPUT_STRING
};

struct input_param {
	input_param_type type = INPUT_MISSING;
	int num = 0;
	std::string str;
};

struct input_state;

// One row of a state: bytes first to last run handler (if any; a nonzero
// result stays in the state) and move to state (if any).
struct input_transition {
	int first;
	int last;
	int (*handler)(input_ctx *);
	const input_state *state;
};

struct input_state {
	const char *name;
	void (*enter)(input_ctx *);
	void (*exit)(input_ctx *);
	const input_transition *transitions;	// ends with first == -1
	u_int index;				// of the state's byte table
};

// The row of a state that takes a byte: the first row whose range holds it,
// looked up in a table built from the rows.
const input_transition *input_transition_find(const input_state *state,
    u_char ch);

struct input_timer_free {
	void operator()(event *ev) const;
};

struct input_ctx {
	input_pane *wp = nullptr;
	screen_write_ctx ctx;

	input_cell cell{};
	input_cell old_cell{};
	u_int old_cx = 0;
	u_int old_cy = 0;
	int old_mode = 0;

	u_char interm_buf[4] = {};
	size_t interm_len = 0;

	u_char param_buf[64] = {};
	size_t param_len = 0;

	std::string input_buf;		// the string being collected
	size_t input_space = INPUT_BUF_START;
	input_end_type input_end = INPUT_END_ST;

	input_param param_list[24];
	u_int param_list_len = 0;

	utf8_data utf8data{};
	int utf8started = 0;

	int ch = 0;
	int last = -1;
	int flags = 0;

	const input_state *state = nullptr;

	std::unique_ptr<event, input_timer_free> timer;
	bool timer_pending = false;

	std::string since_ground;
};

input_ctx *input_init(input_pane *wp);
void input_free(input_ctx *ictx);
void input_reset(input_ctx *ictx, bool clear);
void input_parse_buffer(input_ctx *ictx, const u_char *buf, size_t len);
const std::string &input_pending(const input_ctx *ictx);

// What the string timer does when it expires: an unterminated string is
// abandoned and the parser returns to the ground state.
void input_string_expired(input_ctx *ictx);

// The tables, searched by final character then intermediates.
struct input_table_entry {
	int ch;
	const char *interm;
	int type;
};
extern const input_state input_state_ground;
extern const input_state input_state_csi_enter;
extern const input_state input_state_csi_parameter;
extern const input_table_entry input_esc_table[];
extern const size_t input_esc_table_size;
extern const input_table_entry input_csi_table[];
extern const size_t input_csi_table_size;

// Shared by the parser's own files: the sequences the tables name, and the
// handlers the states run.
enum input_esc_type {
	INPUT_ESC_DECALN,
	INPUT_ESC_DECKPAM,
	INPUT_ESC_DECKPNM,
	INPUT_ESC_DECRC,
	INPUT_ESC_DECSC,
	INPUT_ESC_HTS,
	INPUT_ESC_IND,
	INPUT_ESC_NEL,
	INPUT_ESC_RI,
	INPUT_ESC_RIS,
	INPUT_ESC_SCSG0_OFF,
	INPUT_ESC_SCSG0_ON,
	INPUT_ESC_SCSG1_OFF,
	INPUT_ESC_SCSG1_ON,
	INPUT_ESC_ST,
};

enum input_csi_type {
	INPUT_CSI_CBT,
	INPUT_CSI_CNL,
	INPUT_CSI_CPL,
	INPUT_CSI_CUB,
	INPUT_CSI_CUD,
	INPUT_CSI_CUF,
	INPUT_CSI_CUP,
	INPUT_CSI_CUU,
	INPUT_CSI_DA,
	INPUT_CSI_DA_TWO,
	INPUT_CSI_DCH,
	INPUT_CSI_DECSCUSR,
	INPUT_CSI_DECSTBM,
	INPUT_CSI_DL,
	INPUT_CSI_DSR,
	INPUT_CSI_ECH,
	INPUT_CSI_ED,
	INPUT_CSI_EL,
	INPUT_CSI_HPA,
	INPUT_CSI_ICH,
	INPUT_CSI_IL,
	INPUT_CSI_RCP,
	INPUT_CSI_REP,
	INPUT_CSI_RM,
	INPUT_CSI_RM_PRIVATE,
	INPUT_CSI_SCP,
	INPUT_CSI_SD,
	INPUT_CSI_SGR,
	INPUT_CSI_SM,
	INPUT_CSI_SM_PRIVATE,
	INPUT_CSI_SU,
	INPUT_CSI_TBC,
	INPUT_CSI_VPA,
	INPUT_CSI_WINOPS,
};

const input_table_entry *input_table_find(const input_ctx *ictx,
    const input_table_entry *table, size_t size);
const input_table_entry *input_csi_lookup(input_ctx *ictx);
int input_get(const input_ctx *ictx, u_int validx, int minval, int defval);
void input_reply(input_ctx *ictx, const char *fmt, ...)
    __attribute__((format(printf, 2, 3)));
void input_reset_cell(input_ctx *ictx);
void input_save_state(input_ctx *ictx);
void input_restore_state(input_ctx *ictx);
void input_print_text(input_ctx *ictx, const u_char *text, size_t len);
void input_csi_dispatch_sgr(input_ctx *ictx);
// Parameters read straight from a sequence's bytes: a number (0 to
// INT_MAX), missing, or one in the ":" form, whose text is at the same place
// in a list of texts (plain pairs, so that an array of them costs nothing
// to set up).
constexpr int INPUT_SGR_MISSING = -1;
constexpr int INPUT_SGR_COLON = -2;
struct input_sgr_text {
	const char *data;
	size_t size;
};
// Takes a whole control sequence at the start of buf (ESC [ and at least
// one more byte) without the state machine; 0 leaves it to the machine.
size_t input_csi_read(input_ctx *ictx, const u_char *buf, size_t len);
// Does again what a short attribute sequence at the start of buf (ESC [
// and at least one more byte) did when it was last read; 0 when it is not
// known.
size_t input_sgr_memo_take(input_ctx *ictx, const u_char *buf, size_t len);
// Acts on a CSI sequence whose entry is known, its parameters in the list;
// input_csi_dispatch is the lookup and this.
void input_csi_act(input_ctx *ictx, input_csi_type type);
// Sets the intermediates (a private marker or none) and the parameter list
// as the state machine would have collected them, and acts on the sequence
// in ictx->ch. params: the sequence had a marker or parameter bytes.
void input_csi_act_params(input_ctx *ictx, u_char marker, const int *p,
    const input_sgr_text *colon, u_int n, bool params);

int input_print(input_ctx *ictx);
// The ground state's handler for bytes 0x80 to 0xff, which differs between
// the builds (input_utf8_current.cpp here, older/input_utf8.cpp there):
// both collect a UTF-8 character and hand it, complete and good, to
// input_utf8_done.
int input_top_bit_set(input_ctx *ictx);
// The states a build adds to the common ones, ended by null: the older
// build's UTF-8 states, none in this one. Their indexes follow the common
// states' (0 to INPUT_COMMON_STATES - 1) in the order of this list.
constexpr u_int INPUT_COMMON_STATES = 17;
extern const input_state *const input_build_states[];
// Writes the character complete in ictx->utf8data.
void input_utf8_done(input_ctx *ictx);
int input_c0_dispatch(input_ctx *ictx);
// What input_c0_dispatch does for ictx->ch, without logging it: for the
// short path that takes the common controls straight from the ground state.
void input_c0_control(input_ctx *ictx);
int input_intermediate(input_ctx *ictx);
int input_parameter(input_ctx *ictx);
int input_input(input_ctx *ictx);
int input_end_bel(input_ctx *ictx);
int input_esc_dispatch(input_ctx *ictx);
int input_csi_dispatch(input_ctx *ictx);
int input_dcs_dispatch(input_ctx *ictx);

void input_clear(input_ctx *ictx);
void input_ground(input_ctx *ictx);
void input_enter_dcs(input_ctx *ictx);
void input_enter_osc(input_ctx *ictx);
void input_exit_osc(input_ctx *ictx);
void input_enter_apc(input_ctx *ictx);
void input_exit_apc(input_ctx *ictx);
void input_enter_rename(input_ctx *ictx);
void input_exit_rename(input_ctx *ictx);
