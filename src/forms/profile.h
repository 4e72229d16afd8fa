// Initialisation (INI) files: a section read as it streams past, and the whole file
// written in one step. Texts are bytes in the system's code page (UTF-8 on Linux, the
// ANSI code page on Windows), which the whole-file write and the section reader take and
// give as they are; TextOfBytes and BytesOfText turn them into the program's texts and
// back. Paths are UTF-8.
//
// Reading rules: section names match without regard to ASCII letter case, and key
// names are given folded to lower case; blanks around names and values are ignored;
// lines starting with ';' are comments; of repeated sections the first one counts (of
// repeated keys the reader hands on every one, in file order: the first counts); a
// UTF-8 byte order mark is skipped; LF, CR LF and a lone CR end a line; a line's bytes
// beyond SectionReader::kMaxLineBytes are passed over.
//
// Every write replaces the file in one step: the new contents go to a temporary file in
// the same folder, which is then renamed over the old one, so a failed write (read-only
// folder or file, full disk) leaves the old file exactly as it was. A file or folder
// that carries no write permission at all counts as read-only, whoever runs the program.
// On Windows a file with the read-only attribute is read-only; a folder counts as
// refusing new files when one cannot be made there (Windows gives folders no read-only
// mark of that meaning).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace forms::profile {

// Removes the file; Failure(FileError) when it is missing or cannot be removed (also
// when the file or its folder is read-only).
void DeleteFile(const std::string& path);

// Replaces the whole file with `contents` in one step (a new file when none exists);
// Failure(FileError) leaves the old file untouched and no temporary file behind. A
// symbolic link stays: the file it names is written (created when it dangles and its
// folder exists). When the folder refuses new files but the file itself is writable, the
// file is rewritten in place instead: the new contents are first kept whole in
// `copyFolder` (a folder of the user's own, apart from the file's; made when missing),
// then written over the old, then the copy is removed; so a kill at any moment leaves
// either the old file or, once FinishRewrite has run, the new one. Without a copy folder
// that can be written such a rewrite is refused (Failure(FileError), the file as it was).
// A rewrite that fails puts the old bytes back.
void WriteWholeFile(const std::string& path, std::string_view contents, const std::string& copyFolder = {});

// Completes a rewrite in place that a kill cut off: when `copyFolder` holds the new
// contents of the file at `path`, they are written over it and the copy removed. Run it
// under the SaveLock before the file is read. False when a copy is there but could not
// be written to the file (which then may be torn: read it as unreadable).
bool FinishRewrite(const std::string& path, const std::string& copyFolder);

// Files larger than this are not read at all: they count as unreadable. Far above what
// any settings file of the program holds (32767 favourites are about 9 MB).
constexpr uint64_t kMaxFileBytes = 64u << 20;

// How reading a file went. Unreadable covers everything that is there but could not be
// read: no read permission (by the permission bits, whoever runs the program), not a
// regular file (a folder, a FIFO, a device), a read error, or more than kMaxFileBytes.
enum class FileState { Missing, Read, Unreadable };

// Reads one section of an INI text as it streams past, in pieces of any size, with the
// reading rules above: the first section of that name; each key of it goes to `visit` as
// it is read (its name folded to lower case, its value trimmed and cut to `valueMax`
// bytes, never inside a character of the code page), repeated ones included, in file
// order. Line ends are LF, CR LF and a lone CR; a line's bytes beyond kMaxLineBytes are
// passed over, so memory is bounded by one line.
class SectionReader {
public:
    static constexpr size_t kMaxLineBytes = 4096;
    using Visit = std::function<void(std::string_view foldedName, std::string_view value)>;

    SectionReader(std::string_view section, Visit visit, size_t valueMax);
    void feed(std::string_view bytes);
    void finish();

private:
    void endLine(std::string_view text);

    std::string section_;
    Visit visit_;
    std::string name_;  // the folded name of a long key line being handed to visit_
    size_t valueMax_;
    std::string line_;
    bool first_ = true, afterCr_ = false, inSection_ = false, sectionDone_ = false;
};

// Streams the file at `path` through a SectionReader, each key of the section handed to
// `visit`; what it gives is how reading the file went. Unless that is Read, what `visit`
// was given must be dropped (a read can fail halfway). Opening never blocks (a FIFO
// counts as unreadable, it is not waited on); a link to a regular file is read.
FileState VisitSectionFile(const std::string& path, std::string_view section, SectionReader::Visit visit,
                           size_t valueMax);

// The file that `path` names once symbolic links are followed (the last link's target
// when it dangles); `path` itself when it is no link.
std::string ResolveLinks(const std::string& path);

// Whether a new file may be made in, or a file removed from, the folder of `path`.
bool FolderWritable(const std::string& path);

// What stands at `path`, with symbolic links followed (a dangling one is Missing) or
// not: nothing, a regular file, something else; Unknown when the system cannot tell
// (a folder on the way may not be searched).
enum class Entry { Missing, File, Other, Unknown };
Entry EntryAt(const std::string& path, bool followLinks = true);

// Whether `path` is a folder, links followed (false when the system cannot tell).
bool IsFolder(const std::string& path);
// Whether `a` and `b` name the same file by any names, links followed; false when
// either cannot be looked at.
bool SameFile(const std::string& a, const std::string& b);

// The file's bytes as the program's UTF-16 text and back again, losing nothing: a byte
// that is no character of the system's code page (UTF-8 on Linux, the ANSI code page on
// Windows) travels as the code unit U+DC00 + byte (U+DC80 to U+DCFF), which turns back
// into that byte. So a value read and written unchanged keeps its bytes. A character the
// code page lacks is written as the code page's default character.
std::u16string TextOfBytes(std::string_view bytes);
// TextOfBytes(bytes) put on the end of `out`, with no text between for plain ASCII.
void AppendTextOfBytes(std::u16string& out, std::string_view bytes);
// The plain ASCII bytes at the start of `bytes` widened unit for unit into `to` (room for
// bytes.size() units): how many. When that is all of them, `to` holds TextOfBytes(bytes).
size_t WidenPlain(std::string_view bytes, char16_t* to);
std::string BytesOfText(std::u16string_view text);

// Holds an advisory lock for a save to the file at `path` (on its folder, which the
// atomic replacement leaves in place; on Windows a named mutex of the file's full path),
// so that saves of copies of the program run one after another. A lock another copy
// holds is waited for up to `wait`; then state() is Busy and the caller must not write.
// On the way in it removes the temporary files that a save killed before its end left
// beside that file. A folder that cannot be locked at all is Unlockable, and may be
// saved unlocked.
class SaveLock {
public:
    enum class State { Held, Busy, Unlockable };
    static constexpr int kWaitMs = 2000;

    explicit SaveLock(const std::string& path, int waitMs = kWaitMs);
    ~SaveLock();
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;

    State state() const { return state_; }

private:
    std::intptr_t handle_ = -1;  // the folder's descriptor, or the mutex's handle
    State state_ = State::Unlockable;
};

}  // namespace forms::profile
