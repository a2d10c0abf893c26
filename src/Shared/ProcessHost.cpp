/*
 * Checks terminal names strictly and looks up the inode of the device behind one. ttyInode()
 * builds a path only after isTTYName() has accepted the name, so no slash or ".." can lead out of
 * the terminal devices.
 */
#include "Shared/ProcessHost.h"

#include <string>

#include <sys/stat.h>

namespace ProcessHost {

static bool isShortNumber(std::string_view digits)
{
    if (digits.empty() || digits.size() > 5)
        return false;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

bool isTTYName(std::string_view name)
{
    if (name.starts_with("pts/"))
        return isShortNumber(name.substr(4));
    if (!name.starts_with("tty"))
        return false;
    name.remove_prefix(3);
    // Accepts "ttys001" as well as "tty1"; a bare "tty" or "ttys" leaves no digits and is refused.
    if (name.starts_with('s'))
        name.remove_prefix(1);
    return isShortNumber(name);
}

std::optional<std::uint64_t> ttyInode(std::string_view name)
{
    if (!isTTYName(name))
        return std::nullopt;
    const std::string path = "/dev/" + std::string(name);
    struct stat status
    {};
    // With lstat a link is seen as a link, fails the character device test and gives no inode.
    if (::lstat(path.c_str(), &status) != 0 || !S_ISCHR(status.st_mode))
        return std::nullopt;
    return static_cast<std::uint64_t>(status.st_ino);
}

} // namespace ProcessHost
