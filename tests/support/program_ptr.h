// A started program held the way tests, benchmarks and fuzz targets use it: like a
// pointer to its main window (f->txtCol, f->pal()), owning all three windows, and
// reset to nothing between runs.
#pragma once

#include <memory>

#include "program/program.h"

namespace testing_support {

class ProgramPtr {
public:
    ProgramPtr() = default;
    explicit ProgramPtr(std::unique_ptr<Program> p) : p_(std::move(p)) {}

    frmColor* operator->() const { return &p_->Color; }
    frmColor& operator*() const { return p_->Color; }
    frmColor* get() const { return p_ ? &p_->Color : nullptr; }
    explicit operator bool() const { return p_ != nullptr; }
    void reset() { p_.reset(); }

private:
    std::unique_ptr<Program> p_;
};

// The three windows created and wired, not loaded yet (Color.load() is the start-up).
inline ProgramPtr makeProgram() { return ProgramPtr(std::make_unique<Program>()); }

}  // namespace testing_support
