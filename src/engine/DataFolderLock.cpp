#include "engine/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "engine/Runtime.h"

namespace ws::engine {

namespace {

// The process id the holder wrote into the file, or "" when it cannot be read.
std::string HolderOf(int fd) {
    char buf[32] = {};
    const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
    std::string pid;
    for (ssize_t i = 0; i < n && buf[i] >= '0' && buf[i] <= '9'; ++i) pid += buf[i];
    return pid;
}

}  // namespace

DataFolderLock::DataFolderLock(const std::filesystem::path& dataDir) {
    const std::string path = (dataDir / kFileName).string();
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd_ < 0) return;
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        const std::string pid = err == EWOULDBLOCK ? HolderOf(fd_) : "";
        ::close(fd_);
        fd_ = -1;
        if (err != EWOULDBLOCK) return;  // a file system without flock: play unlocked, as before
        throw StartupError("the data folder " + dataDir.string() + " is in use by another running game" +
                           (pid.empty() ? "" : " (process " + pid + ")") +
                           "; two games on one folder would overwrite each other's progress");
    }
    // Written over the last holder's id, then cut to length: emptying a file that holds data first
    // makes ext4 write it out at once (its guard for files replaced by truncation), a wait of
    // about a millisecond on every start.
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::pwrite(fd_, pid.data(), pid.size(), 0) == ssize_t(pid.size())) {
        [[maybe_unused]] const int rc = ::ftruncate(fd_, off_t(pid.size()));
    }
}

DataFolderLock::~DataFolderLock() {
    if (fd_ >= 0) ::close(fd_);  // lets go of the lock
}

}  // namespace ws::engine
