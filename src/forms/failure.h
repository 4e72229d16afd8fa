// forms::Failure is how a conversion or a control call says it could not do what was
// asked. Handlers that trap failures catch it; the event dispatcher catches whatever
// reaches it, so no failure ever ends the program.
#pragma once

#include <stdexcept>
#include <string>

namespace forms {

class Failure : public std::runtime_error {
public:
    enum class Kind {
        TypeMismatch,  // a text that is not a number of the expected form
        Overflow,      // a number outside the range of its type
        InvalidCall,   // a call the control or procedure cannot honour now
        FileError,     // a file could not be read, written or removed
    };

    Failure(Kind kind, const std::string& what) : std::runtime_error(what), kind_(kind) {}

    Kind kind() const noexcept { return kind_; }

private:
    Kind kind_;
};

[[noreturn]] inline void fail(Failure::Kind kind, const std::string& what) { throw Failure(kind, what); }

}  // namespace forms
