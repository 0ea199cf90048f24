// Echo of a secret typed at a terminal: off while the guard lives, back after.
#include "platform/foundation/Terminal.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Standard input pointed at a fresh pseudo-terminal for the test's lifetime.
class StdinOnTerminal {
public:
    StdinOnTerminal() {
        if (openpty(&m_master, &m_slave, nullptr, nullptr, nullptr) != 0) return;
        m_saved = dup(STDIN_FILENO);
        m_ok = m_saved >= 0 && dup2(m_slave, STDIN_FILENO) >= 0;
    }
    ~StdinOnTerminal() {
        if (m_saved >= 0) {
            dup2(m_saved, STDIN_FILENO);
            close(m_saved);
        }
        if (m_slave >= 0) close(m_slave);
        if (m_master >= 0) close(m_master);
    }
    bool ok() const { return m_ok; }

private:
    int m_master = -1, m_slave = -1, m_saved = -1;
    bool m_ok = false;
};

bool StdinEchoes() {
    termios state{};
    EXPECT_EQ(tcgetattr(STDIN_FILENO, &state), 0);
    return (state.c_lflag & ECHO) != 0;
}

}  // namespace

TEST(SecretInput, TurnsEchoOffAtATerminalAndRestoresIt) {
    StdinOnTerminal terminal;
    if (!terminal.ok()) GTEST_SKIP() << "no pseudo-terminal available";
    ASSERT_TRUE(StdinEchoes());
    {
        platform::foundation::SecretInput secret;
        EXPECT_TRUE(secret.active());
        EXPECT_FALSE(StdinEchoes());
    }
    EXPECT_TRUE(StdinEchoes());
}

TEST(SecretInput, LeavesAPipeAlone) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    int saved = dup(STDIN_FILENO);
    ASSERT_GE(dup2(fds[0], STDIN_FILENO), 0);
    {
        platform::foundation::SecretInput secret;
        EXPECT_FALSE(secret.active());
    }
    dup2(saved, STDIN_FILENO);
    close(saved);
    close(fds[0]);
    close(fds[1]);
}
