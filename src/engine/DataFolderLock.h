#pragma once
// One running game per data folder: an exclusive flock on "wavestrike.lock" in the folder, held
// for the life of the runtime and let go by the system however the process ends (a kill or a
// crash leaves no stale lock). Two games writing one folder would overwrite each other's
// progress, so the second one does not start.
#include <filesystem>
#include <string>

namespace ws::engine {

class DataFolderLock {
public:
    // Throws StartupError naming the folder and the process that holds it. A folder where the
    // lock file cannot be made (read-only) is not locked: nothing can be written there anyway.
    explicit DataFolderLock(const std::filesystem::path& dataDir);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    static constexpr const char* kFileName = "wavestrike.lock";

private:
    int fd_ = -1;
};

}  // namespace ws::engine
