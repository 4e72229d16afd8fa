// What tests ask of the profile files and nothing in the program does: a full disk and a
// folder that refuses new files, on demand. The program's link drops them.
#pragma once

#include <cstddef>

namespace forms::profile {

// Test seam standing for a full disk: while a WriteFault object lives, every whole-file
// write fails after `failAtByte` bytes of the new file have been written.
class WriteFault {
public:
    explicit WriteFault(size_t failAtByte);
    ~WriteFault();
    WriteFault(const WriteFault&) = delete;
    WriteFault& operator=(const WriteFault&) = delete;
};

// Test seam standing for a folder that refuses new files while its file may be written
// (a read-only folder, which a test run with full rights, or under wine, cannot make):
// while a RefuseNewFiles object lives, FolderWritable says no, so every whole-file write
// rewrites an existing file in place and a removal empties it.
class RefuseNewFiles {
public:
    RefuseNewFiles();
    ~RefuseNewFiles();
    RefuseNewFiles(const RefuseNewFiles&) = delete;
    RefuseNewFiles& operator=(const RefuseNewFiles&) = delete;
};

}  // namespace forms::profile
