// Terminal descriptions from the terminfo database.
#include "terminal/tty_term.h"

#include "server/build_texts.h"
#include "server/log.h"
#include "server/options.h"

#include <bsd/stdlib.h>
#include <bsd/vis.h>
#include <curses.h>
#include <fnmatch.h>
#include <term.h>

#include <cstring>

// Loads a terminal type's capabilities into a shared, reference-counted description and formats
// them with parameters on request. tty_term_find does the loading in a fixed order: read through
// the terminfo library, apply overrides, refuse a type without the basics, fill gaps, then derive
// flags, line-drawing characters and the plain marks. After that callers ask by code, and a
// parameterised string comes from a small formatter here, from tiparm, or from a per-code cache.
// Apart from cached ones, formatted strings sit in static buffers that a later call overwrites.
std::list<tty_term *> tty_terms;

// A row's position is its code, so rows must stay in step with tty_code_code: kf1 is row 68, like
// TTYC_KF1. The function keys run in text order, so kf10 to kf19 take 69 to 78 and kf2 comes at
// 79. The type picks the terminfo call that reads the capability and how an override value is
// parsed.
const tty_term_code_entry tty_term_codes[TTY_TERM_NCODES] = {
	{ TTY_CODE_STRING, "acsc" }, { TTY_CODE_FLAG, "AX" },
	{ TTY_CODE_FLAG, "bce" }, { TTY_CODE_STRING, "bel" },
	{ TTY_CODE_STRING, "blink" }, { TTY_CODE_STRING, "bold" },
	{ TTY_CODE_STRING, "civis" }, { TTY_CODE_STRING, "clear" },
	{ TTY_CODE_STRING, "cnorm" }, { TTY_CODE_NUMBER, "colors" },
	{ TTY_CODE_STRING, "Cr" }, { TTY_CODE_STRING, "Cs" },
	{ TTY_CODE_STRING, "csr" }, { TTY_CODE_STRING, "cub" },
	{ TTY_CODE_STRING, "cub1" }, { TTY_CODE_STRING, "cud" },
	{ TTY_CODE_STRING, "cud1" }, { TTY_CODE_STRING, "cuf" },
	{ TTY_CODE_STRING, "cuf1" }, { TTY_CODE_STRING, "cup" },
	{ TTY_CODE_STRING, "cuu" }, { TTY_CODE_STRING, "cuu1" },
	{ TTY_CODE_STRING, "cvvis" }, { TTY_CODE_STRING, "dch" },
	{ TTY_CODE_STRING, "dch1" }, { TTY_CODE_STRING, "dim" },
	{ TTY_CODE_STRING, "dl" }, { TTY_CODE_STRING, "dl1" },
	{ TTY_CODE_STRING, "E3" }, { TTY_CODE_STRING, "ech" },
	{ TTY_CODE_STRING, "ed" }, { TTY_CODE_STRING, "el" },
	{ TTY_CODE_STRING, "el1" }, { TTY_CODE_STRING, "enacs" },
	{ TTY_CODE_STRING, "fsl" }, { TTY_CODE_STRING, "home" },
	{ TTY_CODE_STRING, "hpa" }, { TTY_CODE_STRING, "ich" },
	{ TTY_CODE_STRING, "ich1" }, { TTY_CODE_STRING, "il" },
	{ TTY_CODE_STRING, "il1" }, { TTY_CODE_STRING, "indn" },
	{ TTY_CODE_STRING, "invis" }, { TTY_CODE_STRING, "kcbt" },
	{ TTY_CODE_STRING, "kcub1" }, { TTY_CODE_STRING, "kcud1" },
	{ TTY_CODE_STRING, "kcuf1" }, { TTY_CODE_STRING, "kcuu1" },
	{ TTY_CODE_STRING, "kDC" }, { TTY_CODE_STRING, "kDC3" },
	{ TTY_CODE_STRING, "kDC4" }, { TTY_CODE_STRING, "kDC5" },
	{ TTY_CODE_STRING, "kDC6" }, { TTY_CODE_STRING, "kDC7" },
	{ TTY_CODE_STRING, "kdch1" }, { TTY_CODE_STRING, "kDN" },
	{ TTY_CODE_STRING, "kDN3" }, { TTY_CODE_STRING, "kDN4" },
	{ TTY_CODE_STRING, "kDN5" }, { TTY_CODE_STRING, "kDN6" },
	{ TTY_CODE_STRING, "kDN7" }, { TTY_CODE_STRING, "kend" },
	{ TTY_CODE_STRING, "kEND" }, { TTY_CODE_STRING, "kEND3" },
	{ TTY_CODE_STRING, "kEND4" }, { TTY_CODE_STRING, "kEND5" },
	{ TTY_CODE_STRING, "kEND6" }, { TTY_CODE_STRING, "kEND7" },
	{ TTY_CODE_STRING, "kf1" }, { TTY_CODE_STRING, "kf10" },
	{ TTY_CODE_STRING, "kf11" }, { TTY_CODE_STRING, "kf12" },
	{ TTY_CODE_STRING, "kf13" }, { TTY_CODE_STRING, "kf14" },
	{ TTY_CODE_STRING, "kf15" }, { TTY_CODE_STRING, "kf16" },
	{ TTY_CODE_STRING, "kf17" }, { TTY_CODE_STRING, "kf18" },
	{ TTY_CODE_STRING, "kf19" }, { TTY_CODE_STRING, "kf2" },
	{ TTY_CODE_STRING, "kf20" }, { TTY_CODE_STRING, "kf21" },
	{ TTY_CODE_STRING, "kf22" }, { TTY_CODE_STRING, "kf23" },
	{ TTY_CODE_STRING, "kf24" }, { TTY_CODE_STRING, "kf25" },
	{ TTY_CODE_STRING, "kf26" }, { TTY_CODE_STRING, "kf27" },
	{ TTY_CODE_STRING, "kf28" }, { TTY_CODE_STRING, "kf29" },
	{ TTY_CODE_STRING, "kf3" }, { TTY_CODE_STRING, "kf30" },
	{ TTY_CODE_STRING, "kf31" }, { TTY_CODE_STRING, "kf32" },
	{ TTY_CODE_STRING, "kf33" }, { TTY_CODE_STRING, "kf34" },
	{ TTY_CODE_STRING, "kf35" }, { TTY_CODE_STRING, "kf36" },
	{ TTY_CODE_STRING, "kf37" }, { TTY_CODE_STRING, "kf38" },
	{ TTY_CODE_STRING, "kf39" }, { TTY_CODE_STRING, "kf4" },
	{ TTY_CODE_STRING, "kf40" }, { TTY_CODE_STRING, "kf41" },
	{ TTY_CODE_STRING, "kf42" }, { TTY_CODE_STRING, "kf43" },
	{ TTY_CODE_STRING, "kf44" }, { TTY_CODE_STRING, "kf45" },
	{ TTY_CODE_STRING, "kf46" }, { TTY_CODE_STRING, "kf47" },
	{ TTY_CODE_STRING, "kf48" }, { TTY_CODE_STRING, "kf49" },
	{ TTY_CODE_STRING, "kf5" }, { TTY_CODE_STRING, "kf50" },
	{ TTY_CODE_STRING, "kf51" }, { TTY_CODE_STRING, "kf52" },
	{ TTY_CODE_STRING, "kf53" }, { TTY_CODE_STRING, "kf54" },
	{ TTY_CODE_STRING, "kf55" }, { TTY_CODE_STRING, "kf56" },
	{ TTY_CODE_STRING, "kf57" }, { TTY_CODE_STRING, "kf58" },
	{ TTY_CODE_STRING, "kf59" }, { TTY_CODE_STRING, "kf6" },
	{ TTY_CODE_STRING, "kf60" }, { TTY_CODE_STRING, "kf61" },
	{ TTY_CODE_STRING, "kf62" }, { TTY_CODE_STRING, "kf63" },
	{ TTY_CODE_STRING, "kf7" }, { TTY_CODE_STRING, "kf8" },
	{ TTY_CODE_STRING, "kf9" }, { TTY_CODE_STRING, "kHOM" },
	{ TTY_CODE_STRING, "kHOM3" }, { TTY_CODE_STRING, "kHOM4" },
	{ TTY_CODE_STRING, "kHOM5" }, { TTY_CODE_STRING, "kHOM6" },
	{ TTY_CODE_STRING, "kHOM7" }, { TTY_CODE_STRING, "khome" },
	{ TTY_CODE_STRING, "kIC" }, { TTY_CODE_STRING, "kIC3" },
	{ TTY_CODE_STRING, "kIC4" }, { TTY_CODE_STRING, "kIC5" },
	{ TTY_CODE_STRING, "kIC6" }, { TTY_CODE_STRING, "kIC7" },
	{ TTY_CODE_STRING, "kich1" }, { TTY_CODE_STRING, "kind" },
	{ TTY_CODE_STRING, "kLFT" }, { TTY_CODE_STRING, "kLFT3" },
	{ TTY_CODE_STRING, "kLFT4" }, { TTY_CODE_STRING, "kLFT5" },
	{ TTY_CODE_STRING, "kLFT6" }, { TTY_CODE_STRING, "kLFT7" },
	{ TTY_CODE_STRING, "kmous" }, { TTY_CODE_STRING, "knp" },
	{ TTY_CODE_STRING, "kNXT" }, { TTY_CODE_STRING, "kNXT3" },
	{ TTY_CODE_STRING, "kNXT4" }, { TTY_CODE_STRING, "kNXT5" },
	{ TTY_CODE_STRING, "kNXT6" }, { TTY_CODE_STRING, "kNXT7" },
	{ TTY_CODE_STRING, "kpp" }, { TTY_CODE_STRING, "kPRV" },
	{ TTY_CODE_STRING, "kPRV3" }, { TTY_CODE_STRING, "kPRV4" },
	{ TTY_CODE_STRING, "kPRV5" }, { TTY_CODE_STRING, "kPRV6" },
	{ TTY_CODE_STRING, "kPRV7" }, { TTY_CODE_STRING, "kri" },
	{ TTY_CODE_STRING, "kRIT" }, { TTY_CODE_STRING, "kRIT3" },
	{ TTY_CODE_STRING, "kRIT4" }, { TTY_CODE_STRING, "kRIT5" },
	{ TTY_CODE_STRING, "kRIT6" }, { TTY_CODE_STRING, "kRIT7" },
	{ TTY_CODE_STRING, "kUP" }, { TTY_CODE_STRING, "kUP3" },
	{ TTY_CODE_STRING, "kUP4" }, { TTY_CODE_STRING, "kUP5" },
	{ TTY_CODE_STRING, "kUP6" }, { TTY_CODE_STRING, "kUP7" },
	{ TTY_CODE_STRING, "Ms" }, { TTY_CODE_STRING, "op" },
	{ TTY_CODE_STRING, "rev" }, { TTY_CODE_FLAG, "RGB" },
	{ TTY_CODE_STRING, "ri" }, { TTY_CODE_STRING, "rin" },
	{ TTY_CODE_STRING, "rmacs" }, { TTY_CODE_STRING, "rmcup" },
	{ TTY_CODE_STRING, "rmkx" }, { TTY_CODE_STRING, "Se" },
	{ TTY_CODE_STRING, "setab" }, { TTY_CODE_STRING, "setaf" },
	{ TTY_CODE_STRING, "setrgbb" }, { TTY_CODE_STRING, "setrgbf" },
	{ TTY_CODE_STRING, "Setulc" }, { TTY_CODE_STRING, "sgr0" },
	{ TTY_CODE_STRING, "sitm" }, { TTY_CODE_STRING, "smacs" },
	{ TTY_CODE_STRING, "smcup" }, { TTY_CODE_STRING, "Smol" },
	{ TTY_CODE_STRING, "smkx" }, { TTY_CODE_STRING, "smso" },
	{ TTY_CODE_STRING, "Smulx" }, { TTY_CODE_STRING, "smul" },
	{ TTY_CODE_STRING, "smxx" }, { TTY_CODE_STRING, "Ss" },
	{ TTY_CODE_FLAG, "Tc" }, { TTY_CODE_STRING, "tsl" },
	{ TTY_CODE_NUMBER, "U8" }, { TTY_CODE_STRING, "vpa" },
	{ TTY_CODE_FLAG, "xenl" }, { TTY_CODE_FLAG, "XT" },
};

// The longest capability string kept, and the longest override field.
constexpr size_t TTY_TERM_MAX_STRING = 8191;
constexpr size_t TTY_TERM_MAX_FIELD = 8190;

// Copies what lies outside padding marks, so "ab$<5>cd" gives "abcd". The result owns its text and
// outlives the terminfo data it came from.
std::string
tty_term_strip(const char *s)
{
	std::string out;
	// Dropping a padding mark copies the next character as it is.
	for (const char *ptr = s; *ptr != '\0'; ptr++) {
		if (ptr[0] == '$' && ptr[1] == '<') {
			// A mark with no closing '>' swallows the rest of the string.
			while (*ptr != '\0' && *ptr != '>')
				ptr++;
			if (*ptr == '>')
				ptr++;
			// After a mark at the very end ptr is on the terminator, which must be neither copied
			// nor stepped over by the loop's increment.
			if (*ptr == '\0')
				break;
		}
		out.push_back(*ptr);
		if (out.size() == TTY_TERM_MAX_STRING)
			break;
	}
	return out;
}

// Linear search, used for overrides. Case matters (kend and kEND are different codes), and a name
// whose code is not in tty_term_table gives -1.
static int
tty_term_find_code(const char *name)
{
	for (uint8_t code : tty_term_table) {
		if (strcmp(tty_term_codes[code].name, name) == 0)
			return code;
	}
	return -1;
}

// The next field of an override entry at *s: ':' ends it, "::" is a
// literal ':'. False when there are no more fields or one is too long.
static bool
tty_term_override_next(const char **s, std::string *field)
{
	const char *ptr = *s;
	if (*ptr == '\0')
		return false;
	field->clear();
	for (; *ptr != '\0'; ptr++) {
		// Pairs are taken from the left, so "a::b:c" gives "a:b" and then "c".
		if (ptr[0] == ':' && ptr[1] == ':') {
			field->push_back(':');
			ptr++;
		} else if (*ptr == ':')
			break;
		else
			field->push_back(*ptr);
		// *s has not moved at this point, so the caller has to stop: another call would fail on
		// the same field.
		if (field->size() > TTY_TERM_MAX_FIELD)
			return false;
	}
	// Stepping over the separator means a trailing ':' yields no extra empty field.
	if (*ptr == ':')
		ptr++;
	*s = ptr;
	return true;
}

// An entry is a name pattern and then fields: "xterm*:colors=256:bce:AX@" sets a number, turns on
// one flag and removes another. Fields apply left to right, so the later of two for one capability
// wins. Flags, acs and plain marks are not derived again here, so in tty_term_find this has to run
// before they are computed.
void
tty_term_apply_override(tty_term *term, const char *entry)
{
	std::string field;
	const char *s = entry;

	if (!tty_term_override_next(&s, &field))
		return;
	if (fnmatch(field.c_str(), term->name.c_str(), 0) != 0)
		return;

	while (tty_term_override_next(&s, &field)) {
		// Skipping empty fields also keeps field.back() below valid.
		if (field.empty())
			continue;
		bool remove = false;
		std::string name, value;
		size_t eq = field.find('=');
		// The '=' is looked for first, so '@' removes only in a field without one: "bel=x@" sets
		// the value "x@".
		if (eq != std::string::npos) {
			name = field.substr(0, eq);
			std::string raw = field.substr(eq + 1);
			std::string decoded(raw.size() + 1, '\0');
			// Undoes vis-style escapes, so an option can spell the escape character as \033. Text
			// with a malformed escape is used as written.
			if (strunvis(decoded.data(), raw.c_str()) == -1)
				value = raw;
			else
				value = decoded.c_str();
		} else if (field.back() == '@') {
			name = field.substr(0, field.size() - 1);
			remove = true;
		} else
			name = field;

		if (remove)
			log_debug("%s override: %s@", term->name.c_str(),
			    name.c_str());
		else if (value.empty())
			log_debug("%s override: %s", term->name.c_str(),
			    name.c_str());
		else
			log_debug("%s override: %s=%s", term->name.c_str(),
			    name.c_str(), value.c_str());

		int code = tty_term_find_code(name.c_str());
		if (code == -1)
			continue;
		tty_code &slot = term->codes[code];
		// What was made of the old string goes with it.
		term->memo[code].reset();
		// The new string may be cacheable where the old one was not, so tty_term_string1 has to
		// check again.
		term->memo_off[code] = false;
		if (remove) {
			// A default tty_code has type TTY_CODE_NONE, so the capability reads as missing, not
			// as present but empty.
			slot = tty_code();
			continue;
		}
		switch (tty_term_codes[code].type) {
		case TTY_CODE_NONE:
			break;
		case TTY_CODE_STRING:
			slot.type = TTY_CODE_STRING;
			// A bare name leaves value empty; the capability then counts as present with an empty
			// string.
			slot.string = value;
			break;
		case TTY_CODE_NUMBER: {
			const char *errstr;
			long long n = strtonum(value.c_str(), 0, INT32_MAX,
			    &errstr);
			// Text that is not a number from 0 to INT32_MAX leaves the earlier value in place.
			if (errstr == nullptr) {
				slot.type = TTY_CODE_NUMBER;
				slot.number = (int)n;
			}
			break;
		}
		case TTY_CODE_FLAG:
			// Naming the flag is enough to set it and the value is not looked at; the '@' form
			// clears it.
			slot.type = TTY_CODE_FLAG;
			slot.flag = 1;
			break;
		}
	}
}

static void
tty_term_apply_overrides(tty_term *term)
{
	if (global_options == nullptr)
		return;
	options_entry *o = options_get_only(global_options,
	    "terminal-overrides");
	if (o == nullptr)
		return;
	// Where two entries match the terminal, the one reached later wins.
	for (auto *a = options_array_first(o); a != nullptr;
	    a = options_array_next(a))
		tty_term_apply_override(term, options_array_item_value(a)->string.c_str());
}

// Reads from the terminal that setupterm made current, so it must run between setupterm and
// del_curterm. Slots it does not fill stay TTY_CODE_NONE.
static void
tty_term_read(tty_term *term)
{
	for (uint8_t i : tty_term_table) {
		const tty_term_code_entry &ent = tty_term_codes[i];
		tty_code &code = term->codes[i];
		char *name = const_cast<char *>(ent.name);
		switch (ent.type) {
		case TTY_CODE_NONE:
			break;
		case TTY_CODE_STRING: {
			char *s = tigetstr(name);
			// tigetstr returns null for an absent string and (char *)-1 for a name that is not a
			// string capability; neither may be read as text.
			if (s == nullptr || s == (char *)-1)
				break;
			code.type = TTY_CODE_STRING;
			code.string = tty_term_strip(s);
			break;
		}
		case TTY_CODE_NUMBER: {
			int n = tigetnum(name);
			// Here -1 means absent and -2 not a numeric capability.
			if (n == -1 || n == -2)
				break;
			code.type = TTY_CODE_NUMBER;
			code.number = n;
			break;
		}
		case TTY_CODE_FLAG: {
			int n = tigetflag(name);
			// A known flag the terminal lacks comes back as 0 and is stored as a present flag of
			// value 0. tty_term_has is then true for it, while tty_term_flag gives the actual
			// setting.
			if (n == -1)
				break;
			code.type = TTY_CODE_FLAG;
			code.flag = n;
			break;
		}
		}
	}
}

// Gives the description a string it lacks; nothing when there is none.
static void
tty_term_supply(tty_term *term, int code, const char *value)
{
	// A string from terminfo or from an override is kept as it is.
	if (value == nullptr || tty_term_has(term, code))
		return;
	term->codes[code].type = TTY_CODE_STRING;
	term->codes[code].string = value;
}

static void
tty_term_set_flags(tty_term *term)
{
	term->flags = 0;
	// 256 colours is the smallest count that qualifies; a missing count reads as 0.
	if (tty_term_number(term, TTYC_COLORS) > 255)
		term->flags |= TERM_256COLOURS;
	// Without xenl the terminal is taken to wrap as soon as the last column is written.
	if (!tty_term_flag(term, TTYC_XENL))
		term->flags |= TERM_EARLYWRAP;
	// Any one claim is enough, but the two setrgb strings count only as a pair, one for the
	// foreground and one for the background.
	if (tty_term_flag(term, TTYC_TC) || tty_term_has(term, TTYC_RGB) ||
	    (tty_term_has(term, TTYC_SETRGBF) &&
	    tty_term_has(term, TTYC_SETRGBB)))
		term->flags |= TERM_RGBCOLOURS;
}

// Fills a table indexed by line-drawing letter from pairs of letter and output byte: "j+" makes
// acs['j'] the string "+". The zeroed second byte terminates each entry, and a letter without a
// pair stays empty. A terminal's own acsc replaces the ASCII fallback as a whole.
static void
tty_term_set_acs(tty_term *term)
{
	memset(term->acs, 0, sizeof term->acs);
	const char *acs = "a#j+k+l+m+n+o-p-q-r-s-t+u+v+w+x|y<z>~.";
	if (tty_term_has(term, TTYC_ACSC))
		acs = tty_term_string(term, TTYC_ACSC);
	// Testing both bytes drops an odd last letter. The u_char cast keeps a letter above 127 from
	// becoming a negative index.
	for (; acs[0] != '\0' && acs[1] != '\0'; acs += 2)
		term->acs[(u_char)acs[0]][0] = acs[1];
}

// Whether a capability string's parameters are only %i, %p1%d to %p3%d
// and %%, the forms cursor motion and counts use on most terminals.
static bool
tty_term_is_plain(const std::string &s)
{
	for (size_t i = 0; i < s.size(); i++) {
		if (s[i] != '%')
			continue;
		if (i + 1 < s.size() && (s[i + 1] == 'i' || s[i + 1] == '%')) {
			i++;
			continue;
		}
		// "%p1%d" is five characters, so i + 4 must still lie in the string; the loop's own
		// increment makes the fifth step.
		if (s.compare(i, 2, "%p") == 0 && i + 4 < s.size() &&
		    s[i + 2] >= '1' && s[i + 2] <= '3' &&
		    s.compare(i + 3, 2, "%d") == 0) {
			i += 4;
			continue;
		}
		// Any other form, including a lone '%' at the end, is left to tiparm.
		return false;
	}
	return true;
}

// Has to follow the overrides and the supplied colour strings, because tty_term_plain relies on
// the mark and does not check the string again.
static void
tty_term_set_plain(tty_term *term)
{
	for (tty_code &slot : term->codes) {
		if (slot.type == TTY_CODE_STRING)
			slot.plain = tty_term_is_plain(slot.string);
	}
}

// Unlinks through the iterator saved at insertion, so term must already be in tty_terms.
static void
tty_term_release(tty_term *term)
{
	tty_terms.erase(term->entry);
	delete term;
}

// A name already loaded gains a reference, and fd is not used. Otherwise a new description is
// returned holding one reference, or null with *cause set and nothing left in the list.
tty_term *
tty_term_find(const char *name, int fd, std::string *cause)
{
	for (tty_term *term : tty_terms) {
		if (term->name == name) {
			term->references++;
			return term;
		}
	}

	log_debug("new term: %s", name);
	auto *term = new tty_term;
	term->name = name;
	// Listed before it is loaded, because the failure paths below call tty_term_release, which
	// unlinks by entry.
	tty_terms.push_front(term);
	term->entry = tty_terms.begin();

	int error;
	// Makes names outside the standard set, such as Tc and Ms, visible to the lookups; it must be
	// set before setupterm loads the entry.
	use_extended_names(TRUE);
	// With a null error pointer setupterm would print a message and exit instead of returning.
	if (setupterm(name, fd, &error) != OK) {
		// A hardcopy terminal is refused with its description loaded.
		if (cur_term != nullptr)
			del_curterm(cur_term);
		switch (error) {
		case 1:
			*cause = std::string("can't use hardcopy terminal: ") +
			    name;
			break;
		case 0:
			*cause = std::string("missing or unsuitable terminal: ") +
			    name;
			break;
		case -1:
			*cause = "can't find terminfo database";
			break;
		default:
			*cause = "unknown error";
			break;
		}
		tty_term_release(term);
		return nullptr;
	}
	// Overrides come second so that they win, and before the check below, so one can supply a
	// missing clear or take cup away. The strings are copies by now, so the library's data can be
	// freed.
	tty_term_read(term);
	tty_term_apply_overrides(term);
	del_curterm(cur_term);

	const char *missing = nullptr;
	// The first gap found is the one reported. Either form of moving down is enough.
	if (!tty_term_has(term, TTYC_CLEAR))
		missing = "terminal does not support clear";
	else if (!tty_term_has(term, TTYC_CUP))
		missing = "terminal does not support cup";
	else if (!tty_term_has(term, TTYC_CUD1) &&
	    !tty_term_has(term, TTYC_CUD))
		missing = "terminal does not support cud1 or cud";
	if (missing != nullptr) {
		*cause = missing;
		tty_term_release(term);
		return nullptr;
	}

	// Direct colour claimed by the Tc flag alone: the sequences for it
	// may be supplied.
	if (tty_term_flag(term, TTYC_TC)) {
		// Done before the flags and plain marks are computed, so both take these strings into
		// account.
		tty_term_supply(term, TTYC_SETRGBF, build_text.tty_setrgbf);
		tty_term_supply(term, TTYC_SETRGBB, build_text.tty_setrgbb);
	}
	tty_term_set_flags(term);
	tty_term_set_acs(term);
	tty_term_set_plain(term);

	// A terminal that can set its title by the xterm sequence may not
	// say so.
	if (tty_term_flag(term, TTYC_XT) && !tty_term_has(term, TTYC_TSL) &&
	    !tty_term_has(term, TTYC_FSL)) {
		// Filled in only when both are missing, so a start and an end of different kinds are not
		// mixed. This comes after tty_term_set_plain, so plain stays false for them.
		term->codes[TTYC_TSL].type = TTY_CODE_STRING;
		term->codes[TTYC_TSL].string = "\033]0;";
		term->codes[TTYC_FSL].type = TTY_CODE_STRING;
		term->codes[TTYC_FSL].string = "\007";
	}

	if (log_enabled()) {
		for (u_int row = 0; row < tty_term_ncodes(); row++)
			log_debug("%s%s", name, tty_term_describe(term, row));
	}
	return term;
}

// Dropping the last reference deletes the description at once, so the caller must not touch term
// afterwards.
void
tty_term_free(tty_term *term)
{
	if (--term->references != 0)
		return;
	tty_term_release(term);
}

u_int
tty_term_ncodes()
{
	return (u_int)tty_term_table.size();
}

// A missing string reads as "", so callers need not ask tty_term_has first. Asking for a number or
// a flag this way goes to fatalx. The pointer belongs to the slot and lasts until the slot
// changes.
const char *
tty_term_string(const tty_term *term, int code)
{
	const tty_code &slot = term->codes[code];
	if (slot.type == TTY_CODE_NONE)
		return "";
	if (slot.type != TTY_CODE_STRING)
		fatalx("not a string: %d", code);
	return slot.string.c_str();
}

// As for strings, a missing number reads as 0 and a wrong type goes to fatalx.
int
tty_term_number(const tty_term *term, int code)
{
	const tty_code &slot = term->codes[code];
	if (slot.type == TTY_CODE_NONE)
		return 0;
	if (slot.type != TTY_CODE_NUMBER)
		fatalx("not a number: %d", code);
	return slot.number;
}

int
tty_term_flag(const tty_term *term, int code)
{
	const tty_code &slot = term->codes[code];
	if (slot.type == TTY_CODE_NONE)
		return 0;
	if (slot.type != TTY_CODE_FLAG)
		fatalx("not a flag: %d", code);
	return slot.flag;
}

static char *
tty_term_cap(const tty_term *term, int code)
{
	return const_cast<char *>(tty_term_string(term, code));
}

// Instantiates a plain capability string (the per-cell paths move the
// cursor with these) into a static buffer.
static const char *
tty_term_plain(const std::string &s, int p1, int p2, int p3)
{
	// The limit is tested before each step and a number adds at most 11 characters, so the 64
	// spare bytes hold the last one and the terminator.
	static char buf[TTY_TERM_MAX_STRING + 64];
	int params[3] = { p1, p2, p3 };
	size_t used = 0;
	for (size_t i = 0; i < s.size() && used < TTY_TERM_MAX_STRING; i++) {
		if (s[i] != '%') {
			buf[used++] = s[i];
			continue;
		}
		// For "\033[%i%p1%d;%p2%dH" with 4 and 9, %i raises them to 5 and 10 and the result is
		// "\033[5;10H".
		switch (s[++i]) {
		case '%':
			buf[used++] = '%';
			break;
		case 'i':
			params[0]++;
			params[1]++;
			break;
		default:	// pN%d
			// s[i] is 'p' here and the next character picks the parameter, '1' being params[0].
			// Adding 3 lands on the 'd', which the loop then passes. tty_term_is_plain has already
			// checked that these characters exist.
			used += snprintf(buf + used, 16, "%d", params[s[i + 1] - '1']);
			i += 3;
			break;
		}
	}
	buf[used] = '\0';
	return buf;
}

// Whether a string's instantiation depends only on its parameters: no
// static variables (%PA to %PZ, %gA to %gZ), which live between uses.
static bool
tty_term_memoable(const std::string &s)
{
	for (size_t i = 0; i + 2 < s.size(); i++) {
		if (s[i] == '%' && (s[i + 1] == 'P' || s[i + 1] == 'g') &&
		    s[i + 2] >= 'A' && s[i + 2] <= 'Z')
			return false;
		// Skips the second half of "%%", so the literal text in "%%PA" is not taken for a
		// variable.
		if (s[i] == '%' && s[i + 1] == '%')
			i++;
	}
	return true;
}

static const char *
tty_term_format1(const tty_term *term, int code, int a)
{
	if (term->codes[code].plain)
		return tty_term_plain(term->codes[code].string, a, 0, 0);
	return tiparm(tty_term_cap(term, code), a);
}

// The per-cell paths set colours with these: each is formatted once.
const char *
tty_term_string1(const tty_term *term, int code, int a)
{
	// Values outside the cache and slots without a string take the uncached path, where
	// tty_term_string deals with the type.
	if (a < 0 || a > 255 || term->memo_off[code] ||
	    term->codes[code].type != TTY_CODE_STRING)
		return tty_term_format1(term, code, a);
	if (term->memo[code] == nullptr) {
		if (!tty_term_memoable(term->codes[code].string)) {
			// Remembered so that later calls do not scan the string again.
			term->memo_off[code] = true;
			return tty_term_format1(term, code, a);
		}
		term->memo[code].reset(new std::string[256]);
	}
	std::string &s = term->memo[code][a];
	// An empty entry means not made yet, so a result that is itself empty is formatted on every
	// call. The returned pointer survives later formatting, until an override resets the cache or
	// the description is deleted.
	if (s.empty())
		s = tty_term_format1(term, code, a);
	return s.c_str();
}

// Formatted afresh on each call, so the result must be used or copied before the next one.
const char *
tty_term_string2(const tty_term *term, int code, int a, int b)
{
	if (term->codes[code].plain)
		return tty_term_plain(term->codes[code].string, a, b, 0);
	return tiparm(tty_term_cap(term, code), a, b);
}

const char *
tty_term_string3(const tty_term *term, int code, int a, int b, int c)
{
	if (term->codes[code].plain)
		return tty_term_plain(term->codes[code].string, a, b, c);
	return tiparm(tty_term_cap(term, code), a, b, c);
}

// Pointers go straight to tiparm: tty_term_plain takes integers only, and a string with %s is
// never marked plain.
const char *
tty_term_ptr1(const tty_term *term, int code, const void *a)
{
	return tiparm(tty_term_cap(term, code), a);
}

const char *
tty_term_ptr2(const tty_term *term, int code, const void *a, const void *b)
{
	return tiparm(tty_term_cap(term, code), a, b);
}

// row must be below tty_term_ncodes(); the code found in that row, not row itself, indexes codes.
const char *
tty_term_describe(const tty_term *term, u_int row)
{
	static char s[256];
	char out[128];
	int code = tty_term_table[row];
	const tty_code &slot = term->codes[code];
	const char *name = tty_term_codes[code].name;

	switch (slot.type) {
	case TTY_CODE_NONE:
		snprintf(s, sizeof s, "%4u: %s: [missing]", row, name);
		break;
	case TTY_CODE_STRING:
		// Control bytes are escaped so that they show as text, and a string too long for out is
		// cut short.
		strnvis(out, slot.string.c_str(), sizeof out,
		    VIS_OCTAL | VIS_CSTYLE | VIS_TAB | VIS_NL);
		snprintf(s, sizeof s, "%4u: %s: (string) %s", row, name, out);
		break;
	case TTY_CODE_NUMBER:
		snprintf(s, sizeof s, "%4u: %s: (number) %d", row, name,
		    slot.number);
		break;
	case TTY_CODE_FLAG:
		snprintf(s, sizeof s, "%4u: %s: (flag) %s", row, name,
		    slot.flag ? "true" : "false");
		break;
	}
	return s;
}
