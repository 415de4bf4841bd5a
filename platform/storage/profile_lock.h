#pragma once
// One running copy of the game per profile folder. Two copies writing one profile each keep their own
// cached values and overwrite each other's progress, so the second copy is refused instead.
//
//   std::string why;
//   auto lock = pw::ProfileLock::acquire(dir, &why); // null: another copy holds dir (why says which)
//
// The lock is an exclusive flock on <dir>/profile.lock, which also holds the holder's process id. The
// system drops it when the process ends, however it ends, so a crash never leaves a profile locked.

#include <filesystem>
#include <memory>
#include <string>

namespace pw {

class ProfileLock {
public:
    ~ProfileLock();
    ProfileLock(const ProfileLock&) = delete;
    ProfileLock& operator=(const ProfileLock&) = delete;

    // Creates the folder when missing. Null when another process holds the lock; *why then names the
    // folder and the holder. A folder where no lock file can be made (read-only) is not locked: nothing
    // can be saved there either, and the store says so.
    [[nodiscard]] static std::unique_ptr<ProfileLock> acquire(const std::filesystem::path& dir, std::string* why);

private:
    explicit ProfileLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

} // namespace pw
