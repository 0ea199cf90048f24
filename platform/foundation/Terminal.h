// The controlling terminal as far as the program's commands need it: typing a
// secret without it being echoed.
#pragma once

namespace platform::foundation {

// While alive, characters typed at the terminal on standard input are not echoed.
// Does nothing when standard input is not a terminal (a pipe or a file).
class SecretInput {
public:
    SecretInput();
    ~SecretInput();
    SecretInput(const SecretInput&) = delete;
    SecretInput& operator=(const SecretInput&) = delete;

    // Whether echo was turned off (standard input is a terminal).
    bool active() const { return m_active; }

private:
    bool m_active = false;
    unsigned m_savedLocalFlags = 0;
};

}  // namespace platform::foundation
