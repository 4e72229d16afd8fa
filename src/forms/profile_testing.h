// What tests and fuzz targets ask of the profile files and nothing in the program does:
// a parse cache for a reference reader that asks for many keys in a row, and a full disk
// on demand. The program's link drops them.
#pragma once

#include <cstddef>

namespace forms::profile {

// While a CachedReads object lives, GetPrivateProfileString reads and parses each file
// once and answers later calls for the same path from that parse; any write or removal
// through this layer drops it. For a reader that asks for many keys in a row (a check of
// what the favourites load must find), which would otherwise parse the file once per key. Outside such a
// scope every call reads the file as it is at that moment.
class CachedReads {
public:
    CachedReads();
    ~CachedReads();
    CachedReads(const CachedReads&) = delete;
    CachedReads& operator=(const CachedReads&) = delete;
};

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
