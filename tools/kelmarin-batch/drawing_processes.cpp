// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/kelmarin-batch/drawing_processes.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <deque>
#include <exception>
#include <utility>

#include "tools/kelmarin-batch/scan_analysis_wire.h"

extern char** environ;

namespace kelmarin {
namespace {

// The pictures a process holds at once: while it draws one, the next waits in its socket, so
// that it never waits for this process between two.
constexpr std::size_t HeldPerProcess = 2;
// Each way, a frame is a length (8 bytes) and that many bytes; an answer has a kind byte first.
constexpr std::size_t LengthSize = sizeof(std::uint64_t);
constexpr char PictureAnswer = 'P';
constexpr char ProblemAnswer = 'E';
// No analysis and no picture comes near this: a length beyond it is a broken stream.
constexpr std::uint64_t LongestFrame = std::uint64_t{1} << 30;

std::string Frame(std::string_view body) {
    const std::uint64_t length = body.size();
    std::string frame(reinterpret_cast<const char*>(&length), LengthSize);
    frame.append(body);
    return frame;
}

std::uint64_t LengthAt(std::string_view bytes) {
    std::uint64_t length = 0;
    std::memcpy(&length, bytes.data(), LengthSize);
    return length;
}

// How a process that was waited for ended, after "its drawing process".
std::string Ending(int status) {
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        return "was killed by signal " + std::to_string(signal) + " (" + strsignal(signal) + ")";
    }
    if (WIFEXITED(status)) return "ended with exit status " + std::to_string(WEXITSTATUS(status));
    return "ended";
}

bool EndedWell(int status) {
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int WaitFor(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        // Not ours to wait for after all (SIGCHLD ignored reaps it): nothing more is known.
        if (errno != EINTR) return 0;
    }
    return status;
}

// Reads exactly `size` bytes; false at the end of the stream or an error. `clean_end` says
// whether the stream ended before the first byte.
bool ReadAll(int socket, char* data, std::size_t size, bool* clean_end = nullptr) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::recv(socket, data + done, size - done, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            if (clean_end != nullptr) *clean_end = got == 0 && done == 0;
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

bool WriteAll(int socket, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

}  // namespace

struct DrawingProcesses::Process {
    pid_t pid = -1;
    // This process's end, non-blocking.
    int socket = -1;
    // What is still to be sent, from `sent` on.
    std::string out;
    std::size_t sent = 0;
    // What has come back and is not yet a whole answer.
    std::string in;
    // The pictures it holds, in the order it was given them and gives them back.
    std::deque<std::uint64_t> tickets;
    int drawn = 0;
    bool ended = false;
};

DrawingProcesses::DrawingProcesses(std::string program, int processes)
    : program_(std::move(program)), most_(processes) {}

DrawingProcesses::~DrawingProcesses() {
    // Closing its socket ends a process: it finishes the picture it draws, finds nobody to give
    // it to, and exits.
    for (const auto& process : processes_) ::close(process->socket);
    for (const auto& process : processes_) WaitFor(process->pid);
}

bool DrawingProcesses::Start() {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
    // A dup2 onto itself would leave the close-on-exec flag set.
    if (ends[1] == DrawingSocket) {
        const int moved = ::fcntl(ends[1], F_DUPFD_CLOEXEC, DrawingSocket + 1);
        ::close(ends[1]);
        ends[1] = moved;
    }
    auto process = std::make_unique<Process>();
    process->socket = ends[0];
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    // Standard output carries the run's result lines: a drawing process has nothing to add
    // there, and must not hold it open past the run. Its errors, and Qt's, go where the run's go.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, ends[1], DrawingSocket);
    // The reports' locks, the files being written and the other processes' sockets stay here:
    // a socket held by a sibling would hide its end.
    posix_spawn_file_actions_addclosefrom_np(&actions, DrawingSocket + 1);
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGINT);
    sigaddset(&blocked, SIGTERM);
    posix_spawnattr_setsigmask(&attributes, &blocked);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    char* argv[] = {program_.data(), nullptr};
    const int error = ends[1] < 0 ? errno
                                  : ::posix_spawn(&process->pid, program_.c_str(), &actions,
                                                  &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (ends[1] >= 0) ::close(ends[1]);
    if (error != 0) {
        ::close(ends[0]);
        return false;
    }
    ::fcntl(ends[0], F_SETFL, ::fcntl(ends[0], F_GETFL) | O_NONBLOCK);
    processes_.push_back(std::move(process));
    return true;
}

std::optional<std::uint64_t> DrawingProcesses::Draw(const ScanAnalysis& analysis) {
    std::string frame = Frame(EncodeScanAnalysis(analysis));
    for (;;) {
        Process* chosen = nullptr;
        for (const auto& process : processes_) {
            if (process->tickets.size() < HeldPerProcess &&
                (chosen == nullptr || process->tickets.size() < chosen->tickets.size()))
                chosen = process.get();
        }
        // Another process only when every one is busy: a run of a few pictures starts few.
        const bool busy = chosen == nullptr || !chosen->tickets.empty();
        if (busy && can_start_ && static_cast<int>(processes_.size()) < most_) {
            if (Start()) {
                chosen = processes_.back().get();
            } else {
                can_start_ = false;
            }
        }
        if (chosen != nullptr) {
            const std::uint64_t ticket = next_ticket_++;
            chosen->tickets.push_back(ticket);
            chosen->out += frame;
            Send(*chosen);
            std::erase_if(processes_, [](const auto& process) { return process->ended; });
            return ticket;
        }
        if (processes_.empty()) return std::nullopt;
        Pump(true);
    }
}

void DrawingProcesses::Pump(bool wait) {
    if (processes_.empty()) return;
    std::vector<pollfd> polled;
    for (const auto& process : processes_) {
        const bool sending = process->sent < process->out.size();
        polled.push_back(
            {process->socket, static_cast<short>(POLLIN | (sending ? POLLOUT : 0)), 0});
    }
    const int ready = ::poll(polled.data(), polled.size(), wait ? -1 : 0);
    // A stop signal wakes the wait: the caller asks again.
    if (ready <= 0) return;
    for (std::size_t k = 0; k < polled.size(); ++k) {
        Process& process = *processes_[k];
        if ((polled[k].revents & POLLOUT) != 0) Send(process);
        if (!process.ended && (polled[k].revents & (POLLIN | POLLHUP | POLLERR)) != 0)
            Receive(process);
    }
    std::erase_if(processes_, [](const auto& process) { return process->ended; });
}

void DrawingProcesses::Send(Process& process) {
    while (process.sent < process.out.size()) {
        const ssize_t sent = ::send(process.socket, process.out.data() + process.sent,
                                    process.out.size() - process.sent, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        if (sent <= 0) {
            Ended(process, "");
            return;
        }
        process.sent += static_cast<std::size_t>(sent);
    }
    process.out.clear();
    process.sent = 0;
}

void DrawingProcesses::Receive(Process& process) {
    char buffer[65536];
    bool ended = false;
    for (;;) {
        const ssize_t got = ::recv(process.socket, buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (got <= 0) {
            ended = true;
            break;
        }
        process.in.append(buffer, static_cast<std::size_t>(got));
    }
    // What it gave back before it ended is taken first: only the rest is lost.
    TakeAnswers(process);
    if (ended && !process.ended) Ended(process, "");
}

void DrawingProcesses::TakeAnswers(Process& process) {
    std::string_view rest = process.in;
    while (!rest.empty()) {
        const char kind = rest[0];
        if ((kind != PictureAnswer && kind != ProblemAnswer) || process.tickets.empty()) {
            Ended(process, "answered what it was not asked");
            return;
        }
        if (rest.size() < 1 + LengthSize) break;
        const std::uint64_t length = LengthAt(rest.substr(1));
        if (length > LongestFrame) {
            Ended(process, "answered what it was not asked");
            return;
        }
        if (rest.size() - 1 - LengthSize < length) break;
        Drawn drawn;
        drawn.ticket = process.tickets.front();
        drawn.ok = kind == PictureAnswer;
        drawn.bytes = rest.substr(1 + LengthSize, length);
        drawn_.push_back(std::move(drawn));
        process.tickets.pop_front();
        ++process.drawn;
        rest.remove_prefix(1 + LengthSize + length);
    }
    process.in.erase(0, process.in.size() - rest.size());
}

// Its socket closed or broken: the process has ended, or is ending. `wrong` says what it did
// wrong, when that is why this one ends it.
void DrawingProcesses::Ended(Process& process, const std::string& wrong) {
    if (!wrong.empty()) ::kill(process.pid, SIGKILL);
    ::close(process.socket);
    process.ended = true;
    const int status = WaitFor(process.pid);
    const std::string how = wrong.empty() ? Ending(status) : wrong;
    for (const std::uint64_t ticket : process.tickets)
        drawn_.push_back({ticket, false, "the process drawing it " + how});
    const std::string named = "A process drawing the pictures (" + program_ + ") " + how;
    if (process.drawn == 0) {
        // It could not draw at all: another would fare no better.
        --most_;
        problems_.push_back(named + " before it drew any; the pictures after it are drawn by " +
                            (most_ > 0 ? "the other processes" : "the run's own process"));
    } else if (process.tickets.empty()) {
        // Nothing of the run's was lost, yet something is wrong with the machine or the program.
        problems_.push_back(named + " while it had no picture to draw");
    }
    process.tickets.clear();
}

bool DrawingProcesses::Holding() const {
    return std::any_of(processes_.begin(), processes_.end(),
                       [](const auto& process) { return !process->tickets.empty(); });
}

std::vector<DrawingProcesses::Drawn> DrawingProcesses::Take(bool wait) {
    Pump(false);
    while (wait && drawn_.empty() && Holding()) Pump(true);
    return std::exchange(drawn_, {});
}

void DrawingProcesses::SendAll() {
    const auto sending = [this] {
        return std::any_of(processes_.begin(), processes_.end(),
                           [](const auto& process) { return process->sent < process->out.size(); });
    };
    while (sending()) Pump(true);
}

void DrawingProcesses::Close() {
    while (Holding()) Pump(true);
    for (const auto& process : processes_) ::close(process->socket);
    for (const auto& process : processes_) {
        const int status = WaitFor(process->pid);
        if (!EndedWell(status)) {
            problems_.push_back("A process drawing the pictures (" + program_ + ") " +
                                Ending(status) + " after its last picture");
        }
    }
    processes_.clear();
}

std::vector<std::string> DrawingProcesses::TakeProblems() {
    return std::exchange(problems_, {});
}

int ServeDrawings(int socket, const std::function<std::string(const ScanAnalysis&)>& draw) {
    for (;;) {
        char length_bytes[LengthSize];
        bool clean_end = false;
        if (!ReadAll(socket, length_bytes, LengthSize, &clean_end)) return clean_end ? 0 : 1;
        const std::uint64_t length = LengthAt({length_bytes, LengthSize});
        if (length > LongestFrame) return 1;
        std::string body(static_cast<std::size_t>(length), '\0');
        if (!ReadAll(socket, body.data(), body.size())) return 1;
        char kind = PictureAnswer;
        std::string answer;
        try {
            answer = draw(DecodeScanAnalysis(body));
        } catch (const std::exception& error) {
            kind = ProblemAnswer;
            answer = error.what();
        }
        if (!WriteAll(socket, std::string(1, kind) + Frame(answer))) return 1;
    }
}

}  // namespace kelmarin
