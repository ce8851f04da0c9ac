// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/scan_analysis.h"

namespace kelmarin {

// The descriptor a drawing process is given its socket on.
inline constexpr int DrawingSocket = 3;

// Scan pictures drawn by processes of their own, one picture at a time each, so that a run
// draws on as many cores as it has jobs. A QWidget lives on its program's main thread only: a
// process is the unit of drawing that runs beside another.
//
// The processes run `program` (the drawing program, kelmarin-batch-draw), started as pictures
// come and all of them are busy, up to `processes`. Each is given its own end of a socket pair
// as DrawingSocket, and no other descriptor of this process but 0 to 2; SIGINT and SIGTERM stay
// blocked in it, so that a stop typed at the terminal leaves it to draw what it was given (the
// run that received the stop still writes the pictures of the files it has done). It ends when
// its socket is closed, and this process waits for it: none is left behind as a zombie or an
// orphan.
//
// A picture is handed over with Draw and comes back through Take, by the ticket Draw gave it;
// each process holds at most two (the one it draws and the next), so Draw waits while every
// process has its two. A process that ends before it has given back its pictures (killed, or
// crashed on one) has each of them back as a problem, and another takes its place if it had
// drawn any picture before; one that drew none is not replaced.
class DrawingProcesses {
public:
    DrawingProcesses(std::string program, int processes);
    ~DrawingProcesses();
    DrawingProcesses(const DrawingProcesses&) = delete;
    DrawingProcesses& operator=(const DrawingProcesses&) = delete;

    // A picture drawn, or why it was not.
    struct Drawn {
        std::uint64_t ticket = 0;
        bool ok = false;
        // The PNG's bytes, or the problem.
        std::string bytes;
    };

    // Hands the picture of `analysis` to a process and returns its ticket; none when no process
    // is left to draw it (none could be started, or every one ended without drawing): the
    // caller draws it itself.
    std::optional<std::uint64_t> Draw(const ScanAnalysis& analysis);
    // The pictures given back since the last call, in the order they came, and what was said
    // of a process that ended besides (a problem each). Waits for one at least when `wait` and
    // some are still being drawn.
    std::vector<Drawn> Take(bool wait);
    // Sends every picture handed over to its process, so that each can draw without this one.
    void SendAll();
    // Waits for every picture handed over, then ends the processes. Problems of processes that
    // ended other than as asked go to Take.
    void Close();
    // Problems not tied to a picture (a process that ended with nothing of ours, or badly after
    // its last picture), in the order they were seen.
    std::vector<std::string> TakeProblems();

private:
    struct Process;
    void Pump(bool wait);
    bool Start();
    void Ended(Process& process, const std::string& how);
    void Send(Process& process);
    void Receive(Process& process);
    void TakeAnswers(Process& process);
    // Some process holds a picture not yet given back.
    bool Holding() const;

    std::string program_;
    int most_;
    std::uint64_t next_ticket_ = 0;
    bool can_start_ = true;
    std::vector<std::unique_ptr<Process>> processes_;
    std::vector<Drawn> drawn_;
    std::vector<std::string> problems_;
};

// The drawing program's side: reads pictures from `socket` until it is closed, and sends each
// one's PNG back (or, when `draw` throws, the exception's text). Returns the program's exit
// status: 0 at the end of the pictures, 1 when the socket fails or a picture's bytes are not
// understood.
int ServeDrawings(int socket, const std::function<std::string(const ScanAnalysis&)>& draw);

}  // namespace kelmarin
