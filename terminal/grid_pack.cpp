// Storing a run of packed cells and looking for records along a run: the
// per-cell work of text going into the grid. Sixteen cells at a time where
// the processor can shuffle bytes (SSSE3; checked once at run time), one at
// a time otherwise.
#include "terminal/grid.h"

#include <array>
#include <cstring>

#include <emmintrin.h>
#include <tmmintrin.h>

namespace {

// Sixteen five-byte entries are eighty bytes: five vectors. Byte b of vector
// k is byte (16k + b) % 5 of entry (16k + b) / 5, so each vector takes its
// characters (the entries' last bytes) from the sixteen loaded and its style
// bytes from the four of the style; -1 leaves a byte zero for the other
// shuffle to fill.
struct grid_pack_masks {
	std::array<std::array<int8_t, 16>, 5> chars;
	std::array<std::array<int8_t, 16>, 5> style;
	std::array<std::array<int8_t, 16>, 5> flags;	// first bytes
	std::array<std::array<uint8_t, 16>, 5> cleared;	// cleared entries
};

constexpr grid_pack_masks
grid_make_pack_masks()
{
	grid_pack_masks m{};
	for (int k = 0; k < 5; k++) {
		for (int b = 0; b < 16; b++) {
			int at = 16 * k + b, field = at % 5;
			m.chars[k][b] = field == 4 ? at / 5 : -1;
			m.style[k][b] = field == 4 ? -1 : field;
			m.flags[k][b] = field == 0 ? GRID_FLAG_EXTENDED : 0;
			m.cleared[k][b] = field == 0 ? GRID_FLAG_CLEARED :
			    field == 1 ? 0 : field == 4 ? ' ' : 8;
		}
	}
	return m;
}

constexpr grid_pack_masks grid_pack_mask = grid_make_pack_masks();

template<typename T>
__m128i
grid_pack_load(const std::array<T, 16> &bytes)
{
	return _mm_loadu_si128((const __m128i *)bytes.data());
}

// The shuffles for one run: the character masks and the style spread over
// its places, one of each for every vector of a block.
struct grid_pack_shuffles {
	__m128i chars[5];
	__m128i style[5];
};

// Stores the sixteen cells from s at out, written out whole so that the
// masks and styles stay in registers.
__attribute__((target("ssse3"), always_inline)) inline void
grid_pack_sixteen(u_char *out, const char *s, const grid_pack_shuffles &p)
{
	__m128i c = _mm_loadu_si128((const __m128i *)s);
	__m128i *v = (__m128i *)out;
	_mm_storeu_si128(v + 0,
	    _mm_or_si128(_mm_shuffle_epi8(c, p.chars[0]), p.style[0]));
	_mm_storeu_si128(v + 1,
	    _mm_or_si128(_mm_shuffle_epi8(c, p.chars[1]), p.style[1]));
	_mm_storeu_si128(v + 2,
	    _mm_or_si128(_mm_shuffle_epi8(c, p.chars[2]), p.style[2]));
	_mm_storeu_si128(v + 3,
	    _mm_or_si128(_mm_shuffle_epi8(c, p.chars[3]), p.style[3]));
	_mm_storeu_si128(v + 4,
	    _mm_or_si128(_mm_shuffle_epi8(c, p.chars[4]), p.style[4]));
}

// Runs of sixteen or more: whole blocks, the last one ending at the run's
// end and overlapping the one before (its cells are stored twice, the same
// both times) so that no cell is left for a slower loop.
__attribute__((target("ssse3"))) void
grid_pack_shuffled(u_char *out, uint32_t style, const char *s, size_t n)
{
	grid_pack_shuffles p;
	__m128i four = _mm_cvtsi32_si128((int)style);
#pragma GCC unroll 5
	for (int k = 0; k < 5; k++) {
		p.chars[k] = grid_pack_load(grid_pack_mask.chars[k]);
		p.style[k] = _mm_shuffle_epi8(four,
		    grid_pack_load(grid_pack_mask.style[k]));
	}

	size_t i = 0;
	for (; i + 16 < n; i += 16)
		grid_pack_sixteen(out + 5 * i, s + i, p);
	grid_pack_sixteen(out + 5 * (n - 16), s + n - 16, p);
}

bool
grid_can_shuffle()
{
#ifdef __SSSE3__
	return true;
#else
	return __builtin_cpu_supports("ssse3");
#endif
}

} // namespace

bool
grid_pack_run(grid_cell_entry *gce, uint32_t style, const char *s, size_t n)
{
	if (n < 16 || !grid_can_shuffle())
		return false;
	grid_pack_shuffled((u_char *)gce, style, s, n);
	return true;
}

bool
grid_run_has_extended(const grid_cell_entry *gce, size_t n)
{
	// The flags of sixteen entries at a time: one byte in five of eighty,
	// the last sixteen overlapping the ones before.
	const u_char *in = (const u_char *)gce;
	__m128i any = _mm_setzero_si128();
	for (size_t i = 0;; i += 16) {
		if (i + 16 > n)
			i = n - 16;
#pragma GCC unroll 5
		for (int k = 0; k < 5; k++) {
			__m128i v = _mm_loadu_si128(
			    (const __m128i *)(in + 5 * i + 16 * k));
			any = _mm_or_si128(any, _mm_and_si128(v,
			    grid_pack_load(grid_pack_mask.flags[k])));
		}
		if (i + 16 == n)
			break;
	}
	return _mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) !=
	    0xffff;
}

namespace {

// Stores the sixteen entries held in five vectors over n entries from out
// (n at least sixteen), the last sixteen overlapping the ones before.
inline void
grid_pack_repeat(u_char *out, const __m128i *v, size_t n)
{
	for (size_t i = 0;; i += 16) {
		if (i + 16 > n)
			i = n - 16;
#pragma GCC unroll 5
		for (int k = 0; k < 5; k++)
			_mm_storeu_si128((__m128i *)(out + 5 * i + 16 * k), v[k]);
		if (i + 16 == n)
			break;
	}
}

} // namespace

void
grid_pack_cleared(grid_cell_entry *gce, size_t n)
{
	if (n < 16) {
		for (size_t i = 0; i < n; i++)
			gce[i] = grid_cleared_entry;
		return;
	}
	__m128i v[5];
#pragma GCC unroll 5
	for (int k = 0; k < 5; k++)
		v[k] = grid_pack_load(grid_pack_mask.cleared[k]);
	grid_pack_repeat((u_char *)gce, v, n);
}

void
grid_pack_fill(grid_cell_entry *gce, const grid_cell_entry &entry, size_t n)
{
	if (n < 16) {
		for (size_t i = 0; i < n; i++)
			gce[i] = entry;
		return;
	}
	// The vectors are made from sixteen copies of the entry.
	grid_cell_entry block[16];
	for (grid_cell_entry &e : block)
		e = entry;
	__m128i v[5];
#pragma GCC unroll 5
	for (int k = 0; k < 5; k++)
		v[k] = _mm_loadu_si128((const __m128i *)((u_char *)block + 16 * k));
	grid_pack_repeat((u_char *)gce, v, n);
}
