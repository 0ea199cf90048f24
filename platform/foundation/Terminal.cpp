// Echo control of the terminal behind standard input.
#include "platform/foundation/Terminal.h"

#include <termios.h>
#include <unistd.h>

namespace platform::foundation {

SecretInput::SecretInput() {
    if (!isatty(STDIN_FILENO)) return;
    termios state{};
    if (tcgetattr(STDIN_FILENO, &state) != 0) return;
    m_savedLocalFlags = static_cast<unsigned>(state.c_lflag);
    state.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    m_active = tcsetattr(STDIN_FILENO, TCSAFLUSH, &state) == 0;
}

SecretInput::~SecretInput() {
    if (!m_active) return;
    termios state{};
    if (tcgetattr(STDIN_FILENO, &state) != 0) return;
    state.c_lflag = static_cast<tcflag_t>(m_savedLocalFlags);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &state);
}

}  // namespace platform::foundation
