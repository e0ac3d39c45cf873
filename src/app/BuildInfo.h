#pragma once
// What this binary is: the project's version and the commit it was built from. The build writes
// the definitions (cmake/BuildInfo.cmake) on every build, so a new commit shows without a new
// configure.
namespace ws::app {
extern const char* const kVersion;
extern const char* const kCommit;  // short hash, "+changes" when the tree had uncommitted edits
}  // namespace ws::app
