/*
 * Claims a profile folder by locking a file in it without waiting. Acquire() returns a holder of
 * the descriptor, null if another copy has the lock, or a holder of -1 when locking is impossible,
 * so the game can still run.
 */
#include "platform/storage/profile_lock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pw {

ProfileLock::~ProfileLock() {
    if (fd_ >= 0) ::close(fd_); // closing drops the flock
}

std::unique_ptr<ProfileLock> ProfileLock::acquire(const std::filesystem::path& dir, std::string* why) {
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) {
        std::filesystem::create_directories(dir, ec);
        if (!ec) ::chmod(dir.c_str(), 0700);
    }
    const std::filesystem::path file = dir / "profile.lock";
    // Close-on-exec matters: a child process that inherited the descriptor would keep the lock
    // after the game ends.
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW); // a read-only folder
    if (fd < 0) return std::unique_ptr<ProfileLock>(new ProfileLock(-1));
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved at once, as pread and close may overwrite errno.
        const int err = errno;
        char buf[32] = {};
        const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
        ::close(fd);
        if (err != EWOULDBLOCK) return std::unique_ptr<ProfileLock>(new ProfileLock(-1)); // no locks here (NFS)
        std::string holder;
        // Stops at the newline: "4711\n" gives "4711", an empty file gives no holder.
        for (ssize_t i = 0; i < n && buf[i] >= '0' && buf[i] <= '9'; ++i) holder += buf[i];
        if (why)
            *why = "the profile " + dir.string() + " is in use by another copy of the game" +
                   (holder.empty() ? "" : " (process " + holder + ")");
        return nullptr;
    }
    const std::string pid = std::to_string(::getpid()) + "\n";
    // Written only once the lock is held; a failure here costs just the process number in the
    // other copy's message.
    if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, pid.data(), pid.size(), 0);
    return std::unique_ptr<ProfileLock>(new ProfileLock(fd));
}

} // namespace pw
