// The mounts of an fstab-style file, made under the target by the child.

#include "voska/voska.h"

#include <mntent.h>
#include <sys/mount.h>

#include <cstdio>
#include <new>

// Checked in order; a word names a row only when it equals the row's word,
// so file-system options such as "rootcontext=..." reach the data string.
static const mount_opt mount_opts[] = {
	{ "defaults", false, 0 },
	{ "ro", false, MS_RDONLY },
	{ "rw", true, MS_RDONLY },
	{ "suid", true, MS_NOSUID },
	{ "nosuid", false, MS_NOSUID },
	{ "dev", true, MS_NODEV },
	{ "nodev", false, MS_NODEV },
	{ "exec", true, MS_NOEXEC },
	{ "noexec", false, MS_NOEXEC },
	{ "sync", false, MS_SYNCHRONOUS },
	{ "async", true, MS_SYNCHRONOUS },
	{ "atime", true, MS_NOATIME },
	{ "noatime", false, MS_NOATIME },
	{ "diratime", true, MS_NODIRATIME },
	{ "nodiratime", false, MS_NODIRATIME },
	{ "bind", false, MS_BIND },
};

// A mount point, the target and the entry's directory, must fit in this
// many bytes with its terminating NUL.
static constexpr size_t voska_path_max = 256;

static const mount_opt *
voska_find_mount_opt(std::string_view word)
{
	for (const auto &opt : mount_opts) {
		if (word == opt.word)
			return &opt;
	}
	return nullptr;
}

void
voska_mount_options(std::string_view options, unsigned long *flags,
    std::string *data)
{
	*flags = 0;
	data->clear();

	while (!options.empty()) {
		size_t comma = options.find(',');
		std::string_view word = options.substr(0, comma);
		options.remove_prefix(comma == std::string_view::npos ?
		    options.size() : comma + 1);
		if (word.empty())
			continue;

		const mount_opt *opt = voska_find_mount_opt(word);
		if (opt == nullptr) {
			if (!data->empty())
				data->push_back(',');
			data->append(word);
		} else if (opt->clear)
			*flags &= ~opt->flag;
		else
			*flags |= opt->flag;
	}
}

static bool
voska_mount_entry(const voska_config *cfg, const struct mntent *ent)
{
	unsigned long flags;
	std::string data;
	voska_mount_options(ent->mnt_opts != nullptr ? ent->mnt_opts : "",
	    &flags, &data);

	std::string path = std::string(cfg->target) + ent->mnt_dir;
	if (path.size() + 1 > voska_path_max) {
		voska_warn("path too long: %s", ent->mnt_dir);
		return false;
	}

	// A new bind ignores every flag but MS_REC, so a remount applies them.
	if (mount(ent->mnt_fsname, path.c_str(), ent->mnt_type, flags,
	    data.c_str()) != 0 || ((flags & MS_BIND) &&
	    mount(ent->mnt_fsname, path.c_str(), ent->mnt_type,
	    flags | MS_REMOUNT, data.c_str()) != 0)) {
		voska_warn("unable to mount '%s' on '%s': %m", ent->mnt_fsname,
		    ent->mnt_dir);
		return false;
	}
	return true;
}

bool
voska_mount_fstab(const voska_config *cfg)
{
	FILE *f = setmntent(cfg->fstab, "r");
	if (f == nullptr) {
		voska_warn("unable to open '%s': %m", cfg->fstab);
		return false;
	}

	bool ok = true;
	try {
		struct mntent *ent;
		while (ok && (ent = getmntent(f)) != nullptr)
			ok = voska_mount_entry(cfg, ent);
	} catch (const std::bad_alloc &) {
		voska_warn("unable to allocate memory");
		ok = false;
	}
	endmntent(f);
	return ok;
}
