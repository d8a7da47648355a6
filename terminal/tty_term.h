// Terminal descriptions: what a client's terminal type can do.
//
// A tty_term is the terminfo description of one terminal type, read once
// through the terminfo library, corrected by the terminal-overrides option,
// checked for the capabilities drawing cannot do without and reduced to a few
// feature flags. Every client whose type has the same name shares it (it is
// reference counted: tty_term_find takes a reference, tty_term_free drops
// one). Capabilities are asked for by code (tty_code_code below), never by
// name at run time: a lookup is one array access. Which codes a build reads,
// and in what order it lists them, is its capability table.
//
// The line-drawing lookup (tty_acs_*) turns the DEC line-drawing letters
// into the terminal's own alternate-character-set bytes or into UTF-8.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <span>
#include <string>

struct tty;

enum tty_code_type : uint32_t {
	TTY_CODE_NONE = 0,
	TTY_CODE_STRING = 1,
	TTY_CODE_NUMBER = 2,
	TTY_CODE_FLAG = 3,
};

// Capability codes, in the order of the table.
enum tty_code_code : int {
	TTYC_ACSC, TTYC_AX, TTYC_BCE, TTYC_BEL, TTYC_BLINK, TTYC_BOLD,
	TTYC_CIVIS, TTYC_CLEAR, TTYC_CNORM, TTYC_COLORS, TTYC_CR, TTYC_CS,
	TTYC_CSR, TTYC_CUB, TTYC_CUB1, TTYC_CUD, TTYC_CUD1, TTYC_CUF,
	TTYC_CUF1, TTYC_CUP, TTYC_CUU, TTYC_CUU1, TTYC_CVVIS, TTYC_DCH,
	TTYC_DCH1, TTYC_DIM, TTYC_DL, TTYC_DL1, TTYC_E3, TTYC_ECH, TTYC_ED,
	TTYC_EL, TTYC_EL1, TTYC_ENACS, TTYC_FSL, TTYC_HOME, TTYC_HPA,
	TTYC_ICH, TTYC_ICH1, TTYC_IL, TTYC_IL1, TTYC_INDN, TTYC_INVIS,
	TTYC_KCBT, TTYC_KCUB1, TTYC_KCUD1, TTYC_KCUF1, TTYC_KCUU1,
	// The key capabilities between here and TTYC_MS are only read by key
	// input, which walks them by number.
	TTYC_KF1 = 68,
	TTYC_MS = 180, TTYC_OP, TTYC_REV, TTYC_RGB, TTYC_RI, TTYC_RIN,
	TTYC_RMACS, TTYC_RMCUP, TTYC_RMKX, TTYC_SE, TTYC_SETAB, TTYC_SETAF,
	TTYC_SETRGBB, TTYC_SETRGBF, TTYC_SETULC, TTYC_SGR0, TTYC_SITM,
	TTYC_SMACS, TTYC_SMCUP, TTYC_SMOL, TTYC_SMKX, TTYC_SMSO, TTYC_SMULX,
	TTYC_SMUL, TTYC_SMXX, TTYC_SS, TTYC_TC, TTYC_TSL, TTYC_U8, TTYC_VPA,
	TTYC_XENL, TTYC_XT,
};
constexpr u_int TTY_TERM_NCODES = 212;
static_assert(TTYC_XT == TTY_TERM_NCODES - 1);

// Codes other modules use without the names above.
constexpr int TTYC_KMOUS = 152;

// The type and terminfo name of every code, by code.
struct tty_term_code_entry {
	tty_code_type type;
	const char *name;
};
extern const tty_term_code_entry tty_term_codes[TTY_TERM_NCODES];

// This build's capability table: the codes it knows, in table order (row i
// is code tty_term_table[i]). A code outside it is never read from a
// terminal's description nor set by an override, so it stays missing and
// whatever uses it does without. Looking a capability up stays one array
// access by code (tty_term::codes) either way.
static_assert(TTY_TERM_NCODES <= 256);
extern const std::span<const uint8_t> tty_term_table;

struct tty_code {
	tty_code_type type = TTY_CODE_NONE;
	std::string string;
	int number = 0;
	int flag = 0;
	// The string takes its integer parameters only as %i, %pN%d and %%:
	// it is instantiated here, without the terminfo formatter.
	bool plain = false;
};

// Feature flags.
constexpr int TERM_256COLOURS = 0x1;
constexpr int TERM_EARLYWRAP = 0x2;
constexpr int TERM_DECSLRM = 0x4;
constexpr int TERM_DECFRA = 0x8;
constexpr int TERM_RGBCOLOURS = 0x10;

struct tty_term {
	std::string name;
	int references = 1;
	char acs[256][2] = {};
	tty_code codes[TTY_TERM_NCODES];
	int flags = 0;
	// Instantiations of a code with one parameter from 0 to 255 (colours,
	// counts), each made the first time it is asked for; none for a string
	// that keeps state between uses (%P or %g of a static variable).
	// (A cache: filled in through a description that is otherwise only
	// read.)
	mutable std::unique_ptr<std::string[]> memo[TTY_TERM_NCODES];
	mutable bool memo_off[TTY_TERM_NCODES] = {};
	std::list<tty_term *>::iterator entry;	// in tty_terms
};

// Every description, newest first.
extern std::list<tty_term *> tty_terms;

tty_term *tty_term_find(const char *name, int fd, std::string *cause);
void tty_term_free(tty_term *term);
// The number of rows of the capability table.
u_int tty_term_ncodes();

inline bool
tty_term_has(const tty_term *term, int code)
{
	return term->codes[code].type != TTY_CODE_NONE;
}
const char *tty_term_string(const tty_term *term, int code);
int tty_term_number(const tty_term *term, int code);
int tty_term_flag(const tty_term *term, int code);
// The string capability with parameters, through the terminfo library's
// formatter; the result is its static buffer.
const char *tty_term_string1(const tty_term *term, int code, int a);
const char *tty_term_string2(const tty_term *term, int code, int a, int b);
const char *tty_term_string3(const tty_term *term, int code, int a, int b,
    int c);
const char *tty_term_ptr1(const tty_term *term, int code, const void *a);
const char *tty_term_ptr2(const tty_term *term, int code, const void *a,
    const void *b);
// One line describing the capability of a row of the table, in a static
// buffer.
const char *tty_term_describe(const tty_term *term, u_int row);

// Applies one terminal-overrides entry to a description (exposed for tests).
void tty_term_apply_override(tty_term *term, const char *entry);
// Removes "$<...>" padding from a capability string.
std::string tty_term_strip(const char *s);

// Line drawing.
bool tty_acs_needed(const tty *tty);
// The bytes that draw ACS letter ch on tty (null tty: UTF-8), or null.
const char *tty_acs_get(const tty *tty, u_char ch);
