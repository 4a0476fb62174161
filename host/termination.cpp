/*
 * Turns SIGTERM and SIGINT into an ordinary exit of the event loop: the handler sends the signal
 * number as one byte through a socket pair, and a notifier on the other end prints and quits
 * outside signal context.
 */
#include "termination.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int s_pipe[2] = {-1, -1};
volatile std::sig_atomic_t s_ending = 0;

void onSignal(int signal)
{
    if (s_ending) {
        // Asked again while quitting: the default end.
        std::signal(signal, SIG_DFL);
        // The signal is blocked while its own handler runs, so the raised one takes effect once
        // this returns.
        std::raise(signal);
        return;
    }
    s_ending = 1;
    const char code = char(signal);
    [[maybe_unused]] const ssize_t written = ::write(s_pipe[1], &code, 1);
}
} // namespace

void Termination::install()
{
    // A repeated call changes nothing; without a socket pair both signals keep their previous
    // handling.
    if (s_pipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, s_pipe) != 0)
        return;
    ::fcntl(s_pipe[1], F_SETFL, O_NONBLOCK);
    auto *notifier = new QSocketNotifier(s_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier] {
        notifier->setEnabled(false);
        char code = 0;
        if (::read(s_pipe[0], &code, 1) != 1)
            return;
        std::printf("host: ended by %s\n", code == SIGINT ? "SIGINT" : "SIGTERM");
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    // Handlers go in last, when the pair and its reader already exist.
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}
