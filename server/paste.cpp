/*
 * Keeps paste buffers in two maps that have to change together, one owning them by name and one
 * pointing to them by order number. paste_add and paste_set fill in a buffer and hand it to
 * paste_insert, which numbers it and enters it in both maps. paste_free takes it out of both and
 * destroys it.
 */
#include "server/paste.h"

#include "server/build_texts.h"
#include "server/options.h"
#include "server/xmalloc.h"
#include "terminal/utf8.h"

#include <bsd/vis.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <vector>

// The buffers by name (owning) and by order, newest first.
static std::map<std::string, std::unique_ptr<paste_buffer>, std::less<>>
    paste_by_name;
static std::map<u_int, paste_buffer *, std::greater<u_int>> paste_by_time;

static u_int paste_next_index;
static u_int paste_next_order;
static u_int paste_num_automatic;

// How much of a buffer a sample shows.
static constexpr size_t PASTE_SAMPLE_WIDTH = 200;

const char *
paste_buffer_name(paste_buffer *pb)
{
	return pb->name.c_str();
}

u_int
paste_buffer_order(paste_buffer *pb)
{
	return pb->order;
}

time_t
paste_buffer_created(paste_buffer *pb)
{
	return pb->created;
}

const char *
paste_buffer_data(paste_buffer *pb, size_t *size)
{
	if (size != nullptr)
		*size = pb->data.size();
	return pb->data.data();
}

paste_buffer *
paste_walk(paste_buffer *pb)
{
	// The map sorts downwards, so upper_bound finds the next smaller order: with 5, 3 and 2
	// stored, 3 leads to 2. Step on before freeing pb.
	auto it = pb == nullptr ? paste_by_time.begin() :
	    paste_by_time.upper_bound(pb->order);
	if (it == paste_by_time.end())
		return nullptr;
	return it->second;
}

paste_buffer *
paste_get_top(const char **name)
{
	paste_buffer *pb = paste_walk(nullptr);
	if (pb != nullptr && name != nullptr)
		*name = pb->name.c_str();
	return pb;
}

paste_buffer *
paste_get_name(const char *name)
{
	if (name == nullptr || *name == '\0')
		return nullptr;
	auto it = paste_by_name.find(std::string_view(name));
	if (it == paste_by_name.end())
		return nullptr;
	return it->second.get();
}

void
paste_free(paste_buffer *pb)
{
	paste_by_time.erase(pb->order);
	if (pb->automatic)
		paste_num_automatic--;
	paste_by_name.erase(paste_by_name.find(pb->name));
}

// Makes a buffer the newest and puts it in both indexes.
static void
paste_insert(std::unique_ptr<paste_buffer> pb)
{
	pb->created = time(nullptr);
	pb->order = paste_next_order++;
	// The name must be free by now: emplace leaves a taken name alone, and the new buffer would
	// die while paste_by_time still pointed to it.
	paste_by_time.emplace(pb->order, pb.get());
	std::string name = pb->name;
	paste_by_name.emplace(std::move(name), std::move(pb));
}

void
paste_add(const char *prefix, std::string data)
{
	if (data.empty())
		return;
	if (prefix == nullptr)
		prefix = "buffer";

	// Drop the oldest automatic buffers until there is room for one
	// more; named buffers are never dropped.
	u_int limit = options_get_number(global_options, "buffer-limit");
	std::vector<paste_buffer *> dropped;
	for (auto it = paste_by_time.rbegin(); it != paste_by_time.rend();
	    ++it) {
		// With a limit of 3 and 3 automatic buffers, 3 - 0 is not below 3, so the oldest goes; 3 -
		// 1 then ends the walk. Freeing waits until afterwards, since paste_free erases from the
		// map being walked.
		if (paste_num_automatic - dropped.size() < limit)
			break;
		if (it->second->automatic)
			dropped.push_back(it->second);
	}
	for (paste_buffer *pb : dropped)
		paste_free(pb);

	auto pb = std::make_unique<paste_buffer>();
	do {
		// The counter moves on past names already taken.
		pb->name = xstrformat(build_text.paste_name, prefix,
		    paste_next_index++);
	} while (paste_get_name(pb->name.c_str()) != nullptr);
	pb->data = std::move(data);
	pb->automatic = true;
	paste_num_automatic++;
	paste_insert(std::move(pb));
}

static int
paste_fail(std::string *cause, std::string text)
{
	if (cause != nullptr)
		*cause = std::move(text);
	return -1;
}

int
paste_rename(const char *oldname, const char *newname, std::string *cause)
{
	if (oldname == nullptr || *oldname == '\0')
		return paste_fail(cause, "no buffer");
	if (newname == nullptr || *newname == '\0')
		return paste_fail(cause, "new name is empty");

	paste_buffer *pb = paste_get_name(oldname);
	if (pb == nullptr)
		return paste_fail(cause, xstrformat("no buffer %s", oldname));
	if (paste_get_name(newname) != nullptr) {
		return paste_fail(cause,
		    xstrformat("buffer %s already exists", newname));
	}

	// Giving the node a new key leaves the buffer at the same address, so paste_by_time still
	// points to it and its order stays.
	auto node = paste_by_name.extract(paste_by_name.find(pb->name));
	node.key() = newname;
	pb->name = newname;
	paste_by_name.insert(std::move(node));

	// From now on the buffer counts as named, beyond the limit's reach.
	if (pb->automatic)
		paste_num_automatic--;
	pb->automatic = false;
	return 0;
}

int
paste_set(std::string data, const char *name, std::string *cause)
{
	// Tested before the name, so empty data succeeds even with an empty name.
	if (data.empty())
		return 0;
	if (name == nullptr) {
		paste_add(nullptr, std::move(data));
		return 0;
	}
	if (*name == '\0')
		return paste_fail(cause, "empty buffer name");

	paste_buffer *old = paste_get_name(name);
	if (old != nullptr)
		paste_free(old);

	auto pb = std::make_unique<paste_buffer>();
	pb->name = name;
	pb->data = std::move(data);
	pb->automatic = false;
	paste_insert(std::move(pb));
	return 0;
}

std::string
paste_make_sample(paste_buffer *pb)
{
	size_t len = std::min(pb->data.size(), PASTE_SAMPLE_WIDTH);
	std::string buf(8 * len + 1, '\0');
	int n = utf8_strvis(buf.data(), pb->data.data(), len,
	    VIS_OCTAL | VIS_TAB | VIS_NL);
	buf.resize(n);

	// Escapes lengthen the text: 60 bytes that each grow to four characters make 240, so even a
	// short buffer can be cut to 200.
	if (pb->data.size() > PASTE_SAMPLE_WIDTH ||
	    buf.size() > PASTE_SAMPLE_WIDTH) {
		buf.resize(PASTE_SAMPLE_WIDTH);
		buf += "...";
	}
	return buf;
}
